// The main road through the real window: scan a folder, paste requests,
// review the table and the inspector, apply an alternative.

#include "support/app_fixture.h"
#include "ui/theme.h"
#include "ui/tracklist_model.h"

#include <algorithm>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>

namespace djv::test {
namespace {

class TracklistFlow : public AppFixture {
protected:
    QString music;

    // Names may contain subfolders, as in "A/One - Song.mp3". The parent folder of each file is
    // created first, since opening a file for writing does not create folders.
    void make_music(const QStringList& names) {
        music = QDir(home.path()).filePath("Music");
        QDir().mkpath(music);
        for (const QString& name : names) {
            QDir().mkpath(QFileInfo(QDir(music).filePath(name)).path());
            QFile f(QDir(music).filePath(name));
            // The assertion needs a function that returns void. On failure it leaves make_music()
            // only, not the test that called it.
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // Every file gets the same three bytes whatever its extension, so the artists and
            // titles the tests expect come from the file names.
            f.write("ID3");
        }
    }

    void scan(const QString& folder) {
        // The answer has to be queued before the click, because the folder picker is answered
        // while the click is being handled. With nothing queued the picker counts as cancelled.
        dialogs->folder_picks.push_back(folder);
        QTest::mouseClick(button("📁 Open Music Library Folder"), Qt::LeftButton);
    }
    void scan() { scan(music); }

    QString cell(int row, int column) const {
        return tree_model()->data(tree_model()->index(row, column), Qt::DisplayRole).toString();
    }
    // The row's tag is kept under Qt::UserRole in the number column, apart from the text that is
    // shown there.
    QString tag(int row) const {
        return tree_model()->data(tree_model()->index(row, tree_column::number), Qt::UserRole).toString();
    }
    // The background role holds a QBrush, so the colour is taken out of it before it is compared.
    QColor background(int row) const {
        return tree_model()
            ->data(tree_model()->index(row, tree_column::number), Qt::BackgroundRole)
            .value<QBrush>()
            .color();
    }

