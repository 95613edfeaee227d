/*
 * Opens a path, judges the file by its descriptor, and reads it in chunks of up to 64 KiB.
 * read_regular_file takes over the descriptor from open_regular_file and closes it on every way
 * out. The size limit is checked once before reading and again after each chunk.
 */
#include "base/file_read.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace djv {

OpenedFile open_regular_file(const std::string& path) {
    OpenedFile opened;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        opened.error = std::strerror(errno);
        return opened;
    }
    // Asked of the descriptor, not the path, so the answer holds for the file that will be read
    // even if the path is renamed meanwhile.
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        opened.error = std::strerror(errno);
        ::close(fd);
        return opened;
    }
    if (!S_ISREG(info.st_mode)) {
        opened.folder = S_ISDIR(info.st_mode);
        opened.wrong_kind = !opened.folder;
        opened.error = opened.folder ? "is a folder" : "is not a regular file";
        ::close(fd);
        return opened;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    opened.fd = fd;
    return opened;
}

std::string size_limit_text(std::size_t max_bytes) {
    constexpr std::size_t kMiB = 1024 * 1024;
    // 67108864 gives "64 MB", while 1500000 gives "1500000 bytes".
    return max_bytes % kMiB == 0 ? std::to_string(max_bytes / kMiB) + " MB" : std::to_string(max_bytes) + " bytes";
}

std::optional<std::string> read_regular_file(const std::string& path, std::string& bytes, bool* wrong_kind,
                                             std::size_t max_bytes) {
    const OpenedFile opened = open_regular_file(path);
    if (wrong_kind) *wrong_kind = opened.wrong_kind;
    if (opened.fd < 0) return opened.error;
    // Cleared only after a successful open: a failed open leaves the caller's bytes as they were,
    // and a read error leaves the part read so far.
    bytes.clear();
    const auto too_large = [&]() {
        ::close(opened.fd);
        bytes.clear();
        return "The file is larger than " + size_limit_text(max_bytes) + ", far more than any request list";
    };
    struct stat info {};
    if (max_bytes > 0 && ::fstat(opened.fd, &info) == 0 && std::uint64_t(info.st_size) > max_bytes) return too_large();
    char chunk[1 << 16];
    for (;;) {
        const ssize_t got = ::read(opened.fd, chunk, sizeof chunk);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            // Kept before the close, which may change errno.
            const int error = errno;
            ::close(opened.fd);
            return std::string(std::strerror(error));
        }
        bytes.append(chunk, static_cast<std::size_t>(got));
        // The size it showed is no promise: it may grow while it is read.
        if (max_bytes > 0 && bytes.size() > max_bytes) return too_large();
    }
    ::close(opened.fd);
    return std::nullopt;
}

}  // namespace djv
