#include "library/music_reader.h"

#include "library/clean_mac_path.h"
#include "library/database_common.h"
#include "library/xml_scanner.h"

namespace djv {

namespace {

// The property list's layout: plist (depth 1), the top dict (2), its keys
// and values (3), among them "Tracks" and its dict; in that dict each
// track's id key and dict (4), and in a track's dict its keys and values
// (5).
class MusicLibrary : public XmlHandler {
public:
    explicit MusicLibrary(LibrarySink& sink) : sink_(sink) {}

    bool start_element(std::size_t depth, std::string_view name, std::span<const XmlAttribute>) override {
        collecting_ = nullptr;
        if (depth == 1) return name == "plist";  // not a property list: nothing to read
        if (depth == 3) {
            if (name == "key") {
                collect(top_key_);
            } else {
                in_tracks_ = name == "dict" && top_key_ == "Tracks";
                top_key_.clear();
            }
        } else if (depth == 4 && in_tracks_ && name == "dict") {
            in_track_ = true;
            artist_.clear(), title_.clear(), tempo_.clear(), location_.clear();
            key_.clear();
        } else if (depth == 5 && in_track_) {
            if (name == "key") {
                collect(key_);
            } else {
                std::string* field = nullptr;
                if (key_ == "Name") field = &title_;
                if (key_ == "Artist") field = &artist_;
                if (key_ == "BPM") field = &tempo_;
                if (key_ == "Location") field = &location_;
                // Only a value of the kind the key takes counts.
                const bool text_value = name == "string" || name == "integer" || name == "real";
                if (field && text_value) collect(*field);
                key_.clear();
            }
        }
        return true;
    }

    bool end_element(std::size_t depth, std::string_view name) override {
        collecting_ = nullptr;
        if (depth == 3 && in_tracks_ && name == "dict") return false;  // the playlists only name the tracks
        if (depth == 4 && in_track_ && name == "dict") {
            in_track_ = false;
            track();
        }
        return true;
    }

    bool text(std::string_view raw, bool cdata) override {
        if (!collecting_) return true;
        if (cdata) {
            collecting_->append(raw);
            return true;
        }
        // A malformed reference is damage: the file ends before this track.
        return append_xml_text(*collecting_, raw);
    }

    std::size_t added() const { return added_; }

private:
    void collect(std::string& field) {
        field.clear();
        collecting_ = &field;
    }

    void track() {
        maybe_tick(sink_, counter_);
        const auto path = file_url_path(location_);
        if (!path) return;
        const auto number = decimal_number(tempo_);
        const std::string bpm = number ? tempo_text(*number) : std::string();
        if (!sink_.claim(*path)) {
            sink_.fill_known(*path, bpm, {});
            return;
        }
        TrackView t;
        t.artist = artist_;
        t.title = title_;
        t.bpm = bpm;
        const std::string search_key = database_search_key(artist_, title_, *path);
        t.search_key = search_key;
        t.path = *path;
        sink_.append_claimed(t);
        ++added_;
    }

    LibrarySink& sink_;
    std::string* collecting_ = nullptr;  // the text of the element open now goes here
    std::string top_key_, key_;
    bool in_tracks_ = false, in_track_ = false;
    std::string artist_, title_, tempo_, location_;
    std::size_t added_ = 0;
    unsigned counter_ = 0;
};

}  // namespace

std::size_t parse_music_xml_text(std::string_view text, LibrarySink& sink) {
    MusicLibrary library(sink);
    XmlScanner scanner(library);
    scanner.feed(text);
    scanner.finish();
    sink.database.complete_index();
    return library.added();
}

std::size_t parse_music_xml(const std::string& path, LibrarySink& sink) {
    MusicLibrary library(sink);
    XmlScanner scanner(library);
    scan_xml_file(path, scanner);
    sink.database.complete_index();
    return library.added();
}

}  // namespace djv
