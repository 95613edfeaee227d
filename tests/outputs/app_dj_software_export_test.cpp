// The gig as a playlist for the DJ's other programs, through its button.

#include "outputs/core/dj_playlist.h"
#include "outputs/core/m3u8.h"
#include "outputs/core/rekordbox_xml.h"
#include "outputs/core/traktor_nml.h"
#include "outputs/core/vdjfolder.h"
#include "outputs/gig_outputs.h"
#include "support/app_fixture.h"
#include "support/entries.h"
#include "support/qt_files.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

namespace djv::test {
namespace {

// Exports a small gig through scripted dialogs and holds the written file against what the core
// writers give for the same tracks. A test fills the working list, queues its answers (form, name,
// save path) and then starts the export, which uses them up in that order. A queue left empty
// stands for a dialog the DJ cancels. The dialogs shown are kept in order, so their number tells
// how far an export came before it stopped.
class DjSoftwareExport : public AppFixture {
protected:
    void add_gig() {
        first = home_file("Music/Beyoncé - Halo.mp3");
        second = home_file("Music/Earth, Wind & Fire - September.mp3");
        write_all(first, QByteArray(1234, 'x'));
        write_all(second, QByteArray(99, 'y'));
        TracklistEntry halo = linked("Beyoncé", "Halo", first);
        // Tempo and key are set here on one song and not on the other, so that the writers are not
        // tried on two entries alike.
        halo.bpm = "80";
        halo.key = "A";
        app->working_tracklist.push_back(halo);
        // Stands between the two linked songs on purpose: leaving it out must not disturb the
        // order, and the three entries must be reported as 2 tracks.
        app->working_tracklist.push_back(TracklistEntry::unmatched("Missing Song"));
        // The quotes and the ampersand have to be escaped in the XML forms; the ampersand is in
        // the file name as well, so paths meet the same test.
        app->working_tracklist.push_back(linked("Earth, Wind & Fire", "September \"Live\"", second));
        app->redraw_treeview();
    }
    // The file every form must hold: the core writer's bytes for the same
    // tracks.
    std::string expected(int form, const std::string& name) {
        // Reads the working list at the time of the call, so a test must not change the list
        // between the export and this comparison.
        std::vector<PlaylistTrack> tracks = playlist_tracks(app->working_tracklist);
        add_file_facts(tracks);
        // The numbers are the places in the export's choice dialog, as queued in item_answers; 3,
        // the M3U8 form, falls to the default.
        switch (form) {
        case 0: return write_vdjfolder(tracks);
        case 1: return write_rekordbox_xml(name, tracks);
        case 2: return write_traktor_nml(name, tracks, running_path_style());
        default: return write_m3u8(name, tracks);
        }
    }
    QString first, second;
};

TEST_F(DjSoftwareExport, WritesEachFormWholeWithTheMatchedEntriesInOrder) {
    add_gig();
    struct Case {
        int form;
        const char* suffix;
        const char* program;
        const char* hint;  // part of how to import it
    };
    const Case cases[] = {
        {0, ".vdjfolder", "VirtualDJ", "Lists"},
        {1, ".xml", "rekordbox", "rekordbox xml"},
        {2, ".nml", "Traktor", "Import Playlist"},
        {3, ".m3u8", "M3U8", "Serato, Engine DJ and Mixxx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        // Without this the indexes 0 to 3 below would still point at the first round's dialogs.
        dialogs->shown.clear();
        dialogs->item_answers.push_back(c.form);
        dialogs->string_answers.push_back(QStringLiteral("Saturday & Sunday"));
        const QString path = home_file(QStringLiteral("out/Saturday & Sunday") + QLatin1String(c.suffix));
        QDir().mkpath(home_file("out"));
        dialogs->file_picks.push_back(path);
        // Made anew in each round, so the count of 1 below is for this export alone and not a
        // running total.
        QSignalSpy written(&app->gig_outputs(), &GigOutputs::written);
        QTest::mouseClick(button("🎚️ Export Playlist for DJ Software"), Qt::LeftButton);

        ASSERT_EQ(dialogs->shown.size(), 4u);
        EXPECT_EQ(dialogs->shown[0].kind, DialogKind::choose_item);
        EXPECT_EQ(dialogs->shown[0].items.size(), 4);
        EXPECT_EQ(dialogs->shown[1].kind, DialogKind::ask_string);
        EXPECT_EQ(dialogs->shown[2].kind, DialogKind::save_file);
        EXPECT_EQ(dialogs->shown[2].default_suffix, QLatin1String(c.suffix));
        EXPECT_EQ(dialogs->shown[3].title, "Success");
        const QString message = dialogs->shown[3].message;
        EXPECT_TRUE(message.contains(QLatin1String(c.program))) << message.toStdString();
        EXPECT_TRUE(message.contains(QLatin1String(c.hint))) << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("(2 tracks)"))) << message.toStdString();
        EXPECT_TRUE(message.contains(path)) << message.toStdString();

        const QByteArray bytes = read_all(path);
        EXPECT_EQ(bytes.toStdString(), expected(c.form, "Saturday & Sunday"));
        // The two files, in list order; the missing request is left out.
        const QString text = QString::fromUtf8(bytes);
        EXPECT_LT(text.indexOf(QStringLiteral("Halo")), text.indexOf(QStringLiteral("September")));
        EXPECT_FALSE(text.contains(QStringLiteral("Missing Song")));
        ASSERT_EQ(written.count(), 1);
        EXPECT_EQ(written.first().at(0).toString(), path);
    }
    // No file is left beside the playlists.
    EXPECT_EQ(QDir(home_file("out")).entryList(QDir::Files).size(), 4);
}

// Looks at the path offered, not at a written file: no file pick is queued, so each of the three
// exports ends at its save dialog. The dialogs are not cleared in between, hence the indexes 0, 1
// and 2.
TEST_F(DjSoftwareExport, AVirtualDjListGoesIntoMyListsWhenVirtualDjIsThere) {
    add_gig();
    const QString lists = home_file("Documents/VirtualDJ/MyLists");
    dialogs->item_answers.push_back(0);
    dialogs->string_answers.push_back(QStringLiteral("Wedding: 1/2"));
    app->export_dj_playlist();  // the save dialog is cancelled
    ASSERT_EQ(dialogs->shown_of(DialogKind::save_file).size(), 1u);
    // Without VirtualDJ's folder the Desktop is offered; the name loses the
    // characters no file name may hold.
    EXPECT_EQ(dialogs->shown_of(DialogKind::save_file)[0].initial_dir, home_file("Desktop/Wedding 12.vdjfolder"));

    ASSERT_TRUE(QDir().mkpath(lists));
    dialogs->item_answers.push_back(0);
    dialogs->string_answers.push_back(QStringLiteral("Wedding"));
    app->export_dj_playlist();
    EXPECT_EQ(dialogs->shown_of(DialogKind::save_file)[1].initial_dir, QDir(lists).filePath("Wedding.vdjfolder"));

    // On a Mac VirtualDJ keeps its folder below Application Support, and
    // its lists beside its database there.
    const QString mac_lists = home_file("Library/Application Support/VirtualDJ/MyLists");
    ASSERT_TRUE(QDir().mkpath(mac_lists));
    dialogs->item_answers.push_back(0);
    dialogs->string_answers.push_back(QStringLiteral("Wedding"));
    app->export_dj_playlist();
    // The folder under Documents made above still exists, so this also settles which one wins when
    // both are there.
    EXPECT_EQ(dialogs->shown_of(DialogKind::save_file)[2].initial_dir, QDir(mac_lists).filePath("Wedding.vdjfolder"));
}

TEST_F(DjSoftwareExport, NeverWritesOverAProgramsOwnCollection) {
    add_gig();
    const QString collection = home_file("Documents/Native Instruments/Traktor 3.11.1/collection.nml");
    write_all(collection, "<NML VERSION=\"19\">the DJ's own collection</NML>");
    dialogs->item_answers.push_back(2);
    dialogs->string_answers.push_back(QStringLiteral("Gig"));
    dialogs->file_picks.push_back(collection);
    app->export_dj_playlist();
    // Form, name, save path, then the error: the refusal comes after the DJ has picked the file,
    // and before a byte of it is changed.
    ASSERT_EQ(dialogs->shown.size(), 4u);
    EXPECT_EQ(dialogs->shown[3].kind, DialogKind::error);
    EXPECT_TRUE(dialogs->shown[3].message.contains(QStringLiteral("Traktor")))
        << dialogs->shown[3].message.toStdString();
    EXPECT_EQ(read_all(collection), QByteArray("<NML VERSION=\"19\">the DJ's own collection</NML>"));
}

// Follows the export to its early ends: no entry with a file stops it before any question, no
// chosen program stops it after the first, and a name of blanks after the second.
TEST_F(DjSoftwareExport, StopsWhereTheDjStopsOrWhenNothingHasAFile) {
    app->add_to_working_list("Nobody Has This Song");
    app->export_dj_playlist();
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(dialogs->shown[0].kind, DialogKind::warning);
    EXPECT_EQ(dialogs->shown[0].title, "Nothing to Export");

    add_gig();
    dialogs->shown.clear();
    app->export_dj_playlist();  // the program is not chosen
    EXPECT_EQ(dialogs->shown.size(), 1u);
    dialogs->item_answers.push_back(1);
    dialogs->string_answers.push_back(QStringLiteral("   "));  // no name
    app->export_dj_playlist();
    // One dialog from the export given up above and two from this one, form and name; a save
    // dialog would make it four.
    EXPECT_EQ(dialogs->shown.size(), 3u);
    EXPECT_TRUE(QDir(home_file("Desktop")).entryList(QDir::Files).isEmpty());
}

}  // namespace
}  // namespace djv::test
