#include "outputs/core/audio_copy.h"

#include "base/file_write.h"
#include "library/folder_scan.h"
#include "outputs/core/m3u.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace djv {

namespace {

constexpr std::string_view kForbidden = "\\/*?:\"<>|";

std::string_view last_component(std::string_view path) {
#ifdef _WIN32
    const std::size_t cut = path.find_last_of("/\\");
#else
    const std::size_t cut = path.find_last_of('/');
#endif
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

// The longest prefix of `text` within `bytes` that does not end inside a
// UTF-8 sequence.
std::string_view cut_to_bytes(std::string_view text, std::size_t bytes) {
    if (text.size() <= bytes) return text;
    std::size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

std::string describe(int error, const std::string& path) {
    return std::string(std::strerror(error)) + ": '" + path + "'";
}

// ASCII letters only: an extension that differs from a title's tail in
// anything but letter case is another extension.
bool ends_with_ignoring_case(std::string_view text, std::string_view tail) {
    if (tail.empty() || text.size() < tail.size()) return false;
    const std::string_view end = text.substr(text.size() - tail.size());
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < tail.size(); ++i)
        if (lower(end[i]) != lower(tail[i])) return false;
    return true;
}

bool exists_on_disk(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Closes a descriptor once, however the copy ends.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    int release() {
        const int f = fd;
        fd = -1;
        return f;
    }
};

bool write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

std::string remove_forbidden_characters(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text)
        if (kForbidden.find(c) == std::string_view::npos) out.push_back(c);
    return out;
}

std::string safe_gig_folder(std::string_view gig_name) {
    std::string folder = remove_forbidden_characters(gig_name);
    if (folder == "." || folder == "..") folder.clear();
    return folder;
}

std::string gig_folder_path(const std::string& desktop, const std::string& safe_folder) {
    if (safe_folder.empty()) return desktop;
    std::string path = desktop;
    if (path.empty() || path.back() != '/') path.push_back('/');
    return path + safe_folder;
}

std::string source_extension(std::string_view path) {
    const std::string_view name = last_component(path);
    std::size_t start = 0;
    while (start < name.size() && name[start] == '.') ++start;
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot < start) return std::string();
    return std::string(name.substr(dot));
}

std::string audio_copy_name(std::size_t number, const TracklistEntry& entry) {
    const std::string source = entry.path.value_or("");
    std::string ext = source_extension(source);
    // A line break or other control character in a tag makes a name that
    // file managers and sticks formatted for Windows cannot take.
    const std::string artist =
        remove_forbidden_characters(without_control_characters(entry.artist.value_or("Unknown")));
    std::string title = remove_forbidden_characters(without_control_characters(entry.title.value_or("Track")));
    if (artist == "Unknown" && title == "Track") {
        // Nothing better to go by than the file's own name.
        std::string base = without_control_characters(last_component(source));
        if (!ext.empty()) {
            for (std::size_t at = base.find(ext); at != std::string::npos; at = base.find(ext, at))
                base.erase(at, ext.size());
        }
        title = std::move(base);
    } else if (ends_with_ignoring_case(title, ext)) {
        // A title that is a file name carries the extension already; it is
        // kept as written and left out of the room that cutting may take.
        ext = title.substr(title.size() - ext.size());
        title.resize(title.size() - ext.size());
    }

    std::string prefix = number < 10 ? "0" : "";
    prefix += std::to_string(number);
    prefix += " - ";
    constexpr std::string_view sep = " - ";

    std::string_view a = artist, t = title;
    const std::size_t fixed = prefix.size() + sep.size() + ext.size();
    if (fixed + a.size() + t.size() > kMaxFileNameBytes && fixed < kMaxFileNameBytes) {
        // Each of artist and title gets half of the room; what one of them
        // does not need goes to the other.
        const std::size_t room = kMaxFileNameBytes - fixed;
        const std::size_t half = room / 2;
        const std::size_t title_room = t.size() < half ? t.size() : std::max(half, room - std::min(room, a.size()));
        t = cut_to_bytes(t, title_room);
        a = cut_to_bytes(a, room - t.size());
    }
    std::string name = prefix;
    name.append(a);
    name.append(sep);
    name.append(t);
    name.append(ext);
    return name;
}

AudioExportPlan plan_audio_export(const std::vector<TracklistEntry>& entries) {
    AudioExportPlan plan;
    for (const TracklistEntry& entry : entries) {
        if (!entry.is_linked()) continue;
        ++plan.with_path;
        const std::string path = *entry.path;
        if (!exists_on_disk(path)) {
            plan.missing.push_back(path);
            plan.missing_tracks.push_back(missing_track_label(entry));
            continue;
        }
        // Checked here as well as by the copy itself, so that one video in
        // the list does not stop the copying of the songs after it.
        if (!is_copyable_audio_name(last_component(path))) {
            plan.not_audio.push_back(path);
            plan.not_audio_tracks.push_back(missing_track_label(entry));
            continue;
        }
        plan.copies.push_back(AudioCopy{path, audio_copy_name(plan.copies.size() + 1, entry)});
    }
    return plan;
}

std::string missing_track_label(const TracklistEntry& entry) {
    const std::string artist = entry.artist.value_or("");
    const std::string title = entry.title.value_or("");
    if (!artist.empty() && !title.empty()) return artist + " - " + title;
    if (!artist.empty() || !title.empty()) return artist + title;
    // A request never matched but linked to a file that is gone: what the
    // DJ typed, or failing that the file it was linked to.
    if (std::string original = entry.original.value_or(""); !original.empty()) return original;
    return std::string(last_component(entry.path.value_or("")));
}

