// The two exports through their buttons: the VirtualDJ playlist and the
// audio copies on the Desktop, with real folders as home and Desktop.

#include "support/app_fixture.h"
#include "support/entries.h"
#include "support/file_size_limit.h"
#include "support/qt_files.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTableView>
#include <QTest>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include <sys/stat.h>

namespace djv::test {
namespace {

using VirtualDjExport = AppFixture;

// Runs the two exports against real folders under the fixture's home and checks both what the DJ
// is told and what is on disk afterwards. Tests fill the working list, queue the dialog answers
// and then press the button; the call returns when the export has finished or stopped, so the
// checks can follow directly. An empty answer queue means the dialog was cancelled. The audio copy
// runs beside the window's thread, so later tests act on the window in the middle of a copy and
// then check that it is usable again.
TEST_F(VirtualDjExport, WritesThePlaylistIntoVirtualDjsFolder) {
    const QString folder = home_file("Library/Application Support/VirtualDJ/Playlists");
    app->working_tracklist.push_back(TracklistEntry::matched(
        "x", {Candidate{
                 LibraryTrack{"Beyoncé", "Halo - Live", "file://localhost/Users/dj/M%C3%BAsica/Halo.mp3", "", "", "k"},
                 100}}));
    app->working_tracklist.push_back(TracklistEntry::unmatched("Missing Song"));
    app->working_tracklist.push_back(TracklistEntry::blocked("Macarena"));
    // This test makes neither audio file, so a playlist entry does not depend on the file being
    // found.
    app->working_tracklist.push_back(linked("Manual", "song.mp3", "/dl/song.mp3"));
    app->redraw_treeview();

    // Picked without a suffix; the playlist is still expected as "wedding.m3u".
    dialogs->file_picks.push_back(QDir(folder).filePath("wedding"));
    QTest::mouseClick(button("💾 Export to Virtual DJ (.m3u)"), Qt::LeftButton);

    ASSERT_EQ(dialogs->shown.size(), 2u);
    EXPECT_EQ(dialogs->shown[0].kind, DialogKind::save_file);
    EXPECT_EQ(dialogs->shown[0].title, "Save Virtual DJ Playlist");
    EXPECT_EQ(dialogs->shown[0].initial_dir, folder);
    EXPECT_EQ(dialogs->shown[0].default_suffix, ".m3u");
    EXPECT_EQ(dialogs->shown[0].filter, "");
    const QString written = QDir(folder).filePath("wedding.m3u");
    EXPECT_EQ(read_all(written), QByteArray("#EXTM3U\n"
                                            "#EXTINF:0,Beyonc\xC3\xA9 - Halo - Live\n"
                                            "/Users/dj/M\xC3\xBAsica/Halo.mp3\n"
                                            "#EXTINF:0,Manual - song.mp3\n"
                                            "/dl/song.mp3\n"));
    EXPECT_EQ(dialogs->shown[1].kind, DialogKind::info);
    EXPECT_EQ(dialogs->shown[1].title, "Success");
    EXPECT_EQ(dialogs->shown[1].message, "Saved .m3u playlist directly to Virtual DJ:\n" + written);
}

TEST_F(VirtualDjExport, TagsCannotPlantTracksAndUnwritablePathsAreNamed) {
    const QString folder = home_file("Library/Application Support/VirtualDJ/Playlists");
    // In an M3U a line that does not start with "#" is read as a path, so an artist tag with line
    // breaks could add a track of its own. Each break has to become a space, which keeps the whole
    // tag inside one #EXTINF line.
    app->working_tracklist.push_back(TracklistEntry::matched(
        "x",
        {Candidate{LibraryTrack{"Evil\n/home/dj/Music/Planted.mp3\n#EXTINF:0,x", "Song", "/m/evil.mp3", "", "", "k"},
                   100}}));
    // A path cannot be mended like a tag, since with a space for the break it would name another
    // file. The entry is left out and the DJ is told which one; its title "Da\nFunk" is shown on
    // one line.
    app->working_tracklist.push_back(TracklistEntry::matched(
        "y", {Candidate{LibraryTrack{"Daft Punk", "Da\nFunk", "/m/odd\nfolder/Da Funk.mp3", "", "", "k"}, 100}}));
    app->redraw_treeview();

    dialogs->file_picks.push_back(QDir(folder).filePath("wedding"));
    QTest::mouseClick(button("💾 Export to Virtual DJ (.m3u)"), Qt::LeftButton);

    const QString written = QDir(folder).filePath("wedding.m3u");
    EXPECT_EQ(read_all(written),
              "#EXTM3U\n#EXTINF:0,Evil /home/dj/Music/Planted.mp3 #EXTINF:0,x - Song\n/m/evil.mp3\n");
    ASSERT_EQ(dialogs->shown.size(), 2u);
    EXPECT_EQ(dialogs->shown[1].title, "Success");
    EXPECT_EQ(dialogs->shown[1].message, "Saved .m3u playlist directly to Virtual DJ:\n" + written +
                                             "\n\nLeft out, because the file's path holds a line break, which a "
                                             "playlist cannot hold:\nDaft Punk - Da Funk");
}

// The folder is made before the save dialog opens, because the dialog starts in it; cancelling
// therefore leaves an empty folder and no message.
TEST_F(VirtualDjExport, CancelWritesNothingButTheFolderIsThere) {
    QTest::mouseClick(button("💾 Export to Virtual DJ (.m3u)"), Qt::LeftButton);
    EXPECT_TRUE(QFileInfo(home_file("Library/Application Support/VirtualDJ/Playlists")).isDir());
    EXPECT_EQ(dialogs->shown.size(), 1u);
}

TEST_F(VirtualDjExport, AFailedWriteSaysSoAndKeepsTheOldPlaylist) {
    const QString old_playlist = home_file("old.m3u");
    write_all(old_playlist, "#EXTM3U\n#EXTINF:0,Keep - Me\n/m/keep.mp3\n");
    // Each entry takes 34 bytes in the playlist, 25 for its #EXTINF line and 9 for the path, so
    // fifty come to 1700 and run far past the limit of 64.
    for (int i = 0; i < 50; ++i) app->working_tracklist.push_back(linked("Artist", "Title", "/m/a.mp3"));
    dialogs->file_picks.push_back(old_playlist);
    {
        // The limit is held in a block of its own, so that it covers the export and not the checks
        // after it.
        FileSizeLimit full_disk(64);
        app->push_to_vdj();
    }
    ASSERT_EQ(dialogs->shown.size(), 2u);
    EXPECT_EQ(dialogs->shown[1].kind, DialogKind::error);
    EXPECT_EQ(dialogs->shown[1].title, "Error");
    EXPECT_TRUE(dialogs->shown[1].message.contains(old_playlist)) << dialogs->shown[1].message.toStdString();
    EXPECT_EQ(read_all(old_playlist), "#EXTM3U\n#EXTINF:0,Keep - Me\n/m/keep.mp3\n");
    // Hidden files are listed too, so a half-written temporary file beside the old playlist would
    // show up here.
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"old.m3u"});
}

