/*
 * Replaces a file by way of a temporary one in the same folder, because rename cannot cross file
 * systems. The order matters: the link is resolved, old leftovers are swept, then the bytes are
 * written, given their mode, flushed and closed before the rename makes them visible. A failure
 * after the temporary file exists removes it and leaves the target alone.
 */
#include "base/file_write.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

namespace djv {

namespace {

std::string describe(int error, const std::string& path) {
    return std::string(std::strerror(error)) + ": '" + path + "'";
}

mode_t new_file_mode() {
    // The process's umask can only be read by setting it: done once, while
    // the program starts its first save, not each time.
    static const mode_t mode = []() {
        // The mask is put back at once; a file created by another thread in between would get 022.
        // A mask of 027 gives mode 0640.
        const mode_t mask = ::umask(022);
        ::umask(mask);
        return static_cast<mode_t>(0666 & ~mask);
    }();
    return mode;
}

bool is_temporary_name(std::string_view name) {
    for (const std::string_view prefix : {kSaveTempPrefix, kCopyTempPrefix}) {
        // The save prefix has 17 characters, so only a name of 23 can match it:
        // ".djvantorel-save-a1B2c3" does, ".djvantorel-save-a1B2c" does not.
        if (name.size() != prefix.size() + 6 || name.substr(0, prefix.size()) != prefix) continue;
        bool random = true;
        for (const char c : name.substr(prefix.size()))
            random = random && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'));
        if (random) return true;
    }
    return false;
}

}  // namespace

void remove_stale_temporaries(const std::string& folder, long max_age_seconds) {
    const int dir_fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd < 0) return;
    // On success the stream owns dir_fd, and closedir closes it; only the failure branch closes it
    // by hand.
    DIR* dir = ::fdopendir(dir_fd);
    if (!dir) {
        ::close(dir_fd);
        return;
    }
    const time_t now = ::time(nullptr);
    while (const dirent* entry = ::readdir(dir)) {
        if (!is_temporary_name(entry->d_name)) continue;
        struct stat st;
        // Looks at the entry itself, so a link with a matching name is skipped as not regular
        // instead of being judged by its target.
        if (::fstatat(dir_fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
        if (now - st.st_mtime <= max_age_seconds) continue;
        ::unlinkat(dir_fd, entry->d_name, 0);
    }
    ::closedir(dir);
}

std::optional<std::string> write_file_replacing(const std::string& path, std::string_view bytes,
                                                std::optional<unsigned> mode) {
    // The system calls take C strings and would stop at an embedded NUL, naming a different file.
    if (path.empty() || path.find('\0') != std::string::npos) return describe(EINVAL, path);
    std::string target = path;
    std::error_code ec;
    // Renaming onto a link would replace the link itself, so it is resolved before the folder for
    // the temporary file is chosen.
    if (std::filesystem::is_symlink(target, ec)) {
        const auto resolved = std::filesystem::weakly_canonical(target, ec);
        if (ec) return describe(ec.value(), path);
        target = resolved.string();
    }
    struct stat old;
    const bool existed = ::stat(target.c_str(), &old) == 0;
    if (existed && S_ISDIR(old.st_mode)) return describe(EISDIR, path);

    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    remove_stale_temporaries(folder);
    std::string temp = folder + std::string(kSaveTempPrefix) + "XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return describe(errno, path);
    // Takes the error by value, so the close and unlink cannot change the one reported. Only for
    // use while fd is open.
    const auto fail = [&](int error) {
        ::close(fd);
        ::unlink(temp.c_str());
        return describe(error, path);
    };

    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        // One call may accept fewer bytes than asked, so the loop goes on from where it stopped.
        const ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(errno);
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    // An explicit mode wins, then the old file's bits, then the umask default. mkostemp created
    // the file as 0600, so it stays private until here.
    const mode_t bits = mode ? static_cast<mode_t>(*mode) : existed ? (old.st_mode & 07777) : new_file_mode();
    // A file system without Unix permission bits refuses them: no reason to
    // refuse the file.
    if (::fchmod(fd, bits) != 0 && errno != EPERM && errno != ENOTSUP) return fail(errno);
    if (::fsync(fd) != 0 && errno != EINVAL) return fail(errno);
    // Does not go through fail, which would close the descriptor a second time.
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        return describe(error, path);
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        return describe(error, path);
    }
    return std::nullopt;
}

}  // namespace djv
