/*
 * Builds the Traktor document as one string and works out the values Traktor wants in its own
 * form: key numbers, split locations and playlist identifiers. Each path is split by
 * traktor_location and joined again by traktor_primary_key; that joined key decides which tracks
 * share a collection entry, names them in the playlist and feeds the playlist's UUID. Key texts go
 * through traktor_key_value, which picks the wheel notation or the musical names by the first
 * character.
 */
#include "outputs/core/traktor_nml.h"

#include "library/traktor_reader.h"

#include <QByteArray>
#include <QUuid>

#include <unordered_map>

namespace djv {

namespace {

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Changes ASCII letters only, whatever the locale.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equals_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

// The remainder of a negative number is negative in C++, hence the second step: C flat arrives as
// -1 and becomes 11. Major keys land on 0 to 11, minor keys on 12 to 23.
int value_of(int pitch, bool minor) { return (minor ? 12 : 0) + ((pitch % 12) + 12) % 12; }

// Camelot "nA"/"nB" and Open Key "nm"/"nd", both on the circle of fifths.
std::optional<int> wheel_key(std::string_view key) {
    std::size_t i = 0;
    int n = 0;
    while (i < key.size() && i < 2 && key[i] >= '0' && key[i] <= '9') n = n * 10 + (key[i++] - '0');
    // At most two digits are read and exactly one character must follow them. "08A" passes as 8;
    // "8", "100A" and "13A" are refused.
    if (i == 0 || i + 1 != key.size() || n < 1 || n > 12) return std::nullopt;
    const char mode = lower(key[i]);
    int camelot = n;
    bool minor = false;
    if (mode == 'a' || mode == 'b') {
        minor = mode == 'a';
    } else if (mode == 'm' || mode == 'd') {
        // 1 gives 7 + 1 = 8, 6 gives 0 + 1 = 1, and 12 gives 6 + 1 = 7, so the result stays within
        // 1 to 12.
        camelot = (n + 6) % 12 + 1;  // Open Key 1 is Camelot 8
        minor = mode == 'm';
    } else {
        return std::nullopt;
    }
    // 8B is C; each step up the wheel is a fifth (7 semitones) up. The
    // minor key of a number is the relative minor, 9 semitones above.
    const int major_pitch = 7 * (camelot - 8);
    // "8A" has major pitch 0, plus 9 is 9, and as a minor key 21 (Am). "3B" has -35, which wraps
    // to 1 (D flat).
    return value_of(minor ? major_pitch + 9 : major_pitch, minor);
}

// Needs a non-empty text, since it reads the first character at once; traktor_key_value sees to
// that.
std::optional<int> named_key(std::string_view key) {
    static constexpr int kPitch[] = {9, 11, 0, 2, 4, 5, 7};  // A to G
    const char letter = lower(key[0]);
    if (letter < 'a' || letter > 'g') return std::nullopt;
    int pitch = kPitch[letter - 'a'];
    std::string_view rest = key.substr(1);
    // The signs "♯" and "♭" take three bytes in UTF-8, the ASCII forms one. A "b" after the letter
    // is always a flat, so "bb" is B flat.
    if (rest.starts_with("#") || rest.starts_with("\u266F")) {
        ++pitch;
        rest.remove_prefix(rest[0] == '#' ? 1 : 3);
    } else if (rest.starts_with("b") || rest.starts_with("\u266D")) {
        --pitch;
        rest.remove_prefix(rest[0] == 'b' ? 1 : 3);
    }
    rest = trimmed(rest);
    // The exact "M" has to be tested before the test below that ignores case, which would take it
    // for minor: "AM" is 9, "Am" is 21.
    if (rest.empty() || rest == "M" || equals_ignoring_case(rest, "maj") || equals_ignoring_case(rest, "major"))
        return value_of(pitch, false);
    if (equals_ignoring_case(rest, "m") || equals_ignoring_case(rest, "min") || equals_ignoring_case(rest, "minor"))
        return value_of(pitch, true);
    return std::nullopt;
}

}  // namespace

std::optional<int> traktor_key_value(std::string_view key) {
    key = trimmed(key);
    if (key.empty()) return std::nullopt;
    return key[0] >= '0' && key[0] <= '9' ? wheel_key(key) : named_key(key);
}

TraktorLocation traktor_location(std::string_view path, PathStyle style) {
    std::string p(path);
    for (char& c : p)
        if (c == '\\') c = '/';
    TraktorLocation where;
    std::string rest;
    // A drive letter is recognised in every style, so a Windows path keeps its drive as volume
    // wherever the program runs.
    const bool drive = p.size() >= 2 && ((p[0] >= 'a' && p[0] <= 'z') || (p[0] >= 'A' && p[0] <= 'Z')) && p[1] == ':';
    constexpr std::string_view kVolumes = "/Volumes/";
    if (drive) {
        where.volume = p.substr(0, 2);
        rest = p.substr(2);
    } else if (style == PathStyle::mac && p.starts_with(kVolumes) &&
               p.find('/', kVolumes.size()) != std::string::npos) {
        // "/Volumes/USB/a.mp3" splits into volume "USB" and rest "/a.mp3". A path with no further
        // slash after the name is treated as lying on the start-up disk.
        const std::size_t end = p.find('/', kVolumes.size());
        where.volume = p.substr(kVolumes.size(), end - kVolumes.size());
        rest = p.substr(end);
    } else {
        // Traktor on a Mac names the start-up disk: on a Mac, by the name it
        // has there; elsewhere its usual name is all a path below "/" can tell.
        if (style == PathStyle::mac) where.volume = traktor_startup_volume();
        rest = p;
    }
    // From here on `rest` starts with a slash, so the search for the last one always succeeds.
    // "C:a.mp3" is treated like "C:/a.mp3", and an empty path gives folders "/:" and no file name.
    if (rest.empty() || rest.front() != '/') rest.insert(0, 1, '/');
    const std::size_t last = rest.rfind('/');
    where.file = rest.substr(last + 1);
    // Every slash up to and including the last gains a colon: "/Users/dj/a.mp3" gives
    // "/:Users/:dj/:" and the file "a.mp3".
    for (std::size_t i = 0; i <= last; ++i) {
        where.dir += rest[i];
        if (rest[i] == '/') where.dir += ':';
    }
    return where;
}

std::string traktor_primary_key(const TraktorLocation& location) {
    return location.volume + location.dir + location.file;
}

std::string traktor_playlist_uuid(std::string_view name, const std::vector<std::string>& keys) {
    // Our own namespace, so that these never equal a UUID made another way.
    static const QUuid kNamespace(QStringLiteral("68724ea5-f868-474a-8c3d-be8634391d1c"));
    // The hashed bytes are the name, then each key after a line feed, which keeps neighbouring
    // texts apart: "ab" with key "c" differs from "a" with key "bc". Order and repeats count too.
    // Changing this layout or the namespace gives every playlist a new UUID.
    QByteArray data(name.data(), static_cast<qsizetype>(name.size()));
    for (const std::string& key : keys) {
        data += '\n';
        data += QByteArray(key.data(), static_cast<qsizetype>(key.size()));
    }
    return QUuid::createUuidV3(kNamespace, data).toString(QUuid::Id128).toStdString();
}

std::string write_traktor_nml(std::string_view name, const std::vector<PlaylistTrack>& tracks, PathStyle style) {
    // Traktor knows a file by its key: one collection entry each, however
    // often the playlist names it.
    std::unordered_map<std::string, std::size_t> seen;
    std::vector<std::pair<const PlaylistTrack*, TraktorLocation>> collection;
    std::vector<std::string> keys;
    for (const PlaylistTrack& t : tracks) {
        // The key is made before `where` is moved away, and `seen` takes a copy, so the key can
        // still go to the playlist. Since backslashes were turned into slashes, "C:\a.mp3" and
        // "C:/a.mp3" share one entry. The first track with a key supplies the entry's details.
        TraktorLocation where = traktor_location(t.path, style);
        std::string key = traktor_primary_key(where);
        if (seen.emplace(key, collection.size()).second) collection.emplace_back(&t, std::move(where));
        keys.push_back(std::move(key));
    }

    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\n"
        "<NML VERSION=\"19\">\n"
        "  <HEAD COMPANY=\"www.native-instruments.com\" PROGRAM=\"Traktor\"/>\n";
    out += "  <COLLECTION ENTRIES=\"" + std::to_string(collection.size()) + "\">\n";
    for (const auto& [t, where] : collection) {
        out += "    <ENTRY TITLE=\"" + xml_escaped(t->title) + "\" ARTIST=\"" + xml_escaped(t->artist) + "\">\n";
        out += "      <LOCATION DIR=\"" + xml_escaped(where.dir) + "\" FILE=\"" + xml_escaped(where.file) +
               "\" VOLUME=\"" + xml_escaped(where.volume) + "\" VOLUMEID=\"\"/>\n";
        if (t->length_seconds) out += "      <INFO PLAYTIME=\"" + std::to_string(*t->length_seconds) + "\"/>\n";
        if (const auto bpm = tempo_value(t->bpm)) out += "      <TEMPO BPM=\"" + fixed_decimals(*bpm, 6) + "\"/>\n";
        // This tests whether there is a value, not whether it is non-zero: C major is 0 and is
        // still written.
        if (const auto value = traktor_key_value(t->key))
            out += "      <MUSICAL_KEY VALUE=\"" + std::to_string(*value) + "\"/>\n";
        out += "    </ENTRY>\n";
    }
    out += "  </COLLECTION>\n";
    out += "  <SETS ENTRIES=\"0\"/>\n";
    out += "  <PLAYLISTS>\n";
    out += "    <NODE TYPE=\"FOLDER\" NAME=\"$ROOT\">\n";
    out += "      <SUBNODES COUNT=\"1\">\n";
    out += "        <NODE TYPE=\"PLAYLIST\" NAME=\"" + xml_escaped(name) + "\">\n";
    out += "          <PLAYLIST ENTRIES=\"" + std::to_string(keys.size()) + "\" TYPE=\"LIST\" UUID=\"" +
           traktor_playlist_uuid(name, keys) + "\">\n";
    // Each key equals VOLUME, DIR and FILE of its collection entry joined together; that match is
    // what ties the playlist to the collection.
    for (const std::string& key : keys)
        out += "            <ENTRY><PRIMARYKEY TYPE=\"TRACK\" KEY=\"" + xml_escaped(key) + "\"/></ENTRY>\n";
    out += "          </PLAYLIST>\n";
    out += "        </NODE>\n";
    out += "      </SUBNODES>\n";
    out += "    </NODE>\n";
    out += "  </PLAYLISTS>\n";
    out += "</NML>\n";
    return out;
}

}  // namespace djv
