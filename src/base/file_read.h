#pragma once
// Reading a file that the DJ picked: only a regular file is read. A named
// pipe or a device picked in a file dialog (or typed there) would otherwise
// hold the window until a writer comes, or read without end.

#include <cstddef>
#include <optional>
#include <string>

namespace djv {

// "64 MB", or the bytes when the size is no whole number of megabytes.
std::string size_limit_text(std::size_t max_bytes);

struct OpenedFile {
    int fd = -1;              // open for reading, blocking; -1 on failure
    std::string error;        // why not, when fd is -1: "No such file or directory", "is a folder"...
    bool folder = false;      // it opened, and is a folder
    bool wrong_kind = false;  // it opened, and is a named pipe, a device or a socket
};

// Opens `path` without waiting (a pipe with no writer would wait for one)
// and keeps it only when the opened file is a regular file.
OpenedFile open_regular_file(const std::string& path);

// The whole content of the regular file at `path` into `bytes`; nullopt on
// success, otherwise why not (as open_regular_file says it, or the read error).
// `wrong_kind`, when given, tells whether it failed for being a named pipe,
// a device or a socket.
// A file larger than `max_bytes` (when not 0) is not read: the reason says
// so.
std::optional<std::string> read_regular_file(const std::string& path, std::string& bytes, bool* wrong_kind = nullptr,
                                             std::size_t max_bytes = 0);

}  // namespace djv
