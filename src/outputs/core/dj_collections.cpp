/*
 * Judges by names alone whether a path is a known DJ program's own collection. The path is split
 * into lower-cased components, file name first, and these are matched against fixed file and
 * parent-folder names. When the path as given matches nothing, the same test runs once more on its
 * link-resolved form.
 */
#include "outputs/core/dj_collections.h"

#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

namespace djv {

namespace {

std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The path's components, last first, in lower case; either separator.
std::vector<std::string> components_from_last(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t end = path.size();
    // Walks back from the end: "/Music/Traktor 3/collection.nml" gives "collection.nml", "traktor
    // 3", "music". Empty components from doubled or trailing separators are dropped, so parts[0]
    // is a real name whenever the list is not empty.
    while (end > 0) {
        const std::size_t start = path.find_last_of("/\\", end - 1);
        const std::size_t from = start == std::string::npos ? 0 : start + 1;
        if (end > from) parts.push_back(lowered(std::string_view(path).substr(from, end - from)));
        if (start == std::string::npos) break;
        end = start;
    }
    return parts;
}

std::optional<std::string> owner_by_name(const std::string& path) {
    const std::vector<std::string> parts = components_from_last(path);
    if (parts.empty()) return std::nullopt;
    const std::string& name = parts[0];
    const std::string parent = parts.size() > 1 ? parts[1] : std::string();

    // A prefix test, because the folder name goes on after "Traktor", as in "Traktor 3".
    if (name == "collection.nml" && parent.starts_with("traktor")) return "Traktor";
    if ((name == "master.db" || name == "datafile.edb") && parent == "rekordbox") return "rekordbox";
    if (name == "mixxxdb.sqlite") return "Mixxx";
    if (name == "database.xml" && parent == "virtualdj") return "VirtualDJ";
    if (name.starts_with("virtualdj") && name.ends_with(".xml") && name.find("database") != std::string::npos)
        return "VirtualDJ";
    if (name == "itunes library.xml" || name == "itunes music library.xml" || name.ends_with(".itl") ||
        (name == "library.xml" && (parent == "music" || parent == "itunes")))
        return "Music";
    // Looks at every component, since a .musiclibrary is a folder: a file at any depth inside it
    // counts as well.
    for (const std::string& part : parts)
        if (part.ends_with(".musiclibrary")) return "Music";
    if ((name == "main.db" || name == "lexicon.db") && parent == "lexicon") return "Lexicon";
    if (name == "m.db" && parent == "database2") return "Engine DJ";
    if (name == "database v2" && parent == "_serato_") return "Serato";
    return std::nullopt;
}

}  // namespace

std::optional<std::string> dj_software_collection_owner(const std::string& path) {
    if (auto owner = owner_by_name(path)) return owner;
    // write_file_replacing writes through a link to the file it names.
    std::error_code ec;
    // The weak form accepts a path whose last parts do not exist yet, so a target still to be
    // created is resolved through its existing folders.
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, ec);
    if (!ec && resolved.string() != path) return owner_by_name(resolved.string());
    return std::nullopt;
}

}  // namespace djv
