// The window's commands as actions, and the flows reporting through their
// signals.

#include "app/library_loading.h"
#include "outputs/gig_outputs.h"
#include "support/app_fixture.h"
#include "support/entries.h"

#include <QAction>
#include <QKeySequence>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

namespace djv::test {
namespace {

using WindowCommands = AppFixture;

// Walks one table of commands and checks for each that the action, its key and its button belong
// together. The Cancel button has no row, as it is not among the commands tested here.
TEST_F(WindowCommands, EveryButtonRunsTheActionOfItsCommand) {
    struct Case {
        const char* action;
        QString label;
        QKeySequence keys;
    };
    // Standard keys such as QKeySequence::Open stand for the platform's own binding. Empty braces
    // mean that the command has no key, and that is checked as well.
    const Case cases[] = {
        {"act_scan_music_folder", "📁 Open Music Library Folder", QKeySequence::Open},
        {"act_load_local_databases", "🔄 Scan VDJ / Lexicon", QKeySequence(Qt::CTRL | Qt::Key_R)},
        {"act_load_other_dj_libraries", "📚 Other DJ Libraries", {}},
        {"act_save_gig", "💾 Save Gig Archive", QKeySequence::Save},
        {"act_load_gig", "📂 Load Gig", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O)},
        {"act_show_user_guide", "📖 App Guide", QKeySequence::HelpContents},
        {"act_open_dj_intelligence", "🌐 Open DJ Intelligence", {}},
        {"act_import_dji_csv", "📥 Import CSV (DJI / Spotify)", QKeySequence(Qt::CTRL | Qt::Key_I)},
        {"act_import_pdf", "📄 Upload Client PDF", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I)},
        {"act_process_pasted_text", "Hack List ⚡", QKeySequence(Qt::CTRL | Qt::Key_Return)},
        {"act_clear_input", "🗑️ Clear Input", {}},
        {"act_update_dnp_list", "Update DNP Enforcer", {}},
        {"act_apply_alt_match", "✔ Apply Selected Match", {}},
        {"act_search_custom_source", "🔍 Search Online", QKeySequence::Find},
        {"act_edit_sources_dialog", "⚙️ Edit Online Sources", {}},
        {"act_link_file_by_hand", "📂 Manual Link", QKeySequence(Qt::CTRL | Qt::Key_L)},
        {"act_toggle_audio_preview", "▶️ Preview Audio", {}},
        {"act_scan_recent_downloads", "⚡ Auto-Link from Downloads", {}},
        {"act_copy_all_tracks_to_clipboard", "📋 Copy List (Socials)", {}},
        {"act_help_tune_my_music", "🎵 Open TuneMyMusic Helper", {}},
        {"act_clear_tracklist", "🗑️ Clear Entire Tracklist", {}},
        {"act_push_to_vdj", "💾 Export to Virtual DJ (.m3u)", QKeySequence(Qt::CTRL | Qt::Key_E)},
        {"act_export_audio_files_for_drive", "📁 Export AUDIO to Desktop",
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E)},
        {"act_export_dj_playlist", "🎚️ Export Playlist for DJ Software",
         QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_E)},
        {"act_export_direct_spotify", "🟢 Connect & Export to Spotify", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        // Actions are found by these names, so a renamed action stops the test here, before the
        // null pointer is used.
        QAction* action = window->command(QString::fromLatin1(c.action));
        ASSERT_NE(action, nullptr);
        // Its text is the label as Qt writes it: "&&" for a plain "&".
        EXPECT_EQ(action->text(), QString(c.label).replace(QLatin1Char('&'), QLatin1String("&&")));
        EXPECT_EQ(action->shortcut(), c.keys);
        // The button and the action are one command: a click is a trigger.
        // (The command itself is let go first, so that none runs here.)
        QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
        // The spy has to come after the disconnect, which drops every connection of the signal and
        // would take the spy's with it.
        QSignalSpy triggered(action, &QAction::triggered);
        QPushButton* b = button(c.label);
        ASSERT_NE(b, nullptr);
        // click() does nothing on a disabled button, so the count below also needs each button to
        // be enabled in a fresh window.
        b->click();
        EXPECT_EQ(triggered.count(), 1);
    }
    // No two commands share a key.
    QList<QKeySequence> keys;
    for (QAction* action : window->actions()) {
        // Commands without a key are skipped, or the second of them would count as a duplicate of
        // the first.
        if (action->shortcut().isEmpty()) continue;
        EXPECT_FALSE(keys.contains(action->shortcut())) << action->objectName().toStdString();
        keys << action->shortcut();
    }
}

