/*
 * Checks how parse_lexicon turns an SQLite file into track records, using databases the tests
 * write themselves. make_db runs SQL on its own connection and closes it before a Reader opens the
 * same file; the Reader keeps records and seen paths, so a second read through it shows what a
 * repeat adds. FileState snapshots from before and after a read show whether the file was touched.
 * Other cases hold the file locked, damage a page or put a pipe in its place, and the last tests
 * cover the default database locations and the search key fallback.
 */
#include "library/lexicon_reader.h"
#include "library/database_common.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <optional>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <limits>
#include <set>
#include <string>
#include <thread>

namespace djv {
namespace {

namespace fs = std::filesystem;

// Each file's folders carry its own prefix, to tell them apart in /tmp.
struct TempDir : test::TempDir {
    TempDir() : test::TempDir("djv-lexicon") {}
};

// Makes a database at `path` by running `sql` on a fresh connection.
void make_db(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    // EXPECT instead of ASSERT, so that the message is freed and the connection closed after a
    // failure too. sqlite3_exec stops at the first statement that fails, so later ones have not
    // run then.
    EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    // Closing matters beyond tidiness: the tests snapshot, overwrite or lock the file next, and an
    // open connection could still hold locks or side files.
    sqlite3_close(db);
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The time is compared as well as the bytes, to notice a file that was rewritten with the same
// content.
struct FileState {
    std::string bytes;
    timespec mtime{};
    bool operator==(const FileState& o) const {
        return bytes == o.bytes && mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec;
    }
};

FileState file_state(const std::string& path) {
    // Zeroed first, so a failed stat gives a time of 0 instead of an undefined one.
    struct stat st {};
    ::stat(path.c_str(), &st);
    return FileState{file_bytes(path), st.st_mtim};
}

// Used to notice extra files beside a database, such as the journal files SQLite can leave there.
std::set<std::string> folder_names(const std::string& folder) {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) out.insert(e.path().filename().string());
    return out;
}

// The sink refers to the two members declared before it. Its tick is empty, so reading has to work
// without a callback; a test that counts ticks sets one afterwards.
struct Reader {
    Library database;
    PathSet seen;
    LibrarySink sink{database, seen, {}};
    std::size_t read(const std::string& path) { return parse_lexicon(path, sink); }
    // Searches by exact path and returns a copy, or nullopt when no record has it. Callers here
    // dereference the result directly, so they use it for paths they expect to be present.
    std::optional<LibraryTrack> find(const std::string& path) const {
        for (std::size_t i = 0; i < database.size(); ++i)
            if (database.view(i).path == path) return database[i];
        return std::nullopt;
    }
};

// bpm and initialKey have no declared type, so SQLite stores values as written: 128 stays an
// integer, 128.0 a float and '0' a text. The value tests depend on that. rating is there for
// WriterLock to update.
constexpr const char* kTracksTable =
    "CREATE TABLE tracks (id INTEGER PRIMARY KEY, artist TEXT, title TEXT, filePath TEXT, "
    "bpm, initialKey, rating INTEGER);";

struct ValueCase {
    const char* sql_value;  // as written in the INSERT
    const char* text;       // bpm / key text expected
};

class LexiconValue : public ::testing::TestWithParam<ValueCase> {};

// The same value goes into both columns, which shows that tempo and key follow the same rules for
// turning a value into text.
TEST_P(LexiconValue, TempoAndKeyText) {
    TempDir tmp;
    const std::string db = tmp.file("Lexicon.db");
    const std::string v = GetParam().sql_value;
    make_db(db, std::string(kTracksTable) +
                    "INSERT INTO tracks (artist, title, filePath, bpm, initialKey) VALUES "
                    "('A', 'B', '/Music/a.mp3', " +
                    v + ", " + v + ");");
    Reader r;
    ASSERT_EQ(r.read(db), 1u);
    EXPECT_EQ(r.database[0].bpm, GetParam().text) << v;
    EXPECT_EQ(r.database[0].key, GetParam().text) << v;
}

// A numeric zero means no value and gives empty text, but the text '0' is kept. NULL, empty text
// and an empty blob give empty text too, and a blob's bytes are taken as text. The largest 64-bit
// integer keeps all its digits, which it would lose on the way through a double.
INSTANTIATE_TEST_SUITE_P(Values, LexiconValue,
                         ::testing::Values(ValueCase{"128", "128"}, ValueCase{"128.0", "128.0"},
                                           ValueCase{"127.5", "127.5"}, ValueCase{"0", ""}, ValueCase{"0.0", ""},
                                           ValueCase{"-0.0", ""}, ValueCase{"NULL", ""}, ValueCase{"''", ""},
                                           ValueCase{"'0'", "0"}, ValueCase{"'8A'", "8A"}, ValueCase{"-3", "-3"},
                                           ValueCase{"0.1", "0.1"}, ValueCase{"1e16", "1e+16"},
                                           ValueCase{"9223372036854775807", "9223372036854775807"},
                                           ValueCase{"X'3132'", "12"}, ValueCase{"X''", ""}));

struct FloatCase {
    double value;
    const char* text;
};

class LexiconFloatText : public ::testing::TestWithParam<FloatCase> {};

// Uses the fewest digits that read back as the same double. Whole numbers keep ".0" up to 1e15,
// and 1e16 switches to an exponent; at the small end 0.0001 is still written out and 1e-5 becomes
// "1e-05", with at least two exponent digits.
TEST_P(LexiconFloatText, ShortestRoundTripForm) { EXPECT_EQ(lexicon_float_text(GetParam().value), GetParam().text); }

// Laid out as Python's repr does; the texts were taken from Python 3.11.
INSTANTIATE_TEST_SUITE_P(Table, LexiconFloatText,
                         ::testing::Values(FloatCase{128.0, "128.0"}, FloatCase{127.5, "127.5"}, FloatCase{0.1, "0.1"},
                                           FloatCase{0.3, "0.3"}, FloatCase{2.0 / 3.0, "0.6666666666666666"},
                                           FloatCase{-2.5, "-2.5"}, FloatCase{1e15, "1000000000000000.0"},
                                           FloatCase{1e16, "1e+16"}, FloatCase{1.5e16, "1.5e+16"},
                                           FloatCase{1e100, "1e+100"}, FloatCase{0.0001, "0.0001"},
                                           FloatCase{1e-5, "1e-05"}, FloatCase{1.5e-7, "1.5e-07"},
                                           FloatCase{5e-324, "5e-324"},
                                           FloatCase{1.7976931348623157e308, "1.7976931348623157e+308"},
                                           FloatCase{123456789.123, "123456789.123"},
                                           FloatCase{std::numeric_limits<double>::infinity(), "inf"},
                                           FloatCase{-std::numeric_limits<double>::infinity(), "-inf"}));

TEST(Lexicon, ReadsRowsInOrderWithCleanedPathsAndKeys) {
    TempDir tmp;
    const std::string db = tmp.file("Lexicon.db");
    make_db(db, std::string(kTracksTable) +
                    "INSERT INTO tracks (artist, title, filePath, bpm, initialKey) VALUES "
                    "('Daft Punk', 'Da Funk', "
                    "'file://localhost/Users/dj/Music/Daft%20Punk%20-%20Da%20Funk.mp3', 111, '6A'),"
                    "(NULL, NULL, '/Music/Song.mp3', NULL, NULL),"
                    "('Simon &amp; Garfunkel', 'The Boxer', '/Music/Boxer.mp3', 103.5, 'Cm');");
    Reader r;
    ASSERT_EQ(r.read(db), 3u);
    const auto& a = r.database[0];
    EXPECT_EQ(a.artist, "Daft Punk");
    EXPECT_EQ(a.title, "Da Funk");
    EXPECT_EQ(a.path, "/Users/dj/Music/Daft Punk - Da Funk.mp3");
    // Stored as an integer, so no ".0" is added.
    EXPECT_EQ(a.bpm, "111");
    EXPECT_EQ(a.key, "6A");
    // Lower case without spaces, and also without the "ft" of "Daft": "da" + "punk" + "dafunk".
    EXPECT_EQ(a.search_key, "dapunkdafunk");
    const auto& b = r.database[1];
    // NULL texts become empty ones. There is no "Unknown" here, unlike in records made by the
    // folder scan.
    EXPECT_EQ(b.artist, "");
    EXPECT_EQ(b.title, "");
    EXPECT_EQ(b.search_key, "songmp3");  // falls back to the base name, extension included
    // Texts are taken as stored; the entity is not decoded.
    EXPECT_EQ(r.database[2].artist, "Simon &amp; Garfunkel");
    EXPECT_EQ(r.database[2].bpm, "103.5");
    EXPECT_EQ(r.seen.count("/Music/Song.mp3"), 1u);
}

TEST(Lexicon, TableWithoutTempoAndKeyColumnsReadsThroughFallback) {
    TempDir tmp;
    const std::string db = tmp.file("Lexicon.db");
    // A query that names bpm and initialKey cannot be prepared on this table, so the rows have to
    // come from one that leaves them out, with both texts empty.
    make_db(db,
            "CREATE TABLE tracks (artist TEXT, title TEXT, filePath TEXT);"
            "INSERT INTO tracks VALUES ('A', 'One', '/m/1.mp3'), ('B', 'Two', '/m/2.mp3');");
    Reader r;
    ASSERT_EQ(r.read(db), 2u);
    EXPECT_EQ(r.database[1].title, "Two");
    EXPECT_EQ(r.database[1].bpm, "");
    EXPECT_EQ(r.database[1].key, "");
}

TEST(Lexicon, NullFilePathEndsTheReading) {
    TempDir tmp;
    const std::string db = tmp.file("Lexicon.db");
    make_db(db, std::string(kTracksTable) +
                    "INSERT INTO tracks (id, artist, title, filePath) VALUES "
                    "(1, 'A', 'One', '/m/1.mp3'), (2, 'B', 'Two', NULL), (3, 'C', 'Three', '/m/3.mp3');");
    Reader r;
    // Row 1 stays, row 2 ends the reading and row 3 is never reached, although its own path is
    // fine. This differs from a NULL artist or title, which just reads as empty.
    EXPECT_EQ(r.read(db), 1u);
    ASSERT_EQ(r.database.size(), 1u);
    EXPECT_EQ(r.database[0].path, "/m/1.mp3");
    EXPECT_EQ(r.seen.size(), 1u);
}

TEST(Lexicon, KnownPathsAreNotAddedAgainButFillTheirTempo) {
    TempDir tmp;
    const std::string db = tmp.file("Lexicon.db");
    make_db(db, std::string(kTracksTable) +
                    "INSERT INTO tracks (artist, title, filePath, bpm) VALUES "
                    "('A', 'One', '/m/1.mp3', 120), ('B', 'Two', '/m/2.mp3', 121),"
                    "('B again', 'Two', '/m/2.mp3', 99);");
    Reader r;
    r.sink.add(LibraryTrack{"Unknown", "One", "/m/1.mp3", "", "", "one"});
    // Three rows, but one new path: /m/1.mp3 was known before the read, and the second /m/2.mp3 is
    // known by the time its row comes.
    EXPECT_EQ(r.read(db), 1u);
    // The folder scan's record keeps its place and its texts, and takes the
    // tempo it lacked; a later row of the same path changes nothing.
    EXPECT_EQ(r.database[0].artist, "Unknown");
    EXPECT_EQ(r.database[0].bpm, "120");
    EXPECT_EQ(r.find("/m/2.mp3")->artist, "B");
    // Its tempo was already filled by the first row, so the 99 of the later one is ignored.
    EXPECT_EQ(r.find("/m/2.mp3")->bpm, "121");
    EXPECT_EQ(r.read(db), 0u);  // a second reading adds nothing
}

TEST(Lexicon, CurrentLibraryTableLeavesOutArchivedAndIncoming) {
    TempDir tmp;
    const std::string db = tmp.file("main.db");
    // A second layout: the table is Track, the path is in location and the key in key. Rows with
    // archived or incoming set are left out, so two of the four remain.
    make_db(db,
            "CREATE TABLE Track (id INTEGER PRIMARY KEY, title TEXT, artist TEXT, location TEXT,"
            " bpm REAL, key TEXT, archived INTEGER DEFAULT 0, incoming INTEGER DEFAULT 0);"
            "INSERT INTO Track (title, artist, location, bpm, key, archived, incoming) VALUES"
            " ('Da Funk', 'Daft Punk', '/m/funk.mp3', 111.0, '6A', 0, 0),"
            " ('Old', 'X', '/m/old.mp3', 90, '1A', 1, 0),"
            " ('New', 'Y', '/m/new.mp3', 90, '1A', 0, 1),"
            " ('Zero', 'Z', '/m/zero.mp3', 0, NULL, 0, 0);");
    Reader r;
    ASSERT_EQ(r.read(db), 2u);
    EXPECT_EQ(r.database[0].artist, "Daft Punk");
    // The column is REAL here, so the tempo reads as "111.0", where the untyped column above gave
    // "111" for an integer.
    EXPECT_EQ(r.database[0].bpm, "111.0");
    EXPECT_EQ(r.database[0].key, "6A");
    EXPECT_EQ(r.database[1].path, "/m/zero.mp3");
    // Zero in a REAL column is 0.0, which counts as no tempo just as an integer 0 does.
    EXPECT_EQ(r.database[1].bpm, "");
    EXPECT_EQ(r.database[1].key, "");
}

TEST(Lexicon, FilesThatAreNoLibraryGiveNothingAndStayUntouched) {
    TempDir tmp;
    const std::string text = tmp.file("notes.db");
    std::ofstream(text, std::ios::binary) << "This is not a database at all.\n";
    // SQLite opens a file of zero bytes as a database without tables, so this case fails at the
    // query and not at the header as the text file does.
    const std::string empty = tmp.file("empty.db");
    std::ofstream(empty, std::ios::binary).flush();
    const std::string other = tmp.file("other.db");
    make_db(other, "CREATE TABLE songs (name TEXT); INSERT INTO songs VALUES ('x');");

    for (const std::string& path : {text, empty, other}) {
        const FileState before = file_state(path);
        Reader r;
        EXPECT_EQ(r.read(path), 0u) << path;
        EXPECT_TRUE(file_state(path) == before) << path;
    }
    // No journal or other side file may be left behind by the three reads.
    EXPECT_EQ(folder_names(tmp.path()), (std::set<std::string>{"notes.db", "empty.db", "other.db"}));

    Reader r;
    EXPECT_EQ(r.read(tmp.file("missing.db")), 0u);
    // SQLite's default open mode would create the missing file, so this shows that reading does
    // not.
    EXPECT_FALSE(fs::exists(tmp.file("missing.db")));
    EXPECT_EQ(r.read(""), 0u);
}

TEST(Lexicon, ReadingLeavesTheDatabaseUnchanged) {
    TempDir tmp;
    const std::string db = tmp.file("Lexicon.db");
    make_db(db, std::string(kTracksTable) +
                    "INSERT INTO tracks (artist, title, filePath, bpm) VALUES ('A', 'B', '/m/a.mp3', 1);");
    const FileState before = file_state(db);
    Reader r;
    EXPECT_EQ(r.read(db), 1u);
    EXPECT_TRUE(file_state(db) == before);
    EXPECT_EQ(folder_names(tmp.path()), (std::set<std::string>{"Lexicon.db"}));
}

TEST(Lexicon, ReadsWhileTheOwningApplicationWrites) {
    TempDir tmp;
    const std::string db = tmp.file("main.db");
    // WAL mode is recorded in the file itself, so the connections opened later use it as well.
    make_db(db, std::string("PRAGMA journal_mode=WAL;") + kTracksTable +
                    "INSERT INTO tracks (artist, title, filePath) VALUES ('A', 'B', '/m/a.mp3');");

    // The owner holds an open write transaction while we read.
    sqlite3* owner = nullptr;
    // BEGIN IMMEDIATE takes the write lock at once. In WAL mode readers still get the last
    // committed state, so the read below must return one row without waiting for the owner.
    ASSERT_EQ(sqlite3_open(db.c_str(), &owner), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(owner,
                           "BEGIN IMMEDIATE; INSERT INTO tracks (artist, title, filePath) "
                           "VALUES ('C', 'D', '/m/c.mp3');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Covers the main file alone; the owner's uncommitted row is not in it.
    const FileState before = file_state(db);
    Reader r;
    EXPECT_EQ(r.read(db), 1u);  // only what was committed
    EXPECT_TRUE(file_state(db) == before);
    // ...and the owner is not locked out by the reading.
    EXPECT_EQ(sqlite3_exec(owner, "COMMIT;", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(owner);
    // A new Reader, because the first one already knows /m/a.mp3 and would count just the row that
    // was committed since.
    Reader again;
    EXPECT_EQ(again.read(db), 2u);
}

TEST(Lexicon, PathCharactersDoNotChangeWhatIsOpened) {
    TempDir tmp;
    // A reader that put the path into a URI unescaped would open "a" (or
    // "b%41") instead of these.
    make_db(tmp.file("a"), std::string(kTracksTable) + "INSERT INTO tracks (filePath) VALUES ('/wrong.mp3');");
    // In a URI, "?" would end the path at "a", "#" would start a fragment and "%41" would turn
    // into "A". The row in "a" has a different path, so opening the wrong file shows in the
    // result.
    const std::string odd = tmp.file("a?mode=rwc#b%41 c.db");
    make_db(odd, std::string(kTracksTable) +
                     "INSERT INTO tracks (artist, title, filePath) VALUES ('R', 'S', '/right.mp3');");
    Reader r;
    ASSERT_EQ(r.read(odd), 1u);
    EXPECT_EQ(r.database[0].path, "/right.mp3");

    // A relative path works too.
    const auto cwd = fs::current_path();
    // The working directory belongs to the whole process, so it is put back below. The check in
    // between is an EXPECT, so that a failure does not skip that step.
    fs::current_path(tmp.path());
    Reader rel;
    EXPECT_EQ(rel.read("a?mode=rwc#b%41 c.db"), 1u);
    fs::current_path(cwd);
}

// A library of `count` tracks with tempo and key, in file path order.
void make_library(const std::string& path, int count) {
    // One transaction around the inserts; otherwise each row would be committed on its own, which
    // is slow for 10,000 rows. No id is given, so SQLite numbers the rows from 1 and row i has the
    // path /m/i.mp3.
    std::string sql = std::string(kTracksTable) + "BEGIN;";
    for (int i = 1; i <= count; ++i)
        sql += "INSERT INTO tracks (artist, title, filePath, bpm, initialKey) VALUES ('Artist " + std::to_string(i) +
               "', 'Title " + std::to_string(i) + "', '/m/" + std::to_string(i) + ".mp3', 120, '8A');";
    make_db(path, sql + "COMMIT;");
}

// Holds the database locked the way a writer in rollback-journal mode does,
// from another thread, for `hold`.
class WriterLock {
public:
    WriterLock(const std::string& path, std::chrono::milliseconds hold) {
        std::promise<void> locked;
        std::future<void> ready = locked.get_future();
        // path and hold are copied because the thread outlives the constructor, while locked is
        // needed just until the constructor stops waiting.
        thread_ = std::thread([path, hold, &locked]() {
            sqlite3* db = nullptr;
            sqlite3_open(path.c_str(), &db);
            // In rollback-journal mode an exclusive transaction keeps readers out too, so a read
            // started meanwhile finds the database busy.
            sqlite3_exec(db, "BEGIN EXCLUSIVE; UPDATE tracks SET rating = 5 WHERE id = 1;", nullptr, nullptr, nullptr);
            locked.set_value();
            std::this_thread::sleep_for(hold);
            sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
            sqlite3_close(db);
        });
        // Waits until the locking statement has run, so that a read started after construction
        // meets the lock.
        ready.wait();
    }
    // Blocks until the hold time is over and the transaction is committed. Destroying a thread
    // that was not joined would end the program.
    ~WriterLock() { thread_.join(); }

private:
    std::thread thread_;
};

TEST(LexiconDamage, ALockedLibraryIsWaitedForAndReadWhole) {
    TempDir tmp;
    const std::string path = tmp.file("Lexicon.db");
    make_library(path, 300);
    Reader r;
    int ticks = 0;
    r.sink.tick = [&ticks]() { ++ticks; };
    {
        // The read has to outwait these seven seconds with its default limit and then return every
        // row.
        WriterLock lexicon_writing(path, std::chrono::seconds(7));
        EXPECT_EQ(r.read(path), 300u);
    }
    ASSERT_EQ(r.database.size(), 300u);
    // The query that fits, not a fallback without tempo and key.
    for (const LibraryTrack& t : r.database.tracks()) {
        // Were "busy" mistaken for "no such column", the fallback query would run and leave these
        // texts empty.
        EXPECT_EQ(t.bpm, "120") << t.path;
        EXPECT_EQ(t.key, "8A") << t.path;
    }
    // The window was ticked all through the wait.
    EXPECT_GE(ticks, 30);
}

TEST(LexiconDamage, ALockThatOutlastsTheWaitReadsNothing) {
    TempDir tmp;
    const std::string path = tmp.file("Lexicon.db");
    make_library(path, 10);
    Reader r;
    // Declared after tmp and so destroyed first: its thread is done with the file before the
    // folder goes.
    WriterLock lexicon_writing(path, std::chrono::milliseconds(2500));
    // Gives up after 500 ms, while the lock lasts 2500 ms. The result is no records at all, not
    // some read without tempo and key.
    EXPECT_EQ(parse_lexicon(path, r.sink, /*busy_wait_ms=*/500), 0u);
    EXPECT_TRUE(r.database.empty());
}

TEST(LexiconDamage, RowsBeforeADamagedPageStay) {
    TempDir tmp;
    const std::string path = tmp.file("Lexicon.db");
    make_library(path, 10'000);
    // Overwrite a page in the middle of the file, as a bad sector would.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &stmt, nullptr);
    sqlite3_step(stmt);
    const long page_size = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    const long pages = static_cast<long>(fs::file_size(path)) / page_size;
    // Makes sure the damaged page lies well behind the first one, which holds the header and the
    // schema; damage there would leave nothing to read.
    ASSERT_GT(pages, 20);
    {
        std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
        // Multiplying by the page size puts the write on a page boundary, so one whole page is
        // replaced. With 100 pages, page index 60 is hit.
        f.seekp((pages * 6 / 10) * page_size);
        const std::string garbage(static_cast<std::size_t>(page_size), '\xFF');
        f.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
    }

    Reader r;
    const std::size_t added = r.read(path);
    // Rows were inserted by rising id, so the pages before the damage hold the first ones. The
    // bounds are wide because the exact number depends on how rows fill the pages.
    EXPECT_GT(added, 1000u);
    EXPECT_LT(added, 10'000u);
    ASSERT_EQ(r.database.size(), added);
    // The first rows, in order, with their tempo and key; nothing after the
    // damage.
    for (std::size_t i = 0; i < r.database.size(); ++i) {
        // Index i holds id i + 1, so a gap or a row from behind the damage would fail here.
        EXPECT_EQ(r.database[i].path, "/m/" + std::to_string(i + 1) + ".mp3");
        EXPECT_EQ(r.database[i].bpm, "120");
    }
}

TEST(LexiconDamage, ANamedPipeOfThatNameReadsAsNothingWithoutWaiting) {
    TempDir tmp;
    const std::string pipe = tmp.file("Lexicon.db");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    Reader r;
    // Opening a pipe for reading normally blocks until a writer appears, and none ever does here,
    // so a reader that simply opened it would hang.
    EXPECT_EQ(r.read(pipe), 0u);
}

TEST(DatabaseLocations, LexiconThenVirtualDj) {
    // With and without a trailing slash the lists must be the same, without a double slash.
    // Comparing whole vectors checks the order as well, and the entry under /Users/Shared does not
    // depend on the home folder.
    for (const std::string home : {"/home/dj", "/home/dj/"}) {
        const auto loc = database_locations(home);
        EXPECT_EQ(loc.lexicon,
                  (std::vector<std::string>{
                      "/home/dj/Music/Lexicon/Lexicon.db", "/home/dj/Library/Application Support/Lexicon/Lexicon.db",
                      "/home/dj/Library/Application Support/Lexicon/main.db", "/home/dj/Music/Lexicon/main.db"}));
        EXPECT_EQ(loc.vdj, (std::vector<std::string>{
                               "/home/dj/Library/Application Support/VirtualDJ/database.xml",
                               "/home/dj/Documents/VirtualDJ/database.xml", "/Users/Shared/VirtualDJ/database.xml",
                               "/home/dj/Music/Music/Music 1/Media.localized/Music/VirtualDJ/database.xml"}));
    }
}

TEST(DatabaseSearchKey, FallsBackToBaseName) {
    // Artist and title give a usable key, so the path plays no part.
    EXPECT_EQ(database_search_key("Daft Punk", "Da Funk", "/m/x.mp3"), "dapunkdafunk");
    EXPECT_EQ(database_search_key("", "", "/Music/Song.mp3"), "songmp3");
    // The artist alone gives a one-letter key, which is too short, so the base name is used; a
    // backslash also separates folders. Two letters, as in the next case, are enough.
    EXPECT_EQ(database_search_key("A", "", "C:\\Music\\Song.mp3"), "songmp3");
    EXPECT_EQ(database_search_key("Ab", "", "/m/x.mp3"), "ab");
}

}  // namespace
}  // namespace djv
