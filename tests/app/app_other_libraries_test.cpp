// "📚 Other DJ Libraries": the DJ's other programs read from their usual
// places, and a file picked for the others.

#include "library/other_libraries.h"
#include "support/app_fixture.h"
#include "support/qt_files.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <sqlite3.h>
#include <sys/stat.h>

namespace djv::test {
namespace {

// A Traktor collection of two tracks on this machine's disk.
QByteArray traktor_collection() {
    // One entry has a tempo and a key, the other has neither, so both kinds go through the reader.
    // The path is split into a folder with "/:" separators and a file name: the first test expects
    // "/:music/:" and "da funk.mp3" to come out as "/music/da funk.mp3", the key value 21 as "Am"
    // and the tempo 111.000000 as "111".
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\n<NML VERSION=\"19\">"
           "<HEAD COMPANY=\"www.native-instruments.com\" PROGRAM=\"Traktor\"></HEAD>\n"
           "<COLLECTION ENTRIES=\"2\">\n"
           "<ENTRY TITLE=\"Da Funk\" ARTIST=\"Daft Punk\"><LOCATION DIR=\"/:music/:\" FILE=\"da funk.mp3\" "
           "VOLUME=\"\" VOLUMEID=\"\"></LOCATION><TEMPO BPM=\"111.000000\" BPM_QUALITY=\"100.000000\"></TEMPO>"
           "<MUSICAL_KEY VALUE=\"21\"></MUSICAL_KEY></ENTRY>\n"
           "<ENTRY TITLE=\"Around the World\" ARTIST=\"Daft Punk\"><LOCATION DIR=\"/:music/:\" "
           "FILE=\"around.mp3\" VOLUME=\"\" VOLUMEID=\"\"></LOCATION></ENTRY>\n"
           "</COLLECTION>\n<PLAYLISTS></PLAYLISTS></NML>\n";
}

// One track whose location is a percent-encoded file URL, while its artist is plain UTF-8.
QByteArray music_library() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n<dict>\n\t<key>Major Version</key><integer>1</integer>\n"
           "\t<key>Tracks</key>\n\t<dict>\n"
           "\t\t<key>1001</key>\n\t\t<dict>\n\t\t\t<key>Track ID</key><integer>1001</integer>\n"
           "\t\t\t<key>Name</key><string>Halo</string>\n\t\t\t<key>Artist</key><string>Beyoncé</string>\n"
           "\t\t\t<key>BPM</key><integer>80</integer>\n"
           "\t\t\t<key>Location</key><string>file:///music/Beyonc%C3%A9%20-%20Halo.m4a</string>\n"
           "\t\t</dict>\n\t</dict>\n</dict>\n</plist>\n";
}

// The artist holds an escaped ampersand, which has to come out as a plain "&", and the key is
// written as text, not as a number as in the Traktor collection.
QByteArray rekordbox_collection() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DJ_PLAYLISTS Version=\"1.0.0\">\n"
           "  <PRODUCT Name=\"rekordbox\" Version=\"6.8.4\" Company=\"AlphaTheta\"/>\n"
           "  <COLLECTION Entries=\"1\">\n"
           "    <TRACK TrackID=\"1\" Name=\"September\" Artist=\"Earth, Wind &amp; Fire\" AverageBpm=\"126.00\" "
           "Tonality=\"Am\" Location=\"file://localhost/music/September.mp3\"/>\n"
           "  </COLLECTION>\n  <PLAYLISTS><NODE Type=\"0\" Name=\"ROOT\" Count=\"0\"/></PLAYLISTS>\n"
           "</DJ_PLAYLISTS>\n";
}

using OtherLibraries = AppFixture;