TEST_F(WindowCommands, AClickTriggersTheCommandsAction) {
    app->working_tracklist.push_back(linked("The Killers", "Mr. Brightside", home_file("a.mp3")));
    // The entry went straight into the list, past the app's own methods, so the table has to be
    // redrawn by hand.
    app->redraw_treeview();
    // Here the command stays connected, unlike in the test above, so the click has to reach both
    // the spy and the real command.
    QAction* action = window->command(QStringLiteral("act_copy_all_tracks_to_clipboard"));
    QSignalSpy triggered(action, &QAction::triggered);
    QTest::mouseClick(button("📋 Copy List (Socials)"), Qt::LeftButton);
    EXPECT_EQ(triggered.count(), 1);
    // And the command ran.
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(dialogs->shown[0].title, "Copied!");
}

TEST_F(WindowCommands, ShortcutsRunTheirCommands) {
    window->show();
    window->activateWindow();
    // Qt matches window shortcuts only in the active window, so a key sent before activation could
    // be lost.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

    // Typing the requests and sending them off without the mouse.
    txt_input()->setFocus();
    txt_input()->setPlainText("Mr. Brightside\nSeptember");
    // Ctrl+Return has to reach the window's command even though the text box has the focus and
    // handles Return itself. The two lines become two entries, and the box is emptied.
    QTest::keyClick(txt_input(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(app->working_tracklist.size(), 2u);
    EXPECT_TRUE(txt_input()->toPlainText().isEmpty());

    // Ctrl+S asks where to save the gig (cancelled here).
    QTest::keyClick(tree(), Qt::Key_S, Qt::ControlModifier);
    // Stops on an empty list, since back() below needs an element.
    ASSERT_FALSE(dialogs->shown.empty());
    EXPECT_EQ(dialogs->shown.back().kind, DialogKind::save_file);
}

TEST_F(WindowCommands, AShortcutWhileTheWindowIsBusyComesToNothing) {
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    tree()->setFocus();
    // Atomic, so that the waiting work and the tick callback may run on different threads.
    std::atomic<int> ticks{0};
    app->run_while_painting(
        [&]() {
            // The work ends only at the third tick, so it is still going when the key is pressed
            // at the second. The limit of 500 rounds of 10 ms, about five seconds, keeps the test
            // from hanging if no ticks come.
            for (int i = 0; i < 500 && ticks < 3; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        },
        [&]() {
            if (++ticks == 2) QTest::keyClick(tree(), Qt::Key_S, Qt::ControlModifier);
        });
    // Ctrl+S would have opened a save dialog, as the test above shows, so an empty list means that
    // the command did not run.
    EXPECT_TRUE(dialogs->shown.empty());
}

TEST_F(WindowCommands, FlowsReportProgressAndResultsThroughSignals) {
    // A flow's status is what the window's status label shows.
    QSignalSpy library_status(&app->library_loading(), &FlowService::status_changed);
    QSignalSpy records(&app->library_loading(), &LibraryLoading::records_added);
    app->load_local_databases();
    // At least two, for the opening status and the result; others may come between, so only the
    // first and the last are compared.
    ASSERT_GE(library_status.count(), 2);
    EXPECT_EQ(library_status.first().at(0).toString(), "Scanning Internal Databases...");
    EXPECT_EQ(library_status.last().at(0).toString(), "🔴 No Database Found");
    EXPECT_EQ(lbl_db_status()->text(), "🔴 No Database Found");
    EXPECT_EQ(records.count(), 0);

    // A gig archive written whole is told with its path; a failed one is not.
    app->add_to_working_list("Mr. Brightside");
    QSignalSpy written(&app->gig_outputs(), &GigOutputs::written);
    // Queues the answer to the next file dialog, so save_gig() goes on without a user.
    dialogs->file_picks.push_back(home_file("gig.json"));
    app->save_gig();
    ASSERT_EQ(written.count(), 1);
    EXPECT_EQ(written.first().at(0).toString(), home_file("gig.json"));
    // The folder does not exist, so the file cannot be created and the save fails.
    dialogs->file_picks.push_back(home_file("no such folder/gig.json"));
    app->save_gig();
    // Still the one signal from the first save.
    EXPECT_EQ(written.count(), 1);
}

}  // namespace
}  // namespace djv::test