TEST_F(VirtualDjExport, AFolderThatCannotBeMadeIsReported) {
    // A plain file with the name of the topmost folder makes every folder below it impossible to
    // create, whatever rights the test runs with.
    write_all(home_file("Library"), "a file where a folder should be");
    app->push_to_vdj();
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(dialogs->shown[0].kind, DialogKind::error);
    EXPECT_EQ(dialogs->shown[0].title, "Error");
    // Compared by its beginning, because the reason that follows is not the same on every system.
    EXPECT_TRUE(dialogs->shown[0].message.startsWith(
        "The folder could not be created:\n" + home_file("Library/Application Support/VirtualDJ/Playlists") + "\n\n"))
        << dialogs->shown[0].message.toStdString();
}

// Keeps the source songs in Music and looks for the copies on the Desktop. The Desktop folder is
// not made here, so its absence after an export shows that nothing was created.
class AudioExport : public AppFixture {
protected:
    QString music() const { return home_file("Music"); }
    QString desktop() const { return home_file("Desktop"); }

    QString song(const QString& name, const QByteArray& bytes = "audio") {
        const QString path = QDir(music()).filePath(name);
        write_all(path, bytes);
        return path;
    }

    void press_export() { QTest::mouseClick(button("📁 Export AUDIO to Desktop"), Qt::LeftButton); }

