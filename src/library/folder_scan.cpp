#include "library/folder_scan.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace djv {
namespace {

// How many folder handles the walk keeps open at most. Each folder on the
// current branch that still has sub-folders to visit wants one (to open them
// relative to it); past this many, the shallowest are closed and opened again
// by name when the walk comes back to them. Keeps deep trees within the
// process's file-descriptor limit.
constexpr std::size_t kMaxOpenFolders = 64;

// The window gets a chance to repaint after this many directory entries.
constexpr unsigned kEntriesPerTick = 256;

constexpr int kSubFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

void append_component(std::string& path, const char* name) {
    // The chosen folder may itself end with a separator ("/"): do not double it.
    if (!path.empty() && path.back() != '/') path.push_back('/');
    path.append(name);
}

// One folder of the current branch of the walk.
struct Frame {
    std::size_t path_len = 0;  // its path is folder_.substr(0, path_len)
    std::size_t name_pos = 0;  // where its own name begins in that path
    std::vector<std::string> sub_folders;
    std::size_t next = 0;
    DIR* dir = nullptr;  // the handle it was listed through, kept while needed
    int fd = -1;         // a handle opened again by name (no listing needed)

    int handle() const { return dir ? dirfd(dir) : fd; }
    bool has_handle() const { return dir != nullptr || fd >= 0; }
    void close_handle() {
        if (dir)
            closedir(dir);
        else if (fd >= 0)
            ::close(fd);
        dir = nullptr;
        fd = -1;
    }
};

// Iterative walk: the stack holds the branch from the chosen folder down to
// the folder being visited, so any depth fits and the order is exactly that
// of a recursive walk (own files, then each sub-folder in listing order).
// Folders are opened relative to their parent's handle, which keeps the
// system calls short and lets paths grow beyond the system's path limit.
class FolderWalk {
public:
    FolderWalk(const std::string& root, LibrarySink& sink) : root_(root), sink_(sink) {}

    ~FolderWalk() {
        for (auto& f : frames_) f.close_handle();
    }

    std::size_t found() const { return found_; }

