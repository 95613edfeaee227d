/*
 * Recognises which DJ program a library file came from, hands it to that program's reader, and
 * looks for such files in their usual places. Recognition goes by content: the first bytes decide
 * between SQLite and XML, and for XML the root element names the program. A SQLite file must also
 * hold two particular tables before it counts. The resulting kind then selects the reader, which
 * fills the caller's sink. The search for places checks only that a file exists, not what is in
 * it.
 */
#include "library/other_libraries.h"

#include "library/database_common.h"
#include "library/mixxx_reader.h"
#include "library/music_reader.h"
#include "library/rekordbox_reader.h"
#include "library/sqlite_reading.h"
#include "library/traktor_reader.h"

#include <QFile>
#include <QFileInfo>

namespace djv {

const char* other_library_name(OtherLibrary kind) {
    switch (kind) {
    case OtherLibrary::rekordbox: return "rekordbox";
    case OtherLibrary::traktor: return "Traktor";
    case OtherLibrary::mixxx: return "Mixxx";
    case OtherLibrary::music: return "Music / iTunes";
    }
    // Reached only by a value outside the enum, so callers get an empty name and never a null
    // pointer.
    return "";
}

namespace {

// The name of the first element of an XML text: past the declaration,
// comments, processing instructions and a DOCTYPE.
std::string_view root_element(std::string_view text) {
    std::size_t at = 0;
    // A byte order mark.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") at = 3;
    while (at < text.size()) {
        const std::size_t open = text.find('<', at);
        // A text that ends right after "<" has no name to give; the empty result matches no known
        // root.
        if (open == std::string_view::npos || open + 1 >= text.size()) return {};
        const char next = text[open + 1];
        if (next == '?' || next == '!') {
            // A comment may hold ">" itself, so only "-->" ends it: in "<!-- a > b --><NML>" the
            // search goes on at "<NML>". Declarations and processing instructions end at the next
            // ">".
            const std::string_view end = text.substr(open, 4) == "<!--" ? "-->" : ">";
            const std::size_t close = text.find(end, open + 2);
            if (close == std::string_view::npos) return {};
            at = close + end.size();
            continue;
        }
        // Attributes and a closing slash are cut off: "<NML VERSION="19">" gives "NML". The view
        // points into the caller's text and copies nothing.
        std::size_t stop = open + 1;
        while (stop < text.size() && text[stop] != '>' && text[stop] != '/' && text[stop] != ' ' &&
               text[stop] != '\t' && text[stop] != '\r' && text[stop] != '\n')
            ++stop;
        return text.substr(open + 1, stop - open - 1);
    }
    return {};
}

// Mixxx's own tables are there: another program's database (Lexicon's,
// say) is no Mixxx library, however SQLite it is.
bool has_mixxx_tables(const std::string& path) {
    sqlite3* db = sqlite_reading::open_read_only(path);
    if (!db) return false;
    sqlite3_stmt* stmt = nullptr;
    // Stays 0 when the query cannot be prepared or stepped, so a database that cannot be read
    // counts as having no such tables.
    int found = 0;
    if (sqlite3_prepare_v2(db,
                           "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN "
                           "('library', 'track_locations')",
                           -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        found = sqlite3_column_int(stmt, 0);
    // The statement goes before the connection, since sqlite3_close refuses to close while one is
    // open. Finalizing a null statement does nothing.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    // Table names are unique within a database, so 2 means that both are there.
    return found == 2;
}

}  // namespace

std::optional<OtherLibrary> other_library_kind(std::string_view head) {
    // The length is given because the 16-byte signature ends in a zero byte, which a plain C
    // string would lose. A shorter head cannot match.
    if (head.substr(0, 16) == std::string_view("SQLite format 3\0", 16)) return OtherLibrary::mixxx;
    const std::string_view root = root_element(head);
    if (root == "DJ_PLAYLISTS") return OtherLibrary::rekordbox;
    if (root == "NML") return OtherLibrary::traktor;
    if (root == "plist") return OtherLibrary::music;
    return std::nullopt;
}

std::optional<OtherLibrary> other_library_kind_of_file(const std::string& path) {
    const QString name = QString::fromStdString(path);
    // A named pipe would hold the read until someone writes to it.
    if (!QFileInfo(name).isFile()) return std::nullopt;
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    // The root element has to appear within these 64 KiB; an empty file gives an empty head and so
    // no kind.
    const QByteArray head = file.read(64 * 1024);
    const std::optional<OtherLibrary> kind =
        other_library_kind(std::string_view(head.constData(), static_cast<std::size_t>(head.size())));
    // The signature alone fits every SQLite database, so the tables are checked here, where there
    // is a path to open.
    if (kind == OtherLibrary::mixxx && !has_mixxx_tables(path)) return std::nullopt;
    return kind;
}

std::size_t read_other_library(OtherLibrary kind, const std::string& path, LibrarySink& sink) {
    switch (kind) {
    case OtherLibrary::rekordbox: return parse_rekordbox_xml(path, sink);
    case OtherLibrary::traktor: return parse_traktor_nml(path, sink);
    case OtherLibrary::mixxx: return parse_mixxx_db(path, sink);
    case OtherLibrary::music: return parse_music_xml(path, sink);
    }
    return 0;
}

std::vector<OtherLibraryPlace> other_library_places(const std::string& home, const std::string& documents,
                                                    const std::string& music, const std::string& local_app_data) {
    std::vector<OtherLibraryPlace> places;
    // The first of the places that holds the file.
    const auto take_first = [&places](OtherLibrary kind, const std::vector<std::string>& candidates) {
        for (const std::string& p : candidates) {
            if (!QFileInfo(QString::fromStdString(p)).isFile()) continue;
            places.push_back({kind, p});
            return;
        }
    };
    // Empty unless a collection file is there.
    const std::string traktor = traktor_collection_location(home, documents);
    if (!traktor.empty()) places.push_back({OtherLibrary::traktor, traktor});
    take_first(OtherLibrary::mixxx, mixxx_database_locations(home, local_app_data));
    take_first(OtherLibrary::music, music_library_locations(home, music));
    return places;
}

}  // namespace djv
