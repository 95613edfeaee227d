/*
 * Streams a Traktor NML collection through an XML scanner and turns its entries into library
 * records. The handler gathers one entry's attributes and child elements in member strings, since
 * the parts arrive in separate callbacks. At the entry's end tag it either appends a new record to
 * the sink or, when the sink refuses the path, offers it only the tempo and key. Both parse
 * functions drive the same handler, complete the index after scanning and return how many records
 * were appended.
 */
#include "library/traktor_reader.h"

#include "library/clean_mac_path.h"
#include "library/database_common.h"
#include "library/xml_scanner.h"

#include <charconv>
#include <filesystem>
#include <system_error>

namespace djv {

// The whole text must be a decimal number from 0 to 23; a sign, a trailing character, an overflow
// or an empty text gives an empty name. The first twelve are major and the rest minor, each from C
// upwards: 21 is 12 + 9, so "Am".
std::string traktor_key_name(std::string_view value) {
    // Musical names, sharps for the black keys, as VirtualDJ writes them:
    // the library's records from its other sources read the same way, and
    // every DJ reads them, whichever wheel (Open Key, Camelot) they mix by.
    static constexpr std::string_view kNames[24] = {
        "C",  "C#",  "D",  "D#",  "E",  "F",  "F#",  "G",  "G#",  "A",  "A#",  "B",
        "Cm", "C#m", "Dm", "D#m", "Em", "Fm", "F#m", "Gm", "G#m", "Am", "A#m", "Bm",
    };
    unsigned n = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
    if (ec != std::errc() || end != value.data() + value.size() || value.empty() || n >= 24) return {};
    return std::string(kNames[n]);
}

// With dir "/:Music/:" and file "a.mp3", the startup volume gives "/Music/a.mp3", a volume "USB"
// gives "/Volumes/USB/Music/a.mp3", and "C:" passes "C:/Music/a.mp3" to local_path_form. An empty
// file name gives an empty path, which the caller takes as no location.
std::string traktor_location_path(std::string_view volume, std::string_view dir, std::string_view file,
                                  std::string_view startup_volume) {
    if (file.empty()) return {};
    std::string folders;
    folders.reserve(dir.size() + file.size() + 1);
    // Folders are separated by "/:", so only a colon right after a slash is dropped; a colon
    // elsewhere belongs to the name and stays.
    for (std::size_t i = 0; i < dir.size(); ++i) {
        folders.push_back(dir[i]);
        if (dir[i] == '/' && i + 1 < dir.size() && dir[i + 1] == ':') ++i;
    }
    // An empty dir becomes a single "/", which also satisfies the next check, so the file lands at
    // the root without a doubled slash.
    if (folders.empty() || folders.front() != '/') folders.insert(0, 1, '/');
    if (folders.back() != '/') folders.push_back('/');
    folders.append(file);

    const bool drive = volume.size() == 2 && volume[1] == ':' &&
                       ((volume[0] >= 'A' && volume[0] <= 'Z') || (volume[0] >= 'a' && volume[0] <= 'z'));
    if (drive) return local_path_form(std::string(volume) + folders);
    if (volume.empty() || volume == startup_volume) return folders;
    return "/Volumes/" + std::string(volume) + folders;
}

std::string traktor_startup_volume() {
#ifdef __APPLE__
    // macOS links the startup volume's name in /Volumes to "/".
    std::error_code ec;
    for (std::filesystem::directory_iterator it("/Volumes", ec), end; !ec && it != end; it.increment(ec)) {
        // Kept apart from `ec`, so that one unreadable or dangling link is passed over instead of
        // ending the loop.
        std::error_code link_ec;
        if (it->is_symlink(link_ec) && std::filesystem::equivalent(it->path(), "/", link_ec))
            return it->path().filename().string();
    }
#endif
    return "Macintosh HD";
}

namespace {

class TraktorCollection : public XmlHandler {
public:
    TraktorCollection(LibrarySink& sink, std::string startup_volume)
        : sink_(sink), startup_volume_(std::move(startup_volume)) {}