    std::size_t run() {
        // The chosen folder itself may be reached through a link.
        const int root_fd = ::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (root_fd < 0) return 0;
        folder_ = root_;
        frames_.push_back(Frame{root_.size(), 0, {}, 0, nullptr, -1});
        list_top(root_fd);

        while (!frames_.empty()) {
            const std::size_t top = frames_.size() - 1;
            if (frames_[top].next >= frames_[top].sub_folders.size()) {
                release(top);
                frames_.pop_back();
                continue;
            }
            const std::string name = std::move(frames_[top].sub_folders[frames_[top].next++]);
            const bool last_child = frames_[top].next == frames_[top].sub_folders.size();

            const int parent = handle_for(top);
            if (parent < 0) {
                // The folder went away under us: nothing more below it.
                frames_[top].next = frames_[top].sub_folders.size();
                continue;
            }
            make_room(top);
            const int child = ::openat(parent, name.c_str(), kSubFolderFlags);
            if (last_child) release(top);
            if (child < 0) continue;  // cannot be listed: skipped with all below it

            folder_.resize(frames_[top].path_len);
            const std::size_t name_pos = folder_.empty() || folder_.back() == '/' ? folder_.size() : folder_.size() + 1;
            append_component(folder_, name.c_str());
            frames_.push_back(Frame{folder_.size(), name_pos, {}, 0, nullptr, -1});
            list_top(child);
        }
        return added_;
    }

private:
    // Lists the top frame's folder through `fd` (taken over), adds its audio
    // files and remembers its sub-folders.
    void list_top(int fd) {
        Frame& frame = frames_.back();
        DIR* dir = ::fdopendir(fd);
        if (!dir) {
            ::close(fd);
            return;
        }
        files_.clear();
        errno = 0;
        while (const dirent* entry = ::readdir(dir)) {
            const char* name = entry->d_name;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
            // "._Song.mp3" is the AppleDouble twin macOS writes beside every
            // file on drives formatted for Windows: metadata, not audio.
            if (name[0] == '.' && name[1] == '_') continue;
            if (++entries_ % kEntriesPerTick == 0 && sink_.tick) sink_.tick();

            unsigned char type = entry->d_type;
            if (type == DT_UNKNOWN) {
                struct stat st;
                if (::fstatat(dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
                type = S_ISDIR(st.st_mode)   ? DT_DIR
                       : S_ISREG(st.st_mode) ? DT_REG
                       : S_ISLNK(st.st_mode) ? DT_LNK
                                             : DT_UNKNOWN;
            }
            if (type == DT_DIR) {
                frame.sub_folders.emplace_back(name);
            } else if (type == DT_REG) {
                if (is_audio_file_name(name)) files_.emplace_back(name);
            } else if (type == DT_LNK) {
                // A link to a file counts as that file; a link to a folder is
                // not followed, and a dangling or looping link is no file.
                if (!is_audio_file_name(name)) continue;
                struct stat st;
                if (::fstatat(dirfd(dir), name, &st, 0) == 0 && S_ISREG(st.st_mode)) files_.emplace_back(name);
            }
            errno = 0;
        }
        if (errno != 0) {
            // The listing broke off: the folder counts as unreadable.
            closedir(dir);
            frame.sub_folders.clear();
            return;
        }

        if (frame.sub_folders.empty()) {
            closedir(dir);
        } else {
            frame.dir = dir;
            ++open_handles_;
        }

        found_ += files_.size();
        // folder_ is this folder's path while it is being listed.
        // The record's path is the one tested against seen_paths.
        for (const std::string& name : files_) {
            path_ = folder_;
            append_component(path_, name.c_str());
            if (!sink_.claim(path_)) continue;
            sink_.append_claimed(file_track_view(path_, name, key_, artist_, title_));
            ++added_;
        }
    }

    void release(std::size_t index) {
        if (frames_[index].has_handle()) {
            frames_[index].close_handle();
            --open_handles_;
        }
    }

    // Closes the shallowest handles until one more may be opened. The frames
    // at and just above `keep` are the ones needed soonest, so they stay.
    void make_room(std::size_t keep) {
        while (open_handles_ >= kMaxOpenFolders) {
            std::size_t i = 0;
            while (i < keep && !frames_[i].has_handle()) ++i;
            if (i >= keep) return;
            release(i);
        }
    }

    // A handle on the folder of frame `index`, opening it again by name from
    // its nearest open ancestor when it was closed. -1 when that fails.
    int handle_for(std::size_t index) {
        if (frames_[index].has_handle()) return frames_[index].handle();
        std::size_t from = index;
        while (from > 0 && !frames_[from - 1].has_handle()) --from;
        // frames_[from - 1] holds a handle, or from == 0 and we start at the top.
        for (std::size_t i = from; i <= index; ++i) {
            int fd;
            if (i == 0) {
                fd = ::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            } else {
                make_room(i - 1);
                const std::string name = folder_.substr(frames_[i].name_pos, frames_[i].path_len - frames_[i].name_pos);
                fd = ::openat(frames_[i - 1].handle(), name.c_str(), kSubFolderFlags);
            }
            if (fd < 0) return -1;
            frames_[i].fd = fd;
            ++open_handles_;
        }
        return frames_[index].handle();
    }

    const std::string& root_;
    LibrarySink& sink_;
    std::string folder_;  // path of the deepest folder of the branch
    std::vector<Frame> frames_;
    std::vector<std::string> files_;
    std::string path_, key_, artist_, title_;  // of the file being added
    std::size_t open_handles_ = 0;
    std::size_t added_ = 0;
    std::size_t found_ = 0;
    unsigned entries_ = 0;
};

}  // namespace

std::size_t scan_folder_into(const std::string& root, LibrarySink& sink, std::size_t* audio_files) {
    FolderWalk walk(root, sink);
    const std::size_t added = walk.run();
    if (audio_files) *audio_files = walk.found();
    sink.database.complete_index();
    return added;
}

}  // namespace djv
