// The tools through their buttons: auto-link from Downloads, online search
// and the sources editor, preview and reveal with stand-in tools, the setlist
// on the clipboard, and the help windows.

#include "support/app_fixture.h"
#include "support/browser_stand_in.h"
#include "support/entries.h"
#include "support/file_size_limit.h"
#include "support/qt_files.h"
#include "ui/help_texts.h"
#include "ui/sources_editor.h"
#include "ui/tracklist_model.h"

#include <QComboBox>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QUrl>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>

namespace djv::test {

namespace {

// Adds to the app fixture a browser that records addresses, helpers for the tree, and a PATH that
// a test can narrow to its own scripts. A test that never calls tools() or tool() runs with the
// normal PATH.
class ToolCommands : public AppFixture {
protected:
    BrowserStandIn browser;
    QByteArray old_path = qgetenv("PATH");

    void TearDown() override {
        AppFixture::TearDown();
        qputenv("PATH", old_path);
    }

    void select(int row) {
        // ClearAndSelect drops the earlier selection and Rows widens the one index to its whole
        // row, so exactly this row is selected afterwards.
        tree()->selectionModel()->select(tree_model()->index(row, tree_column::number),
                                         QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    QString cell(int row, int column) const {
        return tree_model()->data(tree_model()->index(row, column), Qt::DisplayRole).toString();
    }

    // A folder of stand-in tools that is the whole PATH.
    QString tools() {
        const QString dir = home_file("bin");
        QDir().mkpath(dir);
        // PATH is replaced, not extended, so players and desktop tools installed on the machine
        // cannot be found. Called without tool(), this leaves an empty folder: a machine with no
        // tools. Calling it again is harmless, as mkpath accepts an existing folder.
        qputenv("PATH", dir.toUtf8());
        return dir;
    }
    void tool(const QString& name, const QByteArray& script) {
        // Going through tools() means that making a first script also switches PATH. Using the
        // same name again replaces the script, which is how a test changes a tool's behaviour
        // midway.
        const QString path = QDir(tools()).filePath(name);
        // Scripts name /bin/sh and other programs by full path or use shell built-ins, because
        // PATH no longer leads to the system's folders. The mode set next makes the file
        // executable.
        write_all(path, "#!/bin/sh\n" + script);
        ::chmod(path.toUtf8().constData(), 0755);
    }
};

// --- Auto-link from Downloads ---

void age(const QString& path, qint64 seconds) {
    // Moves access and modification time back together by whole seconds, so age(p, 3600) makes p
    // look one hour old.
    const struct timespec t = {static_cast<time_t>(QDateTime::currentSecsSinceEpoch() - seconds), 0};
    const struct timespec times[2] = {t, t};
    // A failed ASSERT returns from age() only; the test is marked as failed but its next lines
    // still run.
    ASSERT_EQ(::utimensat(AT_FDCWD, path.toUtf8().constData(), times, 0), 0);
}

// The same button is pressed four times while the folder changes: no folder, an empty one, files
// that do not match, and files that do. Each stage builds on the files of the one before.
TEST_F(ToolCommands, AutoLinkTellsWhatItFoundAndMovesLinkedRows) {
    app->add_to_working_list("Daft Punk - One More Time", false);
    app->add_to_working_list("Robyn - Honey", false);
    // This row stays missing to the end although Daft Punk - Da Funk.mp3 lies in the folder; its
    // text differs from the file name by the leading "01. ".
    app->add_to_working_list("01. Daft Punk - Da Funk", false);
    app->redraw_treeview();

    // No Downloads folder: nothing visible happens.
    QTest::mouseClick(button("⚡ Auto-Link from Downloads"), Qt::LeftButton);
    EXPECT_TRUE(dialogs->shown.empty());

    const QString downloads = home_file("Downloads");
    QDir().mkpath(downloads);
    QTest::mouseClick(button("⚡ Auto-Link from Downloads"), Qt::LeftButton);
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(dialogs->shown[0].title, "Scan");
    EXPECT_EQ(dialogs->shown[0].message, "No recent audio files found in Downloads folder.");

    write_all(downloads + "/Daft Punk - Da Funk.mp3", "x");
    write_all(downloads + "/Old - Robyn - Honey.mp3", "x");
    // Three days is 72 hours, which is too old to count. The name contains "Robyn - Honey", so a
    // scan that ignored age could link it and the No Matches message would not come.
    age(downloads + "/Old - Robyn - Honey.mp3", 3 * 24 * 3600);
    dialogs->shown.clear();
    QTest::mouseClick(button("⚡ Auto-Link from Downloads"), Qt::LeftButton);
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(dialogs->shown[0].title, "No Matches");
    EXPECT_EQ(dialogs->shown[0].message, "Scanned recent downloads, but couldn't find matches.");

    // A further word in brackets and another audio format must not prevent the link.
    write_all(downloads + "/Robyn - Honey (Extended).m4a", "x");
    write_all(downloads + "/Daft Punk - One More Time.mp3", "x");
    // At 47 hours the file still counts as recent, while the one of 72 hours did not, so the two
    // fix the age limit from both sides.
    age(downloads + "/Daft Punk - One More Time.mp3", 47 * 3600);
    dialogs->shown.clear();
    QTest::mouseClick(button("⚡ Auto-Link from Downloads"), Qt::LeftButton);
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(dialogs->shown[0].title, "Success!");
    EXPECT_EQ(dialogs->shown[0].message, "Successfully auto-linked 2 downloaded tracks!");
    // A linked row shows a fixed artist text and the bare file name as its title; the full path is
    // in its own column.
    EXPECT_EQ(cell(0, tree_column::status), "⚠️ MANUAL");
    EXPECT_EQ(cell(0, tree_column::artist), "Auto-Linked");
    EXPECT_EQ(cell(0, tree_column::title), "Daft Punk - One More Time.mp3");
    EXPECT_EQ(cell(1, tree_column::title), "Robyn - Honey (Extended).m4a");
    EXPECT_EQ(cell(1, tree_column::path), downloads + "/Robyn - Honey (Extended).m4a");
    EXPECT_EQ(cell(2, tree_column::status), "✖ MISSING");
}

// --- Online search and the sources editor ---

TEST_F(ToolCommands, SearchCopiesTheCleanRequestAndOpensTheSourceAddress) {
    QTest::mouseClick(button("🔍 Search Online"), Qt::LeftButton);
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(dialogs->shown[0].kind, DialogKind::warning);
    EXPECT_EQ(dialogs->shown[0].title, "Selection Required");
    EXPECT_EQ(dialogs->shown[0].message, "Please select a track from the center list first before clicking Search!");

    // The request has a track number to strip, a slash, spaces and a letter outside ASCII, each of
    // which shows up in the checks on the clipboard or the address.
    app->add_to_working_list("12. AC/DC Back In Black é", false);
    app->add_to_working_list("Shout", false);
    app->redraw_treeview();
    // With both rows selected the search takes the first one only: one address is opened and Shout
    // is not copied.
    tree()->selectAll();
    QTest::mouseClick(button("🔍 Search Online"), Qt::LeftButton);
    EXPECT_EQ(app->platform().clipboard->text(), "AC/DC Back In Black é");
    // Spaces become %20 and é becomes its two UTF-8 bytes, %C3%A9, while the slash in AC/DC is
    // left as it is.
    EXPECT_EQ(browser.urls,
              QStringList{"https://www.youtube.com/results?search_query=AC/DC%20Back%20In%20Black%20%C3%A9"});

    // A source without "{q}" opens as it is and says what was copied.
    source_combo()->setCurrentText("Direct Music Service");
    select(1);
    dialogs->shown.clear();
    QTest::mouseClick(button("🔍 Search Online"), Qt::LeftButton);
    EXPECT_EQ(browser.urls.last(), "https://www.directmusicservice.com/browse");
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(dialogs->shown[0].title, "Source Opened");
    EXPECT_EQ(dialogs->shown[0].message,
              "Opened Direct Music Service.\n\n'Shout' has been COPIED to your clipboard!\n\n"
              "Just click their search bar and Paste (Ctrl + V).");

    // No sources at all: nothing happens and nothing is shown.
    app->settings["custom_sources"] = ordered_json::object();
    // The setting was emptied directly, not through the editor, so the selector has to be told to
    // follow it.
    app->update_source_combo();
    dialogs->shown.clear();
    // A known text is put on the clipboard first, so that any write by the search would be seen.
    app->platform().clipboard->set_text("unchanged");
    QTest::mouseClick(button("🔍 Search Online"), Qt::LeftButton);
    EXPECT_TRUE(dialogs->shown.empty());
    EXPECT_EQ(app->platform().clipboard->text(), "unchanged");
    // The two addresses are those of the earlier presses; this press added none.
    EXPECT_EQ(browser.urls.size(), 2);
}

// Covers two reasons for a page not opening: the template is no web address, or no browser takes a
// good one. Each must give its own warning, since the user has to do something different about it.
TEST_F(ToolCommands, SearchSaysSoWhenNoPageWasOpened) {
    app->add_to_working_list("02. Dreams", false);
    app->redraw_treeview();
    select(0);

    // A template kept from before the editor checked them: not a web address.
    app->settings["custom_sources"]["BPM Supreme"] = "bpmsupreme.com/search";
    app->update_source_combo();
    source_combo()->setCurrentText("BPM Supreme");
    QTest::mouseClick(button("🔍 Search Online"), Qt::LeftButton);
    // The template is turned down before the browser is asked.
    EXPECT_TRUE(browser.urls.isEmpty());
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(dialogs->shown[0].kind, DialogKind::warning);
    EXPECT_EQ(dialogs->shown[0].title, "Source Not Opened");
    EXPECT_EQ(dialogs->shown[0].message,
              "The search URL of BPM Supreme is not a web address:\nbpmsupreme.com/search\n\nIt must start with "
              "http:// or https://. Change it with \"⚙️ Edit Online Sources\".\n\n'Dreams' has been COPIED to your "
              "clipboard.");
    // The request is copied, without its number, even though nothing was opened, so the DJ can
    // still paste it elsewhere.
    EXPECT_EQ(app->platform().clipboard->text(), "Dreams");

    // No browser to take the address: the desktop refuses it.
    QDesktopServices::unsetUrlHandler("https");
    // With the https handler gone, Qt looks for a browser itself. The empty tools folder hides the
    // desktop's openers, and BROWSER is unset below because it could name one directly.
    tools();
    const QByteArray old_browser = qgetenv("BROWSER");
    qunsetenv("BROWSER");
    // One source has {q} in its template and the other opens as it is, so both ways of opening are
    // tried.
    for (const char* source : {"YouTube", "Direct Music Service"}) {
        source_combo()->setCurrentText(source);
        dialogs->shown.clear();
        QTest::mouseClick(button("🔍 Search Online"), Qt::LeftButton);
        ASSERT_EQ(dialogs->shown.size(), 1u) << source;
        EXPECT_EQ(dialogs->shown[0].kind, DialogKind::warning);
        EXPECT_EQ(dialogs->shown[0].title, "Source Not Opened");
        EXPECT_TRUE(dialogs->shown[0].message.startsWith(
            QStringLiteral("Your web browser could not be started for %1:\nhttps://").arg(source)))
            << dialogs->shown[0].message.toStdString();
    }
    // A null value means the variable was not set at all, and then it must stay unset. TearDown
    // restores PATH only, so this one is put back here.
    if (!old_browser.isNull()) qputenv("BROWSER", old_browser);
}

TEST_F(ToolCommands, SourcesEditorRefusesTemplatesTheSearchCannotUse) {
    SourcesEditor* editor = window->edit_sources_dialog();
    const auto press_add = [&]() {
        for (QPushButton* b : editor->findChildren<QPushButton*>())
            if (button_label(b) == "➕ Add Source") QTest::mouseClick(b, Qt::LeftButton);
    };
    // One template and the words expected in its refusal.
    struct Case {
        QString url;
        QString why;  // empty: taken
    };
    const std::vector<Case> cases = {
        {"bpmsupreme.com/search", "is not a web address"},
        {"www.bpmsupreme.com/search?q={q}", "is not a web address"},
        {"ftp://pool.test/{q}", "is not a web address"},
        {"javascript:alert({q})", "is not a web address"},
        {"https:///search?q={q}", "is not a web address"},
        {"https://www.bpmsupreme.com/search", "has no {q}"},
        {"HTTPS://pool.test/find?q={q}", ""},
        {"http://pool.test/{q}", ""},
    };
    // Counts are compared with this start value, so the test does not depend on how many sources
    // come built in.
    const std::size_t before = app->settings["custom_sources"].size();
    std::size_t added = 0;
    for (const Case& c : cases) {
        dialogs->shown.clear();
        // The answers are taken in order, name first and then address. The number in the name
        // grows only after a success: the six refused cases all use Pool 1, which is still free
        // for the first accepted one, and the last case gets Pool 2. A repeated name would replace
        // a source and not raise the count.
        dialogs->string_answers = {QStringLiteral("Pool %1").arg(added + 1), c.url};
        press_add();
        if (c.why.isEmpty()) {
            ++added;
            // The two questions count as dialogs themselves, so an accepted source leaves two and
            // a refused one adds a warning as the third.
            EXPECT_EQ(dialogs->shown.size(), 2u) << c.url.toStdString();
        } else {
            ASSERT_EQ(dialogs->shown.size(), 3u) << c.url.toStdString();
            EXPECT_EQ(dialogs->shown[2].kind, DialogKind::warning);
            EXPECT_EQ(dialogs->shown[2].title, "Source URL");
            EXPECT_TRUE(dialogs->shown[2].message.startsWith("\"" + c.url + "\" " + c.why))
                << dialogs->shown[2].message.toStdString();
        }
        // Settings and visible list are both checked after every case, so a refused template can
        // linger in neither.
        EXPECT_EQ(app->settings["custom_sources"].size(), before + added) << c.url.toStdString();
        EXPECT_EQ(editor->list()->count(), int(before + added));
    }
    EXPECT_FALSE(read_all(app->settings_file).contains("bpmsupreme"));
    editor->close();
}

TEST_F(ToolCommands, SourcesEditorChangesTheSettingsFileAtOnce) {
    QTest::mouseClick(button("⚙️ Edit Online Sources"), Qt::LeftButton);
    SourcesEditor* editor = nullptr;
    // The button gives back no pointer, so the editor is picked out of the application's top-level
    // windows by its type.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* e = qobject_cast<SourcesEditor*>(w)) editor = e;
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->windowTitle(), "Edit Online Sources");
    ASSERT_EQ(editor->list()->count(), 9);
    EXPECT_EQ(editor->list()->item(0)->text(), "YouTube : https://www.youtube.com/results?search_query={q}");

    const auto press = [&](const QString& label) {
        for (QPushButton* b : editor->findChildren<QPushButton*>())
            if (button_label(b) == label) QTest::mouseClick(b, Qt::LeftButton);
    };

    // A new source goes last, and is saved.
    dialogs->string_answers = {QStringLiteral("My Pool"), QStringLiteral("https://pool.test/find?q={q}&x=1")};
    press("➕ Add Source");
    ASSERT_EQ(dialogs->shown.size(), 2u);
    EXPECT_EQ(dialogs->shown[0].title, "New Source");
    EXPECT_EQ(dialogs->shown[0].message, "Enter Source Name (e.g. YouTube):");
    EXPECT_EQ(dialogs->shown[0].over, editor);
    EXPECT_EQ(dialogs->shown[1].title, "Source URL");
    EXPECT_EQ(dialogs->shown[1].message,
              "Enter Search URL.\nUse {q} exactly where the search term goes.\n\n"
              "Example: https://www.youtube.com/results?search_query={q}");
    ASSERT_EQ(editor->list()->count(), 10);
    EXPECT_EQ(editor->list()->item(9)->text(), "My Pool : https://pool.test/find?q={q}&x=1");
    EXPECT_EQ(source_combo()->count(), 10);
    EXPECT_EQ(source_combo()->itemText(9), "My Pool");
    // The new source is offered in the selector but does not become the chosen one.
    EXPECT_EQ(app->source_var(), "YouTube");
    // The closing brace in the expected text shows that the new source is the last member of the
    // saved object, so the order of entry survives in the file.
    EXPECT_TRUE(read_all(app->settings_file).contains("\"My Pool\": \"https://pool.test/find?q={q}&x=1\"}"));

    // An existing name keeps its place with the new address.
    dialogs->string_answers = {QStringLiteral("YouTube"), QStringLiteral("https://yt.test/?q={q}")};
    press("➕ Add Source");
    EXPECT_EQ(editor->list()->item(0)->text(), "YouTube : https://yt.test/?q={q}");
    EXPECT_EQ(editor->list()->count(), 10);

    // Cancelling the second question changes nothing.
    dialogs->string_answers = {QStringLiteral("Half"), std::nullopt};
    // The nullopt stands for a cancelled question. The name was already given by then, and it must
    // not leave a source without an address.
    press("➕ Add Source");
    EXPECT_EQ(editor->list()->count(), 10);

    // Removing: nothing selected does nothing; the selected line goes.
    press("❌ Remove");
    EXPECT_EQ(editor->list()->count(), 10);
    // Row 1 holds SoundCloud, which the checks below look for by name in the selector and in the
    // file.
    editor->list()->setCurrentRow(1);
    press("❌ Remove");
    EXPECT_EQ(editor->list()->count(), 9);
    EXPECT_EQ(source_combo()->findText("SoundCloud"), -1);
    EXPECT_FALSE(read_all(app->settings_file).contains("SoundCloud"));

    // A full home folder: the DJ is told why, and the list and the
    // selector show what is saved, without the change.
    const QByteArray saved = read_all(app->settings_file);
    // Runs one change while the settings file cannot be written, then checks the message, the
    // file, the editor's list and the selector. Both calls compare with the same saved bytes, so
    // the first change must be undone completely for the second call to pass.
    const auto cannot_save = [&](const std::function<void()>& change) {
        dialogs->shown.clear();
        {
            // The limit covers the change alone; the inner block ends it before the results are
            // checked.
            FileSizeLimit full_disk(64);
            change();
        }
        ASSERT_FALSE(dialogs->shown.empty());
        // The last dialog is the one to look at: adding shows its two questions before the error,
        // while removing asks nothing.
        EXPECT_EQ(dialogs->shown.back().kind, DialogKind::error);
        EXPECT_EQ(dialogs->shown.back().title, "Error");
        EXPECT_EQ(dialogs->shown.back().message,
                  "The settings could not be saved, so this change is not kept.\n\nError: File too large: '" +
                      app->settings_file + "'");
        EXPECT_EQ(read_all(app->settings_file), saved);
        EXPECT_EQ(editor->list()->count(), 9);
        EXPECT_EQ(editor->list()->item(0)->text(), "YouTube : https://yt.test/?q={q}");
        EXPECT_EQ(source_combo()->count(), 9);
        EXPECT_EQ(source_combo()->itemText(0), "YouTube");
        EXPECT_EQ(source_combo()->findText("Full"), -1);
    };
    cannot_save([&]() {
        editor->list()->setCurrentRow(0);
        press("❌ Remove");
    });
    // The settings in memory must be rolled back as well, or the next successful save would write
    // the removal after all.
    EXPECT_TRUE(app->settings["custom_sources"].contains("YouTube"));
    cannot_save([&]() {
        dialogs->string_answers = {QStringLiteral("Full"), QStringLiteral("https://full.test/?q={q}")};
        press("➕ Add Source");
    });
    EXPECT_FALSE(app->settings["custom_sources"].contains("Full"));
    editor->close();
}

// Each call opens a new window and does not raise the first one again. As neither is modal, both
// can be used next to the main window.
TEST_F(ToolCommands, EditorsAreIndependentWindows) {
    SourcesEditor* first = window->edit_sources_dialog();
    SourcesEditor* second = window->edit_sources_dialog();
    EXPECT_NE(first, second);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(second->isVisible());
    EXPECT_TRUE(first->isWindow());
    EXPECT_FALSE(first->isModal());
    first->close();
    second->close();
}

// --- Preview and reveal, with stand-in tools ---

bool alive(pid_t pid) { return ::kill(pid, 0) == 0; }

pid_t wait_for_pid(const QString& file) {
    for (int i = 0; i < 500; ++i) {
        const QByteArray text = read_all(file).trimmed();
        if (!text.isEmpty()) return static_cast<pid_t>(text.toLongLong());
        // Waiting with qWait keeps the event loop running, so the app can go on handling its own
        // events meanwhile.
        QTest::qWait(10);
    }
    return 0;
}

TEST_F(ToolCommands, PreviewStartsStopsAndEndsWithTheProgram) {
    const QString song = home_file("Music/Daft Punk - Da Funk.mp3");
    write_all(song, "ID3");
    app->working_tracklist.push_back(linked("Daft Punk", "Da Funk", song));
    app->working_tracklist.push_back(linked("Gone", "Away", home_file("Music/gone.mp3")));
    app->working_tracklist.push_back(TracklistEntry::unmatched("Missing"));
    app->redraw_treeview();
    const QString pid_file = home_file("player.pid");
    // The script notes its own process id, then its arguments one to a line. The exec turns the
    // shell itself into sleep under the same id; without it, sleep would be a child that outlives
    // the process being watched.
    tool("ffplay", "echo $$ > '" + pid_file.toUtf8() + "'\nprintf '%s\\n' \"$@\" > '" +
                       home_file("player.args").toUtf8() + "'\nexec /bin/sleep 30\n");

    // Nothing selected, a missing file, a missing entry: no sound, no message.
    QTest::mouseClick(button("▶️ Preview Audio"), Qt::LeftButton);
    // Row 1 has a path but no file behind it, and row 2 has no path at all.
    select(1);
    QTest::mouseClick(button("▶️ Preview Audio"), Qt::LeftButton);
    select(2);
    QTest::mouseClick(button("▶️ Preview Audio"), Qt::LeftButton);
    EXPECT_FALSE(app->audio_process);
    EXPECT_TRUE(dialogs->shown.empty());

    select(0);
    // The space key in the tree must do the same as the Preview Audio button.
    QTest::keyClick(tree(), Qt::Key_Space);
    ASSERT_TRUE(app->audio_process);
    const pid_t first = wait_for_pid(pid_file);
    ASSERT_GT(first, 0);
    EXPECT_TRUE(alive(first));
    // One argument to a line shows that the song's path, spaces included, arrives as a single last
    // argument.
    EXPECT_EQ(read_all(home_file("player.args")), "-nodisp\n-autoexit\n-loglevel\nquiet\n" + song.toUtf8() + "\n");

    // Pressed again, whatever is selected: it stops.
    select(2);
    QTest::mouseClick(button("▶️ Preview Audio"), Qt::LeftButton);
    EXPECT_FALSE(app->audio_process);
    // A process that has ended but was not waited for still answers kill with signal 0, so this
    // holds only if stopping the preview also collects the child.
    EXPECT_FALSE(alive(first));

    // Playing when the program ends: the player ends with it.
    QFile::remove(pid_file);
    // The old id file is removed first, since wait_for_pid would otherwise return the id of the
    // first player at once.
    select(0);
    app->toggle_audio_preview();
    const pid_t second = wait_for_pid(pid_file);
    ASSERT_GT(second, 0);
    EXPECT_TRUE(alive(second));
    // Destroying the app object stands for the end of the program. From here on the test uses only
    // its own locals.
    app.reset();
    EXPECT_FALSE(alive(second));
}

TEST_F(ToolCommands, APreviewThatHasEndedIsNoPreviewSoOnePressPlaysAgain) {
    const QString song = home_file("a.mp3");
    write_all(song, "ID3");
    app->working_tracklist.push_back(linked("A", "B", song));
    app->redraw_treeview();
    // A real player process that plays to its end at once.
    const QString runs = home_file("runs");
    // Only mpv exists in this PATH, so the search must go on past the missing ffplay. Each run
    // appends a line, which makes the file a count of the players started.
    tool("mpv", "echo run >> '" + runs.toUtf8() + "'\n");
    select(0);
    app->toggle_audio_preview();
    ASSERT_TRUE(app->audio_process);
    // Not a timing check: only a bound so a fault cannot hang the run.
    for (int i = 0; i < 2000 && app->audio_process->running(); ++i) QTest::qWait(10);
    // The player has ended, yet audio_process is still set. That is the state the next press has
    // to see through: a check of the pointer alone would take it for a playing preview and merely
    // stop it.
    ASSERT_FALSE(app->audio_process->running());
    EXPECT_EQ(read_all(runs), "run\n");

    app->toggle_audio_preview();
    ASSERT_TRUE(app->audio_process);
    for (int i = 0; i < 2000 && app->audio_process->running(); ++i) QTest::qWait(10);
    EXPECT_EQ(read_all(runs), "run\nrun\n");

    // With nothing selected the ended player is only let go.
    tree()->clearSelection();
    // There is nothing to play now, so the press clears the ended player and starts none: the file
    // keeps its two lines.
    app->toggle_audio_preview();
    EXPECT_FALSE(app->audio_process);
    EXPECT_EQ(read_all(runs), "run\nrun\n");
    EXPECT_TRUE(dialogs->shown.empty());
}

TEST_F(ToolCommands, WithoutAnyPlayerThePreviewSaysWhichWereLookedFor) {
    const QString song = home_file("a.mp3");
    write_all(song, "ID3");
    app->working_tracklist.push_back(linked("A", "B", song));
    app->redraw_treeview();
    // No script is written, so the PATH is an empty folder and all three players are missing.
    tools();
    select(0);
    app->toggle_audio_preview();
    EXPECT_FALSE(app->audio_process);
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(dialogs->shown[0].kind, DialogKind::error);
    EXPECT_EQ(dialogs->shown[0].title, "Audio Error");
    EXPECT_TRUE(dialogs->shown[0].message.startsWith(
        "Could not play audio.\nNo audio player is installed. Looked for: ffplay, mpv, gst-play-1.0."))
        << dialogs->shown[0].message.toStdString();
}

TEST_F(ToolCommands, RevealAsksTheFileManagerOrOpensTheFolder) {
    const QString song = home_file("My Music/It's 100%.mp3");
    write_all(song, "ID3");
    app->working_tracklist.push_back(linked("A", "B", song));
    app->working_tracklist.push_back(TracklistEntry::unmatched("Missing"));
    app->redraw_treeview();
    const QString gdbus_args = home_file("gdbus.args");
    const QString opened = home_file("opened");
    // Exit code 1 plays a file manager that cannot be reached, after its arguments were noted.
    // That forces the fallback to xdg-open.
    tool("gdbus", "printf '%s\\n' \"$@\" > '" + gdbus_args.toUtf8() + "'\nexit 1\n");
    tool("xdg-open", "printf '%s\\n' \"$@\" > '" + opened.toUtf8() + "'\n");

    select(1);
    app->reveal_in_file_manager();
    // An entry without a file must not even start the tool.
    EXPECT_FALSE(QFile::exists(gdbus_args));

    select(0);
    app->reveal_in_file_manager();
    // The arguments are read straight after the call, so gdbus has to be finished by then; its
    // exit code decides whether the fallback runs.
    const QList<QByteArray> args = read_all(gdbus_args).split('\n');
    ASSERT_GE(args.size(), 12);
    EXPECT_EQ(args[0], "call");
    EXPECT_TRUE(args.contains("org.freedesktop.FileManager1.ShowItems"));
    // The address sits in single quotes inside a list, so a bare apostrophe would end it early.
    // It's 100% therefore becomes It%27s%20100%25.
    EXPECT_TRUE(args.contains("['file://" + home.path().toUtf8() + "/My%20Music/It%27s%20100%25.mp3']"))
        << read_all(gdbus_args).toStdString();
    // The file manager did not answer: its folder is opened instead, by a
    // tool that is not waited for.
    for (int i = 0; i < 500 && read_all(opened).isEmpty(); ++i) QTest::qWait(10);
    // The fallback gets the folder, not the song, and gets it unencoded as a plain path.
    EXPECT_EQ(read_all(opened), home_file("My Music").toUtf8() + "\n");

    QFile::remove(opened);
    // Now the file manager answers. The note of the earlier opening was removed above, so a new
    // one could only come from this call.
    tool("gdbus", "exit 0\n");
    app->reveal_in_file_manager();
    // That something does not happen cannot be polled for, so a needless xdg-open is given 200 ms
    // to leave its mark.
    QTest::qWait(200);
    EXPECT_FALSE(QFile::exists(opened));
}

// --- Setlist and help ---

TEST_F(ToolCommands, SetlistGoesOnTheClipboardNumberedWithoutGaps) {
    // The marker shows that a list with no playable entry leaves the clipboard alone and does not
    // replace it with an empty text.
    app->platform().clipboard->set_text("before");
    app->working_tracklist.push_back(TracklistEntry::unmatched("Missing"));
    QTest::mouseClick(button("📋 Copy List (Socials)"), Qt::LeftButton);
    EXPECT_TRUE(dialogs->shown.empty());
    EXPECT_EQ(app->platform().clipboard->text(), "before");

    app->working_tracklist.push_back(
        TracklistEntry::matched("x", {Candidate{LibraryTrack{"Daft Punk", "Da Funk", "/m/a.mp3", "", "", "k"}, 100}}));
    // Of four entries the missing and the blocked one are left out, and numbers are given after
    // that: the entries in second and fourth place become 1 and 2.
    app->working_tracklist.push_back(TracklistEntry::blocked("Macarena"));
    app->working_tracklist.push_back(linked("Manual", "Song Title.mp3", "/dl/Song Title.mp3"));
    app->redraw_treeview();
    QTest::mouseClick(button("📋 Copy List (Socials)"), Qt::LeftButton);
    EXPECT_EQ(app->platform().clipboard->text(), "1. Daft Punk - Da Funk\n2. Manual - Song Title.mp3");
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(dialogs->shown[0].title, "Copied!");
    EXPECT_EQ(dialogs->shown[0].message,
              "Entire setlist copied to clipboard!\n\nReady to paste into Tune My Music or Instagram.");
}

TEST_F(ToolCommands, HelpWindowsAreReadOnlyAndIndependent) {
    QTest::mouseClick(button("📖 App Guide"), Qt::LeftButton);
    QTest::mouseClick(button("📖 App Guide"), Qt::LeftButton);
    QList<QWidget*> guides;
    // Title and visibility together pick out the open guides; a closed window that still exists is
    // not counted.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == "DJ Vantorel - User Guide") guides << w;
    ASSERT_EQ(guides.size(), 2);
    EXPECT_EQ(guides[0]->size(), QSize(850, 650));
    auto* text = guides[0]->findChild<QTextEdit*>();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->toPlainText(), user_guide_text());
    EXPECT_TRUE(text->toPlainText().startsWith("🎛️ DJ VANTOREL - USER GUIDE\n"));
    EXPECT_TRUE(user_guide_text().endsWith('\n'));
    for (const char* heading :
         {"--- 🚀 THE 4-STEP WORKFLOW ---", "STEP 1: LOAD YOUR MUSIC (The Engine)", "STEP 2: PASTE A PLAYLIST",
          "STEP 3: THE MATCHER (Center Screen)", "STEP 4: EXPORT YOUR GIG", "--- 🛠️ PRO TIPS & FEATURES ---",
          "--- ⚠️ DISCLAIMER ---"})
        EXPECT_TRUE(text->toPlainText().contains(QString::fromUtf8(heading))) << heading;
    // Every button of the main window is explained by its label.
    for (QPushButton* b : window->findChildren<QPushButton*>())
        EXPECT_TRUE(user_guide_text().contains(button_label(b))) << button_label(b).toStdString();
    // Real key presses are sent, so the guide is shown to be read-only by its effect: the text
    // stays equal to the source text.
    QTest::keyClicks(text, "typed");
    EXPECT_EQ(text->toPlainText(), user_guide_text());
    guides[0]->close();
    EXPECT_TRUE(guides[1]->isVisible());

