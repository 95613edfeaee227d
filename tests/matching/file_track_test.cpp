/*
 * Turns file names into library records and checks the result, then checks which names count as
 * audio files. The table sends each name through track_from_file and compares the fields. The two
 * functions are tested apart because track_from_file also accepts names without an audio
 * extension, such as "No Extension".
 */
#include "library/folder_scan.h"

#include <gtest/gtest.h>

#include <string>

namespace djv {
namespace {

struct FileCase {
    std::string name;
    std::string artist;
    std::string title;
    std::string key;
};

class TrackFromFile : public ::testing::TestWithParam<FileCase> {};

TEST_P(TrackFromFile, NamesTheRecord) {
    const FileCase& c = GetParam();
    const LibraryTrack t = track_from_file("/music/sub", c.name);
    EXPECT_EQ(t.artist, c.artist);
    EXPECT_EQ(t.title, c.title);
    EXPECT_EQ(t.search_key, c.key);
    EXPECT_EQ(t.path, "/music/sub/" + c.name);
    EXPECT_EQ(t.bpm, "");
    EXPECT_EQ(t.key, "");
}

// The first " - " splits artist from title, even where a side is left empty. "Unknown" appears
// only when there is no such separator, and it stays out of the key. The key also loses bracketed
// text and the letters "ft", so "Daft Punk" gives "dapunk".
INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, TrackFromFile,
    ::testing::Values(FileCase{"Daft Punk - One More Time (Radio Edit).MP3", "Daft Punk", "One More Time (Radio Edit)",
                               "dapunkonemoretime"},
                      FileCase{"01 - Daft Punk - Da Funk.mp3", "01", "Daft Punk - Da Funk", "01dapunkdafunk"},
                      FileCase{"A - B - C.m4a", "A", "B - C", "abc"},
                      FileCase{"Artist-Title.mp3", "Unknown", "Artist-Title", "artisttitle"},
                      FileCase{"Artist \u2013 Title.flac", "Unknown", "Artist \u2013 Title", "artisttitle"},
                      FileCase{"Artist - .wav", "Artist", "", "artist"}, FileCase{" - Title.wav", "", "Title", "title"},
                      FileCase{"._Song.mp3", "Unknown", "._Song", "song"},
                      FileCase{"  Spaced  .mp3", "Unknown", "Spaced", "spaced"},
                      FileCase{"No Extension", "Unknown", "No Extension", "noextension"},
                      FileCase{".mp3", "Unknown", ".mp3", "mp3"}));

TEST(TrackFromFile, JoinsWithoutDoublingTheSeparator) {
    EXPECT_EQ(track_from_file("/", "a.mp3").path, "/a.mp3");
    EXPECT_EQ(track_from_file("/music/", "a.mp3").path, "/music/a.mp3");
    EXPECT_EQ(track_from_file("/music", "a.mp3").path, "/music/a.mp3");
}

TEST(AudioFileName, ByLastDotIgnoringCase) {
    for (const char* yes :
         {"a.mp3", "a.MP3", "b.Flac", "c.m4a", "d.wav", "e.aiff", "f.aif", "g.AIF", "._Song.mp3", "x.y.mp3"})
        EXPECT_TRUE(is_audio_file_name(yes)) << yes;
    // A dot counts only with a real name before it, so ".mp3" and "..mp3" have no extension. The
    // trailing space in "a.mp3 " also spoils the match.
    for (const char* no : {".mp3", "..mp3", "a.aifc", "a.ogg", "a.mp3.part", "mp3", "a", "a.", "a.mp3 "})
        EXPECT_FALSE(is_audio_file_name(no)) << no;
}

}  // namespace
}  // namespace djv
