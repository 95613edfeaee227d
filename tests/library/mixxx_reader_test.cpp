/*
 * Builds small SQLite files with Mixxx's two tables and checks what parse_mixxx_db takes from
 * them. MixxxTrack values become SQL text in insert, make_mixxx_db runs that text after the
 * schema, and a Reader then reads the closed file. The tests judge the number of tracks a read
 * adds and the entries left in the reader's database. A Reader keeps its tracks and known paths
 * from one read to the next, so tests that need a clean count make a new one.
 */
#include "library/mixxx_reader.h"
#include "library/database_common.h"
#include "library/folder_scan.h"
#include "support/library_reading.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace djv {
namespace {

// The two tables as Mixxx's schema (version 27 and later) creates them.
constexpr const char* kMixxxSchema = R"(
CREATE TABLE track_locations (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        location varchar(512) UNIQUE,
        filename varchar(512),
        directory varchar(512),
        filesize INTEGER,
        fs_deleted INTEGER,
        needs_verification INTEGER);
CREATE TABLE library (
        id INTEGER primary key AUTOINCREMENT,
        artist varchar(64),
        title varchar(64),
        album varchar(64),
        year varchar(16),
        genre varchar(64),
        tracknumber varchar(3),
        location integer REFERENCES track_locations(location),
        comment varchar(256),
        url varchar(256),
        duration float,
        bitrate integer,
        samplerate integer,
        cuepoint integer,
        bpm float,
        wavesummaryhex blob,
        channels integer,
        datetime_added DEFAULT CURRENT_TIMESTAMP,
        mixxx_deleted integer,
        played integer,
        header_parsed integer DEFAULT 0, filetype varchar(8) DEFAULT "?", replaygain float DEFAULT 0,
        timesplayed integer DEFAULT 0, rating integer DEFAULT 0, key varchar(8) DEFAULT "", beats BLOB,
        beats_version TEXT, composer varchar(64) DEFAULT "", bpm_lock INTEGER DEFAULT 0,
        beats_sub_version TEXT DEFAULT '', keys BLOB, keys_version TEXT, keys_sub_version TEXT,
        key_id INTEGER DEFAULT 0, grouping TEXT DEFAULT "", album_artist TEXT DEFAULT "",
        coverart_source INTEGER DEFAULT 0, coverart_type INTEGER DEFAULT 0, coverart_location TEXT DEFAULT "",
        coverart_hash INTEGER DEFAULT 0, replaygain_peak REAL DEFAULT -1.0, tracktotal TEXT DEFAULT '//');
)";

// A failure is reported with SQLite's message but does not stop the test. The message is SQLite's
// own allocation, freed after it is printed; sqlite3_free accepts the null left by a success.
void exec(sqlite3* db, const std::string& sql) {
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "") << sql;
    sqlite3_free(error);
}

