// Editing the tracklist on the real table: context menu, keyboard
// selection, copy, delete, clear, and the manual link.

#include "support/app_fixture.h"
#include "ui/tracklist_model.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>

namespace djv::test {
namespace {

// Drives the real table, its context menu and the window's buttons with synthetic mouse and key
// events, then compares table cells, selection, clipboard, recorded dialogs and
// app->working_tracklist. Apart from the check of the menu's order, each test starts with fill(),
// whose five entries already stand in the order the table shows, so a row number also indexes
// working_tracklist. select() sets a selection straight through the selection model, while
// click_row() goes through the viewport and moves the current index too, which the Shift+arrow
// test depends on. File and yes/no dialogs are answered from queues on dialogs, so an answer has
// to be queued before the action that asks for it.
class EditingCommands : public AppFixture {
protected:
    // Five rows: two matched, one linked by hand, one missing, one blocked.
    void fill() {
        // The leading "01. " tells two texts apart: copying gives the matched "Daft Punk - Da
        // Funk", while the request column and a manual link use the request with its number.
        app->working_tracklist.push_back(
            TracklistEntry::matched("01. Daft Punk - Da Funk",
                                    {Candidate{LibraryTrack{"Daft Punk", "Da Funk", "/m/a.mp3", "", "", "k"}, 100}}));
        app->working_tracklist.push_back(TracklistEntry::matched(
            "Robyn - Honey", {Candidate{LibraryTrack{"Robyn", "Honey", "/m/b.mp3", "", "", "k"}, 90}}));
        TracklistEntry manual = TracklistEntry::unmatched("Some Song");
        // The same shape a manual link leaves behind: the chosen path, the artist "Manual" and the
        // bare file name as title.
        manual.set("path", "/dl/Some Song.mp3");
        manual.set("artist", "Manual");
        manual.set("title", "Some Song.mp3");
        app->working_tracklist.push_back(manual);
        app->working_tracklist.push_back(TracklistEntry::unmatched("Nothing Like It"));
        app->working_tracklist.push_back(TracklistEntry::blocked("Macarena"));
        // The entries went straight into the list, so the table has to be redrawn before a test
        // can read cells or aim at rows.
        app->redraw_treeview();
    }

    std::vector<int> selected() const { return app->selected_rows(); }

