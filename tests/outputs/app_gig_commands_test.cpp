/*
 * Runs the gig archive commands save_gig and load_gig against real files in the fixture's home
 * folder and checks three things: the bytes on disk, the working tracklist and the dialogs. A test
 * queues the path to pick in dialogs->file_picks before it calls the command, and a command called
 * with nothing queued acts as a cancelled file dialog. The working list is cleared between a save
 * and a load, so what is found afterwards must come from the archive. Failed loads and saves must
 * show one error and leave the older data, in memory or on disk, as it was.
 */
#include "support/app_fixture.h"
#include "support/file_size_limit.h"
#include "support/qt_files.h"
#include "ui/tracklist_model.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QTableView>

#include <filesystem>
#include <fstream>

namespace djv::test {
namespace {

using GigArchive = AppFixture;

TEST_F(GigArchive, SaveAndLoadGiveBackTheSameEntriesWithNewIds) {
    // The three entries cover an unmatched request, a match with two candidates of which one has
    // empty fields, and a blocked one. The é and the emoji are there for the escape check below.
    app->working_tracklist.push_back(TracklistEntry::unmatched("Beyoncé - Halo 🎤"));
    app->working_tracklist.push_back(TracklistEntry::matched(
        "Daft Punk - Da Funk",
        {Candidate{LibraryTrack{"Daft Punk", "Da Funk", "/m/a.mp3", "124", "8A", "dapunkdafunk"}, 100},
         Candidate{LibraryTrack{"", "Da Funk Live", "/m/b.mp3", "", "", "dafunklive"}, 66}}));
    app->working_tracklist.push_back(TracklistEntry::blocked("Macarena"));
    app->redraw_treeview();
    // This is a copy, not a reference, so it survives the clear() further down.
    const auto saved = app->working_tracklist;

    // The name is picked without a suffix, yet the archive is read back as gig.json: saving has to
    // add the ending.
    dialogs->file_picks.push_back(home_file("gig"));
    app->save_gig();
    ASSERT_EQ(dialogs->shown_of(DialogKind::save_file).size(), 1u);
    EXPECT_EQ(dialogs->shown_of(DialogKind::save_file)[0].filter, "JSON (*.json)");
    const QByteArray text = read_all(home_file("gig.json"));
    EXPECT_TRUE(text.startsWith("[{\"id\": \"I"));
    // The archive is plain ASCII. é is U+00E9 and becomes one escape; 🎤 is U+1F3A4, beyond 16
    // bits, and becomes the surrogate pair d83c dfa4.
    EXPECT_TRUE(text.contains("Beyonc\\u00e9 - Halo \\ud83c\\udfa4"));

    app->working_tracklist.clear();
    app->redraw_treeview();
    dialogs->file_picks.push_back(home_file("gig.json"));
    app->load_gig();
    ASSERT_EQ(app->working_tracklist.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        auto a = saved[i].to_json(), b = app->working_tracklist[i].to_json();
        // Loading gives out fresh ids, so the id is checked to differ and then erased; all the
        // other fields must be equal.
        EXPECT_NE(a["id"], b["id"]);
        a.erase("id");
        b.erase("id");
        EXPECT_EQ(a, b);
    }
    EXPECT_EQ(lbl_track_count()->text(), "Total Tracks: 3");
    // The saved alternatives show without any library loaded.
    tree()->selectRow(0);
    EXPECT_EQ(list_alts()->count(), 2);
    EXPECT_TRUE(dialogs->shown_of(DialogKind::info).empty());
}

TEST_F(GigArchive, AFileWhoseNameIsNotUtf8IsStillLinkedAfterSaveAndLoad) {
    // The bytes C9 and E9 do not form valid UTF-8 here, so the path stays a std::string
    // throughout; a QString could not carry them unchanged.
    const std::string file = home.path().toStdString() + "/\xC9nergie 52 - Caf\xE9 del Mar.mp3";
    { std::ofstream(file, std::ios::binary) << "audio"; }
    ASSERT_TRUE(std::filesystem::exists(file));
    TracklistEntry entry = TracklistEntry::unmatched("Energy 52 - Cafe del Mar");
    entry.set("path", file);
    app->working_tracklist.push_back(entry);
    app->redraw_treeview();

    dialogs->file_picks.push_back(home_file("gig.json"));
    app->save_gig();
    // Each undecodable byte is stored as the lone surrogate U+DC00 plus its value: C9 gives dcc9
    // and E9 gives dce9. Loading must turn them back into the same bytes.
    EXPECT_TRUE(read_all(home_file("gig.json")).contains("\\udcc9nergie 52 - Caf\\udce9 del Mar.mp3"));

    app->working_tracklist.clear();
    dialogs->file_picks.push_back(home_file("gig.json"));
    app->load_gig();
    ASSERT_EQ(app->working_tracklist.size(), 1u);
    EXPECT_EQ(app->working_tracklist[0].path, std::optional<std::string>(file));
    EXPECT_TRUE(std::filesystem::exists(*app->working_tracklist[0].path));
    EXPECT_TRUE(dialogs->shown_of(DialogKind::error).empty());
}

TEST_F(GigArchive, EmptyListIsTwoCharactersAndABadFileSaysWhatIsWrong) {
    dialogs->file_picks.push_back(home_file("empty.json"));
    app->save_gig();
    EXPECT_EQ(read_all(home_file("empty.json")), "[]");
    EXPECT_TRUE(dialogs->shown_of(DialogKind::error).empty());

    app->add_to_working_list("Keep Me");
    // The id is part of this snapshot, so even a reload of an equal entry under a new id would be
    // noticed.
    const auto kept = app->working_tracklist[0].to_json();
    const std::pair<QByteArray, QString> bad[] = {
        {"[{\"id\": \"I1\", \"type\": \"track\", \"orig", "it breaks off after"},
        {"\x89PNG\r\n", "is not valid JSON"},
        {"{\"not\": \"a list\"}", "The file holds a JSON object, not a list of tracks."},
        {"[1, 2]", "Entry 1 of the list is a number, not a track."},
        {"", "The file is empty."},
    };
    for (const auto& [bytes, why] : bad) {
        QFile f(home_file("bad.json"));
        // The same file name serves every case, so the content of the case before must be
        // truncated away.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        dialogs->shown.clear();
        dialogs->file_picks.push_back(home_file("bad.json"));
        app->load_gig();
        ASSERT_EQ(app->working_tracklist.size(), 1u) << bytes.toStdString();
        EXPECT_EQ(app->working_tracklist[0].to_json(), kept);
        EXPECT_EQ(tree_model()->rowCount(), 1);
        ASSERT_EQ(dialogs->shown_of(DialogKind::error).size(), 1u) << bytes.toStdString();
        const ShownDialog shown = dialogs->shown_of(DialogKind::error)[0];
        EXPECT_EQ(shown.title, "Error");
        EXPECT_TRUE(shown.message.startsWith("The gig archive could not be loaded:\n" + home_file("bad.json") + "\n\n"))
            << shown.message.toStdString();
        EXPECT_TRUE(shown.message.contains(why)) << shown.message.toStdString();
        EXPECT_TRUE(shown.message.endsWith("Your tracklist has not been changed.")) << shown.message.toStdString();
    }

    // A file that cannot be read at all (a folder picked by name).
    dialogs->shown.clear();
    QDir().mkpath(home_file("folder.json"));
    dialogs->file_picks.push_back(home_file("folder.json"));
    app->load_gig();
    EXPECT_EQ(app->working_tracklist.size(), 1u);
    ASSERT_EQ(dialogs->shown_of(DialogKind::error).size(), 1u);

    // Loading "[]" empties the list; cancelling does nothing.
    dialogs->shown.clear();
    // The earlier picks are used up, so this load meets a cancelled dialog.
    app->load_gig();
    EXPECT_EQ(app->working_tracklist.size(), 1u);
    dialogs->file_picks.push_back(home_file("empty.json"));
    app->load_gig();
    EXPECT_TRUE(app->working_tracklist.empty());
    EXPECT_TRUE(dialogs->shown_of(DialogKind::error).empty());
}

TEST_F(GigArchive, ASaveThatFailsSaysSoAndKeepsTheOldArchive) {
    // Twenty titles alone make 210 characters; with the keys around them the archive passes the
    // limit of 256 bytes below.
    for (int i = 0; i < 20; ++i) app->add_to_working_list("New Song " + std::to_string(i), false);
    QFile old(home_file("gig.json"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("[{\"original\": \"Old Song\"}]");
    old.close();

    // The disk fills up while the archive is written over the old one.
    dialogs->file_picks.push_back(home_file("gig.json"));
    {
        FileSizeLimit full_disk(256);
        app->save_gig();
    }
    ASSERT_EQ(dialogs->shown_of(DialogKind::error).size(), 1u);
    EXPECT_EQ(dialogs->shown_of(DialogKind::error)[0].title, "Error");
    EXPECT_EQ(dialogs->shown_of(DialogKind::error)[0].message,
              "The gig archive could not be saved:\nFile too large: '" + home_file("gig.json") + "'");
    EXPECT_EQ(read_all(home_file("gig.json")), "[{\"original\": \"Old Song\"}]");
    // Hidden files are listed too, so a half-written temporary file left behind would make this
    // fail.
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"gig.json"});

    // A folder that is gone by the time the file is written.
    dialogs->shown.clear();
    dialogs->file_picks.push_back(home_file("gone/gig.json"));
    app->save_gig();
    ASSERT_EQ(dialogs->shown_of(DialogKind::error).size(), 1u);
    EXPECT_EQ(dialogs->shown_of(DialogKind::error)[0].message,
              "The gig archive could not be saved:\nNo such file or directory: '" + home_file("gone/gig.json") + "'");
}

}  // namespace
}  // namespace djv::test
