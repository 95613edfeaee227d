#pragma once
// Numbered copies of the gig's audio files in one folder: which files, under
// which names, and the copying itself. No dialogs; the window and the
// command-line tool share all of it.

#include "base/records.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace djv {

// Longest file name (in bytes) that the common file systems take.
inline constexpr std::size_t kMaxFileNameBytes = 255;

// Removes every backslash, "/", "*", "?", ":", '"', "<", ">" and "|";
// everything else (spaces and dots included) stays.
std::string remove_forbidden_characters(std::string_view text);

// The folder name for a typed gig name: the forbidden characters removed.
// A name that leaves "." or ".." would point at the Desktop folder's parent,
// so it counts as empty (the copies go into the Desktop folder itself).
std::string safe_gig_folder(std::string_view gig_name);

// The gig folder below `desktop`: `desktop` itself when `safe_folder` is empty.
std::string gig_folder_path(const std::string& desktop, const std::string& safe_folder);

// Extension of a path's last component, from its last "." with the dot;
// empty when the component has no dot other than leading ones.
std::string source_extension(std::string_view path);

// "NN - {artist} - {title}{ext}" for the `number`th copy (at least two
// digits). Artist "Unknown" and title "Track" stand in for missing members;
// when both are used, the source file's name without its extension is the
// title. A title that already ends with the extension (in any case: a file
// linked by hand is titled with its own name) does not get it again. A name longer than kMaxFileNameBytes has its
// artist and title cut (at character boundaries) so that the number, both separators and the extension still fit.
std::string audio_copy_name(std::size_t number, const TracklistEntry& entry);

struct AudioCopy {
    std::string source;  // the entry's path, as stored
    std::string name;    // file name in the gig folder
};

struct AudioExportPlan {
    std::size_t with_path = 0;                // entries with a non-empty path
    std::vector<AudioCopy> copies;            // those whose file exists, numbered in list order
    std::vector<std::string> missing;         // paths of the others
    std::vector<std::string> missing_tracks;  // the same entries as missing_track_label names them
    // Entries whose file is there but is no audio file (a video, a text):
    // skipped, and named as missing_track_label names them.
    std::vector<std::string> not_audio_tracks;
    std::vector<std::string> not_audio;  // their paths
};

// How a skipped entry is named to the DJ: "Artist - Title"; only the one of
// the two it has; its request text when it has neither; its file's name when
// it has no request text either.
std::string missing_track_label(const TracklistEntry& entry);

// The skipped entries one per line, the first `shown` of them and then
// "and N more" for the rest; empty when there are none.
std::string missing_tracks_text(const std::vector<std::string>& labels, std::size_t shown = 10);

// Entries with a path, in list order, whatever their type; a path that names
// nothing on disk is skipped and takes no number.
AudioExportPlan plan_audio_export(const std::vector<TracklistEntry>& entries);

// True for a file name whose extension names an audio format that a DJ
// program plays (the folder scan's, and .ogg, .opus, .wma, .aac; any
// letter case): the only files the audio copy takes.
bool is_copyable_audio_name(std::string_view name);

// Creates `folder` with any missing parents. nullopt on success (an existing
// folder is fine), otherwise the reason.
std::optional<std::string> make_folder(const std::string& folder);

// Copies `source` to `folder`/`name` with its content, permission bits and
// access and modification times. The new file is written beside the target
// and then renamed onto the name, so an earlier file of that name is
// replaced whole, a link of that name is replaced rather than written
// through, and a failed copy leaves no half-written file behind. A folder of
// that name makes the copy fail, and so does a source that is no plain file
// (a named pipe, a device), is not named as an audio file, or does not end
// at the size it had when opened. Setting `stop` ends a copy between two
// chunks as a failure. nullopt on success, otherwise the reason.
std::optional<std::string> copy_audio_file(const std::string& source, const std::string& folder,
                                           const std::string& name, const std::atomic<bool>* stop = nullptr);

struct AudioCopyResult {
    std::size_t copied = 0;
    std::optional<std::string> error;  // the failure that stopped the copying
    bool stopped = false;              // `stop` was set before the last file was begun
};

// Copies one file after the other and stops at the first failure. After
// each copy `on_copied` is told how many are done. Setting `stop` lets the
// file being copied finish and begins no other, so every copy in the folder
// is whole. Safe to run off the user-interface thread: it touches nothing
// but the files.
AudioCopyResult copy_audio_files(const std::vector<AudioCopy>& copies, const std::string& folder,
                                 const std::function<void(std::size_t copied, const AudioCopy&)>& on_copied = {},
                                 const std::atomic<bool>* stop = nullptr);

}  // namespace djv