    void select(std::initializer_list<int> rows) {
        // The Select flag below adds to what is already selected, so the old selection has to go
        // first. The current index stays where it was, since the selection model's select() does
        // not move it.
        tree()->clearSelection();
        for (int r : rows)
            tree()->selectionModel()->select(tree_model()->index(r, tree_column::number),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // A real click on a row, as the mouse gives it.
    void click_row(int row, Qt::MouseButton button = Qt::LeftButton) {
        // The event goes to the viewport, because visualRect() in row_point() gives viewport
        // coordinates.
        QTest::mouseClick(tree()->viewport(), button, {}, row_point(row));
    }
    QPoint row_point(int row) const {
        return tree()->visualRect(tree_model()->index(row, tree_column::status)).center();
    }

    QString cell(int row, int column) const {
        // A cell outside the model reads as an empty string, since an invalid QVariant converts to
        // one.
        return tree_model()->data(tree_model()->index(row, column), Qt::DisplayRole).toString();
    }

    QAction* menu_entry(const QString& text) const {
        // The text has to match exactly, emoji and shortcut hint included, so a reworded menu
        // entry needs the same change in the tests. With no match the result is null.
        for (QAction* a : context_menu()->actions())
            if (a->text() == text) return a;
        return nullptr;
    }
};

TEST_F(EditingCommands, RightClickSelectsAnUnselectedRowButKeepsAMultipleSelection) {
    fill();
    select({1, 2, 3});
    // A press without a release is enough to open the menu. Row 0 lies outside the selection, so
    // it replaces rows 1 to 3.
    QTest::mousePress(tree()->viewport(), Qt::RightButton, {}, row_point(0));
    EXPECT_EQ(selected(), std::vector<int>{0});
    EXPECT_TRUE(context_menu()->isVisible());
    // Hidden by hand so that the next visibility check speaks for the second press and not for
    // this one.
    context_menu()->hide();

    select({1, 2, 3});
    QTest::mousePress(tree()->viewport(), Qt::RightButton, {}, row_point(2));
    EXPECT_EQ(selected(), (std::vector<int>{1, 2, 3}));
    ASSERT_TRUE(context_menu()->isVisible());
    // The panel shows row 1, the first of the selected rows, although the press landed on row 2.
    EXPECT_EQ(lbl_req_track()->text(), "Robyn - Honey");
    menu_entry("❌ Remove Selected Track(s) (Del)")->trigger();
    context_menu()->hide();
    // Old rows 1, 2 and 3 are gone. Old rows 0 and 4 remain, and "Macarena" is renumbered from 5
    // to 2.
    EXPECT_EQ(tree_model()->rowCount(), 2);
    EXPECT_EQ(lbl_track_count()->text(), "Total Tracks: 2");
    EXPECT_EQ(cell(0, tree_column::request), "01. Daft Punk - Da Funk");
    EXPECT_EQ(cell(1, tree_column::request), "Macarena");
    EXPECT_EQ(cell(1, tree_column::number), "2");
    EXPECT_TRUE(selected().empty());
    EXPECT_EQ(lbl_req_track()->text(), "Select a track...");

    // Below the last row: no menu, no change; the middle button opens it too.
    select({1});
    // Two rows of 35 pixels end at y = 70, so y = 90 falls on the empty area beneath them.
    QTest::mousePress(tree()->viewport(), Qt::RightButton, {}, QPoint(50, 35 * 2 + 20));
    EXPECT_FALSE(context_menu()->isVisible());
    EXPECT_EQ(selected(), std::vector<int>{1});
    QTest::mousePress(tree()->viewport(), Qt::MiddleButton, {}, row_point(0));
    EXPECT_TRUE(context_menu()->isVisible());
    EXPECT_EQ(selected(), std::vector<int>{0});
    context_menu()->hide();
}

TEST_F(EditingCommands, MenuEntriesInOrder) {
    QStringList texts;
    // Separators are written as "-" so that their places are checked along with the entries.
    for (QAction* a : context_menu()->actions()) texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(texts, (QStringList{"▶️ Preview Audio (Spacebar)", "📂 Manual Link File (Double Click)",
                                  "📁 Reveal File in OS", "-", "❌ Remove Selected Track(s) (Del)", "-",
                                  "🔍 Search Selected Source"}));
}

TEST_F(EditingCommands, ShiftArrowsOnlyGrowTheSelection) {
    fill();
    // A real click, because the arrow handling starts from the current index and select() would
    // leave that unset.
    click_row(1);
    EXPECT_EQ(selected(), std::vector<int>{1});
    QTest::keyClick(tree(), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(selected(), (std::vector<int>{1, 2}));
    EXPECT_EQ(tree()->currentIndex().row(), 2);
    // Up after Down adds the row above the focus row rather than dropping one.
    QTest::keyClick(tree(), Qt::Key_Up, Qt::ShiftModifier);
    // The focus row goes from 2 to 1, which is already selected, and then to 0, which joins the
    // selection.
    QTest::keyClick(tree(), Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(selected(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(tree()->currentIndex().row(), 0);
    // At the top: nothing more, and the table does not act on the key either.
    QTest::keyClick(tree(), Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(selected(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(tree()->currentIndex().row(), 0);

    // A plain click drops the grown selection, and the last row then shows the same stop at the
    // bottom edge.
    click_row(4);
    QTest::keyClick(tree(), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(selected(), std::vector<int>{4});
    EXPECT_EQ(tree()->currentIndex().row(), 4);

    // After a redraw there is no focus row: the key is left to the table.
    app->redraw_treeview();
    ASSERT_FALSE(tree()->currentIndex().isValid());
    // False means the key was not taken. The direct call is there to read that return value.
    EXPECT_FALSE(app->shift_down_override());
}

TEST_F(EditingCommands, SelectAllAndCopyUseThePlatformChords) {
    fill();
    // A known text, so that an untouched clipboard can be told from an emptied one.
    app->platform().clipboard->set_text("before");
    // Nothing selected: the clipboard keeps what it had.
    QTest::keySequence(tree(), QKeySequence::Copy);
    EXPECT_EQ(app->platform().clipboard->text(), "before");

    // Selected out of order on purpose: the copied lines follow the table, rows 0, 2, 3. Matched
    // and linked rows give "artist - title", and the missing one gives its request.
    select({0, 3, 2});
    QTest::keySequence(tree(), QKeySequence::Copy);
    EXPECT_EQ(app->platform().clipboard->text(), "Daft Punk - Da Funk\nManual - Some Song.mp3\nNothing Like It");

    QTest::keySequence(tree(), QKeySequence::SelectAll);
    EXPECT_EQ(selected(), (std::vector<int>{0, 1, 2, 3, 4}));
    QTest::keySequence(tree(), QKeySequence::Copy);
    EXPECT_EQ(app->platform().clipboard->text(),
              "Daft Punk - Da Funk\nRobyn - Honey\nManual - Some Song.mp3\nNothing Like It\nMacarena");

    EXPECT_TRUE(app->select_all_tracks());
    app->working_tracklist.clear();
    app->redraw_treeview();
    // Still true with no rows at all, although nothing ends up selected.
    EXPECT_TRUE(app->select_all_tracks());
    EXPECT_TRUE(selected().empty());
}

TEST_F(EditingCommands, DeleteAndBackspaceRemoveTheSelectedRows) {
    fill();
    QTest::keyClick(tree(), Qt::Key_Delete);
    EXPECT_EQ(app->working_tracklist.size(), 5u);
    // With nothing selected the call reports false and the five entries stay.
    EXPECT_FALSE(app->delete_selected_track(true));

    // Rows from both ends: once row 0 is gone, old row 4 stands at 3, so the removal must not rely
    // on stale row numbers.
    select({0, 4});
    QTest::keyClick(tree(), Qt::Key_Delete);
    EXPECT_EQ(lbl_track_count()->text(), "Total Tracks: 3");
    EXPECT_EQ(cell(0, tree_column::request), "Robyn - Honey");
    EXPECT_EQ(cell(0, tree_column::number), "1");
    // Row 1 is now "Some Song", between "Robyn - Honey" and "Nothing Like It".
    select({1});
    QTest::keyClick(tree(), Qt::Key_Backspace);
    EXPECT_EQ(lbl_track_count()->text(), "Total Tracks: 2");
    EXPECT_EQ(cell(1, tree_column::request), "Nothing Like It");
    EXPECT_EQ(app->working_tracklist.size(), 2u);
}

TEST_F(EditingCommands, ClearAsksFirstAndTouchesOnlyTheTracklist) {
    fill();
    // The input text and the DNP keys are set beforehand so that the end of the test can show they
    // outlive the clearing.
    txt_input()->setPlainText("kept");
    app->dnp_keys = dnp_keys_from_text("Macarena");
    select({1});
    // No answer is queued for this first click, and the list must come through it whole.
    QTest::mouseClick(button("🗑️ Clear Entire Tracklist"), Qt::LeftButton);
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(dialogs->shown[0].kind, DialogKind::yes_no);
    EXPECT_EQ(dialogs->shown[0].title, "Clear List");
    EXPECT_EQ(dialogs->shown[0].message, "Are you sure you want to clear the entire working tracklist?");
    EXPECT_EQ(app->working_tracklist.size(), 5u);
    EXPECT_EQ(tree_model()->rowCount(), 5);

    dialogs->yes_no_answers.push_back(true);
    QTest::mouseClick(button("🗑️ Clear Entire Tracklist"), Qt::LeftButton);
    EXPECT_TRUE(app->working_tracklist.empty());
    EXPECT_EQ(tree_model()->rowCount(), 0);
    EXPECT_EQ(lbl_track_count()->text(), "Total Tracks: 0");
    EXPECT_EQ(lbl_req_track()->text(), "Select a track...");
    EXPECT_EQ(txt_input()->toPlainText(), "kept");
    EXPECT_EQ(app->dnp_keys.keys, std::vector<std::string>{"macarena"});
}

TEST_F(EditingCommands, ManualLinkPutsTheRequestOnTheClipboardAndLinksTheChosenFile) {
    fill();
    const QString file = home_file("Nothing Like It (Extended).mp3");
    // The temporary QFile closes at the end of the statement and leaves an empty file on disk.
    QFile(file).open(QIODevice::WriteOnly);

    // Nothing selected: nothing happens.
    QTest::mouseClick(button("📂 Manual Link"), Qt::LeftButton);
    EXPECT_TRUE(dialogs->shown.empty());

    select({3});
    dialogs->file_picks.push_back(file);
    QTest::mouseClick(button("📂 Manual Link"), Qt::LeftButton);
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(dialogs->shown[0].kind, DialogKind::open_file);
    EXPECT_EQ(dialogs->shown[0].title, "");
    EXPECT_EQ(dialogs->shown[0].filter, "");
    EXPECT_EQ(dialogs->shown[0].initial_dir, home.path());
    EXPECT_EQ(app->platform().clipboard->text(), "Nothing Like It");

    // It joins the group of entries linked by hand, and stays selected there.
    EXPECT_EQ(cell(3, tree_column::request), "Nothing Like It");
    EXPECT_EQ(cell(3, tree_column::status), "⚠️ MANUAL");
    EXPECT_EQ(cell(3, tree_column::artist), "Manual");
    EXPECT_EQ(cell(3, tree_column::title), "Nothing Like It (Extended).mp3");
    EXPECT_EQ(cell(3, tree_column::path), file);
    EXPECT_EQ(selected(), std::vector<int>{3});
    EXPECT_EQ(lbl_match_title()->text(), "Nothing Like It (Extended).mp3");
    const TracklistEntry& linked = app->working_tracklist[3];
    std::vector<std::string> keys;
    const auto object = linked.to_json();
    for (auto it = object.begin(); it != object.end(); ++it) keys.push_back(it.key());
    // Comparing vectors fixes the order of the keys as well as their names, so a field added or
    // moved in to_json() fails here.
    EXPECT_EQ(keys,
              (std::vector<std::string>{"id", "type", "path", "artist", "title", "original", "possible_matches"}));

    // Cancelled: the request is on the clipboard, the entry as it was.
    select({0});
    // Taken before the click, as a value of its own, so that it can be compared with the entry
    // afterwards. The one queued file was used up by the link above.
    const ordered_json before = app->working_tracklist[0].to_json();
    QTest::mouseClick(button("📂 Manual Link"), Qt::LeftButton);
    EXPECT_EQ(app->platform().clipboard->text(), "01. Daft Punk - Da Funk");
    EXPECT_EQ(app->working_tracklist[0].to_json(), before);
}

TEST_F(EditingCommands, ALinkedRowIsSelectedWhereItNowStands) {
    fill();
    // A matched entry linked by hand moves behind the other matched one.
    select({0});
    dialogs->file_picks.push_back(home_file("Da Funk (Live).mp3"));
    app->link_file_by_hand();
    EXPECT_EQ(cell(0, tree_column::request), "Robyn - Honey");
    EXPECT_EQ(cell(1, tree_column::request), "01. Daft Punk - Da Funk");
    EXPECT_EQ(cell(1, tree_column::status), "⚠️ MANUAL");
    // The selection follows the entry from row 0 to row 1 and does not stay on the old row number,
    // where "Robyn - Honey" now stands.
    EXPECT_EQ(selected(), std::vector<int>{1});
    EXPECT_EQ(lbl_req_track()->text(), "01. Daft Punk - Da Funk");
    EXPECT_EQ(lbl_match_title()->text(), "Da Funk (Live).mp3");
    // A re-linked match keeps its old tempo, key, score and alternatives.
    const TracklistEntry& relinked = app->working_tracklist[1];
    EXPECT_EQ(relinked.score(), 100);
    EXPECT_EQ(relinked.candidates().size(), 1u);
}

TEST_F(EditingCommands, ADoubleClickLinksTheRowItHitAndABlockedRowStaysBlocked) {
    fill();
    const QString file = home_file("macarena.mp3");
    dialogs->file_picks.push_back(file);
    // The first click of a double click selects the row, the second links it.
    click_row(4);
    QTest::mouseDClick(tree()->viewport(), Qt::LeftButton, {}, row_point(4));
    // The click and the double click together must open a single file dialog.
    ASSERT_EQ(dialogs->shown_of(DialogKind::open_file).size(), 1u);
    EXPECT_EQ(cell(4, tree_column::status), "🚫 DNP");
    EXPECT_EQ(cell(4, tree_column::request), "Macarena");
    const TracklistEntry& blocked = app->working_tracklist[4];
    // The link fills in path and title but leaves the type alone, so the row keeps its DNP status
    // and its place at the end.
    EXPECT_EQ(blocked.type, "dnp");
    EXPECT_EQ(blocked.path, file.toStdString());
    EXPECT_EQ(blocked.text("title"), "macarena.mp3");
    EXPECT_EQ(selected(), std::vector<int>{4});
}

}  // namespace
}  // namespace djv::test
