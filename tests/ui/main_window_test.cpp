/*
 * Pins what the user sees of the main window before and shortly after start: texts, styles,
 * colours, column widths, table layout, menu entries and the size on screen. MainWindow is another
 * name for AppFixture, so the tests run under that name, each with a fixture object of its own. A
 * test reads widgets through the fixture's helpers, such as button() and tree_model(), and the
 * state behind them through app. Tests that measure positions let the event loop run first,
 * because a layout takes effect only once its events are handled.
 */
#include "support/app_fixture.h"
#include "ui/theme.h"
#include "ui/tracklist_model.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

namespace djv::test {
namespace {

using MainWindow = AppFixture;

// Both sides are checked, the data in app and the widgets that show it, so a start that fills one
// without the other fails.
TEST_F(MainWindow, StartsWithTitleEmptyStateAndStatus) {
    EXPECT_EQ(window->windowTitle(), "Kesmar Vantorel V13.3 - Spotify API Core");
    EXPECT_TRUE(app->database.empty());
    EXPECT_TRUE(app->working_tracklist.empty());
    EXPECT_TRUE(app->dnp_keys.empty());
    EXPECT_TRUE(app->seen_paths.empty());
    EXPECT_FALSE(app->audio_process);
    EXPECT_EQ(app->settings_file, home_file(".tarvello_settings.json"));
    EXPECT_FALSE(QFileInfo::exists(app->settings_file)) << "nothing is written at start";

    EXPECT_EQ(lbl_db_status()->text(), "No Music Loaded");
    // The same red as the text of a "missing" row in RowTagsHaveTheirColours.
    EXPECT_EQ(label_colour(lbl_db_status()), "#ff7b72");
    // Beside the status, only while audio files are copied.
    EXPECT_TRUE(btn_cancel_work()->isHidden());
    // The label sits one level deeper than the button: the label's grandparent is the button's
    // parent. Wrapping either of them in one more container breaks this line even if the window
    // looks the same.
    EXPECT_EQ(btn_cancel_work()->parentWidget(), lbl_db_status()->parentWidget()->parentWidget());
    EXPECT_EQ(lbl_track_count()->text(), "Total Tracks: 0");
    EXPECT_EQ(lbl_req_track()->text(), "Select a track...");
    EXPECT_EQ(left_notebook()->currentIndex(), 0);
    EXPECT_EQ(left_notebook()->tabText(0), "📥 Requests");
    // The Requests tab has to be both first and the one open at start.
    EXPECT_EQ(left_notebook()->tabText(1), "🚫 DNP");
    EXPECT_EQ(tree_model()->rowCount(), 0);
}

TEST_F(MainWindow, SourceSelectorOffersTheSourcesInOrderAndCannotBeTyped) {
    // Stops here on a wrong count, since index 8 below is meant to be the last of the nine
    // entries. The entries between the first and the last are held by this count alone.
    ASSERT_EQ(source_combo()->count(), 9);
    EXPECT_FALSE(source_combo()->isEditable());
    EXPECT_EQ(source_combo()->itemText(0), "YouTube");
    EXPECT_EQ(source_combo()->itemText(8), "Google");
    // The chosen source follows the combo box, so with nothing picked yet it is the first entry.
    EXPECT_EQ(app->source_var(), "YouTube");
}

TEST_F(MainWindow, EveryButtonHasItsLabelAndStyle) {
    const std::pair<const char*, const char*> buttons[] = {
        {"📁 Open Music Library Folder", "Blue.TButton"},
        {"🔄 Scan VDJ / Lexicon", "Dark.TButton"},
        {"📚 Other DJ Libraries", "Dark.TButton"},
        {"💾 Save Gig Archive", "Blue.TButton"},
        {"📂 Load Gig", "Dark.TButton"},
        {"📖 App Guide", "Teal.TButton"},
        {"🌐 Open DJ Intelligence", "Blue.TButton"},
        {"📥 Import CSV (DJI / Spotify)", "Green.TButton"},
        {"📄 Upload Client PDF", "Orange.TButton"},
        {"Hack List ⚡", "Blue.TButton"},
        {"🗑️ Clear Input", "Dark.TButton"},
        {"Update DNP Enforcer", "Red.TButton"},
        {"✔ Apply Selected Match", "Blue.TButton"},
        {"🔍 Search Online", "Blue.TButton"},
        {"⚙️ Edit Online Sources", "Dark.TButton"},
        {"📂 Manual Link", "Orange.TButton"},
        {"▶️ Preview Audio", "Green.TButton"},
        {"⚡ Auto-Link from Downloads", "Green.TButton"},
        {"📋 Copy List (Socials)", "Blue.TButton"},
        {"🎵 Open TuneMyMusic Helper", "Purple.TButton"},
        {"🗑️ Clear Entire Tracklist", "Red.TButton"},
        {"💾 Export to Virtual DJ (.m3u)", "Purple.TButton"},
        {"📁 Export AUDIO to Desktop", "Teal.TButton"},
        {"🎚️ Export Playlist for DJ Software", "Purple.TButton"},
        {"🟢 Connect & Export to Spotify", "Green.TButton"},
        {"Cancel", "Dark.TButton"},
    };
    for (const auto& [label, style] : buttons) {
        // The lookup takes the label with its plain "&", although the button's own text holds
        // "&&", as the Spotify check below shows.
        QPushButton* b = button(QString::fromUtf8(label));
        ASSERT_TRUE(b) << label;
        // The style name is a dynamic property, and the sheet's QPushButton[djvStyle="..."]
        // selectors match on it. A misspelt name raises no error in Qt; the button would just go
        // without its colours.
        EXPECT_EQ(b->property("djvStyle").toString(), style) << label;
    }
    // Closes the table from the other side: the loop finds labels that are gone, this count finds
    // buttons that were added. findChildren searches all levels below the window, so a new button
    // anywhere in it needs a row above.
    EXPECT_EQ(window->findChildren<QPushButton*>().size(), std::size(buttons));
    // "&" is shown as written, not taken as a keyboard mnemonic.
    EXPECT_EQ(button("🟢 Connect & Export to Spotify")->text(), "🟢 Connect && Export to Spotify");
    // Every named style is in the sheet with its colours.
    const QString sheet = application_style_sheet();
    for (const auto& s : kButtonStyles) {
        // The rule is compared as literal text, so a change of spacing or of the property order in
        // the sheet fails here too.
        EXPECT_TRUE(sheet.contains(QStringLiteral("QPushButton[djvStyle=\"%1\"] { background-color: %2; color: %3; }")
                                       .arg(s.name, s.background, s.foreground)))
            << s.name;
    }
}

TEST_F(MainWindow, TopAndBottomBarsReadInOrder) {
    // The buttons may have different parents, so their own x() values cannot be compared; mapTo
    // puts both left edges into the window's coordinates. Equal edges count as out of order.
    const auto left_of = [&](const char* a, const char* b) {
        const QPoint pa = button(QString::fromUtf8(a))->mapTo(window.get(), QPoint(0, 0));
        const QPoint pb = button(QString::fromUtf8(b))->mapTo(window.get(), QPoint(0, 0));
        return pa.x() < pb.x();
    };
    window->resize(1600, 1000);
    // Lets the layout react to the new size before positions are read; without it they could still
    // be those of the old size.
    QApplication::processEvents();
    EXPECT_LT(lbl_db_status()->mapTo(window.get(), QPoint(0, 0)).x(),
              button("📁 Open Music Library Folder")->mapTo(window.get(), QPoint(0, 0)).x());
    EXPECT_TRUE(left_of("📁 Open Music Library Folder", "🔄 Scan VDJ / Lexicon"));
    EXPECT_TRUE(left_of("🔄 Scan VDJ / Lexicon", "📚 Other DJ Libraries"));
    EXPECT_TRUE(left_of("📚 Other DJ Libraries", "💾 Save Gig Archive"));
    EXPECT_TRUE(left_of("💾 Save Gig Archive", "📂 Load Gig"));
    EXPECT_TRUE(left_of("📂 Load Gig", "📖 App Guide"));
    EXPECT_TRUE(left_of("💾 Export to Virtual DJ (.m3u)", "📁 Export AUDIO to Desktop"));
    EXPECT_TRUE(left_of("📁 Export AUDIO to Desktop", "🎚️ Export Playlist for DJ Software"));
    // The track count is a label, which left_of cannot look up, so its two neighbours are compared
    // with it by hand.
    EXPECT_LT(button("🎚️ Export Playlist for DJ Software")->mapTo(window.get(), QPoint(0, 0)).x(),
              lbl_track_count()->mapTo(window.get(), QPoint(0, 0)).x());
    EXPECT_TRUE(left_of("📁 Export AUDIO to Desktop", "🟢 Connect & Export to Spotify"));
    EXPECT_LT(lbl_track_count()->mapTo(window.get(), QPoint(0, 0)).x(),
              button("🟢 Connect & Export to Spotify")->mapTo(window.get(), QPoint(0, 0)).x());
}

TEST_F(MainWindow, TheCentreGivesUpWidthBeforeTheSideColumns) {
    // The start-up size fix-up runs first, so that it cannot undo the sizes
    // given here.
    QTest::qWait(300);
    // A maximised window has its size set by its state; in the normal state the resize calls below
    // decide it.
    window->setWindowState(Qt::WindowNoState);
    // The columns are found by object name, so renaming one in the window makes the lookup return
    // null and the test stop at the ASSERT.
    auto* left = window->findChild<QFrame*>("left_column");
    auto* right = window->findChild<QFrame*>("right_column");
    auto* centre = window->findChild<QFrame*>("centre_column");
    ASSERT_TRUE(left && right && centre);
    const auto show_at = [&](int width, int height) {
        window->resize(width, height);
        // Handling one layout event can post another for a nested widget, so several rounds are
        // run before widths are read.
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    };
    show_at(1920, 1080);
    const int wide_centre = centre->width();
    show_at(1600, 1000);
    // The side columns at full width take 440 + 380 = 820 of the 1600 pixels, which leaves 780 for
    // the centre, the margins and the gaps.
    EXPECT_EQ(left->width(), 440);
    EXPECT_EQ(right->width(), 380);
    EXPECT_LT(centre->width(), wide_centre);
    // On a laptop the centre has given all it can; the side columns narrow
    // too, but never below what they hold.
    show_at(1366, 768);
    EXPECT_LT(left->width(), 440);
    EXPECT_LT(right->width(), 380);
    // The floor is asked of the layout rather than written as a number, so it moves with fonts and
    // contents. The right column is held to the same rule through its two frames.
    EXPECT_GE(left->width(), left->layout()->minimumSize().width());
    EXPECT_GE(right->width(), inspector_frame()->minimumSizeHint().width());
    EXPECT_GE(right->width(), tools_frame()->minimumSizeHint().width());
}

TEST_F(MainWindow, TableColumnsHeadingsWidthsAndSelection) {
    const std::tuple<const char*, int, Qt::Alignment> columns[] = {
        {"#", 40, Qt::AlignCenter},
        {"Status", 100, Qt::AlignCenter},
        {"Matched Artist", 180, Qt::AlignLeft | Qt::AlignVCenter},
        {"Matched Title", 220, Qt::AlignLeft | Qt::AlignVCenter},
        {"BPM", 50, Qt::AlignCenter},
        {"Key", 50, Qt::AlignCenter},
        {"Track Requested", 250, Qt::AlignLeft | Qt::AlignVCenter},
        {"Local File Path", 300, Qt::AlignLeft | Qt::AlignVCenter},
    };
    // Must stop on a mismatch: the loop uses c as an index into both columns and kTreeColumns.
    ASSERT_EQ(tree_model()->columnCount(), 8);
    for (int c = 0; c < 8; ++c) {
        EXPECT_EQ(tree_model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), std::get<0>(columns[c]));
        // The width of the path column is left free; its heading and alignment are still checked.
        if (c != tree_column::path) {
            EXPECT_EQ(tree()->columnWidth(c), std::get<1>(columns[c])) << c;
        }
        // Alignment is read from the kTreeColumns table, while headings come from the model and
        // widths from the view.
        EXPECT_EQ(kTreeColumns[c].alignment, std::get<2>(columns[c])) << c;
    }
    // Ctrl and Shift clicks can gather several rows, and a click on any cell takes its whole row,
    // as the menu's "Remove Selected Track(s)" expects.
    EXPECT_EQ(tree()->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(tree()->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(tree()->verticalHeader()->defaultSectionSize(), 35);
    EXPECT_FALSE(tree()->verticalHeader()->isVisible());
}

TEST_F(MainWindow, RowTagsHaveTheirColours) {
    const std::tuple<const char*, const char*, const char*> tags[] = {
        {"matched", "#122b17", "#56d364"},
        {"missing", "#3a1216", "#ff7b72"},
        {"manual", "#3d2c00", "#e3b341"},
        {"dnp_warn", "#4c0044", "#ff66ff"},
    };
    for (const auto& [tag, bg, fg] : tags) {
        const TagColours& colours = tag_colours(tag);
        // Compares the characters; EXPECT_EQ on two C strings would compare their addresses.
        EXPECT_STREQ(colours.background, bg);
        EXPECT_STREQ(colours.foreground, fg);
    }
}

TEST_F(MainWindow, StandardDialogsAreDarkAndReadableToo) {
    // Message boxes and file pickers take the palette: light text on a dark
    // ground, never the style sheet's light text on a light default.
    const QPalette palette = QApplication::palette();
    EXPECT_EQ(palette.color(QPalette::Window), QColor("#161b22"));
    EXPECT_EQ(palette.color(QPalette::Base), QColor("#0a0c10"));
    EXPECT_EQ(palette.color(QPalette::WindowText), QColor("#c9d1d9"));
    EXPECT_EQ(palette.color(QPalette::ButtonText), QColor("#ffffff"));
    EXPECT_TRUE(application_style_sheet().contains(
        "QDialog, QMessageBox, QInputDialog, QFileDialog { background-color: #161b22; }"));
}

TEST_F(MainWindow, ContextMenuEntries) {
    QStringList entries;
    // Separators are written as "---", so that the grouping of the entries is checked along with
    // their texts.
    for (QAction* action : context_menu()->actions())
        entries << (action->isSeparator() ? QStringLiteral("---") : action->text());
    // One comparison covers texts, order and number. The extra parentheses keep the commas inside
    // the braces from splitting the macro's arguments.
    EXPECT_EQ(entries, (QStringList{"▶️ Preview Audio (Spacebar)", "📂 Manual Link File (Double Click)",
                                    "📁 Reveal File in OS", "---", "❌ Remove Selected Track(s) (Del)", "---",
                                    "🔍 Search Selected Source"}));
    EXPECT_FALSE(context_menu()->isTearOffEnabled());
}

TEST_F(MainWindow, InspectorStartsEmpty) {
    EXPECT_TRUE(lbl_match_title()->text().isEmpty());
    EXPECT_TRUE(lbl_match_artist()->text().isEmpty());
    EXPECT_TRUE(lbl_match_meta()->text().isEmpty());
    EXPECT_EQ(list_alts()->count(), 0);
    // The colours are in place while the labels are still empty, so they do not depend on a match
    // being shown.
    EXPECT_EQ(label_colour(lbl_match_meta()), "#8b949e");
    EXPECT_EQ(label_colour(lbl_match_title()), "#56d364");
}

TEST_F(MainWindow, ClearInputEmptiesOnlyTheRequestBox) {
    // Puts one entry in the tracklist first; with an empty list the last two checks could not tell
    // whether the click had cleared it.
    app->add_to_working_list("Some Request");
    txt_input()->setPlainText("line one\nline two");
    QTest::mouseClick(button("🗑️ Clear Input"), Qt::LeftButton);
    EXPECT_TRUE(txt_input()->toPlainText().isEmpty());
    EXPECT_EQ(app->working_tracklist.size(), 1u);
    EXPECT_EQ(tree_model()->rowCount(), 1);
}

TEST_F(MainWindow, TheWindowFillsTheScreen) {
    // Whether or not a window manager honours the maximise request, the
    // window ends up covering the screen: at once, or after the window's own
    // size fix-up, however late a slow machine runs it.
    const QSize screen = window->screen()->geometry().size();
    (void)QTest::qWaitFor(
        [&]() {
            return window->width() >= screen.width() * 9 / 10 && window->height() >= screen.height() * 9 / 10 &&
                   window->frameGeometry().height() <= screen.height();
        },
        10'000);
    // Nine tenths leaves room for panels and window frames: on a screen 1000 pixels wide, 900 is
    // enough.
    EXPECT_GE(window->width(), screen.width() * 9 / 10);
    EXPECT_GE(window->height(), screen.height() * 9 / 10);
    // ...and no more: what the columns hold never pushes the bottom bar
    // (the exports, the track count) off a small screen.
    EXPECT_LE(window->frameGeometry().height(), screen.height());
    // A layout that needs more height than the screen has would keep the window from ever fitting,
    // whatever size it is given.
    EXPECT_LE(window->minimumSizeHint().height(), screen.height());
    QWidget* bottom = window->findChild<QWidget*>("bottom_bar");
    ASSERT_TRUE(bottom);
    // Maps the bar's lower edge, not its top, so a bar that is only partly inside the window
    // fails.
    EXPECT_LE(bottom->mapTo(window.get(), QPoint(0, bottom->height())).y(), window->height());
}

}  // namespace
}  // namespace djv::test