    // Depth 1 is the root element. Returning false ends the scan, which is also how a failed
    // decode is reported.
    bool start_element(std::size_t depth, std::string_view name, std::span<const XmlAttribute> attributes) override {
        if (depth == 1) return name == "NML";  // not a Traktor file: nothing to read
        if (depth == 2) in_collection_ = name == "COLLECTION";
        if (!in_collection_) return true;
        if (depth == 3) {
            in_entry_ = name == "ENTRY";
            if (!in_entry_) return true;
            has_location_ = false;
            // These strings are reused from entry to entry; without the reset, an entry lacking
            // TEMPO or a key would inherit the previous one's.
            path_.clear(), bpm_.clear(), key_.clear(), shown_key_.clear();
            return decode(attributes, "ARTIST", artist_) && decode(attributes, "TITLE", title_);
        }
        if (depth != 4 || !in_entry_) return true;
        if (name == "LOCATION") {
            std::string volume, dir, file;
            if (!decode(attributes, "VOLUME", volume) || !decode(attributes, "DIR", dir) ||
                !decode(attributes, "FILE", file))
                return false;
            path_ = traktor_location_path(volume, dir, file, startup_volume_);
            has_location_ = !path_.empty();
        } else if (name == "TEMPO") {
            std::string tempo;
            if (!decode(attributes, "BPM", tempo)) return false;
            const auto number = decimal_number(tempo);
            bpm_ = number ? tempo_text(*number) : std::string();
        } else if (name == "MUSICAL_KEY") {
            std::string value;
            if (!decode(attributes, "VALUE", value)) return false;
            key_ = traktor_key_name(value);
        } else if (name == "INFO") {
            // Held apart from key_, because the choice between them is made in entry(), whatever
            // order the two elements come in.
            return decode(attributes, "KEY", shown_key_);
        }
        return true;
    }

    bool end_element(std::size_t depth, std::string_view) override {
        if (depth == 2 && in_collection_) return false;  // the playlists name the collection's entries only
        if (depth == 3 && in_entry_) {
            in_entry_ = false;
            entry();
        }
        return true;
    }

    std::size_t added() const { return added_; }

private:
    // The value may be a view outside `out`; it is then copied, because entry() reads the strings
    // after later callbacks.
    static bool decode(std::span<const XmlAttribute> attributes, std::string_view name, std::string& out) {
        std::string_view value;
        if (!xml_attribute_value(raw_attribute(attributes, name), out, value)) return false;
        if (value.data() != out.data()) out.assign(value);
        return true;
    }

    void entry() {
        maybe_tick(sink_, counter_);
        if (!has_location_) return;
        const std::string& key = key_.empty() ? shown_key_ : key_;
        if (!sink_.claim(path_)) {
            sink_.fill_known(path_, bpm_, key);
            return;
        }
        TrackView t;
        t.artist = artist_;
        t.title = title_;
        t.bpm = bpm_;
        t.key = key;
        // A named local, because `t` holds only views: the text must live until append_claimed
        // returns.
        const std::string search_key = database_search_key(artist_, title_, path_);
        t.search_key = search_key;
        t.path = path_;
        sink_.append_claimed(t);
        ++added_;
    }

    LibrarySink& sink_;
    const std::string startup_volume_;
    bool in_collection_ = false, in_entry_ = false, has_location_ = false;
    std::string artist_, title_, path_, bpm_, key_, shown_key_;
    std::size_t added_ = 0;
    unsigned counter_ = 0;
};

}  // namespace

std::size_t parse_traktor_nml_text(std::string_view text, LibrarySink& sink) {
    TraktorCollection collection(sink, traktor_startup_volume());
    XmlScanner scanner(collection);
    scanner.feed(text);
    scanner.finish();
    // Runs even when the handler stopped the scan early, as it does at the end of COLLECTION.
    sink.database.complete_index();
    return collection.added();
}

std::size_t parse_traktor_nml(const std::string& path, LibrarySink& sink) {
    TraktorCollection collection(sink, traktor_startup_volume());
    XmlScanner scanner(collection);
    scan_xml_file(path, scanner);
    sink.database.complete_index();
    return collection.added();
}

}  // namespace djv
