#pragma once
// Requests from outside: the pasted text and the links in it (YouTube, web
// pages, TuneMyMusic), CSV exports and client PDFs.

#include "app/flow_service.h"

#include <cstddef>
#include <string>

namespace djv {

class Imports : public FlowService {
    Q_OBJECT

public:
    using FlowService::FlowService;

    void process_pasted_text();
    void fetch_youtube_playlist(const std::string& url);
    void fetch_tunemymusic_url(const std::string& url);
    void fetch_generic_web_playlist(const std::string& url);
    void process_pdf_file(const std::string& path);
    void import_dji_csv();
    void import_pdf();

signals:
    // Requests from one source joined the tracklist.
    void requests_added(std::size_t count);
};

}  // namespace djv
