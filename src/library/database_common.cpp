#include "library/database_common.h"

#include "base/records.h"
#include "base/search_key.h"

namespace djv {

std::string database_search_key(std::string_view artist, std::string_view title, std::string_view path) {
    std::string joined;
    joined.reserve(artist.size() + 1 + title.size());
    joined.append(artist).append(1, ' ').append(title);
    std::string key = clean_search_key(joined);
    if (key.size() < 2) key = clean_search_key(path_base_name(std::string(path)));
    return key;
}

DatabaseLocations database_locations(const std::string& home) {
    // "~" expands the way the shell does it: a trailing separator of the home
    // folder is not doubled.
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

}  // namespace djv