TEST_F(OtherLibraries, ReadsWhatIsInItsUsualPlaceAndSaysFromWhere) {
    const QString traktor = home_file("Documents/Native Instruments/Traktor 3.11.1/collection.nml");
    // Compared as text, "3.4.0" sorts after "3.11.1", so the version parts have to be compared as
    // numbers. This file is also written second, so picking the last one written would not help
    // either.
    const QString older = home_file("Documents/Native Instruments/Traktor 3.4.0/collection.nml");
    const QString music = home_file("Music/Music/Library.xml");
    write_all(traktor, traktor_collection());
    // Without entries, so reading this one by mistake would show as 0 new Traktor tracks instead
    // of 2.
    write_all(older, "<NML VERSION=\"19\"><COLLECTION ENTRIES=\"0\"></COLLECTION></NML>");
    write_all(music, music_library());

    QTest::mouseClick(button("📚 Other DJ Libraries"), Qt::LeftButton);

    // One question, which also tells what was read; "no" ends it there.
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(dialogs->shown[0].kind, DialogKind::yes_no);
    EXPECT_EQ(dialogs->shown[0].title, "Other DJ Libraries");
    const QString told = dialogs->shown[0].message;
    EXPECT_TRUE(told.contains(QStringLiteral("• Traktor: 2 new tracks from\n   ") + traktor)) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("• Music / iTunes: 1 new tracks from\n   ") + music))
        << told.toStdString();
    // The programs without a file in their usual place are named, so the DJ sees what is missing.
    EXPECT_TRUE(told.contains(QStringLiteral("Not read: rekordbox, Mixxx."))) << told.toStdString();
    EXPECT_FALSE(told.contains(older));

    // Two tracks from Traktor come first, then one from Music, which is why index 2 below is the
    // Music track.
    ASSERT_EQ(app->database.size(), 3u);
    EXPECT_EQ(app->database.view(0).path, "/music/da funk.mp3");
    EXPECT_EQ(app->database.view(0).bpm, "111");
    EXPECT_EQ(app->database.view(0).key, "Am");
    EXPECT_EQ(app->database.view(2).artist, "Beyoncé");
    EXPECT_EQ(lbl_db_status()->text(), "🟢 Loaded 3 Tracks (BPM/Key Ready)");

    // Matched against at once.
    app->add_to_working_list("Daft Punk - Da Funk");
    // The fallback turns a missing path into a failed comparison instead of an access to an empty
    // optional.
    EXPECT_EQ(app->working_tracklist.back().path.value_or(""), "/music/da funk.mp3");

    // Read again, they give nothing new.
    dialogs->shown.clear();
    // All three tracks are in the database by now, so a second reading has to recognise them: the
    // count told is 0 and the size stays 3.
    app->load_other_dj_libraries();
    EXPECT_TRUE(dialogs->shown[0].message.contains(QStringLiteral("• Traktor: 0 new tracks from")));
    EXPECT_EQ(app->database.size(), 3u);
}

// The name "my collection.xml" says nothing about the program it came from, so the kind can only
// come from the content. Both answers are queued before the call, because the dialogs are answered
// while it runs.
TEST_F(OtherLibraries, AFilePickedForTheOthersIsReadByWhatItIs) {
    const QString exported = home_file("exports/my collection.xml");
    write_all(exported, rekordbox_collection());
    dialogs->yes_no_answers.push_back(true);
    dialogs->file_picks.push_back(exported);
    app->load_other_dj_libraries();

    // The question, the file picker and the result, in this order.
    ASSERT_EQ(dialogs->shown.size(), 3u);
    EXPECT_TRUE(dialogs->shown[0].message.contains(QStringLiteral("No DJ library was found in its usual place.")));
    EXPECT_EQ(dialogs->shown[1].kind, DialogKind::open_file);
    EXPECT_EQ(dialogs->shown[2].kind, DialogKind::info);
    EXPECT_TRUE(dialogs->shown[2].message.contains(QStringLiteral("• rekordbox: 1 new tracks from\n   ") + exported))
        << dialogs->shown[2].message.toStdString();
    EXPECT_TRUE(dialogs->shown[2].message.contains(QStringLiteral("Not read: Traktor, Mixxx, Music / iTunes.")));
    ASSERT_EQ(app->database.size(), 1u);
    EXPECT_EQ(app->database.view(0).artist, "Earth, Wind & Fire");
    EXPECT_EQ(app->database.view(0).key, "Am");
}

