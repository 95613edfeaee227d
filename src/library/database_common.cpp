#include "library/database_common.h"

#include "base/records.h"
#include "base/search_key.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <system_error>

namespace djv {

std::string database_search_key(std::string_view artist, std::string_view title, std::string_view path) {
    std::string joined;
    joined.reserve(artist.size() + 1 + title.size());
    joined.append(artist).append(1, ' ').append(title);
    std::string key = clean_search_key(joined);
    if (key.size() < 2) key = clean_search_key(path_base_name(std::string(path)));
    return key;
}

namespace {

// "~" expands the way the shell does it: a trailing separator of the home
// folder is not doubled.
std::string without_trailing_slash(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

bool is_regular_file(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

DatabaseLocations database_locations(const std::string& home) {
    std::string h = home;
    while (!h.empty() && h.back() == '/') h.pop_back();
    DatabaseLocations out;
    out.lexicon = {
        h + "/Music/Lexicon/Lexicon.db",
        h + "/Library/Application Support/Lexicon/Lexicon.db",
        // Where current Lexicon versions keep their library.
        h + "/Library/Application Support/Lexicon/main.db",
        h + "/Music/Lexicon/main.db",
    };
    out.vdj = {
        h + "/Library/Application Support/VirtualDJ/database.xml",
        h + "/Documents/VirtualDJ/database.xml",
        "/Users/Shared/VirtualDJ/database.xml",
        h + "/Music/Music/Music 1/Media.localized/Music/VirtualDJ/database.xml",
    };
    return out;
}

std::vector<unsigned> traktor_folder_version(std::string_view folder_name) {
    std::vector<unsigned> version;
    constexpr std::string_view kPrefix = "Traktor ";
    if (!folder_name.starts_with(kPrefix)) return version;
    std::string_view rest = folder_name.substr(kPrefix.size());
    for (;;) {
        unsigned part = 0;
        const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), part);
        if (ec != std::errc() || end == rest.data()) break;
        version.push_back(part);
        rest.remove_prefix(std::size_t(end - rest.data()));
        if (!rest.starts_with('.')) break;
        rest.remove_prefix(1);
    }
    return version;
}

std::string traktor_collection_location(const std::string& home, const std::string& documents) {
    const std::string base =
        (documents.empty() ? without_trailing_slash(home) + "/Documents" : without_trailing_slash(documents)) +
        "/Native Instruments";
    // Each Traktor version keeps its own folder and leaves the older ones
    // behind, so the newest version's is the one in use. Versions compare
    // part by part as numbers ("3.11.1" after "3.4.0", which a comparison
    // of the names as text gets wrong); a name without a version counts
    // below every version, and equal versions go by name.
    std::string best_name, best_path;
    std::vector<unsigned> best_version;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!name.starts_with("Traktor ")) continue;
        const std::string collection = it->path().string() + "/collection.nml";
        if (!is_regular_file(collection)) continue;
        const std::vector<unsigned> version = traktor_folder_version(name);
        if (best_path.empty() || version > best_version || (version == best_version && name > best_name)) {
            best_name = name;
            best_version = version;
            best_path = collection;
        }
    }
    return best_path;
}

std::vector<std::string> mixxx_database_locations(const std::string& home, const std::string& local_app_data) {
    const std::string h = without_trailing_slash(home);
    std::vector<std::string> out = {
        h + "/.mixxx/mixxxdb.sqlite",
        // The App Store build lives in its sandbox; the others in the
        // user's Application Support folder.
        h + "/Library/Containers/org.mixxx.mixxx/Data/Library/Application Support/Mixxx/mixxxdb.sqlite",
        h + "/Library/Application Support/Mixxx/mixxxdb.sqlite",
    };
    if (!local_app_data.empty()) out.push_back(without_trailing_slash(local_app_data) + "/Mixxx/mixxxdb.sqlite");
    return out;
}

std::vector<std::string> music_library_locations(const std::string& home, const std::string& music) {
    const std::string m = music.empty() ? without_trailing_slash(home) + "/Music" : without_trailing_slash(music);
    // The Music app writes its XML only when asked to share it; iTunes
    // 10.8 and later write "iTunes Library.xml" and leave an older
    // "iTunes Music Library.xml" behind unused.
    return {m + "/Music/Library.xml", m + "/iTunes/iTunes Library.xml", m + "/iTunes/iTunes Music Library.xml"};
}

std::string tempo_text(double bpm) {
    if (!std::isfinite(bpm) || bpm <= 0.0) return {};
    // Two decimals tell tempos apart as finely as any of these programs
    // shows them; rounding first keeps 127.999 from reading "128.00".
    const double hundredths = std::round(bpm * 100.0);
    if (hundredths == 0.0) return {};
    char buf[400];
    const auto out = std::to_chars(buf, buf + sizeof buf, hundredths / 100.0, std::chars_format::fixed, 2);
    std::string text(buf, out.ptr);
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    return text;
}

std::optional<double> decimal_number(std::string_view text) {
    auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    double value = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace djv