    void select_row(int row) {
        // ClearAndSelect drops the earlier selection, and Rows extends the index to the whole row.
        // Without Rows only one cell would be selected, and selectedRows() lists only rows
        // selected in full.
        tree()->selectionModel()->select(tree_model()->index(row, tree_column::number),
                                         QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
};

TEST_F(TracklistFlow, ScanPasteReviewAndApply) {
    // Seven files are made and six are audio: notes.txt must not be counted.
    make_music({"Daft Punk - One More Time.mp3", "Daft Punk - One More Time (Radio Edit).mp3",
                "Daft Punk - Around The World.mp3", "One More Time - Daft Punk Remix.mp3", "Go.mp3",
                "Punk Rock Anthem.mp3", "notes.txt"});
    scan();
    EXPECT_EQ(app->database.size(), 6u);
    EXPECT_EQ(lbl_db_status()->text(), "🟢 Loaded 6 Tracks in Memory");
    EXPECT_EQ(label_colour(lbl_db_status()), "#3fb950");
    ASSERT_EQ(dialogs->shown_of(DialogKind::info).size(), 1u);
    EXPECT_EQ(dialogs->shown_of(DialogKind::info)[0].title, "Scan Complete");
    EXPECT_EQ(dialogs->shown_of(DialogKind::info)[0].message,
              "Successfully indexed 6 audio files from your folder and subdirectories!");

    txt_dnp()->setPlainText("Macarena\nIntro\n");
    QTest::mouseClick(button("Update DNP Enforcer"), Qt::LeftButton);
    EXPECT_EQ(dialogs->shown.back().title, "DNP");
    // Two lines were typed but one phrase is registered. The Macarena request further down comes
    // out blocked, so "Intro" is the line that was left out.
    EXPECT_EQ(dialogs->shown.back().message, "1 blocked phrases registered.");

    // Eight lines give five requests. The #EXTM3U header and the empty line give none, and the
    // #EXTINF line and the file path after it give one row together. The spaces around the first
    // request and the carriage return at the end of the last do not reach the table.
    txt_input()->setPlainText(
        "  Nothing Like This Exists  \n"
        "#EXTM3U\n"
        "#EXTINF:215,Daft Punk - Around the World\n"
        "/Users/dj/Crate/Daft Punk - Around the World.MP3\n"
        "\n"
        "1. Macarena\n"
        "01. Daft Punk - One More Time\n"
        "Gorillaz - Feel Good Inc\r\n");
    QTest::mouseClick(button("Hack List ⚡"), Qt::LeftButton);

    EXPECT_TRUE(txt_input()->toPlainText().isEmpty());
    ASSERT_EQ(tree_model()->rowCount(), 5);
    EXPECT_EQ(lbl_track_count()->text(), "Total Tracks: 5");
    // Matched first (in paste order), then missing, then blocked.
    EXPECT_EQ(cell(0, tree_column::request), "Daft Punk - Around the World");
    // The leading "01." stays in the request text even though the entry is matched without it.
    EXPECT_EQ(cell(1, tree_column::request), "01. Daft Punk - One More Time");
    EXPECT_EQ(cell(2, tree_column::request), "Gorillaz - Feel Good Inc");
    EXPECT_EQ(cell(3, tree_column::request), "Nothing Like This Exists");
    EXPECT_EQ(cell(4, tree_column::request), "1. Macarena");
    // The number is the position in the sorted table, counted from 1, and not the place in the
    // pasted text.
    for (int r = 0; r < 5; ++r) EXPECT_EQ(cell(r, tree_column::number), QString::number(r + 1));
    EXPECT_EQ(cell(0, tree_column::status), "✔ 100% MATCH");
    // The request says "the" and the file name "The", yet the score is 100, so case does not lower
    // it.
    EXPECT_EQ(cell(0, tree_column::path), QDir(music).filePath("Daft Punk - Around The World.mp3"));
    // The Gorillaz request is linked to Go.mp3 and so belongs to the matched group. That file name
    // has no " - " between artist and title, and the artist reads "Unknown".
    EXPECT_EQ(cell(2, tree_column::path), QDir(music).filePath("Go.mp3"));
    EXPECT_EQ(cell(2, tree_column::artist), "Unknown");
    EXPECT_EQ(cell(3, tree_column::status), "✖ MISSING");
    EXPECT_EQ(cell(3, tree_column::path), "NOT FOUND (Right-Click to Search)");
    EXPECT_EQ(cell(4, tree_column::status), "🚫 DNP");
    EXPECT_EQ(tag(0), "matched");
    EXPECT_EQ(tag(3), "missing");
    EXPECT_EQ(tag(4), "dnp_warn");
    EXPECT_EQ(background(0), QColor("#122b17"));
    EXPECT_EQ(background(3), QColor("#3a1216"));
    EXPECT_EQ(background(4), QColor("#4c0044"));
    // The list itself is in table order, each entry carrying its row's id.
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ(QString::fromStdString(*app->working_tracklist[static_cast<std::size_t>(r)].id),
                  tree_model()->row_at(r).id);

    // Inspector on the numbered request: the four ranked alternatives. The
    // two files at 100 come in library order, which is the order in which
    // the file system listed the folder.
    std::vector<std::string> library_order;
    // The paths are copied in library order, so that a position in this vector is a position in
    // the library.
    for (std::size_t i = 0; i < app->database.size(); ++i) library_order.emplace_back(app->database.view(i).path);
    const auto place = [&](const char* name) {
        const std::string path = QDir(music).filePath(name).toStdString();
        // The distance from the start is the file's place in the library. A path that is not there
        // would give the size of the vector, which sorts after all the others.
        return std::find(library_order.begin(), library_order.end(), path) - library_order.begin();
    };
    // Both files score 100, so only their place decides which comes first. If the plain file is at
    // 2 and the radio edit at 0, this is false and the radio edit is expected on top.
    const bool plain_first =
        place("Daft Punk - One More Time.mp3") < place("Daft Punk - One More Time (Radio Edit).mp3");
    const QString first_title = plain_first ? "One More Time" : "One More Time (Radio Edit)";
    const QString second_title = plain_first ? "One More Time (Radio Edit)" : "One More Time";
    select_row(1);
    EXPECT_EQ(lbl_req_track()->text(), "01. Daft Punk - One More Time");
    EXPECT_EQ(lbl_match_title()->text(), first_title);
    EXPECT_EQ(lbl_match_artist()->text(), "Daft Punk");
    EXPECT_EQ(label_colour(lbl_match_title()), "#56d364");
    // The files carry no BPM or key, so both values are empty and only the labels and the spaces
    // around them remain.
    EXPECT_EQ(lbl_match_meta()->text(), "🔥 100% MATCH  |  BPM:   |  KEY: ");
    // Four of the six files are offered. Go.mp3 and Punk Rock Anthem.mp3 are not among them.
    ASSERT_EQ(list_alts()->count(), 4);
    EXPECT_EQ(list_alts()->item(0)->text(), "[100%] Daft Punk - " + first_title + "  [BPM: ]");
    EXPECT_EQ(list_alts()->item(1)->text(), "[100%] Daft Punk - " + second_title + "  [BPM: ]");
    EXPECT_EQ(list_alts()->item(2)->text(), "[99%] One More Time - Daft Punk Remix  [BPM: ]");
    EXPECT_EQ(list_alts()->item(3)->text(), "[40%] Daft Punk - Around The World  [BPM: ]");

    // Nothing chosen in the list: applying does nothing.
    const auto before = app->working_tracklist[1].to_json();
    QTest::mouseClick(button("✔ Apply Selected Match"), Qt::LeftButton);
    EXPECT_EQ(app->working_tracklist[1].to_json()["path"], before["path"]);

    // Apply the 99% remix.
    list_alts()->setCurrentRow(2);
    QTest::mouseClick(button("✔ Apply Selected Match"), Qt::LeftButton);
    // The entry is looked up after the click. It is still at index 1, because a score of 99 keeps
    // it in the matched group, ahead of the missing and blocked entries.
    const TracklistEntry& applied = app->working_tracklist[1];
    // The file name is split at " - ", so "One More Time" became the artist and "Daft Punk Remix"
    // the title.
    EXPECT_EQ(applied.text_or_empty("title"), "Daft Punk Remix");
    EXPECT_EQ(applied.score(), 99);
    // Applying one alternative keeps the whole list with the entry, so another can be chosen
    // later.
    EXPECT_EQ(applied.candidates().size(), 4u);
    // Below 100 the status shows the warning sign instead of the tick, though the row stays among
    // the matched ones.
    EXPECT_EQ(cell(1, tree_column::status), "⚠️ 99% MATCH");
    // Still selected, inspector shows the applied file with no line chosen.
    const auto rows = tree()->selectionModel()->selectedRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].row(), 1);
    EXPECT_EQ(lbl_match_title()->text(), "Daft Punk Remix");
    EXPECT_EQ(lbl_match_meta()->text(), "🔥 99% MATCH  |  BPM:   |  KEY: ");
    EXPECT_TRUE(list_alts()->selectedItems().isEmpty());

