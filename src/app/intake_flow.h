#pragma once
// Requests into the working tracklist: matching each one as it comes in,
// the do-not-play list, and matching the list again when the way of
// matching changes.

#include "app/flow_service.h"
#include "matching/careful.h"

#include <string>

namespace djv {

class IntakeFlow : public FlowService {
    Q_OBJECT

public:
    using FlowService::FlowService;

    void add_to_working_list(const std::string& original_text, bool redraw = true);
    void update_dnp_list();
    void set_careful_matching(bool on);
    void rematch_automatic_entries();

private:
    CarefulSources careful_sources();
};

}  // namespace djv