// Both picks have to end in an error that names the file, with the database and the status label
// as they were.
TEST_F(OtherLibraries, AFileThatIsNoLibraryIsRefused) {
    const QString text = home_file("notes.xml");
    write_all(text, "<?xml version=\"1.0\"?><wedding><song>First Dance</song></wedding>");
    const QString pipe = home_file("pipe.xml");
    // Opening a named pipe for reading normally blocks until something opens it for writing.
    // Nothing does here, so a reader that opened it like a plain file would hang the test.
    ASSERT_EQ(::mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
    for (const QString& pick : {text, pipe}) {
        SCOPED_TRACE(pick.toStdString());
        // The list grows with each dialog, so it is emptied for the count of three to hold in the
        // second pass too.
        dialogs->shown.clear();
        dialogs->yes_no_answers.push_back(true);
        dialogs->file_picks.push_back(pick);
        app->load_other_dj_libraries();
        ASSERT_EQ(dialogs->shown.size(), 3u);
        EXPECT_EQ(dialogs->shown[2].kind, DialogKind::error);
        EXPECT_TRUE(dialogs->shown[2].message.startsWith(pick)) << dialogs->shown[2].message.toStdString();
    }
    EXPECT_TRUE(app->database.empty());
    EXPECT_EQ(lbl_db_status()->text(), "🔴 No DJ Library Found");
}

TEST_F(OtherLibraries, ADatabaseOfAnotherProgramIsNoMixxxLibrary) {
    const QString other = home_file("Lexicon/main.db");
    // SQLite creates a missing database file but not the folder it lies in.
    QDir().mkpath(home_file("Lexicon"));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(other.toUtf8().constData(), &db), SQLITE_OK);
    // Creating a table makes SQLite write the file with its header; an untouched new database
    // stays empty on disk. With that header the file starts like a Mixxx library, so the refusal
    // has to rest on what the database contains.
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE Track (id INTEGER PRIMARY KEY, title TEXT, location TEXT);", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    dialogs->yes_no_answers.push_back(true);
    dialogs->file_picks.push_back(other);
    app->load_other_dj_libraries();
    ASSERT_EQ(dialogs->shown.size(), 3u);
    EXPECT_EQ(dialogs->shown[2].kind, DialogKind::error);
    EXPECT_TRUE(dialogs->shown[2].message.contains(QStringLiteral("none of the libraries")));
}

// A library that is found but empty is still listed, with 0 new tracks, and the status must not
// turn green for it.
TEST_F(OtherLibraries, ALibraryThatGivesNothingIsNoSuccess) {
    // Music was set up but holds no track yet.
    write_all(home_file("Music/Music/Library.xml"),
              "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Tracks</key><dict></dict></dict></plist>");
    app->load_other_dj_libraries();
    EXPECT_TRUE(dialogs->shown[0].message.contains(QStringLiteral("• Music / iTunes: 0 new tracks from")));
    EXPECT_EQ(lbl_db_status()->text(), "🔴 No DJ Library Found");
}

TEST(OtherLibraryKind, IsToldByTheStartOfTheFile) {
    struct Case {
        std::string head;
        std::optional<OtherLibrary> kind;
    };
    // The first head needs its length spelled out: 15 characters of text and 3 bytes after them
    // make 18, and without the length the string would end at the zero byte. A byte order mark, a
    // comment or a DOCTYPE before the root element is passed over. "<NMLX>" shows that the whole
    // element name has to match, not just its beginning.
    const Case cases[] = {
        {std::string("SQLite format 3\0\x10\x00", 18), OtherLibrary::mixxx},
        {"<?xml version=\"1.0\"?>\n<DJ_PLAYLISTS Version=\"1.0.0\">", OtherLibrary::rekordbox},
        {"\xEF\xBB\xBF<?xml version=\"1.0\"?><!-- made by hand --><NML VERSION=\"19\">", OtherLibrary::traktor},
        {"<?xml version=\"1.0\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"x\">\n<plist>",
         OtherLibrary::music},
        {"<VirtualFolder>", std::nullopt},
        {"<NMLX>", std::nullopt},
        {"SQLite format 2", std::nullopt},
        {"", std::nullopt},
        {"<?xml version=\"1.0\"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(other_library_kind(c.head), c.kind) << c.head;
}

}  // namespace
}  // namespace djv::test