    // All titles in order, so that one comparison catches a missing dialog, an extra one and a
    // wrong order alike.
    QStringList titles() const {
        QStringList out;
        for (const auto& d : dialogs->shown) out << d.title;
        return out;
    }
};

// Tells two failures apart: no entry is matched at all, or entries are matched but none of their
// files exists. Both end before the gig's name is asked for.
TEST_F(AudioExport, NothingToExportOrNothingFound) {
    app->working_tracklist.push_back(TracklistEntry::unmatched("Missing"));
    press_export();
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(dialogs->shown[0].kind, DialogKind::warning);
    EXPECT_EQ(dialogs->shown[0].title, "Export Error");
    EXPECT_EQ(dialogs->shown[0].message, "No matched tracks found to export!");

    app->working_tracklist.push_back(linked("A", "B", "/no/such/file.mp3"));
    press_export();
    ASSERT_EQ(dialogs->shown.size(), 2u);
    EXPECT_EQ(dialogs->shown[1].kind, DialogKind::error);
    EXPECT_EQ(dialogs->shown[1].title, "File Error");
    EXPECT_EQ(dialogs->shown[1].message,
              "None of the matched audio files could be found on your hard drive!\n\n"
              "Are you sure your external drive is plugged in? The paths might be broken.");
    EXPECT_FALSE(QFileInfo::exists(desktop()));
}

