// djvantorel-cli match: the main road from the command line.

#include "outputs/core/gig_archive.h"
#include "support/cli_runner.h"
#include "support/file_size_limit.h"
#include "support/tagged_files.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <nlohmann/json.hpp>

namespace djv::test {
namespace {

// Every test gets a fresh temporary folder, removed with the fixture, so the files of one test
// cannot be seen by another. The tests write their libraries and requests there, run the program
// as a separate process and then check its output and the files it leaves.
class CliMatch : public ::testing::Test {
protected:
    QTemporaryDir dir;

    QString path(const QString& name) const { return dir.filePath(name); }

    // Makes the parent folders first, so a name such as "Music/a.mp3" works at once, and replaces
    // a file that is already there. The file is closed when f goes out of scope, before the
    // program is run. ASSERT_TRUE needs a void function and leaves just this helper, not the
    // calling test.
    void write(const QString& name, const QByteArray& text) {
        QDir().mkpath(QFileInfo(path(name)).path());
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    // A missing file and an empty one both give an empty array; a test that cares about the
    // difference has to check existence itself.
    QByteArray read(const QString& name) const {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Builds a small database with two tracks. bpm is a REAL column, so the 117 given as a whole
    // number is stored as a fraction, which shows later in the archive as "117.0".
    void make_lexicon(const QString& name) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path(name).toUtf8().constData(), &db), SQLITE_OK);
        ASSERT_EQ(
            sqlite3_exec(db,
                         "CREATE TABLE tracks (artist TEXT, title TEXT, filePath TEXT, bpm REAL, initialKey TEXT);"
                         "INSERT INTO tracks VALUES ('Daft Punk', 'One More Time', '/music/omt.mp3', 122.0, '6A');"
                         "INSERT INTO tracks VALUES ('Robyn', 'Dancing On My Own', '/music/robyn.mp3', 117, '5B');",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
        // Closed before the program opens the same file from its own process.
        sqlite3_close(db);
    }
};

// Three sources, a do-not-play list and seven request lines. The header line and the link make no
// row, so five rows remain: the three matches in the order they were asked for, then the missing
// one, then the DNP one, though Macarena was asked for first.
TEST_F(CliMatch, SourcesInOrderThenDnpThenRequestsInTableOrder) {
    // The folder comes first on the command line, so its record of the
    // shared path wins over the VirtualDJ one.
    write("Music/Daft Punk - One More Time.mp3", "");
    write("Music/Gorillaz - Feel Good Inc.mp3", "");
    make_lexicon("lexicon.db");
    // The Scan element gives the tempo as seconds per beat: 0.5 stands for 60 / 0.5 = 120 beats a
    // minute, the "120" expected in the archive below.
    write("vdj.xml", "<Song FilePath=\"" + path("Music/Gorillaz - Feel Good Inc.mp3").toUtf8() +
                         "\"><Tags Author=\"VDJ\" Title=\"Go\" Bpm=\"128\"/></Song>\n"
                         "<Song FilePath=\"/music/wave.mp3\"><Tags Author=\"Mr. Probz\" Title=\"Waves\"/>"
                         "<Scan Bpm=\"0.5\" Key=\"Am\"/></Song>");
    write("dnp.txt", "Macarena\n");
    // The lines mix the shapes a request can take: a playlist header, a bare title, a link, artist
    // and title, a path from another machine and a numbered track.
    const std::string requests =
        "#EXTM3U\n"
        "Macarena\n"
        "https://www.youtube.com/playlist?list=PL1\n"
        "Nothing Here\n"
        "Mr Probz - Waves\n"
        "/Users/dj/Robyn - Dancing On My Own.mp3\n"
        "01. Daft Punk - One More Time\n";

    // "-" makes the program read the requests from standard input, which run_cli fills from its
    // second argument.
    const CliRun r =
        run_cli({"match", "--folder", path("Music"), "--lexicon", path("lexicon.db"), "--vdj", path("vdj.xml"), "--dnp",
                 path("dnp.txt"), "--requests", "-", "--gig", path("gig.json"), "--m3u", path("out.m3u")},
                requests);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // The request column repeats the line as it was asked, with its "01. ", but a path is cut down
    // to the file name without its ending. Rows without a file keep the last tab, so the number of
    // columns stays the same.
    EXPECT_EQ(r.out,
              "1\t✔ 100% MATCH\tMr Probz - Waves\t/music/wave.mp3\n"
              "2\t✔ 100% MATCH\tRobyn - Dancing On My Own\t/music/robyn.mp3\n"
              "3\t✔ 100% MATCH\t01. Daft Punk - One More Time\t" +
                  path("Music/Daft Punk - One More Time.mp3").toStdString() +
                  "\n"
                  "4\t✖ MISSING\tNothing Here\t\n"
                  "5\t🚫 DNP\tMacarena\t\n");
    // The link is not dropped silently; it is named on standard error, apart from the rows.
    EXPECT_NE(r.err.find("https://www.youtube.com/playlist?list=PL1"), std::string::npos);

    const QByteArray gig = read("gig.json");
    // The view does not own its bytes, so they stay in gig while the archive is parsed.
    auto entries = read_gig_archive(std::string_view(gig.constData(), static_cast<std::size_t>(gig.size())));
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 5u);
    // Entries stand in the order of the printed rows, so index 0 is Waves and index 4 is the DNP
    // row.
    EXPECT_EQ((*entries)[0].text_or_empty("bpm"), "120");
    EXPECT_EQ((*entries)[0].id, std::optional<std::string>("I1"));
    EXPECT_EQ((*entries)[1].text_or_empty("bpm"), "117.0");  // a REAL column keeps its fraction
    EXPECT_EQ((*entries)[1].text_or_empty("key"), "5B");
    EXPECT_EQ((*entries)[4].type, "dnp");

