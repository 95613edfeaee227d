#include "library/rekordbox_reader.h"

#include "library/clean_mac_path.h"
#include "library/database_common.h"
#include "library/xml_scanner.h"

namespace djv {

namespace {

class RekordboxCollection : public XmlHandler {
public:
    explicit RekordboxCollection(LibrarySink& sink) : sink_(sink) {}

    bool start_element(std::size_t depth, std::string_view name, std::span<const XmlAttribute> attributes) override {
        if (depth == 1) return name == "DJ_PLAYLISTS";  // not a rekordbox file: nothing to read
        if (depth == 2) in_collection_ = name == "COLLECTION";
        // TRACK elements inside the playlists only point at the collection's.
        if (depth == 3 && in_collection_ && name == "TRACK") return track(attributes);
        return true;
    }

    bool end_element(std::size_t depth, std::string_view) override {
        // After the collection comes nothing of ours.
        return !(depth == 2 && in_collection_);
    }

    std::size_t added() const { return added_; }

private:
    // False (the reading ends) when a value is not well-formed XML.
    bool value(std::span<const XmlAttribute> attributes, std::string_view name, std::string& storage,
               std::string_view& out) {
        return xml_attribute_value(raw_attribute(attributes, name), storage, out);
    }

    bool track(std::span<const XmlAttribute> attributes) {
        maybe_tick(sink_, counter_);
        // A value that is not well-formed XML is damage: the file ends
        // before that track.
        std::string_view location, tempo, key, artist, title;
        if (!value(attributes, "Location", location_storage_, location) ||
            !value(attributes, "AverageBpm", tempo_storage_, tempo) ||
            !value(attributes, "Tonality", key_storage_, key) ||
            !value(attributes, "Artist", artist_storage_, artist) || !value(attributes, "Name", title_storage_, title))
            return false;
        const auto path = file_url_path(location);
        if (!path) return true;
        // rekordbox writes "0.00" for a track it has not analysed.
        const auto number = decimal_number(tempo);
        const std::string bpm = number ? tempo_text(*number) : std::string();
        if (!sink_.claim(*path)) {
            sink_.fill_known(*path, bpm, key);
            return true;
        }
        TrackView t;
        t.artist = artist;
        t.title = title;
        t.bpm = bpm;
        t.key = key;
        const std::string search_key = database_search_key(artist, title, *path);
        t.search_key = search_key;
        t.path = *path;
        sink_.append_claimed(t);
        ++added_;
        return true;
    }

    LibrarySink& sink_;
    bool in_collection_ = false;
    std::size_t added_ = 0;
    unsigned counter_ = 0;
    std::string location_storage_, tempo_storage_, key_storage_, artist_storage_, title_storage_;
};

}  // namespace

std::size_t parse_rekordbox_xml_text(std::string_view text, LibrarySink& sink) {
    RekordboxCollection collection(sink);
    XmlScanner scanner(collection);
    scanner.feed(text);
    scanner.finish();
    sink.database.complete_index();
    return collection.added();
}

std::size_t parse_rekordbox_xml(const std::string& path, LibrarySink& sink) {
    RekordboxCollection collection(sink);
    XmlScanner scanner(collection);
    scan_xml_file(path, scanner);
    sink.database.complete_index();
    return collection.added();
}

}  // namespace djv