std::string missing_tracks_text(const std::vector<std::string>& labels, std::size_t shown) {
    std::string text;
    const std::size_t listed = std::min(shown, labels.size());
    for (std::size_t i = 0; i < listed; ++i) {
        if (i > 0) text.push_back('\n');
        text += labels[i];
    }
    if (labels.size() > listed) {
        if (!text.empty()) text.push_back('\n');
        text += "and " + std::to_string(labels.size() - listed) + " more";
    }
    return text;
}

std::optional<std::string> make_folder(const std::string& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return ec.message();
    if (!std::filesystem::is_directory(folder, ec)) return std::strerror(ENOTDIR);
    return std::nullopt;
}

bool is_copyable_audio_name(std::string_view name) {
    if (is_audio_file_name(name)) return true;
    // Formats a file linked by hand may have that the folder scan leaves out.
    static constexpr std::string_view kMore[] = {".ogg", ".opus", ".wma", ".aac"};
    for (const std::string_view ext : kMore)
        if (name.size() > ext.size() && ends_with_ignoring_case(name, ext)) return true;
    return false;
}

std::optional<std::string> copy_audio_file(const std::string& source, const std::string& folder,
                                           const std::string& name, const std::atomic<bool>* stop) {
    std::string target = folder;
    if (target.empty() || target.back() != '/') target.push_back('/');
    target += name;
    // A name is one component: a NUL would silently cut it short.
    if (name.find('\0') != std::string::npos || source.find('\0') != std::string::npos) return describe(EINVAL, target);

    // Opened without waiting, so that a named pipe cannot stall the copy
    // before it is seen for what it is; only plain files are copied (a pipe
    // or a device would never end).
    Fd in;
    in.fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (in.fd < 0) return describe(errno, source);
    struct stat st;
    if (::fstat(in.fd, &st) != 0) return describe(errno, source);
    if (S_ISDIR(st.st_mode)) return describe(EISDIR, source);
    if (!S_ISREG(st.st_mode)) return "Not a regular file: '" + source + "'";
    ::fcntl(in.fd, F_SETFL, ::fcntl(in.fd, F_GETFL) & ~O_NONBLOCK);
    // A gig archive is a file anyone can write: it may name /etc/shadow or
    // /proc/self/pagemap (which reads as endless zeros) as a track.
    if (!is_copyable_audio_name(last_component(source))) return "Not an audio file: '" + source + "'";

    std::string temp = target.substr(0, target.size() - name.size()) + std::string(kCopyTempPrefix) + "XXXXXX";
    Fd out;
    out.fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (out.fd < 0) return describe(errno, target);
    const auto fail = [&](int error, const std::string& path) {
        ::close(out.release());
        ::unlink(temp.c_str());
        return describe(error, path);
    };

    // Exactly the size the file had when it was opened: a file that grows or
    // shrinks meanwhile (or a system file that reads without end) is no
    // copy of it.
    const auto changed = [&]() {
        ::close(out.release());
        ::unlink(temp.c_str());
        return "The file changed while it was copied: '" + source + "'";
    };
    std::vector<char> buffer(1 << 20);
    const auto size = static_cast<std::uint64_t>(st.st_size);
    std::uint64_t copied = 0;
    for (;;) {
        if (stop && stop->load()) return fail(ECANCELED, target);
        const std::size_t want =
            copied < size ? static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), size - copied)) : 1;
        const ssize_t n = ::read(in.fd, buffer.data(), want);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(errno, source);
        }
        if (copied >= size) return changed();  // more than its size
        if (!write_all(out.fd, buffer.data(), static_cast<std::size_t>(n))) return fail(errno, target);
        copied += static_cast<std::uint64_t>(n);
    }
    if (copied != size) return changed();
    // Bits and times are kept where the file system can hold them; a stick
    // formatted for Windows takes the music but has no Unix permission bits.
    (void)::fchmod(out.fd, st.st_mode & 07777);
#ifdef __APPLE__
    const struct timespec times[2] = {st.st_atimespec, st.st_mtimespec};
#else
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
#endif
    if (::close(out.release()) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        return describe(error, target);
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        return describe(error, target);
    }
    // The source's old times go on the copy only once it has its name: a
    // temporary file with an old date would look like one a killed copy
    // left behind, and a cleanup in this folder would take it.
    (void)::utimensat(AT_FDCWD, target.c_str(), times, AT_SYMLINK_NOFOLLOW);
    return std::nullopt;
}

AudioCopyResult copy_audio_files(const std::vector<AudioCopy>& copies, const std::string& folder,
                                 const std::function<void(std::size_t, const AudioCopy&)>& on_copied,
                                 const std::atomic<bool>* stop) {
    AudioCopyResult result;
    // A copy killed on an earlier day left its temporary file here.
    remove_stale_temporaries(folder);
    for (const AudioCopy& copy : copies) {
        if (stop && stop->load()) {
            result.stopped = true;
            break;
        }
        if (auto error = copy_audio_file(copy.source, folder, copy.name)) {
            result.error = std::move(error);
            break;
        }
        ++result.copied;
        if (on_copied) on_copied(result.copied, copy);
    }
    return result;
}

}  // namespace djv