    // A missing row.
    select_row(3);
    EXPECT_EQ(lbl_match_title()->text(), "✖ MISSING");
    EXPECT_EQ(label_colour(lbl_match_title()), "#ff7b72");
    EXPECT_EQ(lbl_match_artist()->text(), "No file matched in library");
    EXPECT_EQ(lbl_match_meta()->text(), "Use buttons below to search pools");
    EXPECT_EQ(list_alts()->count(), 0);

    // Clearing the selection empties the panel.
    tree()->clearSelection();
    EXPECT_EQ(lbl_req_track()->text(), "Select a track...");
    EXPECT_TRUE(lbl_match_title()->text().isEmpty());
    // The candidates behind the list are dropped along with the texts, so none are left over from
    // the row selected before.
    EXPECT_TRUE(app->current_alt_matches.empty());
}

TEST_F(TracklistFlow, ApplyingMovesALinkedEntryBackToTheMatchedGroup) {
    make_music({"Artist - Song.mp3", "Artist - Song (Live).mp3"});
    scan();
    // With false the entry goes into the list without a redraw. The single redraw below then shows
    // both entries at once.
    app->add_to_working_list("Artist - Song", false);
    app->add_to_working_list("zzzz unknown", false);
    // Linked by hand later: it moves into the second group.
    app->working_tracklist[0].set("artist", "Manual");
    // Changing an entry directly does not touch the table, so the new status appears only after
    // this call.
    app->redraw_treeview();
    EXPECT_EQ(cell(0, tree_column::status), "⚠️ MANUAL");
    EXPECT_EQ(cell(1, tree_column::status), "✖ MISSING");
    // A missing entry below it makes sure the applied one is found again.
    app->working_tracklist[0].set("match_score", 100);

    select_row(0);
    ASSERT_EQ(list_alts()->count(), 2);
    // Both score 100; their order is the folder's listing order.
    list_alts()->setCurrentRow(list_alts()->item(0)->text().contains("(Live)") ? 0 : 1);
    // This calls the slot's work directly instead of clicking the button. The checks that follow
    // read the table, so the call has to redraw it as well.
    app->apply_alt_match();
    EXPECT_EQ(cell(0, tree_column::status), "✔ 100% MATCH");
    EXPECT_EQ(cell(0, tree_column::title), "Song (Live)");
    // value(0) gives an invalid index with row -1 when nothing is selected, so a lost selection
    // fails the check instead of reading past the end.
    EXPECT_EQ(tree()->selectionModel()->selectedRows().value(0).row(), 0);
    EXPECT_EQ(lbl_match_title()->text(), "Song (Live)");
}

TEST_F(TracklistFlow, ScanningAgainSaysTheFilesAreLoaded) {
    make_music({"A/One - Song.mp3", "A/Two - Song.flac", "A/Three - Song.wav", "Four - Song.m4a", "Five - Song.aiff",
                "Notes/readme.txt", "Notes/setlist.txt"});
    const QString a = QDir(music).filePath("A");
    const QString notes = QDir(music).filePath("Notes");
    // One scan and what must be true after it. The library field is the total held after the step,
    // while the report names only the files that step added.
    struct Step {
        QString folder;
        std::size_t library;
        const char* status;
        const char* colour;
        const char* report;  // the "Scan Complete" message, or none
    };
    // The steps share one app and build on each other, so their order matters. The music folder
    // holds five audio files; three are loaded from A by then, which leaves two to report and a
    // total of five.
    const Step steps[] = {
        {a, 3, "🟢 Loaded 3 Tracks in Memory", "#3fb950",
         "Successfully indexed 3 audio files from your folder and subdirectories!"},
        // Everything found is loaded already: said so, with nothing to report.
        {a, 3, "🟢 Loaded 3 Tracks in Memory", "#3fb950", nullptr},
        {notes, 3, "🔴 No Audio Files Found", "#ff7b72", nullptr},
        // The whole music folder holds A too: only its two new files are added.
        {music, 5, "🟢 Loaded 5 Tracks in Memory", "#3fb950",
         "Successfully indexed 2 audio files from your folder and subdirectories!"},
        {music, 5, "🟢 Loaded 5 Tracks in Memory", "#3fb950", nullptr},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.folder.toStdString());
        // The record of dialogs is emptied before each scan, so the counts below belong to this
        // step alone.
        dialogs->shown.clear();
        scan(step.folder);
        EXPECT_EQ(app->database.size(), step.library);
        EXPECT_EQ(lbl_db_status()->text(), QString::fromUtf8(step.status));
        EXPECT_EQ(label_colour(lbl_db_status()), step.colour);
        const auto reports = dialogs->shown_of(DialogKind::info);
        ASSERT_EQ(reports.size(), step.report ? 1u : 0u);
        if (step.report) {
            EXPECT_EQ(reports[0].title, "Scan Complete");
            EXPECT_EQ(reports[0].message, QString::fromUtf8(step.report));
        }
        // Nothing but the folder picker and that report.
        EXPECT_EQ(dialogs->shown.size(), 1u + reports.size());
    }
}

TEST_F(TracklistFlow, TheSameSongInTwoFoldersIsToldApartByItsPath) {
    make_music({"Crate A/Artist - Song.mp3", "Crate B/Artist - Song.mp3"});
    scan();
    app->add_to_working_list("Artist - Song");
    select_row(0);
    ASSERT_EQ(list_alts()->count(), 2);
    // The lines read the same; the tooltips name the two files.
    EXPECT_EQ(list_alts()->item(0)->text(), "[100%] Artist - Song  [BPM: ]");
    EXPECT_EQ(list_alts()->item(1)->text(), list_alts()->item(0)->text());
    QStringList tips;
    for (int i = 0; i < 2; ++i) {
        const QListWidgetItem* item = list_alts()->item(i);
        // Each line's own candidate, the one applying that line links.
        EXPECT_EQ(item->data(Qt::ToolTipRole).toString(),
                  QString::fromStdString(json_text(app->current_alt_matches[static_cast<std::size_t>(i)], "path")));
        tips << item->toolTip();
    }
    // Which crate is listed first depends on the file system, so the paths are sorted before they
    // are compared.
    tips.sort();
    EXPECT_EQ(tips, (QStringList{QDir(music).filePath("Crate A/Artist - Song.mp3"),
                                 QDir(music).filePath("Crate B/Artist - Song.mp3")}));
}

TEST_F(TracklistFlow, CancellingTheFolderDialogChangesNothing) {
    // No folder has been queued, which the picker reports as a cancelled choice.
    QTest::mouseClick(button("📁 Open Music Library Folder"), Qt::LeftButton);
    EXPECT_EQ(lbl_db_status()->text(), "No Music Loaded");
    EXPECT_TRUE(app->database.empty());
}

TEST_F(TracklistFlow, BlankPasteStillRedrawsAndEmptiesTheBox) {
    txt_input()->setPlainText("\n   \n\t\n");
    QTest::mouseClick(button("Hack List ⚡"), Qt::LeftButton);
    EXPECT_TRUE(app->working_tracklist.empty());
    EXPECT_TRUE(txt_input()->toPlainText().isEmpty());
    EXPECT_EQ(lbl_track_count()->text(), "Total Tracks: 0");
}

TEST_F(TracklistFlow, PastedTextReachesIntakeExactlyAsPasted) {
    // No-break spaces (common in mail and web text) stay as they are, and a
    // Unicode line separator does not split a request in two.
    txt_input()->setPlainText(QString::fromUtf8("Artist\u00a0-\u00a0Title\nOne\u2028Line"));
    // toPlainText() would turn the no-break spaces into ordinary ones and the line separator into
    // a newline, giving three requests here instead of two. The intake therefore has to see the
    // raw text of the box.
    QTest::mouseClick(button("Hack List ⚡"), Qt::LeftButton);
    ASSERT_EQ(app->working_tracklist.size(), 2u);
    EXPECT_EQ(*app->working_tracklist[0].original, "Artist\u00a0-\u00a0Title");
    EXPECT_EQ(*app->working_tracklist[1].original, "One\u2028Line");
}

TEST_F(TracklistFlow, OnlyALeftDoubleClickAppliesAnAlternative) {
    make_music({"Artist - Song.mp3", "Artist - Song (Live).mp3"});
    scan();
    app->add_to_working_list("Artist - Song");
    select_row(0);
    ASSERT_EQ(list_alts()->count(), 2);
    // The entry is already linked to one of the two files. The path is remembered because the
    // listing order decides which one it is.
    const std::string before = app->working_tracklist[0].text_or_empty("path");
    const int other = 1;
    // visualItemRect() is in viewport coordinates, which is why the double clicks below go to the
    // viewport and not to the list itself.
    const QPoint where = list_alts()->visualItemRect(list_alts()->item(other)).center();
    list_alts()->setCurrentRow(other);
    QTest::mouseDClick(list_alts()->viewport(), Qt::RightButton, {}, where);
    EXPECT_EQ(app->working_tracklist[0].text_or_empty("path"), before);
    // The line is chosen again so that the left double click starts from the same state as the
    // right one did.
    list_alts()->setCurrentRow(other);
    QTest::mouseDClick(list_alts()->viewport(), Qt::LeftButton, {}, where);
    EXPECT_NE(app->working_tracklist[0].text_or_empty("path"), before);
}

TEST_F(TracklistFlow, IntakeWithTheRedrawFlag) {
    app->add_to_working_list("   ");
    EXPECT_TRUE(app->working_tracklist.empty());
    app->add_to_working_list("Song A", false);
    // The entry is in the list but the table has not been redrawn. The next call redraws from the
    // whole list, so both songs appear together and the count goes from 0 to 2.
    EXPECT_EQ(tree_model()->rowCount(), 0);
    app->add_to_working_list("Song B");
    EXPECT_EQ(tree_model()->rowCount(), 2);
    EXPECT_EQ(lbl_track_count()->text(), "Total Tracks: 2");
}

TEST_F(TracklistFlow, DatabasesFromTheHomeFolder) {
    QDir().mkpath(home_file("Documents/VirtualDJ"));
    QFile xml(home_file("Documents/VirtualDJ/database.xml"));
    ASSERT_TRUE(xml.open(QIODevice::WriteOnly));
    xml.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<VirtualDJ_Database Version="8.5">
<Song FilePath="/music/Artist - Title.mp3" FileSize="1"><Tags Author="Artist" Title="Title" /><Scan Version="801" Bpm="0.468750" AltBpm="0.380975" Key="Am" /></Song>
<Song FilePath="/music/Other.mp3" FileSize="2"><Tags Author="Other" Title="Song" Bpm="128" Key="8A" /></Song>
</VirtualDJ_Database>
)");
    // Closing writes out what is still buffered, so the app reads the complete file when the
    // button is clicked.
    xml.close();

