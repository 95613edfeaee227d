// Careful matching in the window: the check box under the request box, what
// it does to the tracklist, the table and the inspector, and that it is kept.

#include "base/settings.h"
#include "support/app_fixture.h"
#include "support/tagged_files.h"
#include "ui/theme.h"
#include "ui/tracklist_model.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>

#include <QMainWindow>

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace djv::test {
namespace {

// Drives the real window by mouse clicks and scripted dialog answers, then reads results back
// through the table, the inspector and the stored entries. The fixture adds helpers for a typical
// run: scan a small library, paste requests, toggle the careful box, find a row by its request and
// select it. A library has to be scanned before requests are pasted if they are to find files. The
// tests compare the same entries with careful matching on and off, follow the setting through the
// settings file into a second window, and check that gig archives load and save unchanged.
class CarefulMatching : public AppFixture {
protected:
    QString music;

    // Makes and scans a library of four empty files, so matching has only their names to go on.
    // The files hold no tags, BPM or key, which is why the inspector tests expect those fields
    // blank. A failed ASSERT in here ends this helper only, not the test that called it.
    void make_music() {
        // Set before the scan, so that a tag cache written by the test lands in the fixture's home
        // folder.
        app->tag_cache_folder = QDir(home.path()).filePath("cache");
        music = QDir(home.path()).filePath("Music");
        for (const char* name : {"Crates/Love.mp3", "Beyoncé - Crazy in Love.mp3", "The Weeknd - Blinding Lights.mp3",
                                 "The Weeknd - Blinding Lights (Major Lazer Remix).mp3"}) {
            const QString path = QDir(music).filePath(QString::fromUtf8(name));
            // Opening a file for writing does not create its folder, and "Crates/Love.mp3" lies
            // one level deeper than the others, so the folder is made for each path.
            QDir().mkpath(QFileInfo(path).path());
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        // The answer has to be queued before the click, because the click is what asks for a
        // folder.
        dialogs->folder_picks.push_back(music);
        QTest::mouseClick(button("📁 Open Music Library Folder"), Qt::LeftButton);
        ASSERT_EQ(app->database.size(), 4u);
    }
    void paste(const QString& text) {
        txt_input()->setPlainText(text);
        QTest::mouseClick(button("Hack List ⚡"), Qt::LeftButton);
    }
    QCheckBox* careful_box() const { return window->findChild<QCheckBox*>("chk_careful"); }
    // Clicks 8 pixels from the left edge instead of in the middle. A check box takes clicks only
    // on its mark and label, and the middle of a box stretched wider than its label could miss
    // both.
    void click_careful() {
        QTest::mouseClick(careful_box(), Qt::LeftButton, {}, QPoint(8, careful_box()->height() / 2));
    }

    QString cell(int row, int column) const {
        return tree_model()->data(tree_model()->index(row, column), Qt::DisplayRole).toString();
    }
    // Finds the first row with exactly this request, or -1 when there is none. Rows are grouped by
    // their status, so a toggle or an applied match can move an entry; look the row up again after
    // such a step instead of keeping an old number.
    int row_of(const QString& request) const {
        for (int r = 0; r < tree_model()->rowCount(); ++r)
            if (cell(r, tree_column::request) == request) return r;
        return -1;
    }
    // Replaces the selection with one whole row, which is what makes the inspector show that
    // entry.
    void select_row(int row) {
        tree()->selectionModel()->select(tree_model()->index(row, tree_column::number),
                                         QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
};

// The file names hold neither artist nor title, so a match here can come only from the tags. The
// test scans with careful matching off, turns it on, and then scans a second folder with it on, to
// cover both moments at which tags are read.
TEST_F(CarefulMatching, TagsNameFilesWhoseNamesSayNothing) {
    app->tag_cache_folder = QDir(home.path()).filePath("cache");
    const QString folder = QDir(home.path()).filePath("Music/Unsorted");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(write_tagged_mp3(folder + "/Track 05.mp3", "Aretha Franklin", "Respect"));
    ASSERT_TRUE(write_tagged_mp3(folder + "/Track 06.mp3", "Björk", "Jóga"));
    dialogs->folder_picks.push_back(folder);
    QTest::mouseClick(button("📁 Open Music Library Folder"), Qt::LeftButton);
    // The second request is typed without accents while the tags say "Björk" and "Jóga", so a
    // match also shows that accents do not matter.
    paste("Respect - Aretha Franklin\nJoga - Bjork\n");
    // The defined matching knows only the names.
    EXPECT_EQ(cell(0, tree_column::status), "✖ MISSING");
    EXPECT_EQ(cell(1, tree_column::status), "✖ MISSING");

    // Turning careful matching on reads the tags of the files scanned before.
    click_careful();
    EXPECT_EQ(app->tags.size(), 2u);
    EXPECT_EQ(cell(0, tree_column::status), "✔ SURE");
    EXPECT_EQ(cell(0, tree_column::artist), "Aretha Franklin");
    EXPECT_EQ(cell(0, tree_column::title), "Respect");
    EXPECT_EQ(cell(0, tree_column::path), folder + "/Track 05.mp3");
    EXPECT_EQ(cell(1, tree_column::status), "✔ SURE");
    EXPECT_EQ(cell(1, tree_column::artist), "Björk");
    EXPECT_TRUE(QFileInfo::exists(app->tag_cache_folder + "/file-tags.cache"));

    // A folder scanned while it is on has its tags read at once.
    const QString more = QDir(home.path()).filePath("Music/More");
    ASSERT_TRUE(QDir().mkpath(more));
    ASSERT_TRUE(write_tagged_mp3(more + "/01.mp3", "Daft Punk", "One More Time"));
    dialogs->folder_picks.push_back(more);
    QTest::mouseClick(button("📁 Open Music Library Folder"), Qt::LeftButton);
    // Two files from the first folder and one from the second: the second scan adds to the tags
    // already read and does not replace them.
    EXPECT_EQ(app->tags.size(), 3u);
    paste("One More Time - Daft Punk\n");
    EXPECT_EQ(cell(row_of("One More Time - Daft Punk"), tree_column::status), "✔ SURE");
}

// The requests of these tests, with what careful matching makes of them in
// the library of make_music().
const char* const kRequests =
    "Crazy in Love - Beyonce\nCrazy in Love - Beyonce (live)\nBlinding Lights\nHi Alex!\nCrazy Love\nHalo\nMacarena\n";

TEST_F(CarefulMatching, TheBoxSitsWithHackListAndClearInputAndStartsOff) {
    // The start-up size fix-up runs first, so that it cannot undo the sizes
    // given here.
    QTest::qWait(300);
    // The two sizes stand for the two layouts: at 1600 wide the box shares the buttons' row, at
    // 1366 it has a line of its own above them.
    for (const QSize size : {QSize(1600, 1000), QSize(1366, 768)}) {
        SCOPED_TRACE(size.width());
        // A maximized window would not keep the size given next, so the state is cleared first.
        window->setWindowState(Qt::WindowNoState);
        window->resize(size);
        // One resize can lead to further layout passes, so events are processed several times
        // before positions are read.
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        QCheckBox* box = careful_box();
        ASSERT_TRUE(box);
        EXPECT_EQ(chk_careful(), box);
        EXPECT_EQ(box->text(), "🎯 Careful matching");
        EXPECT_EQ(box->accessibleName(), "Careful matching");
        EXPECT_FALSE(box->isChecked());
        EXPECT_FALSE(app->careful_matching);

        // Between the two buttons in their row; on a laptop screen on a line
        // of its own just above them. In their frame, and whole.
        QPushButton* hack = button("Hack List ⚡");
        QPushButton* clear = button("🗑️ Clear Input");
        ASSERT_TRUE(hack && clear);
        EXPECT_EQ(box->parentWidget(), hack->parentWidget());
        EXPECT_EQ(box->parentWidget(), clear->parentWidget());
        // These rectangles are relative to the parent widget. They can be compared with one
        // another only because the three controls share one parent, as checked just above.
        const QRect h = hack->geometry(), b = box->geometry(), c = clear->geometry();

        if (size.width() >= 1600) {
            // The right edge of a QRect is its last pixel inside, so "less than" means no overlap,
            // even when two controls touch.
            EXPECT_LT(h.right(), b.left());
            EXPECT_LT(b.right(), c.left());
            EXPECT_EQ(b.center().y(), h.center().y());
        } else {
            EXPECT_LE(b.bottom(), h.top());
            EXPECT_LE(b.bottom(), c.top());
            EXPECT_EQ(b.left(), h.left());
        }
        EXPECT_GE(b.width(), box->sizeHint().width()) << "the label is cut short";
        EXPECT_GE(b.height(), box->sizeHint().height());
        EXPECT_LT(h.right(), c.left());
        EXPECT_TRUE(b.right() <= box->parentWidget()->width() && c.right() <= box->parentWidget()->width());
        // The keyboard goes from one button to the box to the other.
        EXPECT_EQ(hack->nextInFocusChain(), box);
        EXPECT_EQ(box->nextInFocusChain(), clear);
    }
}

// Seven requests cover both kinds of entry: five matched automatically, one linked by hand and one
// on the DNP list. The entries are recorded before the toggle, compared while it is on, and
// compared again after it is off.
TEST_F(CarefulMatching, TogglingMatchesTheAutomaticEntriesAgainAndLeavesTheOthers) {
    make_music();
    const QString halo = home_file("Halo (Live).mp3");
    // The temporary QFile closes at the end of the statement and leaves an empty file. It is made
    // after the scan, so the library does not hold it and only the manual link can give it to
    // "Halo".
    QFile(halo).open(QIODevice::WriteOnly);
    txt_dnp()->setPlainText("Macarena\n");
    QTest::mouseClick(button("Update DNP Enforcer"), Qt::LeftButton);
    paste(QString::fromUtf8(kRequests));
    select_row(row_of("Halo"));
    dialogs->file_picks.push_back(halo);
    QTest::mouseClick(button("📂 Manual Link"), Qt::LeftButton);
    ASSERT_EQ(cell(row_of("Halo"), tree_column::status), "⚠️ MANUAL");
    ASSERT_EQ(cell(row_of("Macarena"), tree_column::status), "🚫 DNP");

    // Each entry as the defined matching made it, by its request.
    const auto by_request = [&]() {
        // Keyed by request, so that a change of row order does not count as a difference. The id
        // is dropped to compare content alone. Each entry must have an original request, as it is
        // dereferenced here.
        std::map<std::string, ordered_json> entries;
        for (const TracklistEntry& e : app->working_tracklist) {
            ordered_json j = e.to_json();
            j.erase("id");
            entries[*e.original] = j;
        }
        return entries;
    };
    const auto defined = by_request();
    // Two entries with the same request would fall together in the map, so the count of seven also
    // shows that no request repeats.
    ASSERT_EQ(defined.size(), 7u);

    // Selected before the toggle, to check afterwards that the selection follows the request and
    // not the row number.
    select_row(row_of("Crazy Love"));
    click_careful();
    EXPECT_TRUE(app->careful_matching);
    EXPECT_TRUE(careful_box()->isChecked());
    const auto now = by_request();
    // Listed in the order the table must show: the four with a file first, then the two without,
    // then the DNP entry. "Halo", for example, was pasted sixth but stands fourth because its
    // manual link gave it a file.
    const struct {
        const char* request;
        const char* status;
    } rows[] = {
        {"Crazy in Love - Beyonce", "✔ SURE"},
        {"Crazy in Love - Beyonce (live)", "⚠️ CHECK"},
        {"Blinding Lights", "✔ SURE"},
        // "Crazy Love" had a file and now has none: it keeps its place in
        // the list, before "Hi Alex!", and joins the missing group.
        {"Halo", "⚠️ MANUAL"},
        {"Crazy Love", "✖ MISSING"},
        {"Hi Alex!", "💬 NOT A SONG"},
        {"Macarena", "🚫 DNP"},
    };
    ASSERT_EQ(tree_model()->rowCount(), 7);
    for (int r = 0; r < 7; ++r) {
        EXPECT_EQ(cell(r, tree_column::request), rows[r].request) << r;
        EXPECT_EQ(cell(r, tree_column::status), QString::fromUtf8(rows[r].status)) << rows[r].request;
        const ordered_json& entry = now.at(rows[r].request);
        // The std::string makes this compare text; two plain char pointers would be compared by
        // address.
        const bool automatic = rows[r].status != std::string("⚠️ MANUAL") && rows[r].status != std::string("🚫 DNP");
        EXPECT_EQ(entry.contains("match_reasons"), automatic) << rows[r].request;
        if (!automatic) {
            EXPECT_EQ(entry, defined.at(rows[r].request)) << rows[r].request;
        }
    }
    // The selected request is still selected, where it now stands.
    const QModelIndexList selected = tree()->selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(cell(selected[0].row(), tree_column::request), "Crazy Love");
    EXPECT_EQ(lbl_req_track()->text(), "Crazy Love");

    // Off again: every entry is what the defined matching made of it.
    click_careful();
    EXPECT_FALSE(app->careful_matching);
    // Compares whole entries, so a careful member left behind, such as match_reasons, would fail
    // here as much as a wrong match.
    EXPECT_EQ(by_request(), defined);
    ASSERT_EQ(tree()->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(lbl_req_track()->text(), "Crazy Love");
}

// Careful matching is on before the paste, so the entries get their careful statuses when they are
// first made, not through a toggle.
TEST_F(CarefulMatching, StatusesAndColoursOfCarefulRows) {
    make_music();
    click_careful();
    paste("Crazy in Love - Beyonce (live)\nHi Alex!\nCrazy in Love - Beyonce\nCrazy Love\n");
    // Rows with a file come first, in the order they were pasted. "Hi Alex!" was pasted second but
    // stands third, after "Crazy in Love - Beyonce", and it shares the "missing" tag and colours
    // although its status text differs.
    const struct {
        const char* request;
        const char* status;
        const char* tag;
    } rows[] = {
        {"Crazy in Love - Beyonce (live)", "⚠️ CHECK", "check"},
        {"Crazy in Love - Beyonce", "✔ SURE", "matched"},
        {"Hi Alex!", "💬 NOT A SONG", "missing"},
        {"Crazy Love", "✖ MISSING", "missing"},
    };
    ASSERT_EQ(tree_model()->rowCount(), 4);
    for (int r = 0; r < 4; ++r) {
        SCOPED_TRACE(rows[r].request);
        EXPECT_EQ(cell(r, tree_column::request), rows[r].request);
        EXPECT_EQ(cell(r, tree_column::status), QString::fromUtf8(rows[r].status));
        const QModelIndex index = tree_model()->index(r, tree_column::title);
        // The user role carries the row's tag, the same key that tag_colours() takes, so the
        // brushes below can be checked against the theme itself.
        EXPECT_EQ(tree_model()->data(index, Qt::UserRole).toString(), rows[r].tag);
        const TagColours& colours = tag_colours(rows[r].tag);
        EXPECT_EQ(tree_model()->data(index, Qt::BackgroundRole).value<QBrush>().color(), QColor(colours.background));
        EXPECT_EQ(tree_model()->data(index, Qt::ForegroundRole).value<QBrush>().color(), QColor(colours.foreground));
    }
    // Amber, and neither the hand-linked amber nor any other row's ground.
    const TagColours& check = tag_colours("check");
    EXPECT_STREQ(check.tag, "check");
    for (const char* colour : {check.foreground, tag_colours("manual").foreground}) {
        // Hue is in degrees, and Qt gives -1 for a grey, so a colour without any hue fails the
        // lower bound too.
        EXPECT_GE(QColor(colour).hue(), 30) << colour;
        EXPECT_LE(QColor(colour).hue(), 50) << colour;
    }
    for (const char* other : {"matched", "missing", "manual", "dnp_warn"})
        EXPECT_STRNE(check.background, tag_colours(other).background) << other;
    // The status column is wide enough for them.
    for (int r = 0; r < 4; ++r)
        EXPECT_GE(tree()->columnWidth(tree_column::status),
                  static_cast<QAbstractItemView*>(tree())->sizeHintForColumn(tree_column::status));
}

TEST_F(CarefulMatching, TheInspectorGivesTheReasonsAndAnAppliedAlternativeItsConfidence) {
    make_music();
    click_careful();
    paste("Blinding Lights\nCrazy Love\nCrazy in Love - Beyonce\n");
    // Reads the list anew at each call, because its lines change with the selected request and
    // with careful matching.
    auto alternatives = [&]() {
        QStringList lines;
        for (int i = 0; i < list_alts()->count(); ++i) lines << list_alts()->item(i)->text();
        return lines;
    };

    select_row(row_of("Blinding Lights"));
    EXPECT_EQ(lbl_match_title()->text(), "Blinding Lights");
    // BPM and key are blank because the files are empty, and no percentage stands in front while
    // careful matching is on.
    EXPECT_EQ(lbl_match_meta()->text(), "BPM:   |  KEY: ");
    EXPECT_TRUE(lbl_match_reasons()->isVisibleTo(window.get()));
    EXPECT_EQ(lbl_match_reasons()->text(), "🎯 SURE · title matches · only The Weeknd has it · original version");
    EXPECT_EQ(alternatives(), (QStringList{"[SURE] The Weeknd - Blinding Lights  [BPM: ]",
                                           "[CHECK] The Weeknd - Blinding Lights (Major Lazer Remix)  [BPM: ]"}));
    EXPECT_TRUE(list_alts()->item(1)->toolTip().endsWith(".mp3\ntitle matches · by The Weeknd · remix not asked for"));

    // The remix instead: its confidence and reasons come with it.
    list_alts()->setCurrentRow(1);
    QTest::mouseClick(button("✔ Apply Selected Match"), Qt::LeftButton);
    // Looked up again, since applying another match may move the row.
    int row = row_of("Blinding Lights");
    EXPECT_EQ(cell(row, tree_column::title), "Blinding Lights (Major Lazer Remix)");
    EXPECT_EQ(cell(row, tree_column::status), "⚠️ CHECK");
    EXPECT_EQ(lbl_match_reasons()->text(), "🎯 CHECK · title matches · by The Weeknd · remix not asked for");

    // A file careful matching would not choose is the DJ's choice.
    select_row(row_of("Crazy Love"));
    EXPECT_EQ(lbl_match_title()->text(), "✖ MISSING");
    EXPECT_EQ(lbl_match_reasons()->text(), "🎯 MISSING · no file with this title");
    const QStringList none_lines = alternatives();
    ASSERT_EQ(none_lines.size(), 2);
    // Found by its full text, as the order of the two alternatives is not what is tested. indexOf
    // gives -1 when the line is absent, which the next check stops before it is used as a row.
    const int crazy_in_love = none_lines.indexOf("[NONE] Beyoncé - Crazy in Love  [BPM: ]");
    ASSERT_GE(crazy_in_love, 0) << none_lines.join(" | ").toStdString();
    list_alts()->setCurrentRow(crazy_in_love);
    app->apply_alt_match();
    row = row_of("Crazy Love");
    EXPECT_EQ(cell(row, tree_column::status), "⚠️ CHECK");
    const TracklistEntry* entry = app->entry_for_row(row);
    ASSERT_TRUE(entry);
    // The alternative was listed as "[NONE]", yet the entry stores "check": a file picked by the
    // DJ counts as a match to be checked, not as missing. The stored word is lower case, the shown
    // one upper case.
    EXPECT_EQ(entry->text("match_confidence"), std::optional<std::string>("check"));
    // ...and it now shares its file with another request, which both say.
    EXPECT_EQ(entry->text("match_reasons"),
              std::optional<std::string>("chosen by the DJ · same file as “Crazy in Love - Beyonce”"));
    EXPECT_EQ(lbl_match_reasons()->text(), "🎯 CHECK · chosen by the DJ · same file as “Crazy in Love - Beyonce”");
    // This entry was not touched, yet its reasons gain the note about the shared file, so applying
    // a match has to update the other requests that use the same file.
    EXPECT_EQ(app->entry_for_row(row_of("Crazy in Love - Beyonce"))->text("match_reasons"),
              std::optional<std::string>("title and artist match · original version · same file as “Crazy Love”"));

    // Without careful matching the inspector is as it always was.
    click_careful();
    select_row(row_of("Blinding Lights"));
    EXPECT_EQ(lbl_match_meta()->text(), "🔥 100% MATCH  |  BPM:   |  KEY: ");
    EXPECT_FALSE(lbl_match_reasons()->isVisibleTo(window.get()));
    for (const QString& line : alternatives()) EXPECT_TRUE(line.startsWith("[")) << line.toStdString();
    // The bracket now holds a percentage where careful matching puts a word such as SURE, and the
    // tooltips checked next lose their second line with the reasons.
    for (const QString& line : alternatives()) EXPECT_TRUE(line.contains("%] ")) << line.toStdString();
    for (int i = 0; i < list_alts()->count(); ++i) EXPECT_FALSE(list_alts()->item(i)->toolTip().contains('\n'));
}

TEST_F(CarefulMatching, TheChoiceIsKeptForTheNextWindow) {
    // No settings file exists at the start, so the one read below was written because of the
    // click.
    EXPECT_FALSE(QFileInfo::exists(app->settings_file));
    click_careful();
    // Reads the file from disk at each call. Text that cannot be parsed gives an empty object, in
    // which the setting is null, so the comparison with true fails instead of crashing.
    const auto stored = [&]() {
        QFile f(app->settings_file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return settings_from_text(f.readAll().toStdString(), false).value_or(ordered_json::object());
    };
    EXPECT_EQ(stored()[kCarefulMatching], true);

    // A window started later on the same settings file starts with it on.
    auto other_window = std::make_unique<MainWindow>();
    // The platform is built from the window, so the window has to exist first. Dialogs and
    // credentials are replaced before the platform is moved into the app, which keeps the test
    // away from real dialogs and the real credential store.
    Platform platform = make_real_platform(other_window.get());
    platform.dialogs = std::make_unique<ScriptedDialogs>();
    platform.credentials = std::make_unique<MemoryCredentialStore>();
    auto other = std::make_unique<DJVantorel>(std::move(platform));
    other_window->attach(*other);
    EXPECT_TRUE(other->careful_matching);
    EXPECT_TRUE(other_window->findChild<QCheckBox*>(QStringLiteral("chk_careful"))->isChecked());
    // Needs no library: the reason "not a song request" appears only if the setting took effect in
    // matching and not just in the check box.
    other->add_to_working_list("Hi Alex!");
    EXPECT_EQ(other->working_tracklist.at(0).text("match_reasons"), std::optional<std::string>("not a song request"));

    // Turned off there: off in the file, with nothing else changed.
    const ordered_json before = stored();
    // click() needs no position on screen, which suits a window that is not shown here.
    other_window->findChild<QCheckBox*>(QStringLiteral("chk_careful"))->click();
    EXPECT_FALSE(other->careful_matching);
    ordered_json after = stored();
    EXPECT_EQ(after[kCarefulMatching], false);
    // Putting back the one value that should differ lets a single comparison show that every other
    // setting stayed the same.
    after[kCarefulMatching] = true;
    EXPECT_EQ(after, before);
    // The app is attached to the window, so it goes first.
    other.reset();
    other_window.reset();
}

// Archives keep whatever an entry holds: with the careful members and without.
TEST_F(CarefulMatching, GigArchivesWithAndWithoutTheCarefulMembersLoadAndSaveAsTheyAre) {
    const std::string with_members =
        R"([{"id": "I1", "type": "track", "path": "/m/Beyonc\u00e9 - Crazy in Love.mp3", "artist": "Beyonc\u00e9", )"
        R"("title": "Crazy in Love", "bpm": "", "key": "", "original": "Crazy in Love - Jay Z", "possible_matches": )"
        R"([{"artist": "Beyonc\u00e9", "title": "Crazy in Love", "path": "/m/Beyonc\u00e9 - Crazy in Love.mp3", )"
        R"("bpm": "", "key": "", "search_key": "beyonccrazyinlove", "match_score": 70, "match_confidence": "check", )"
        R"("match_reasons": "title matches \u00b7 artist differs (Beyonc\u00e9) \u00b7 original version"}], )"
        R"("match_score": 70, "match_confidence": "check", "match_reasons": "title matches \u00b7 artist differs )"
        R"((Beyonc\u00e9) \u00b7 original version"}, {"id": "I2", "type": "track", "path": null, "artist": "", )"
        R"("title": "", "original": "Hi Alex!", "possible_matches": [], "match_reasons": "not a song request"}])";
    // The same gig without match_confidence and match_reasons. The first entry has only a score of
    // 78, the second has no score at all.
    const std::string without_members =
        R"([{"id": "I1", "type": "track", "path": "/m/Beyonc\u00e9 - Crazy in Love.mp3", "artist": "Beyonc\u00e9", )"
        R"("title": "Crazy in Love", "bpm": "", "key": "", "original": "Crazy in Love - Jay Z", "possible_matches": )"
        R"([{"artist": "Beyonc\u00e9", "title": "Crazy in Love", "path": "/m/Beyonc\u00e9 - Crazy in Love.mp3", )"
        R"("bpm": "", "key": "", "search_key": "beyonccrazyinlove", "match_score": 78}], "match_score": 78}, )"
        R"({"id": "I2", "type": "track", "path": null, "artist": "", "title": "", "original": "Hi Alex!", )"
        R"("possible_matches": []}])";
    // The expected statuses depend on the archive and not on the setting. With "check" stored, the
    // first row shows CHECK and not its score of 70; without it, the score gives "78% MATCH". The
    // same texts are expected in both passes, so loading must not match the entries again.
    const struct {
        const char* what;
        const std::string& text;
        const char* statuses[2];
    } archives[] = {
        {"with", with_members, {"⚠️ CHECK", "💬 NOT A SONG"}},
        {"without", without_members, {"⚠️ 78% MATCH", "✖ MISSING"}},
    };
    // The pass with careful matching off has to come first. The click is made once, and the
    // windows built after it take the setting from the settings file.
    for (const bool careful_on : {false, true}) {
        if (careful_on) click_careful();
        for (const auto& a : archives) {
            SCOPED_TRACE(std::string(a.what) + (careful_on ? ", careful on" : ", careful off"));
            const QString in = home_file(QStringLiteral("in.json")), out = home_file(QStringLiteral("out.json"));
            {
                // The inner block closes the file, so its text is fully written before the app
                // loads it.
                QFile f(in);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                f.write(QByteArray::fromStdString(a.text));
            }
            // A fresh numbering gives the same row ids as the archive's.
            app = nullptr;
            window = nullptr;
            AppFixture::SetUp();
            // Shows that the rebuilt app took up the setting of this pass; otherwise both passes
            // could run with the same one.
            ASSERT_EQ(app->careful_matching, careful_on);
            dialogs->file_picks.push_back(in);
            app->load_gig();
            ASSERT_EQ(tree_model()->rowCount(), 2);
            EXPECT_EQ(cell(0, tree_column::status), QString::fromUtf8(a.statuses[0]));
            EXPECT_EQ(cell(1, tree_column::status), QString::fromUtf8(a.statuses[1]));
            dialogs->file_picks.push_back(out);
            app->save_gig();
            QFile f(out);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            // Compared character by character, so a member that is added, dropped or moved fails,
            // such as a match_confidence given to an archive that had none.
            EXPECT_EQ(f.readAll().toStdString(), a.text);
            EXPECT_TRUE(dialogs->shown_of(DialogKind::error).empty());
        }
    }
}

}  // namespace
}  // namespace djv::test