// A quoted SQL text.
std::string q(const std::string& text) {
    // Each single quote is doubled, as SQL asks: O'Brien becomes 'O''Brien'.
    std::string out = "'";
    for (const char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

// The names are plain text that insert quotes, but bpm and key are pasted in as raw SQL: "NULL",
// "111.0" or "'Gm'" with its own quotes. The tests fill this by position, so the order of the
// fields matters; a trailing 1, 0 sets mixxx_deleted alone.
struct MixxxTrack {
    std::string artist, title, directory, filename, bpm = "NULL", key = "''";
    int mixxx_deleted = 0, fs_deleted = 0;
};

// Rows as Mixxx writes them: the location first, then the track pointing
// at it by its id.
std::string insert(const MixxxTrack& t) {
    // Two statements that must run one after the other on one connection: last_insert_rowid() in
    // the second is the id the first has just created. The location column is UNIQUE, so two
    // tracks of one database need different directory and filename pairs.
    return "INSERT INTO track_locations (location, filename, directory, filesize, fs_deleted, needs_verification) "
           "VALUES (" +
           q(t.directory + "/" + t.filename) + ", " + q(t.filename) + ", " + q(t.directory) + ", 8123456, " +
           std::to_string(t.fs_deleted) +
           ", 0);"
           "INSERT INTO library (artist, title, album, location, duration, bitrate, samplerate, bpm, mixxx_deleted, "
           "played, filetype, key, key_id) VALUES (" +
           q(t.artist) + ", " + q(t.title) + ", 'Album', last_insert_rowid(), 215.3, 320, 44100, " + t.bpm + ", " +
           std::to_string(t.mixxx_deleted) + ", 0, 'mp3', " + t.key + ", 0);";
}

// An ASSERT here leaves only this helper, and the calling test goes on.
void make_mixxx_db(const std::string& path, const std::string& rows, const char* journal = "DELETE") {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // The journal mode is set before BEGIN because SQLite cannot switch to or from WAL inside a
    // transaction. WAL is recorded in the file, so later connections use it too.
    exec(db, std::string("PRAGMA journal_mode=") + journal + ";");
    // One transaction for all rows spares a commit per statement, which counts with thousands of
    // tracks.
    exec(db, std::string(kMixxxSchema) + "BEGIN;" + rows + "COMMIT;");
    sqlite3_close(db);
}

using Reader = test::ReaderUnderTest<parse_mixxx_db>;
using test::numbered;

TEST(Mixxx, ReadsTheLibraryLeavingOutWhatMixxxDeleted) {
    test::TempDir dir("djv-mixxx");
    const std::string db = dir.file("mixxxdb.sqlite");
    make_mixxx_db(db, insert({"Daft Punk", "Da Funk", "/home/dj/Music", "Da Funk.mp3", "111.0", "'Gm'"}) +
                          insert({"Gone", "Removed", "/home/dj/Music", "removed.mp3", "90.0", "'Am'", 1, 0}) +
                          insert({"Gone", "Missing", "/home/dj/Music", "missing.mp3", "90.0", "'Am'", 0, 1}) +
                          insert({"Bj\xC3\xB6rk", "J\xC3\xB3ga", "C:/Users/dj/M\xC3\xBAsica", "J\xC3\xB3ga.flac",
                                  "127.98765", "'8A'"}) +
                          // Not analysed: no tempo, the key empty.
                          insert({"", "", "/home/dj/Music", "Intro.wav", "0", "''"}) +
                          insert({"O'Brien", "It's", "/home/dj/Music", "O'Brien.mp3", "NULL", "NULL"}));
    Reader r;
    // Six rows go in and four come out: either deletion flag alone is enough to drop a row.
    ASSERT_EQ(r.read(db), 4u);
    const LibraryTrack a = r.database[0];
    EXPECT_EQ(a.artist, "Daft Punk");
    EXPECT_EQ(a.title, "Da Funk");
    EXPECT_EQ(a.path, "/home/dj/Music/Da Funk.mp3");
    // The column is a float, yet a whole tempo comes out without decimals: 111.0 gives "111".
    EXPECT_EQ(a.bpm, "111");
    EXPECT_EQ(a.key, "Gm");
    EXPECT_EQ(a.search_key, database_search_key("Daft Punk", "Da Funk", a.path));

    // A path with a drive letter comes out with backslashes, although Mixxx stored it with
    // slashes.
    EXPECT_EQ(r.database[1].path, "C:\\Users\\dj\\M\xC3\xBAsica\\J\xC3\xB3ga.flac");
    // Rounded to two decimals, from 127.98765.
    EXPECT_EQ(r.database[1].bpm, "127.99");
    EXPECT_EQ(r.database[1].key, "8A");

    // A tempo of 0 means none and reads as empty text, not as "0".
    EXPECT_EQ(r.database[2].bpm, "");
    EXPECT_EQ(r.database[2].search_key, database_search_key("", "", "/home/dj/Music/Intro.wav"));
    EXPECT_EQ(r.database[3].artist, "O'Brien");
    EXPECT_EQ(r.database[3].key, "");
    // A row left out must not mark its path as seen either.
    EXPECT_EQ(r.seen.count("/home/dj/Music/removed.mp3"), 0u);
    EXPECT_EQ(r.seen.count("/home/dj/Music/missing.mp3"), 0u);
}

TEST(Mixxx, APathTheFolderScanKnowsFillsItsTempoAndKeyOnly) {
    test::TempDir dir("djv-mixxx");
    const std::string music = dir.file("Music");
    std::filesystem::create_directories(music);
    std::ofstream(music + "/Robyn - Dancing On My Own.mp3") << "ID3";
    const std::string db = dir.file("mixxxdb.sqlite");
    make_mixxx_db(db, insert({"Robyn", "Dancing", music, "Robyn - Dancing On My Own.mp3", "117.0", "'F#'"}) +
                          insert({"Mr. Probz", "Waves", "/m", "waves.mp3", "90", "'Am'"}));
    Reader r;
    // The scan has to come first, so that its path is already known when the database is read.
    ASSERT_EQ(scan_folder_into(music, r.sink), 1u);
    // A copy, since the read below changes this same entry in place.
    const LibraryTrack scanned = r.database[0];
    // Only new tracks are counted: the Robyn row fills the scanned entry, the Waves row is added.
    EXPECT_EQ(r.read(db), 1u);
    ASSERT_EQ(r.database.size(), 2u);
    EXPECT_EQ(r.database[0].artist, scanned.artist);
    EXPECT_EQ(r.database[0].search_key, scanned.search_key);
    EXPECT_EQ(r.database[0].bpm, "117");
    EXPECT_EQ(r.database[0].key, "F#");
    // Both paths are known by now, so a second read adds nothing.
    EXPECT_EQ(r.read(db), 0u);
}

// Mixxx keeps its database open while it runs, and writes to it while the
// DJ works: what it has committed must be readable, and the reading must
// not lock Mixxx out.
TEST(Mixxx, ReadsWhileMixxxHoldsTheDatabaseOpenForWriting) {
    for (const char* journal : {"WAL", "DELETE"}) {
        test::TempDir dir("djv-mixxx");
        const std::string db = dir.file("mixxxdb.sqlite");
        make_mixxx_db(db, insert({"A", "One", "/m", "1.mp3", "120", "'1A'"}), journal);
        sqlite3* mixxx = nullptr;
        ASSERT_EQ(sqlite3_open(db.c_str(), &mixxx), SQLITE_OK);
        // BEGIN IMMEDIATE takes the write lock at once, and the transaction stays open during the
        // read below.
        exec(mixxx, "BEGIN IMMEDIATE;" + insert({"B", "Two", "/m", "2.mp3", "121", "'2A'"}));
        Reader r;
        EXPECT_EQ(r.read(db), 1u) << journal;  // only what was committed
        // With the DELETE journal a commit needs the file free of readers, so this also shows that
        // the read has let go of its lock.
        exec(mixxx, "COMMIT;");
        exec(mixxx, "BEGIN IMMEDIATE; UPDATE library SET played = 1;");
        // A new reader, because the first already knows 1.mp3 and would count only the second
        // track.
        Reader again;
        EXPECT_EQ(again.read(db), 2u) << journal;
        exec(mixxx, "COMMIT;");
        sqlite3_close(mixxx);
    }
}

TEST(Mixxx, ADamagedDatabaseKeepsTheRowsBeforeTheDamage) {
    test::TempDir dir("djv-mixxx");
    const std::string db = dir.file("mixxxdb.sqlite");
    std::string rows;
    for (int i = 1; i <= 5000; ++i)
        rows += insert({"Artist " + std::to_string(i), "Title " + std::to_string(i), "/m", std::to_string(i) + ".mp3",
                        "120", "'8A'"});
    make_mixxx_db(db, rows);
    const auto size = std::filesystem::file_size(db);
    const std::string cut = dir.file("cut.sqlite");
    // Copied before the overwrite below, so that the cut file has no other damage.
    std::filesystem::copy_file(db, cut);
    // A bad sector: a page in the middle overwritten.
    const std::size_t page = 4096;
    {
        // Opened for both reading and writing, because writing alone would empty the file.
        std::fstream f(db, std::ios::binary | std::ios::in | std::ios::out);
        // The integer division rounds down to the start of a page: a size of 1000000 gives 600000,
        // then page 146, at offset 598016.
        f.seekp(std::streamoff(size * 6 / 10 / page * page));
        const std::string garbage(page, '\xFF');
        f.write(garbage.data(), std::streamsize(garbage.size()));
    }
    Reader r;
    const std::size_t added = r.read(db);
    // The bounds are wide because the number of rows before the damaged page depends on how SQLite
    // lays out the file.
    EXPECT_GT(added, 1000u);
    EXPECT_LT(added, 5000u);
    // The first rows, in order, with their tempo; nothing after the damage.
    for (std::size_t i = 0; i < r.database.size(); ++i) {
        // The rows were numbered from 1, the database counts from 0.
        EXPECT_EQ(r.database[i].path, numbered("/m/", i + 1, ".mp3"));
        EXPECT_EQ(r.database[i].bpm, "120");
    }
    // A file cut in the middle is shorter than its header says: SQLite
    // refuses it whole, and so nothing of it is taken.
    std::filesystem::resize_file(cut, size * 6 / 10);
    Reader from_cut;
    EXPECT_EQ(from_cut.read(cut), 0u);
    EXPECT_EQ(std::filesystem::file_size(cut), size * 6 / 10);
}

TEST(Mixxx, WhatIsNoMixxxDatabaseReadsAsNothingAndStaysUntouched) {
    test::TempDir dir("djv-mixxx");
    const std::string text = dir.file("notes.sqlite");
    std::ofstream(text, std::ios::binary) << "This is not a database.\n";
    const std::string lexicon = dir.file("lexicon.db");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(lexicon.c_str(), &db), SQLITE_OK);
    // A sound SQLite database, but without the tables the reader looks for.
    exec(db,
         "CREATE TABLE tracks (artist TEXT, title TEXT, filePath TEXT); INSERT INTO tracks VALUES ('a','b','/m/c');");
    sqlite3_close(db);
    const std::string pipe = dir.file("pipe.sqlite");
    // Opening a pipe for reading normally waits for a writer, and none ever comes here, so a
    // reader that simply opened it would hang the test.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    Reader r;
    for (const std::string& path : {text, lexicon, pipe, dir.path(), dir.file("missing.sqlite"), std::string()})
        EXPECT_EQ(r.read(path), 0u) << path;
    EXPECT_TRUE(r.database.empty());
    // SQLite can create a missing file on opening; the reader must not leave one behind.
    EXPECT_FALSE(std::filesystem::exists(dir.file("missing.sqlite")));
}

}  // namespace
}  // namespace djv
