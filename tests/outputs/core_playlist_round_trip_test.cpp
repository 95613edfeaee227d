// Each playlist for the DJ's other software, read back: the same files in
// the same order, with the same tempo and key where the form holds them.

#include "library/rekordbox_reader.h"
#include "library/traktor_reader.h"
#include "library/vdjfolder_reader.h"
#include "outputs/core/m3u8.h"
#include "outputs/core/rekordbox_xml.h"
#include "outputs/core/traktor_nml.h"
#include "outputs/core/vdjfolder.h"

#include "support/playlist_samples.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace djv {
namespace {

struct ReadBack {
    std::string path, bpm, key;
    std::optional<int> length_seconds;
};

std::vector<ReadBack> through_library(const std::function<void(LibrarySink&)>& read) {
    Library database;
    PathSet seen;
    LibrarySink sink{database, seen, {}};
    read(sink);
    std::vector<ReadBack> out;
    for (std::size_t i = 0; i < database.size(); ++i) {
        const TrackView t = database.view(i);
        out.push_back({std::string(t.path), std::string(t.bpm), std::string(t.key), std::nullopt});
    }
    return out;
}

struct Form {
    const char* name;
    std::function<std::string(const std::vector<PlaylistTrack>&)> write;
    std::function<std::vector<ReadBack>(const std::string&)> read;
    bool holds_tempo_and_key;
    bool holds_length;
};

std::vector<ReadBack> nml_read(const std::string& file) {
    return through_library([&file](LibrarySink& sink) { parse_traktor_nml_text(file, sink); });
}

const Form kForms[] = {
    {"rekordbox", [](const auto& tracks) { return write_rekordbox_xml("Smith & Jones \"Wedding\"", tracks); },
     [](const std::string& file) {
         return through_library([&file](LibrarySink& sink) { parse_rekordbox_xml_text(file, sink); });
     },
     true, false},
    // Traktor's volumes differ by platform; each form must lead back.
    {"nml for a Mac", [](const auto& tracks) { return write_traktor_nml("Gig", tracks, PathStyle::mac); }, nml_read,
     true, false},
    {"nml for Windows", [](const auto& tracks) { return write_traktor_nml("Gig", tracks, PathStyle::windows); },
     nml_read, true, false},
    {"nml for Linux", [](const auto& tracks) { return write_traktor_nml("Gig", tracks, PathStyle::posix); }, nml_read,
     true, false},
    {"vdjfolder", [](const auto& tracks) { return write_vdjfolder(tracks); },
     [](const std::string& file) {
         return through_library([&file](LibrarySink& sink) { parse_vdjfolder_text(file, sink); });
     },
     true, false},
    {"m3u8", [](const auto& tracks) { return write_m3u8("Smith & Jones \"Wedding\"", tracks); },
     [](const std::string& file) {
         std::vector<ReadBack> out;
         for (const PlaylistTrack& t : read_m3u8(file)) out.push_back({t.path, "", "", t.length_seconds});
         return out;
     },
     false, true},
};

// The same tempo: the same number, whatever decimals the form writes.
bool same_tempo(const std::string& written, const std::string& read) {
    const std::optional<double> a = tempo_value(written), b = tempo_value(read);
    return a.has_value() == b.has_value() && (!a || *a == *b);
}

// The same key: the same one of the 24, whatever notation the reader gives.
bool same_key(const std::string& written, const std::string& read) {
    const std::optional<int> a = traktor_key_value(written), b = traktor_key_value(read);
    return a ? a == b : written == read;
}

TEST(PlaylistRoundTrip, EveryFormReadsBackAsWritten) {
    std::vector<PlaylistTrack> tracks = test::sample_playlist();
    // A web escape in a downloaded file's name is part of the name: no form
    // may decode it on the way back.
    tracks.push_back({"/Users/dj/Downloads/Hello%2C Goodbye 100%41.mp3", "The Beatles", "Hello, Goodbye", "", "",
                      std::nullopt, std::nullopt});
    for (const Form& form : kForms) {
        SCOPED_TRACE(form.name);
        const std::vector<ReadBack> back = form.read(form.write(tracks));
        ASSERT_EQ(back.size(), tracks.size());
        for (std::size_t i = 0; i < tracks.size(); ++i) {
            SCOPED_TRACE(tracks[i].path);
            EXPECT_EQ(back[i].path, tracks[i].path);
            if (form.holds_tempo_and_key) {
                EXPECT_TRUE(same_tempo(tracks[i].bpm, back[i].bpm)) << back[i].bpm;
                EXPECT_TRUE(same_key(tracks[i].key, back[i].key)) << back[i].key;
            }
            if (form.holds_length) {
                EXPECT_EQ(back[i].length_seconds, tracks[i].length_seconds);
            }
        }
    }
}

}  // namespace
}  // namespace djv