    QTest::mouseClick(button("🔄 Scan VDJ / Lexicon"), Qt::LeftButton);
    ASSERT_EQ(app->database.size(), 2u);
    // The Bpm in the Scan element is the length of a beat in seconds: 60 / 0.468750 = 128. The
    // AltBpm, which would give about 157.5, is not the one used.
    EXPECT_EQ(app->database[0].bpm, "128");
    EXPECT_EQ(app->database[0].key, "Am");
    EXPECT_EQ(lbl_db_status()->text(), "🟢 Loaded 2 Tracks (BPM/Key Ready)");
    EXPECT_EQ(label_colour(lbl_db_status()), "#3fb950");
    // Unlike a folder scan, loading a database reports success in the status label only, with no
    // message box.
    EXPECT_TRUE(dialogs->shown.empty());

    app->add_to_working_list("Artist - Title");
    // Selecting the row is what fills the inspector, so it is done before the label is read.
    const auto meta = [&]() {
        select_row(0);
        return lbl_match_meta()->text();
    };
    EXPECT_EQ(meta(), "🔥 100% MATCH  |  BPM: 128  |  KEY: Am");
}

// No database file is put into the home folder here, so the search has to end with the red status.
TEST_F(TracklistFlow, NoDatabaseAnywhere) {
    QTest::mouseClick(button("🔄 Scan VDJ / Lexicon"), Qt::LeftButton);
    EXPECT_EQ(lbl_db_status()->text(), "🔴 No Database Found");
    EXPECT_EQ(label_colour(lbl_db_status()), "#ff7b72");
}

}  // namespace
}  // namespace djv::test