TEST_F(AudioExport, CopiesNumberedFilesKeepingOriginalsAndSkipsMissingOnes) {
    const QString a = song("a.mp3", QByteArray(1 << 20, 'a'));
    // Gets the unusual mode 0604 next, which a new file would hardly have by itself, so equal
    // permissions at the end show that the mode was carried over to the copy.
    const QString b = song("b.flac", "bbb");
    ::chmod(b.toUtf8().constData(), 0604);
    app->working_tracklist.push_back(linked("The Band", "First Dance: Live?", a));
    // A missing file uses up no number: the entry after it becomes "02", not "03".
    app->working_tracklist.push_back(linked("Gone", "Away", "/no/such/file.mp3"));
    app->working_tracklist.push_back(linked("Manual", "b.flac", b));
    // Artist and title make 263 characters with the dash between them, more than the 255 bytes a
    // file name may usually have, so the name has to be cut.
    app->working_tracklist.push_back(linked(std::string(200, 'x'), std::string(60, 'y'), a));
    // Has no file to look for, so it is not among the missing ones: the warning below counts 1
    // track, not 2.
    app->working_tracklist.push_back(TracklistEntry::unmatched("Never Found"));
    // A link planted where a copy goes is replaced, not written through.
    const QString gig = QDir(desktop()).filePath("Smith Wedding 614");
    const QString outside = home_file("outside.txt");
    write_all(outside, "untouched");
    QDir().mkpath(gig);
    ASSERT_TRUE(QFile::link(outside, QDir(gig).filePath("01 - The Band - First Dance Live.mp3")));
    write_all(QDir(gig).filePath("notes.txt"), "the DJ's own file");

    // Set beforehand so that the end of the test can tell a restored status text from one the
    // export left behind.
    app->set_status("🟢 Loaded 3 Tracks in Memory", "#3fb950");
    // The slash is dropped and not taken as a folder: "6/14" gives the single folder "Smith
    // Wedding 614".
    dialogs->string_answers.push_back(QStringLiteral("Smith Wedding 6/14"));
    press_export();

    EXPECT_EQ(titles(), (QStringList{"Missing Files", "Export Audio", "Success!"}));
    EXPECT_EQ(dialogs->shown[0].kind, DialogKind::warning);
    EXPECT_EQ(dialogs->shown[0].message,
              "Warning: 1 tracks could not be located on your hard drive and will be skipped.\n\nGone - Away");
    EXPECT_EQ(dialogs->shown[1].message,
              "What is the name of this Event/Gig?\n\n(We will create a folder on your Desktop with this name and copy "
              "all the audio files into it)");
    EXPECT_EQ(dialogs->shown[2].message,
              "Successfully copied 3 audio files!\n\nThey are safely stored in a folder on your Desktop named:\n"
              "'Smith Wedding 614'\n\n(A COPY was made, your original files are completely safe. You can delete this "
              "folder from your desktop after uploading).");

    // Filled to exactly 255: 5 for "03 - ", 183 of the 200 x, 3 for the dash, all 60 y and 4 for
    // ".mp3". The artist is shortened; title and suffix stay whole.
    const QString long_name = "03 - " + QString(183, 'x') + " - " + QString(60, 'y') + ".mp3";
    QStringList expected{"01 - The Band - First Dance Live.mp3", "02 - Manual - b.flac", long_name, "notes.txt"};
    // The folder is listed by name, so this list is sorted as well; expected[0] is then the "01"
    // copy that the checks below open.
    expected.sort();
    EXPECT_EQ(QDir(gig).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
    EXPECT_EQ(read_all(QDir(gig).filePath(expected[0])), read_all(a));
    // Together with the next check: the link was replaced by a real file, and the file it pointed
    // to kept its text.
    EXPECT_FALSE(QFileInfo(QDir(gig).filePath(expected[0])).isSymLink());
    EXPECT_EQ(read_all(outside), "untouched");
    EXPECT_EQ(read_all(QDir(gig).filePath("notes.txt")), "the DJ's own file");
    EXPECT_EQ(QFileInfo(QDir(gig).filePath("02 - Manual - b.flac")).permissions(), QFileInfo(b).permissions());
    EXPECT_EQ(QFileInfo(QDir(gig).filePath("02 - Manual - b.flac")).lastModified(), QFileInfo(b).lastModified());
    EXPECT_EQ(read_all(a).size(), 1 << 20);

    // The window is as it was: status text and cursor.
    EXPECT_EQ(lbl_db_status()->text(), "🟢 Loaded 3 Tracks in Memory");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(AudioExport, DotNamesCopyIntoTheDesktopItselfAndCancelMakesNothing) {
    app->working_tracklist.push_back(linked("A", "B", song("a.mp3")));
    press_export();  // cancelled
    EXPECT_FALSE(QFileInfo::exists(desktop()));

    // Used as a folder name, ".." would lead out of the Desktop into the home folder. "./." loses
    // its slash and turns into "..", and the last name consists of forbidden characters alone and
    // ends up empty. All four must copy into the Desktop itself.
    for (const char* name : {"..", ".", "./.", "\\/:*?\"<>|"}) {
        dialogs->shown.clear();
        // Takes away the copy of the round before, so that finding the file below proves this
        // round made it. In the first round there is nothing to remove.
        QFile::remove(QDir(desktop()).filePath("01 - A - B.mp3"));
        dialogs->string_answers.push_back(QString::fromLatin1(name));
        press_export();
        EXPECT_TRUE(QFileInfo::exists(QDir(desktop()).filePath("01 - A - B.mp3"))) << name;
        EXPECT_FALSE(QFileInfo::exists(home_file("01 - A - B.mp3"))) << name;
        ASSERT_EQ(titles(), QStringList({"Export Audio", "Success!"})) << name;
        EXPECT_TRUE(dialogs->shown[1].message.contains("named:\n''\n")) << name;
    }
}

// The second copy's place is taken by a folder that is not empty, which a file cannot replace.
// Copying stops there: the first copy stays, the third is never begun, and the message gives the
// count.
TEST_F(AudioExport, AFailedCopyStopsTheRestButKeepsWhatWasCopied) {
    for (const char* n : {"1", "2", "3"})
        app->working_tracklist.push_back(linked("A", n, song(QStringLiteral("%1.mp3").arg(n), QByteArray(4096, 'x'))));
    // Something that is no file sits where the second copy must go.
    QDir().mkpath(QDir(desktop()).filePath("Gig/02 - A - 2.mp3/inside"));
    dialogs->string_answers.push_back(QStringLiteral("Gig"));
    press_export();
    // The error alone, with what was copied before it: no "Success!".
    EXPECT_EQ(titles(), (QStringList{"Export Audio", "Copy Error"}));
    EXPECT_EQ(dialogs->shown[1].kind, DialogKind::error);
    EXPECT_TRUE(dialogs->shown[1].message.startsWith("An error occurred while copying files:\nIs a directory: '"))
        << dialogs->shown[1].message.toStdString();
    EXPECT_TRUE(dialogs->shown[1].message.endsWith(
        "\n\n1 of 3 audio files were copied before it, into the folder on your Desktop named:\n'Gig'"))
        << dialogs->shown[1].message.toStdString();
    const QDir gig(QDir(desktop()).filePath("Gig"));
    EXPECT_TRUE(gig.exists("01 - A - 1.mp3"));
    EXPECT_FALSE(gig.exists("03 - A - 3.mp3"));

    // A disk that fills up half-way: the same.
    dialogs->shown.clear();
    // The second part starts from an empty list, so its numbering begins at 01 again and its
    // message counts 2 files, not 5.
    app->working_tracklist.clear();
    app->working_tracklist.push_back(linked("A", "small", song("small.mp3", "s")));
    app->working_tracklist.push_back(linked("A", "big", song("big.mp3", QByteArray(1 << 20, 'b'))));
    dialogs->string_answers.push_back(QStringLiteral("Full"));
    {
        // 512 KiB lets the song of one byte through and stops the one of 1 MiB half-way.
        FileSizeLimit full_disk(512 * 1024);
        press_export();
    }
    EXPECT_EQ(titles(), (QStringList{"Export Audio", "Copy Error"}));
    EXPECT_TRUE(dialogs->shown[1].message.contains("File too large")) << dialogs->shown[1].message.toStdString();
    EXPECT_TRUE(dialogs->shown[1].message.contains("\n\n1 of 2 audio files were copied before it"));
    // The part of the big file already written must be gone, under its final name or a hidden one.
    EXPECT_EQ(QDir(QDir(desktop()).filePath("Full")).entryList(QDir::Files | QDir::Hidden),
              QStringList{"01 - A - small.mp3"});
}

TEST_F(AudioExport, ACopyErrorShowsAPathWithPercentSignsAsItIs) {
    // Downloaded names often keep their web escapes ("%2C" for a comma):
    // the path in the message is the DJ's, not a place for the counts.
    app->working_tracklist.push_back(linked("A", "Hello%2C Goodbye", song("hello.mp3", QByteArray(64, 'x'))));
    QDir().mkpath(QDir(desktop()).filePath("Gig/01 - A - Hello%2C Goodbye.mp3/inside"));
    dialogs->string_answers.push_back(QStringLiteral("Gig"));
    press_export();
    ASSERT_EQ(titles(), (QStringList{"Export Audio", "Copy Error"}));
    const QString& message = dialogs->shown[1].message;
    // QString::arg takes "%2" as a place to fill. Were the counts put in after the path,
    // "Hello%2C" would come out with a number in it, such as "Hello1C".
    EXPECT_TRUE(message.contains("01 - A - Hello%2C Goodbye.mp3")) << message.toStdString();
    EXPECT_TRUE(
        message.endsWith("\n\n0 of 1 audio files were copied before it, into the folder on your Desktop "
                         "named:\n'Gig'"))
        << message.toStdString();
}

TEST_F(AudioExport, TheWindowAnswersWhileTheWorkRunsButTakesNoCommand) {
    app->working_tracklist.push_back(linked("A", "B", song("a.mp3")));
    app->redraw_treeview();
    // Atomic because the work's thread reads it while the window's thread counts it up.
    std::atomic<int> ticks{0};
    // Starts as true, so that false at the end proves close() was called and refused.
    bool closed = true;
    // The first function is the work, the second is called again and again on the window's side
    // while the work runs. The work waits for three ticks, but for 5 seconds at most (500 times 10
    // ms), so a window that never ticks fails the test and does not hang it.
    app->run_while_painting(
        [&]() {
            // Holds the work until the window has ticked a few times.
            for (int i = 0; i < 500 && ticks < 3; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        },
        [&]() {
            // Acts once, on the second tick. The work waits for a third, so it is still running
            // while the click, the key and the close are tried.
            if (++ticks != 2) return;
            // A click, a key and closing the window meanwhile come to nothing.
            QTest::mouseClick(button("📋 Copy List (Socials)"), Qt::LeftButton);
            QTest::keyClick(tree(), Qt::Key_A, Qt::ControlModifier);
            closed = window->close();
        });
    EXPECT_GE(ticks.load(), 3);
    EXPECT_TRUE(dialogs->shown.empty());
    EXPECT_TRUE(app->selected_rows().empty());
    EXPECT_FALSE(closed);
    EXPECT_TRUE(window->isVisible());

    // Closing meanwhile asks the work to stop and is told to the caller.
    bool stop_asked = false;
    // With a third function given, a close request calls it, and the return value tells the caller
    // of the request. The window itself stays open; closing it is left to the caller.
    const bool close_asked = app->run_while_painting(
        [&]() {
            for (int i = 0; i < 500 && !stop_asked; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        },
        [&]() {
            if (!stop_asked) window->close();
        },
        [&]() { stop_asked = true; });
    EXPECT_TRUE(stop_asked);
    EXPECT_TRUE(close_asked);
    EXPECT_TRUE(window->isVisible());
    // Afterwards everything answers again.
    QTest::mouseClick(button("📋 Copy List (Socials)"), Qt::LeftButton);
    // The same click that came to nothing during the work now shows its dialog, so its silence
    // above was the lock and not a dead button.
    EXPECT_EQ(dialogs->shown.size(), 1u);
}

TEST_F(AudioExport, MissingFilesAreNamedTheFirstTenAndTheRestCounted) {
    app->working_tracklist.push_back(linked("Here", "Found", song("a.mp3")));
    // An unmatched request that has a path all the same counts as a track with a file. It is named
    // in the warning by the text of the request.
    TracklistEntry requested = TracklistEntry::unmatched("dreams fleetwood");
    requested.set("path", "/no/such/dreams.mp3");
    app->working_tracklist.push_back(requested);
    // With an empty title the name is just "Manual", without a dash left hanging.
    app->working_tracklist.push_back(linked("Manual", "", "/no/such/x.mp3"));
    // These 11 and the two before them make 13 missing files. The first ten are named, which
    // reaches "Gone - 8", and 3 are left to count.
    for (int i = 1; i <= 11; ++i)
        app->working_tracklist.push_back(linked("Gone", std::to_string(i), "/no/such/" + QString::number(i) + ".mp3"));
    press_export();
    // The one file that exists is enough to go on to the gig's name; no answer is queued for it,
    // so the export ends there.
    ASSERT_EQ(titles(), (QStringList{"Missing Files", "Export Audio"}));
    EXPECT_EQ(dialogs->shown[0].message,
              "Warning: 13 tracks could not be located on your hard drive and will be skipped.\n\n"
              "dreams fleetwood\nManual\nGone - 1\nGone - 2\nGone - 3\nGone - 4\nGone - 5\nGone - 6\nGone - 7\n"
              "Gone - 8\nand 3 more");
}

// The DJ acts in the middle of a copy: once the first of three files is in
// place and before the second is begun, on the window's own thread.
class AudioExportDuringCopy : public AudioExport {
protected:
    // The base comes first, since it sets up the home and the app used below. The one queued name
    // serves one export; a test that exports twice must queue another.
    void SetUp() override {
        AudioExport::SetUp();
        for (const char* n : {"1", "2", "3"})
            app->working_tracklist.push_back(
                linked("A", n, song(QStringLiteral("%1.mp3").arg(n), QByteArray(4096, 'x'))));
        dialogs->string_answers.push_back(QStringLiteral("Gig"));
    }

    // Must be set before the export starts. The action may capture a test's locals by reference,
    // because it has ended by the time the export returns.
    void after_first_file(std::function<void()> act) {
        app->on_audio_file_copied = [this, act](std::size_t copied) {
            // The copying thread waits here until the action has run on the window's thread, so
            // the second file cannot be begun meanwhile. Called on the window's own thread, a
            // blocking queued call would wait for itself forever.
            if (copied == 1) QMetaObject::invokeMethod(window.get(), act, Qt::BlockingQueuedConnection);
        };
    }

    QStringList gig_files() const {
        return QDir(QDir(desktop()).filePath("Gig")).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
};

TEST_F(AudioExportDuringCopy, CancelShowsOnlyWhileCopyingAndStopsAfterTheFileInHand) {
    QPushButton* cancel = button("Cancel");
    ASSERT_TRUE(cancel);
    EXPECT_TRUE(cancel->isHidden());
    app->set_status("🟢 Loaded 3 Tracks in Memory", "#3fb950");
    // Noted during the copy and checked after it. All start as false, so the test also fails if
    // the action never runs.
    bool shown = false, usable = false, others_off = false;
    after_first_file([&]() {
        shown = !cancel->isHidden();
        usable = cancel->isEnabled();
        others_off = !button("📁 Open Music Library Folder")->isEnabled() && !tree()->isEnabled() &&
                     !button("📋 Copy List (Socials)")->isEnabled();
        // Another command meanwhile comes to nothing; Cancel is taken.
        QTest::mouseClick(button("📋 Copy List (Socials)"), Qt::LeftButton);
        QTest::mouseClick(cancel, Qt::LeftButton);
    });
    press_export();

    EXPECT_TRUE(shown);
    EXPECT_TRUE(usable);
    EXPECT_TRUE(others_off);
    ASSERT_EQ(titles(), (QStringList{"Export Audio", "Copy Cancelled"}));
    EXPECT_EQ(dialogs->shown[1].kind, DialogKind::info);
    EXPECT_EQ(dialogs->shown[1].message,
              "Copying was cancelled: 1 of 3 audio files were copied.\n\nThey are in a folder on your Desktop named:\n"
              "'Gig'\n\n(Only copies were made, your original files are untouched.)");
    EXPECT_FALSE(dialogs->shown[1].message.contains("Success"));
    // Cancelling takes nothing back: the file already copied stays, whole, and no part of the
    // second is there.
    EXPECT_EQ(gig_files(), QStringList{"01 - A - 1.mp3"});
    EXPECT_EQ(read_all(QDir(desktop()).filePath("Gig/01 - A - 1.mp3")), QByteArray(4096, 'x'));
    // The window is as it was, and the next export runs to its end.
    EXPECT_TRUE(cancel->isHidden());
    EXPECT_TRUE(button("📁 Open Music Library Folder")->isEnabled());
    EXPECT_TRUE(tree()->isEnabled());
    EXPECT_EQ(lbl_db_status()->text(), "🟢 Loaded 3 Tracks in Memory");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The action would press Cancel again after the first file, so it is removed before the export
    // that has to run to its end.
    app->on_audio_file_copied = nullptr;
    dialogs->shown.clear();
    dialogs->string_answers.push_back(QStringLiteral("Gig"));
    press_export();
    EXPECT_EQ(titles(), (QStringList{"Export Audio", "Success!"}));
    // The "01" copy from the cancelled export is replaced under the same name, so there are three
    // files and not four.
    EXPECT_EQ(gig_files(), (QStringList{"01 - A - 1.mp3", "02 - A - 2.mp3", "03 - A - 3.mp3"}));
}

TEST_F(AudioExportDuringCopy, ClosingAsksFirstNoCopiesOnYesStopsAndCloses) {
    struct Case {
        bool yes;
        QStringList dialogs;
        QStringList files;
    };
    // "No" has to come first: after "yes" the window closes, and no further export could be tried
    // in it.
    const Case cases[] = {
        {false, {"Export Audio", "Still Copying", "Success!"}, {"01 - A - 1.mp3", "02 - A - 2.mp3", "03 - A - 3.mp3"}},
        {true, {"Export Audio", "Still Copying"}, {"01 - A - 1.mp3"}},
    };
    for (const Case& c : cases) {
        // Clears the copies of the round before, so that the files listed below are this round's
        // own.
        QDir(QDir(desktop()).filePath("Gig")).removeRecursively();
        dialogs->shown.clear();
        // The first round uses the name queued in SetUp; the second finds the queue empty and
        // needs its own.
        if (dialogs->string_answers.empty()) dialogs->string_answers.push_back(QStringLiteral("Gig"));
        dialogs->yes_no_answers.push_back(c.yes);
        after_first_file([&]() { window->close(); });
        press_export();

        EXPECT_EQ(titles(), c.dialogs) << c.yes;
        ASSERT_GE(dialogs->shown.size(), 2u);
        EXPECT_EQ(dialogs->shown[1].kind, DialogKind::yes_no);
        EXPECT_EQ(dialogs->shown[1].message, "Audio files are still being copied. Stop copying and quit?");
        EXPECT_EQ(gig_files(), c.files) << c.yes;
        // After "yes" the app is marked as closing by the time the export returns, though the
        // window may still be visible.
        EXPECT_EQ(app->closing(), c.yes);
        EXPECT_TRUE(button("Cancel")->isHidden());
        if (c.yes) {
            // The window closes once the command has returned.
            QTRY_VERIFY(!window->isVisible());
        } else {
            EXPECT_EQ(dialogs->shown[2].message.left(31), "Successfully copied 3 audio fil");
            // Gives a close that is still waiting in the event queue its chance to run; otherwise
            // a visible window would prove little.
            QCoreApplication::processEvents();
            EXPECT_TRUE(window->isVisible());
        }
    }
}

TEST_F(AudioExport, AGigFolderThatCannotBeMadeIsReported) {
    app->working_tracklist.push_back(linked("A", "B", song("a.mp3")));
    // A file in the Desktop's place lets the song be found and the name be asked for, and fails
    // when the gig's folder is made.
    write_all(desktop(), "a file where the Desktop folder should be");
    dialogs->string_answers.push_back(QStringLiteral("Gig"));
    press_export();
    EXPECT_EQ(titles(), (QStringList{"Export Audio", "Error"}));
    EXPECT_TRUE(
        dialogs->shown[1].message.startsWith("The folder could not be created:\n" + QDir(desktop()).filePath("Gig")))
        << dialogs->shown[1].message.toStdString();
}

}  // namespace
}  // namespace djv::test
