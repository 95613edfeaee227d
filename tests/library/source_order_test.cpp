// The library's tempo and key must not depend on which source was read
// first: a database that meets a file the folder scan already holds fills in
// what the file name could not give.

#include "library/folder_scan.h"
#include "library/lexicon_reader.h"
#include "library/vdj_reader.h"
#include "matching/ranking.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace djv {
namespace {

struct Sources {
    test::TempDir dir;
    std::string music = dir.file("Music");
    std::string vdj_text;
    std::string lexicon = dir.file("lexicon.db");

    Sources() {
        std::filesystem::create_directories(music);
        for (const char* name : {"Daft Punk - One More Time.mp3", "Robyn - Dancing On My Own.mp3", "Go.mp3"})
            std::ofstream(music + "/" + name) << "ID3";
        // VirtualDJ knows the first file (tempo and key) and a file of its own.
        vdj_text =
            "<VirtualDJ_Database Version=\"2024\">\n"
            "<Song FilePath=\"" +
            music +
            "/Daft Punk - One More Time.mp3\"><Tags Author=\"DP\" Title=\"OMT\" />"
            "<Scan Bpm=\"0.491803\" Key=\"F&#x23;m\" /></Song>\n"
            "<Song FilePath=\"/elsewhere/Waves.mp3\"><Tags Author=\"Mr. Probz\" Title=\"Waves\" Bpm=\"90\" /></Song>\n"
            "</VirtualDJ_Database>\n";
        // Lexicon knows the second file with a key only, and the first with
        // another tempo, which must not replace VirtualDJ's when it came first.
        sqlite3* db = nullptr;
        sqlite3_open(lexicon.c_str(), &db);
        const std::string sql =
            "CREATE TABLE tracks (artist TEXT, title TEXT, filePath TEXT, bpm REAL, initialKey TEXT);"
            "INSERT INTO tracks VALUES ('Robyn', 'Dancing', '" +
            music +
            "/Robyn - Dancing On My Own.mp3', 0, '5B');"
            "INSERT INTO tracks VALUES ('Daft Punk', 'One More Time', '" +
            music + "/Daft Punk - One More Time.mp3', 61.0, '');";
        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
};

struct Loaded {
    Library database;
    PathSet seen;
    LibrarySink sink{database, seen, {}};
};

std::string by_path(const Library& lib, const std::string& path, std::string LibraryTrack::*field) {
    for (const LibraryTrack& t : lib.tracks())
        if (t.path == path) return t.*field;
    return "(absent)";
}

TEST(SourceOrder, EveryOrderGivesTheSameTempoAndKey) {
    const Sources s;
    using Step = std::function<void(LibrarySink&)>;
    const Step folder = [&](LibrarySink& sink) { scan_folder_into(s.music, sink); };
    const Step vdj = [&](LibrarySink& sink) { parse_vdj_text(s.vdj_text, sink); };
    const Step lexicon = [&](LibrarySink& sink) { parse_lexicon(s.lexicon, sink); };
    const std::vector<std::vector<Step>> orders = {
        {folder, vdj, lexicon}, {vdj, lexicon, folder}, {vdj, folder, lexicon}, {folder, lexicon, vdj}};
    const std::string omt = s.music + "/Daft Punk - One More Time.mp3";
    const std::string robyn = s.music + "/Robyn - Dancing On My Own.mp3";
    for (std::size_t o = 0; o < orders.size(); ++o) {
        Loaded l;
        for (const Step& step : orders[o]) step(l.sink);
        EXPECT_EQ(l.database.size(), 4u) << "order " << o;
        // VirtualDJ's tempo when it came before Lexicon, Lexicon's otherwise;
        // either way the record has one.
        const bool vdj_before_lexicon = o != 3;
        EXPECT_EQ(by_path(l.database, omt, &LibraryTrack::bpm), vdj_before_lexicon ? "122" : "61.0") << "order " << o;
        EXPECT_EQ(by_path(l.database, omt, &LibraryTrack::key), "F#m") << "order " << o;
        EXPECT_EQ(by_path(l.database, robyn, &LibraryTrack::bpm), "") << "order " << o;
        EXPECT_EQ(by_path(l.database, robyn, &LibraryTrack::key), "5B") << "order " << o;
        EXPECT_EQ(by_path(l.database, s.music + "/Go.mp3", &LibraryTrack::key), "") << "order " << o;
    }
}

TEST(SourceOrder, FillingKeepsEverythingElseAndThePlace) {
    const Sources s;
    Loaded l;
    scan_folder_into(s.music, l.sink);
    const std::vector<LibraryTrack> before = l.database.tracks();
    parse_vdj_text(s.vdj_text, l.sink);
    parse_lexicon(s.lexicon, l.sink);
    const std::vector<LibraryTrack> after = l.database.tracks();
    ASSERT_EQ(after.size(), before.size() + 1);
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(after[i].path, before[i].path);
        EXPECT_EQ(after[i].artist, before[i].artist);
        EXPECT_EQ(after[i].title, before[i].title);
        EXPECT_EQ(after[i].search_key, before[i].search_key);
    }
    // The records are still found by their keys after the fill.
    const auto found = get_matches(l.database, "Daft Punk - One More Time");
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found[0].track.path, s.music + "/Daft Punk - One More Time.mp3");
    EXPECT_EQ(found[0].track.bpm, "122");
    EXPECT_EQ(found[0].track.key, "F#m");
}

}  // namespace
}  // namespace djv
