/*
 * Collects recently modified audio files from one folder and ties them to track requests by
 * comparing search keys. list_recent_downloads passes names through fits_download_pattern, then
 * drops folders and old files, and stores a key with each file it keeps. auto_link_downloads takes
 * that list and writes into the caller's entries. The first fitting file wins, so the order of the
 * list decides the links.
 */
#include "outputs/core/auto_link.h"

#include "base/search_key.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>

namespace djv {

namespace {

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool fits_download_pattern(const std::string& name, const char* suffix, bool ignore_case) {
    const std::size_t n = std::strlen(suffix);
    // The length test must come before the subtraction below: a name shorter than the suffix would
    // wrap the unsigned result round to a huge offset.
    if (name.empty() || name.front() == '.' || name.size() < n) return false;
    const std::size_t from = name.size() - n;
    for (std::size_t i = 0; i < n; ++i) {
        const char a = name[from + i], b = suffix[i];
        if (ignore_case ? ascii_lower(a) != ascii_lower(b) : a != b) return false;
    }
    return true;
}

std::optional<std::vector<RecentDownload>> list_recent_downloads(const std::string& folder,
                                                                 std::int64_t now_epoch_seconds, bool ignore_case) {
    // The folder is read once and closed; the names are then walked once per suffix, which gives
    // the suffix-by-suffix order.
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) names.emplace_back(entry->d_name);
        ::closedir(dir);
    }

    // Compared in nanoseconds: "strictly later" holds to the file system's
    // own precision.
    const std::int64_t limit_ns = (now_epoch_seconds - kRecentDownloadSeconds) * 1'000'000'000LL;
    std::string base = folder;
    if (base.empty() || base.back() != '/') base.push_back('/');

    std::vector<RecentDownload> found;
    for (const char* suffix : kDownloadSuffixes) {
        for (const std::string& name : names) {
            if (!fits_download_pattern(name, suffix, ignore_case)) continue;
            const std::string path = base + name;
            struct stat st;
            // stat follows symbolic links, so a link is judged by the type and time of its target.
            // One failure discards the files found so far as well.
            if (::stat(path.c_str(), &st) != 0) return std::nullopt;
            if (S_ISDIR(st.st_mode)) continue;
#ifdef __APPLE__
            const struct timespec& mtime = st.st_mtimespec;
#else
            const struct timespec& mtime = st.st_mtim;
#endif
            const std::int64_t mtime_ns = static_cast<std::int64_t>(mtime.tv_sec) * 1'000'000'000LL + mtime.tv_nsec;
            // With now at 1,000,000 s the limit is 827,200 s: a file modified exactly then is
            // dropped, one nanosecond later it stays.
            if (mtime_ns <= limit_ns) continue;
            found.push_back(RecentDownload{path, clean_search_key(name), name});
        }
    }
    return found;
}

std::size_t auto_link_downloads(std::vector<TracklistEntry>& entries, const std::vector<RecentDownload>& downloads) {
    std::size_t linked = 0;
    for (TracklistEntry& entry : entries) {
        if (entry.type != "track" || entry.is_linked()) continue;
        const std::string target = clean_search_key(entry.original.value_or(""));
        // An empty target would be found in every key and so link to the first download.
        if (utf8_length(target) < 2) continue;
        for (const RecentDownload& file : downloads) {
            if (file.key.find(target) == std::string::npos && target.find(file.key) == std::string::npos) continue;
            entry.path = file.path;
            entry.artist = "Auto-Linked";
            entry.title = file.filename;
            ++linked;
            // The file stays in the list, so a later entry may be linked to it too.
            break;
        }
    }
    return linked;
}

}  // namespace djv
