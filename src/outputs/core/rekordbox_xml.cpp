/*
 * Builds the rekordbox collection document as one string. A first pass over the tracks gives each
 * distinct path a number and records the playlist as a list of those numbers. The collection is
 * then written in numbering order and the playlist refers back to it, so both parts rest on the
 * same numbers. rekordbox_location turns each path into the file address that the collection
 * carries.
 */
#include "outputs/core/rekordbox_xml.h"

#include <unordered_map>

namespace djv {

std::string rekordbox_location(std::string_view path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = "file://localhost";
    if (path.empty() || (path.front() != '/' && path.front() != '\\')) out += '/';
    for (const char ch : path) {
        // The byte must be unsigned: a negative char would give a negative index into kHex below.
        // "é" in UTF-8 is C3 A9 and comes out as "%C3%A9"; a "%" in a file name becomes "%25".
        const auto c = static_cast<unsigned char>(ch);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_' || c == '~' || c == '/' || c == ':';
        if (c == '\\') {
            out += '/';
        } else if (plain) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

std::string write_rekordbox_xml(std::string_view name, const std::vector<PlaylistTrack>& tracks) {
    // rekordbox keeps one collection entry per file; the playlist may name
    // a file twice.
    std::unordered_map<std::string, std::size_t> id_of_path;
    // These pointers lead into `tracks`, which must stay unchanged until the text is built.
    std::vector<const PlaylistTrack*> collection;
    std::vector<std::size_t> playlist;
    for (const PlaylistTrack& t : tracks) {
        // The number offered is the one a new track would get; for a known path emplace keeps the
        // old one. Paths A, B, A give the playlist 1, 2, 1. Paths are compared byte for byte, and
        // the first mention of a file supplies its title and other details.
        const auto [it, added] = id_of_path.emplace(t.path, collection.size() + 1);
        if (added) collection.push_back(&t);
        playlist.push_back(it->second);
    }

    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<DJ_PLAYLISTS Version=\"1.0.0\">\n"
        "  <PRODUCT Name=\"DJ Vantorel\" Company=\"DJ Vantorel\"/>\n";
    out += "  <COLLECTION Entries=\"" + std::to_string(collection.size()) + "\">\n";
    for (std::size_t i = 0; i < collection.size(); ++i) {
        const PlaylistTrack& t = *collection[i];
        // Position i carries the number i + 1, matching what the first pass handed out.
        out += "    <TRACK TrackID=\"" + std::to_string(i + 1) + "\"";
        out += " Name=\"" + xml_escaped(t.title) + "\"";
        out += " Artist=\"" + xml_escaped(t.artist) + "\"";
        if (t.size_bytes) out += " Size=\"" + std::to_string(*t.size_bytes) + "\"";
        if (t.length_seconds) out += " TotalTime=\"" + std::to_string(*t.length_seconds) + "\"";
        if (const auto bpm = tempo_value(t.bpm)) out += " AverageBpm=\"" + fixed_decimals(*bpm, 2) + "\"";
        out += " Location=\"" + xml_escaped(rekordbox_location(t.path)) + "\"";
        // rekordbox takes the key as text and shows it as it stands.
        if (!t.key.empty()) out += " Tonality=\"" + xml_escaped(t.key) + "\"";
        out += "/>\n";
    }
    out += "  </COLLECTION>\n";
    out += "  <PLAYLISTS>\n";
    out += "    <NODE Type=\"0\" Name=\"ROOT\" Count=\"1\">\n";
    // Entries counts repeats here, unlike the collection's count of distinct files.
    out += "      <NODE Name=\"" + xml_escaped(name) + "\" Type=\"1\" KeyType=\"0\" Entries=\"" +
           std::to_string(playlist.size()) + "\">\n";
    for (const std::size_t id : playlist) out += "        <TRACK Key=\"" + std::to_string(id) + "\"/>\n";
    out += "      </NODE>\n";
    out += "    </NODE>\n";
    out += "  </PLAYLISTS>\n";
    out += "</DJ_PLAYLISTS>\n";
    return out;
}

}  // namespace djv