    // The playlist lists the three matched tracks in row order. Its names come from the library,
    // not from the request: "Mr. Probz" with its dot, and no "01. ".
    EXPECT_EQ(read("out.m3u"),
              "#EXTM3U\n#EXTINF:0,Mr. Probz - Waves\n/music/wave.mp3\n"
              "#EXTINF:0,Robyn - Dancing On My Own\n/music/robyn.mp3\n"
              "#EXTINF:0,Daft Punk - One More Time\n" +
                  path("Music/Daft Punk - One More Time.mp3").toUtf8() + "\n");
}

// The files hold six tracks, but Waves has the same path in rekordbox and Traktor once both
// locations are decoded, so five records are left.
TEST_F(CliMatch, TheDjSoftwareLibrariesAreSourcesInTheOrderGiven) {
    // Each program knows a track of its own; rekordbox and Traktor both
    // know Waves, and the first given wins. Two rekordbox files are read.
    write("rekordbox.xml",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DJ_PLAYLISTS Version=\"1.0.0\">\n"
          "<PRODUCT Name=\"rekordbox\" Version=\"6.7.4\" Company=\"AlphaTheta\"/>\n<COLLECTION Entries=\"1\">\n"
          "<TRACK TrackID=\"1\" Name=\"Waves\" Artist=\"Mr. Probz\" AverageBpm=\"90.00\" Tonality=\"Am\""
          " Location=\"file://localhost/Users/dj/Music/Mr%20Probz%20-%20Waves.mp3\"/>\n"
          "</COLLECTION>\n</DJ_PLAYLISTS>\n");
    // A Windows location: the slash before the drive letter goes, and the path comes out with
    // backslashes.
    write("second.xml",
          "<DJ_PLAYLISTS Version=\"1.0.0\"><COLLECTION Entries=\"1\">"
          "<TRACK TrackID=\"1\" Name=\"Titanium\" Artist=\"David Guetta\" AverageBpm=\"126.00\" Tonality=\"Eb\""
          " Location=\"file://localhost/C:/Music/Titanium.mp3\"/></COLLECTION></DJ_PLAYLISTS>");
    // Traktor splits a path into volume, folders and file. "Macintosh HD" adds nothing to the
    // path, while "DJ USB" becomes /Volumes/DJ USB. The other title and the tempo of 45 on Waves
    // are there to show which record won: the archive must say 90 and Am, as rekordbox does.
    write("collection.nml",
          "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\n<NML VERSION=\"19\"><HEAD "
          "COMPANY=\"www.native-instruments.com\" PROGRAM=\"Traktor\"></HEAD>\n<COLLECTION ENTRIES=\"2\">"
          "<ENTRY TITLE=\"Waves (Traktor)\" ARTIST=\"Mr. Probz\"><LOCATION DIR=\"/:Users/:dj/:Music/:\" "
          "FILE=\"Mr Probz - Waves.mp3\" VOLUME=\"Macintosh HD\"></LOCATION><TEMPO BPM=\"45.000000\"></TEMPO>"
          "</ENTRY><ENTRY TITLE=\"Da Funk\" ARTIST=\"Daft Punk\"><LOCATION DIR=\"/:Music/:\" FILE=\"Da Funk.mp3\" "
          "VOLUME=\"DJ USB\"></LOCATION><TEMPO BPM=\"111.000000\"></TEMPO><MUSICAL_KEY VALUE=\"19\"></MUSICAL_KEY>"
          "</ENTRY></COLLECTION>\n<PLAYLISTS></PLAYLISTS>\n</NML>\n");
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path("mixxxdb.sqlite").toUtf8().constData(), &db), SQLITE_OK);
        // The path sits in a table of its own. The location column of library holds the row id 1,
        // not the path, so the program has to join the two tables to find the file.
        ASSERT_EQ(sqlite3_exec(db,
                               "CREATE TABLE track_locations (id INTEGER PRIMARY KEY AUTOINCREMENT,"
                               " location varchar(512) UNIQUE, filename varchar(512), directory varchar(512),"
                               " filesize INTEGER, fs_deleted INTEGER, needs_verification INTEGER);"
                               "CREATE TABLE library (id INTEGER primary key AUTOINCREMENT, artist varchar(64),"
                               " title varchar(64), location integer REFERENCES track_locations(location),"
                               " bpm float, mixxx_deleted integer, key varchar(8) DEFAULT \"\");"
                               "INSERT INTO track_locations VALUES (1, '/home/dj/Music/robyn.mp3', 'robyn.mp3',"
                               " '/home/dj/Music', 1, 0, 0);"
                               "INSERT INTO library VALUES (1, 'Robyn', 'Dancing On My Own', 1, 117.0, 0, 'F#');",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    // This track has a whole-number tempo and no key, so the archive must give "116" and an empty
    // key.
    write("Library.xml",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n\t<key>Tracks</key>\n\t<dict>\n"
          "\t\t<key>1</key>\n\t\t<dict>\n\t\t\t<key>Name</key><string>Tessellate</string>\n"
          "\t\t\t<key>Artist</key><string>alt-J</string>\n\t\t\t<key>BPM</key><integer>116</integer>\n"
          "\t\t\t<key>Location</key><string>file:///Users/dj/Music/Alt-J/03%20Tessellate.mp3</string>\n"
          "\t\t</dict>\n\t</dict>\n</dict>\n</plist>\n");

    // --rekordbox is given twice with other sources in between, so a repeated option must add a
    // file and not replace the first.
    const CliRun r = run_cli({"match", "--rekordbox", path("rekordbox.xml"), "--traktor", path("collection.nml"),
                              "--mixxx", path("mixxxdb.sqlite"), "--music", path("Library.xml"), "--rekordbox",
                              path("second.xml"), "--requests", "-", "--gig", path("gig.json")},
                             "Mr Probz - Waves\nDaft Punk - Da Funk\nRobyn - Dancing On My Own\n"
                             "alt-J - Tessellate\nDavid Guetta - Titanium\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // The requests all match, so the rows keep the order of the requests. The backslashes of the
    // Windows path are doubled in the output, as the row format escapes them.
    EXPECT_EQ(r.out,
              "1\t✔ 100% MATCH\tMr Probz - Waves\t/Users/dj/Music/Mr Probz - Waves.mp3\n"
              "2\t✔ 100% MATCH\tDaft Punk - Da Funk\t/Volumes/DJ USB/Music/Da Funk.mp3\n"
              "3\t✔ 100% MATCH\tRobyn - Dancing On My Own\t/home/dj/Music/robyn.mp3\n"
              "4\t✔ 100% MATCH\talt-J - Tessellate\t/Users/dj/Music/Alt-J/03 Tessellate.mp3\n"
              "5\t✔ 100% MATCH\tDavid Guetta - Titanium\tC:\\\\Music\\\\Titanium.mp3\n");
    // Six tracks read, less the second record of Waves.
    EXPECT_NE(r.err.find("library 5 records"), std::string::npos) << r.err;
    const QByteArray gig = read("gig.json");
    const auto entries = read_gig_archive(std::string_view(gig.constData(), std::size_t(gig.size())));
    // Checks the count as well, since the loop below reads indexes 0 to 4.
    ASSERT_TRUE(entries && entries->size() == 5u);
    // One pair for each row, in row order. The Mixxx tempo of 117.0 is written as "117", unlike
    // the Lexicon one in the test above.
    const std::pair<const char*, const char*> tempo_and_key[] = {
        {"90", "Am"}, {"111", "Gm"}, {"117", "F#"}, {"116", ""}, {"126", "Eb"}};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ((*entries)[i].text_or_empty("bpm"), tempo_and_key[i].first) << i;
        EXPECT_EQ((*entries)[i].text_or_empty("key"), tempo_and_key[i].second) << i;
    }
}

TEST_F(CliMatch, ARelativeFolderGivesTheSameRecordsAsTheDatabaseThatListsThem) {
    // VirtualDJ lists the files by absolute path; the folder, given relative
    // to where the command runs, must name them the same way.
    write("Music/Daft Punk - One More Time.mp3", "");
    // The key is given here alone: the mp3 is empty and its name holds no key.
    write("vdj.xml",
          "<Song FilePath=\"" + path("Music/Daft Punk - One More Time.mp3").toUtf8() +
              "\"><Tags Author=\"Daft Punk\" Title=\"One More Time\"/><Scan Bpm=\"0.5\" Key=\"6A\"/></Song>\n");
    // Three spellings of one folder. Joined to the working directory as they stand, the last two
    // would give paths that differ from the one in the database, so they have to be normalised
    // first.
    for (const char* folder : {"Music", "./Music/", "Music/../Music"}) {
        // The last argument is the working directory of the run. The archive is named relative to
        // it too, and so lands where read() looks; each pass replaces it.
        const CliRun r =
            run_cli({"match", "--folder", folder, "--vdj", "vdj.xml", "--requests", "-", "--gig", "gig.json"},
                    "Daft Punk - One More Time\n", dir.path());
        ASSERT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(r.out, "1\t✔ 100% MATCH\tDaft Punk - One More Time\t" +
                             path("Music/Daft Punk - One More Time.mp3").toStdString() + "\n")
            << folder;
        const QByteArray gig = read("gig.json");
        const auto entries = read_gig_archive(std::string_view(gig.constData(), std::size_t(gig.size())));
        ASSERT_TRUE(entries && entries->size() == 1u);
        // One candidate means that the folder's file and the database's record were taken for the
        // same track. With differing paths there would be two. The key then shows that the merged
        // record kept what the database knows.
        EXPECT_EQ((*entries)[0].candidates().size(), 1u) << folder;
        EXPECT_EQ((*entries)[0].text_or_empty("key"), "6A") << folder;
    }
}

// Rows are split by tabs and newlines, and a playlist by newlines, yet a file name may hold
// either. Rows escape them; the playlist has no escape and leaves such a track out.
TEST_F(CliMatch, RowsAndPlaylistCannotBeSplitByWhatTheyHold) {
    // In C++ source this is one backslash. Rows must double it, or a backslash followed by an "n"
    // in a name could not be told from an escaped line break.
    write("Music/Back\\slash - Song.mp3", "");
    write("Music/new\nline/Daft Punk - One More Time.mp3", "");
    const CliRun r = run_cli({"match", "--folder", path("Music"), "--requests", "-", "--m3u", path("out.m3u")},
                             "Back\\slash - Song\nDaft Punk - One More Time\nTab\tIn Request\n");
    // A track left out of the playlist is reported but is no failure, so the status stays 0.
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string music = path("Music").toStdString();
    EXPECT_EQ(r.out, "1\t✔ 100% MATCH\tBack\\\\slash - Song\t" + music +
                         "/Back\\\\slash - Song.mp3\n"
                         "2\t✔ 100% MATCH\tDaft Punk - One More Time\t" +
                         music +
                         "/new\\nline/Daft Punk - One More Time.mp3\n"
                         "3\t✖ MISSING\tTab\\tIn Request\t\n");
    EXPECT_NE(r.err.find("left out of the playlist, a line break in its path: " + music +
                         "/new\\nline/Daft Punk - One More Time.mp3"),
              std::string::npos)
        << r.err;
    const QByteArray m3u = read("out.m3u");
    // Here the backslash stands single, because a player reads the line as it is.
    EXPECT_TRUE(m3u.startsWith("#EXTM3U\n#EXTINF:0,Back\\slash - Song\n")) << m3u.toStdString();
    EXPECT_FALSE(m3u.contains("Daft Punk")) << m3u.toStdString();
}

TEST_F(CliMatch, BadUsageAndUnreadableFilesExitWithTwo) {
    // A readable request file, so that the cases that use it fail for the reason they name and not
    // for the requests.
    write("req.txt", "Song\n");
    // The cases cover options that are missing or unknown, input files that do not exist, a file
    // given where a folder is needed, and an archive in a folder that does not exist.
    const QStringList cases[] = {
        {"match"},
        {"match", "--requests"},
        {"match", "--requests", path("missing.txt")},
        {"match", "--requests", path("req.txt"), "--vdj", path("missing.xml")},
        {"match", "--requests", path("req.txt"), "--rekordbox", path("missing.xml")},
        {"match", "--requests", path("req.txt"), "--traktor", path("missing.nml")},
        {"match", "--requests", path("req.txt"), "--mixxx", path("missing.sqlite")},
        {"match", "--requests", path("req.txt"), "--music", path("missing.xml")},
        {"match", "--requests", path("req.txt"), "--folder", path("req.txt")},
        {"match", "--requests", path("req.txt"), "--colour"},
        {"match", "--requests", path("req.txt"), "--gig", path("no/such/folder/gig.json")},
    };
    for (const QStringList& args : cases) {
        const CliRun r = run_cli(args);
        EXPECT_EQ(r.exit_code, 2) << args.join(' ').toStdString();
        // One newline means one line: the reason alone, without a page of help after it.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

// Opening a pipe for reading normally waits until somebody opens it for writing. Nobody does here,
// so a program that opened the path before looking at its type would hang instead of failing.
TEST_F(CliMatch, NamedPipesAreRefusedWithoutWaitingForAWriter) {
    write("req.txt", "Song\n");
    const QString pipe = path("pipe");
    ASSERT_EQ(::mkfifo(pipe.toUtf8().constData(), 0600), 0);
    // One case for each option that reads a single file, as a new input option could easily miss
    // the check.
    const QStringList cases[] = {
        {"match", "--requests", pipe},
        {"match", "--requests", path("req.txt"), "--dnp", pipe},
        {"match", "--requests", path("req.txt"), "--vdj", pipe},
        {"match", "--requests", path("req.txt"), "--lexicon", pipe},
        {"match", "--requests", path("req.txt"), "--rekordbox", pipe},
        {"match", "--requests", path("req.txt"), "--traktor", pipe},
        {"match", "--requests", path("req.txt"), "--mixxx", pipe},
        {"match", "--requests", path("req.txt"), "--music", pipe},
    };
    for (const QStringList& args : cases) {
        const CliRun r = run_cli(args);
        EXPECT_EQ(r.exit_code, 2) << args.join(' ').toStdString();
        EXPECT_NE(r.err.find(pipe.toStdString() + " is not a regular file"), std::string::npos) << r.err;
    }
}

TEST_F(CliMatch, AFailedWriteKeepsTheOldFileAndSaysWhy) {
    write("req.txt", "Daft Punk - One More Time\nRobyn - Dancing On My Own\n");
    write("gig.json", "[]");
    // Not named in the command below; it has to be there still, untouched, when the folder is
    // listed at the end.
    write("set.m3u", "#EXTM3U\n");
    // Declared outside the block so that the result is still there once the limit object is gone.
    CliRun r;
    {
        // A disk that fills up while the outputs are written.
        FileSizeLimit full_disk(8);
        r = run_cli({"match", "--requests", path("req.txt"), "--gig", path("gig.json")});
    }
    EXPECT_EQ(r.exit_code, 2);
    // The message gives the reason of the system and the quoted path, so the user learns which
    // output failed and why.
    EXPECT_NE(r.err.find("cannot write gig archive: File too large: '" + path("gig.json").toStdString() + "'"),
              std::string::npos)
        << r.err;
    // The old archive must survive whole, so the new one cannot have been written straight over
    // it.
    EXPECT_EQ(read("gig.json"), "[]");
    // Hidden files are listed too, so a temporary file left behind by the failed write would fail
    // the comparison.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"gig.json", "req.txt", "set.m3u"}));
}

TEST_F(CliMatch, AFileSizeLimitIsAWriteErrorNotASilentDeath) {
    // The limit is set in the child only: there the signal keeps its
    // default, which ends the process unless the program ignores it.
    QByteArray requests;
    // Twenty requests make an archive larger than the single block allowed below. The request file
    // itself is written by the test, outside the limit.
    for (int i = 0; i < 20; ++i) requests += "Some Request Number " + QByteArray::number(i) + "\n";
    write("req.txt", requests);
    QProcess p;
    // The shell sets the limit and then replaces itself by the program: "$0" is the program's path
    // and "$@" the arguments after it, quoted so that spaces survive. The limit carries over
    // through exec, and the exit status seen here is the program's own.
    p.start("/bin/sh", {"-c", "ulimit -f 1; exec \"$0\" \"$@\"", QString::fromUtf8(DJV_CLI_PATH), "match", "--requests",
                        path("req.txt"), "--gig", path("gig.json")});
    ASSERT_TRUE(p.waitForFinished(30000));
    // A process ended by the signal would be reported as CrashExit, so this tells an orderly
    // failure from a kill.
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 2);
    EXPECT_NE(p.readAllStandardError().indexOf("cannot write gig archive: File too large"), -1);
    // There was no archive before, so none may be left, not even a part of one.
    EXPECT_FALSE(QFile::exists(path("gig.json")));
}

TEST_F(CliMatch, ABrokenDatabaseIsReadSilentlyLikeTheWindowDoes) {
    // The file exists and can be read, but it does not begin with the SQLite header, so it fails
    // as a database and not as a file.
    write("junk.db", QByteArray(4096, '\x5a'));
    write("req.txt", "Song\n");
    const CliRun r = run_cli({"match", "--lexicon", path("junk.db"), "--requests", path("req.txt")});
    // It counts as a library without tracks: the run succeeds and the request is missing. A path
    // that does not exist is treated differently and exits with 2, as the test of bad usage shows
    // for other sources.
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "1\t✖ MISSING\tSong\t\n");
}

// One set of files and requests is run with --careful and then without it, so the difference
// between the two outputs comes from the switch.
TEST_F(CliMatch, CarefulGivesConfidenceAndReasons) {
    // The bait for "First Love": the defined matching accepts this file, the careful one must not.
    write("Music/Crates/Misc/Love.mp3", "");
    // Asked for with title and artist swapped and without the accent; it must still be found.
    write("Music/Crates/Beyoncé - Crazy in Love.mp3", "");
    // The remix competes with the original below. The request names no version, so the original
    // has to win.
    write("Music/Pool/The Weeknd - Blinding Lights (Major Lazer Remix).mp3", "");
    write("Music/Crates/The Weeknd - Blinding Lights.mp3", "");
    // The right title by another artist than the one requested, which must end as missing, with
    // the reason given.
    write("Music/Crates/Lenny Kravitz - American Woman.mp3", "");
    write("dnp.txt", "Los Del Rio - Macarena\n");
    const std::string requests =
        "Hi Alex!\n"
        "1. Crazy in Love - Beyonce\n"
        "2. Blinding Lights\n"
        "3. American Woman - The Guess Who\n"
        "4. First Love\n"
        "5. Macarena - Los del Río\n";
    const QStringList args = {"match",      "--folder", path("Music"), "--dnp",         path("dnp.txt"),
                              "--requests", "-",        "--gig",       path("gig.json")};
    // The list is copied first because << would add the switch to args itself, which the second
    // run needs without it.
    const CliRun careful = run_cli(QStringList(args) << "--careful", requests);
    ASSERT_EQ(careful.exit_code, 0) << careful.err;
    const std::string music = path("Music").toStdString() + "/";
    // A careful row has a fifth column with the reasons. The greeting comes first in the requests
    // but third in the rows, after the matches. The DNP row has no reasons and ends with two tabs,
    // one for the empty path and one for the empty reasons.
    EXPECT_EQ(careful.out, "1\t✔ SURE\t1. Crazy in Love - Beyonce\t" + music +
                               "Crates/Beyoncé - Crazy in Love.mp3\t"
                               "title and artist match · original version\n"
                               "2\t✔ SURE\t2. Blinding Lights\t" +
                               music +
                               "Crates/The Weeknd - Blinding Lights.mp3\t"
                               "title matches · only The Weeknd has it · original version\n"
                               "3\t💬 NOT A SONG\tHi Alex!\t\tnot a song request\n"
                               "4\t✖ MISSING\t3. American Woman - The Guess Who\t\t"
                               "title matches · artist differs (Lenny Kravitz) · original version\n"
                               "5\t✖ MISSING\t4. First Love\t\tno file with this title\n"
                               "6\t🚫 DNP\t5. Macarena - Los del Río\t\t\n");
    const QByteArray gig = read("gig.json");
    const auto entries = read_gig_archive(std::string_view(gig.constData(), std::size_t(gig.size())));
    ASSERT_TRUE(entries);
    EXPECT_EQ((*entries)[0].text_or_empty("match_confidence"), "sure");
    EXPECT_EQ((*entries)[2].text_or_empty("match_reasons"), "not a song request");
    // The missing row has no confidence of its own; the rejected file keeps one, "none", among its
    // candidates.
    EXPECT_FALSE((*entries)[3].has_value("match_confidence"));
    EXPECT_EQ(json_text((*entries)[3].candidates()[0], "match_confidence"), "none");

    // Without the switch: the defined matching, and neither member.
    const CliRun defined = run_cli(args, requests);
    ASSERT_EQ(defined.exit_code, 0) << defined.err;
    EXPECT_NE(defined.out.find("✔ 100% MATCH\t4. First Love\t" + music + "Crates/Misc/Love.mp3\n"), std::string::npos)
        << defined.out;
    // The second run has replaced the archive, so this reads the one written without the switch.
    EXPECT_EQ(read("gig.json").indexOf("match_confidence"), -1);
    EXPECT_EQ(read("gig.json").indexOf("match_reasons"), -1);
}

TEST_F(CliMatch, CarefulIsASwitchOfMatchAndRank) {
    // The mistake has to be found even though the requests on standard input are fine.
    const CliRun with_value = run_cli({"match", "--careful=yes", "--requests", "-"}, "x\n");
    EXPECT_EQ(with_value.exit_code, 2);
    EXPECT_NE(with_value.err.find("--careful takes no value"), std::string::npos) << with_value.err;
    // The newline straight after the name shows that the help names no value for the switch and
    // puts no mark on its line.
    EXPECT_NE(run_cli({"match", "--help"}).out.find("  --careful\n"), std::string::npos);
    EXPECT_NE(run_cli({"rank", "--help"}).out.find("  --careful\n"), std::string::npos);

    write("Music/Aretha Franklin - Respect.mp3", "");
    // Two paths with the same file name, of which the first exists and the second does not.
    write("lib.txt", path("Music/Aretha Franklin - Respect.mp3").toUtf8() + "\n/gone/Aretha Franklin - Respect.mp3\n");
    const CliRun rank = run_cli({"rank", "--library", path("lib.txt"), "--careful", "Respect by Aretha Franklin"});
    ASSERT_EQ(rank.exit_code, 0) << rank.err;
    const auto o = nlohmann::json::parse(rank.out);
    EXPECT_EQ(o["confidence"], "sure");
    EXPECT_EQ(o["reasons"], "title and artist match · original version");
    // Stops the test here if the count is wrong, as the lines below read both candidates.
    ASSERT_EQ(o["candidates"].size(), 2u);
    EXPECT_EQ(o["candidates"][0]["path"], path("Music/Aretha Franklin - Respect.mp3").toStdString());
    // The name matches just as well as the first, but the file is not on disk, so it drops from
    // "sure" to "check" and stands second. The confidence of the whole answer is still that of the
    // best candidate.
    EXPECT_EQ(o["candidates"][1]["confidence"], "check");
    EXPECT_EQ(o["candidates"][1]["reasons"], "title and artist match · original version · file not found on disk");
}

TEST_F(CliMatch, CarefulReadsTheTagsOfFolderFilesThroughTheCache) {
    ASSERT_TRUE(QDir().mkpath(path("Music/Unsorted")));
    // The file name says nothing about the song, so the request can be matched through the tags
    // alone.
    ASSERT_TRUE(write_tagged_mp3(path("Music/Unsorted/Track 05.mp3"), "Aretha Franklin", "Respect"));
    write("req.txt", "Respect - Aretha Franklin\n");
    // A cache folder inside the temporary one keeps the user's own cache out of the test and
    // starts the first run without one. The rest of the environment is passed on unchanged.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CACHE_HOME", path("cache"));
    const QStringList args = {"match", "--folder", path("Music"), "--requests", path("req.txt"), "--careful"};
    // Both runs must give the same row, so tags that come from the cache have to equal those read
    // from the file.
    for (int run = 0; run < 2; ++run) {  // the second through the cache
        const CliRun r = run_cli(args, {}, {}, env);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(r.out, "1\t✔ SURE\tRespect - Aretha Franklin\t" + path("Music/Unsorted/Track 05.mp3").toStdString() +
                             "\ttitle and artist match · original version\n");
        EXPECT_TRUE(QFileInfo::exists(path("cache/DJ Vantorel/file-tags.cache")));
    }
    // The defined matching reads no tags.
    const CliRun plain = run_cli({"match", "--folder", path("Music"), "--requests", path("req.txt")}, {}, {}, env);
    // With the same file, request and cache, leaving out the switch loses the match, because
    // "Track 05" is then all there is to go by.
    EXPECT_NE(plain.out.find("✖ MISSING"), std::string::npos) << plain.out;
}

}  // namespace
}  // namespace djv::test