    QWidget* tmm = window->help_tune_my_music();
    EXPECT_EQ(tmm->windowTitle(), "TuneMyMusic Step-by-Step Guide");
    EXPECT_EQ(tmm->width(), 600);
    // The width is fixed but the height has only a lower bound, since the window may grow to fit
    // its text.
    EXPECT_GE(tmm->height(), 550);
    ASSERT_TRUE(tmm->findChild<QLabel*>());
    EXPECT_EQ(tmm->findChild<QLabel*>()->text(), "How to Import via TuneMyMusic");
    auto* guide = tmm->findChild<QTextEdit*>();
    ASSERT_TRUE(guide);
    EXPECT_TRUE(guide->isReadOnly());
    EXPECT_TRUE(guide->toPlainText().startsWith(
        "TuneMyMusic recently added strict anti-bot protection (Cloudflare 403 Error)."));
    // Without a scroll bar, text below the lower edge would give no sign of itself, which is why
    // the height is checked next.
    EXPECT_EQ(guide->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // All of it shows without scrolling, as far as the screen allows.
    QTest::qWait(20);
    const int screen_room = tmm->screen()->availableGeometry().height() - 40;
    // On a screen too low for the whole text the window stops growing, and the check is skipped.
    // Below that limit the document must fit its view; the one extra pixel allows for rounding, as
    // the document's height is a fraction.
    if (tmm->height() < screen_room) {
        EXPECT_LE(guide->document()->size().height(), guide->viewport()->height() + 1);
    }
    auto* open = tmm->findChild<QPushButton*>();
    ASSERT_TRUE(open);
    EXPECT_EQ(button_label(open), "🌐 Open www.tunemymusic.com Now");
    EXPECT_EQ(open->property("djvStyle").toString(), "Help.TButton");
    QTest::mouseClick(open, Qt::LeftButton);
    // The list is compared whole, so the press must open exactly one page. The guide stays open
    // beside it for the steps that follow.
    EXPECT_EQ(browser.urls, QStringList{"https://www.tunemymusic.com/home"});
    EXPECT_TRUE(tmm->isVisible());
    tmm->close();
    guides[1]->close();
}

}  // namespace
}  // namespace djv::test
