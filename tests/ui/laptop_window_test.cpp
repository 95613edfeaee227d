// The window on a laptop screen: every control within reach without
// scrolling, the columns the DJ reads whole, and the status line never
// pushing the window past the screen.

#include "support/app_fixture.h"
#include "ui/tracklist_model.h"
#include "ui/window_fit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <numeric>
#include <vector>

namespace djv::test {
namespace {

class LaptopWindow : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        // Let the start-up size fix-up run first, so that it cannot undo the
        // size a test gives the window.
        QTest::qWait(300);

        const QString music = QDir(home.path()).filePath("Music");
        QDir().mkpath(music);
        for (const char* name : {"Daft Punk - One More Time.mp3", "Dua Lipa - Levitating.mp3",
                                 "Whitney Houston - I Wanna Dance With Somebody (Who Loves Me).mp3",
                                 "Earth, Wind & Fire - September.mp3"}) {
            QFile f(QDir(music).filePath(QString::fromUtf8(name)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        dialogs->folder_picks.push_back(music);
        QTest::mouseClick(button("📁 Open Music Library Folder"), Qt::LeftButton);
        txt_input()->setPlainText(
            "Whitney Houston - I Wanna Dance With Somebody (Who Loves Me)\n"
            "Daft Punk - One More Time\nDua Lipa - Levitate\nEarth Wind and Fire - September\n"
            "Some Very Long Request From The Client That Goes On - Extended Club Remix\n");
        QTest::mouseClick(button("Hack List ⚡"), Qt::LeftButton);
        ASSERT_EQ(tree_model()->rowCount(), 5);
        // The inspector at its fullest: a request and a title over two lines.
        tree()->selectionModel()->select(tree_model()->index(0, tree_column::number),
                                         QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        ASSERT_TRUE(lbl_match_title()->text().startsWith("I Wanna Dance"));
    }

    void show_at(QSize size) {
        window->setWindowState(Qt::WindowNoState);
        window->resize(size);
        settle();
    }
    static void settle() {
        // A resize can lead to a second pass of the layout; let it finish.
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }

    // Every control the DJ can use on the shown tab, none of them cut off
    // by the window's edge or by a scrolled-away part of a panel.
    void expect_all_controls_whole(const QString& where) {
        QList<QWidget*> controls;
        for (auto* w : window->findChildren<QAbstractButton*>()) controls << w;
        for (auto* w : window->findChildren<QComboBox*>()) controls << w;
        for (auto* w : window->findChildren<QPlainTextEdit*>()) controls << w;
        for (auto* w : window->findChildren<QListWidget*>()) controls << w;
        for (auto* w : window->findChildren<QTabBar*>()) controls << w;
        controls << tree()->viewport() << lbl_db_status() << lbl_track_count();
        int checked = 0;
        for (QWidget* w : controls) {
            if (!w->isVisibleTo(window.get())) continue;
            ++checked;
            const auto* as_button = qobject_cast<QAbstractButton*>(w);
            const QString name = as_button ? as_button->text() : w->objectName();
            const QRect in_window(w->mapTo(window.get(), QPoint(0, 0)), w->size());
            EXPECT_TRUE(window->rect().contains(in_window))
                << where.toStdString() << ": " << name.toStdString() << " lies at " << in_window.x() << ","
                << in_window.y() << " " << in_window.width() << "x" << in_window.height();
            EXPECT_EQ(w->visibleRegion(), QRegion(w->rect()))
                << where.toStdString() << ": " << name.toStdString() << " is partly hidden";
        }
        EXPECT_GT(checked, 20) << where.toStdString();
    }

    void expect_read_columns_whole(const QString& where) {
        const QHeaderView* header = tree()->horizontalHeader();
        const int view = tree()->viewport()->width();
        for (int c : {tree_column::status, tree_column::artist, tree_column::title, tree_column::request}) {
            const int x = header->sectionViewportPosition(c);
            EXPECT_GE(x, 0) << where.toStdString() << " column " << c;
            EXPECT_LE(x + header->sectionSize(c), view) << where.toStdString() << " column " << c;
        }
        // "⚠️ 66% MATCH" and "✔ 100% MATCH" read whole.
        EXPECT_GE(header->sectionSize(tree_column::status),
                  static_cast<QAbstractItemView*>(tree())->sizeHintForColumn(tree_column::status))
            << where.toStdString();
        // The path takes what is left; nothing lies beyond the right edge.
        EXPECT_LE(header->length(), view) << where.toStdString();
        EXPECT_GT(header->sectionSize(tree_column::path), 0) << where.toStdString();
    }
};

TEST_F(LaptopWindow, EveryControlAndTheReadColumnsFitWithoutScrolling) {
    // 1280x720 too: the smallest common laptop screen.
    for (const QSize size : {QSize(1366, 768), QSize(1366, 690), QSize(1280, 720)}) {
        const QString where = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        show_at(size);
        ASSERT_EQ(window->size(), size) << where.toStdString() << ": the window needs more room";
        left_notebook()->setCurrentIndex(1);
        settle();
        expect_all_controls_whole(where + " DNP tab");
        left_notebook()->setCurrentIndex(0);
        settle();
        expect_all_controls_whole(where);
        expect_read_columns_whole(where);
    }
}

TEST_F(LaptopWindow, CarefulMatchingsReasonsFitToo) {
    auto* careful = window->findChild<QAbstractButton*>("chk_careful");
    ASSERT_TRUE(careful);
    QTest::mouseClick(careful, Qt::LeftButton, {}, QPoint(8, careful->height() / 2));
    ASSERT_TRUE(app->careful_matching);
    tree()->selectionModel()->select(tree_model()->index(0, tree_column::number),
                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ASSERT_TRUE(lbl_match_reasons()->isVisibleTo(window.get()));
    ASSERT_TRUE(lbl_match_reasons()->text().startsWith("🎯 SURE · ")) << lbl_match_reasons()->text().toStdString();
    for (const QSize size : {QSize(1366, 768), QSize(1280, 720)}) {
        const QString where = QStringLiteral("%1x%2 careful").arg(size.width()).arg(size.height());
        show_at(size);
        ASSERT_EQ(window->size(), size) << where.toStdString();
        expect_all_controls_whole(where);
        expect_read_columns_whole(where);
    }
}

TEST_F(LaptopWindow, ALongStatusIsShortenedNotWidened) {
    show_at(QSize(1366, 768));
    const QString status = QStringLiteral("🟢 Loaded 1,234,567 Tracks (BPM/Key Ready) from VirtualDJ and Lexicon");
    app->set_status(status, QStringLiteral("#3fb950"));
    settle();
    EXPECT_EQ(window->width(), 1366);
    EXPECT_LE(window->minimumSizeHint().width(), 1366);
    EXPECT_EQ(lbl_db_status()->text(), status);
    expect_all_controls_whole(QStringLiteral("long status"));
    // The whole text is at hand when it does not fit.
    lbl_db_status()->repaint();
    EXPECT_EQ(lbl_db_status()->toolTip(), status);

    // A short text needs no tooltip.
    app->set_status(QStringLiteral("🟢 Loaded 4 Tracks in Memory"), QStringLiteral("#3fb950"));
    settle();
    lbl_db_status()->repaint();
    EXPECT_TRUE(lbl_db_status()->toolTip().isEmpty());
}

TEST_F(LaptopWindow, WithRoomEnoughTheFullMeasuresHold) {
    show_at(QSize(1920, 1080));
    auto* left = window->findChild<QFrame*>("left_column");
    auto* right = window->findChild<QFrame*>("right_column");
    ASSERT_TRUE(left && right);
    // The left column holds Hack List, the careful matching box and Clear
    // Input in one row.
    EXPECT_EQ(left->width(), 440);
    EXPECT_EQ(right->width(), 380);
    EXPECT_EQ(window->findChild<QWidget*>("top_bar")->mapTo(window.get(), QPoint(0, 0)), QPoint(15, 15));
    const int full_button = button("📋 Copy List (Socials)")->height();
    expect_all_controls_whole(QStringLiteral("1920x1080"));
    expect_read_columns_whole(QStringLiteral("1920x1080"));
    for (int c : {0, 2, 3, 4, 5, 6}) EXPECT_EQ(tree()->columnWidth(c), kTreeColumns[c].width) << c;
    EXPECT_GE(tree()->columnWidth(tree_column::status), kTreeColumns[tree_column::status].width);

    // The DJ may drag any column; a laptop screen asks for tighter measures.
    for (int c = 0; c < kTreeColumnCount; ++c)
        EXPECT_EQ(tree()->horizontalHeader()->sectionResizeMode(c), QHeaderView::Interactive) << c;
    show_at(QSize(1366, 768));
    EXPECT_LT(button("📋 Copy List (Socials)")->height(), full_button);
    // ...and back.
    show_at(QSize(1920, 1080));
    EXPECT_EQ(left->width(), 440);
    EXPECT_EQ(chk_careful()->geometry().center().y(), button("Hack List ⚡")->geometry().center().y());
    EXPECT_EQ(button("📋 Copy List (Socials)")->height(), full_button);
    EXPECT_EQ(tree()->columnWidth(tree_column::request), kTreeColumns[tree_column::request].width);
}

TEST(ShareWidth, EachPartGivesInProportionToWhatItCanGive) {
    const std::vector<WidthRoom> parts = {{40, 40}, {180, 100}, {220, 110}, {250, 150}};
    const struct {
        int total;
        std::vector<int> widths;
    } cases[] = {
        {1000, {40, 180, 220, 250}},  // room enough: as wanted
        {690, {40, 180, 220, 250}},   // exactly enough
        {600, {40, 156, 186, 218}},   // 90 short: given 24, 34 and 32, for 80, 110 and 100 to give
        {400, {40, 100, 110, 150}},   // all at their least
        {100, {40, 100, 110, 150}},   // never below it
    };
    for (const auto& c : cases) {
        const std::vector<int> widths = share_width(parts, c.total);
        EXPECT_EQ(widths, c.widths) << c.total;
        if (c.total >= 400 && c.total <= 690) {
            EXPECT_EQ(std::accumulate(widths.begin(), widths.end(), 0), c.total) << c.total;
        }
    }
    EXPECT_TRUE(share_width({}, 100).empty());
}

}  // namespace
}  // namespace djv::test
