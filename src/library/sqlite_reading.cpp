#include "library/sqlite_reading.h"

#include <sys/stat.h>

namespace djv::sqlite_reading {

Cell read_cell(sqlite3_stmt* stmt, int col) {
    Cell c;
    c.type = sqlite3_column_type(stmt, col);
    switch (c.type) {
    case SQLITE_INTEGER: c.integer = sqlite3_column_int64(stmt, col); break;
    case SQLITE_FLOAT: c.real = sqlite3_column_double(stmt, col); break;
    case SQLITE_TEXT: {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
        if (p) c.bytes.assign(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt, col)));
        break;
    }
    case SQLITE_BLOB: {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt, col));
        if (p) c.bytes.assign(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt, col)));
        break;
    }
    default: break;
    }
    return c;
}

std::string read_only_uri(const std::string& path) {
    static const char hex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    // "file:" followed by "//" would start a host part; an absolute path gets
    // an explicit empty one.
    if (!path.empty() && path.front() == '/') uri += "//";
    for (unsigned char c : path) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' ||
                           c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            uri.push_back(static_cast<char>(c));
        } else {
            uri.push_back('%');
            uri.push_back(hex[c >> 4]);
            uri.push_back(hex[c & 15]);
        }
    }
    uri += "?mode=ro";
    return uri;
}

sqlite3* open_read_only(const std::string& path) {
    if (path.empty()) return nullptr;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
    sqlite3* db = nullptr;
    const std::string uri = read_only_uri(path);
    if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    // SQLite waits on a lock in short stretches; between them the window
    // gets a tick (BusyWait), until the whole wait is used up.
    sqlite3_busy_timeout(db, 100);
    return db;
}

}  // namespace djv::sqlite_reading
