#include "ui/window_fit.h"

#include "ui/tracklist_model.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QSpacerItem>
#include <QStyle>
#include <QTableView>

#include <algorithm>
#include <numeric>

namespace djv {

std::vector<int> share_width(const std::vector<WidthRoom>& parts, int total) {
    std::vector<int> widths;
    widths.reserve(parts.size());
    long long wanted = 0, slack = 0;
    for (const WidthRoom& p : parts) {
        wanted += p.wanted;
        slack += std::max(0, p.wanted - p.least);
    }
    const long long deficit = std::min(std::max(0LL, wanted - total), slack);
    // Each part gives up its share of the deficit; shares are cut from the
    // running sum so that they add up to the deficit exactly.
    long long given_before = 0, slack_before = 0;
    for (const WidthRoom& p : parts) {
        slack_before += std::max(0, p.wanted - p.least);
        const long long given_until = slack > 0 ? deficit * slack_before / slack : 0;
        widths.push_back(p.wanted - static_cast<int>(given_until - given_before));
        given_before = given_until;
    }
    return widths;
}

namespace {

// The path column gives way before any other and keeps at least this much
// (it elides in the middle, so both ends of the path stay readable).
constexpr int kPathLeast = 80;

// How far the shrinking columns go when even their least widths do not fit.
constexpr int kBelowLeast = 50;

// What each column shows whole at least; the others keep their width.
int column_least(int column) {
    switch (column) {
    case tree_column::artist: return 100;
    case tree_column::title: return 110;
    case tree_column::request: return 150;  // what the client asked for
    default: return -1;
    }
}

int frame_extra_width(const QWidget* w) { return w->width() - w->contentsRect().width(); }
int frame_extra_height(const QWidget* w) { return w->height() - w->contentsRect().height(); }

}  // namespace

WindowFit::WindowFit(QWidget* window) : QObject(window), window_(window) { window_->installEventFilter(this); }

void WindowFit::gap(QBoxLayout* box, int full, int compact) {
    auto* item = new QSpacerItem(0, 0);
    box->addItem(item);
    gaps_.push_back({box, item, full, compact});
    const bool across = box->direction() == QBoxLayout::LeftToRight || box->direction() == QBoxLayout::RightToLeft;
    if (across)
        item->changeSize(full, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    else
        item->changeSize(0, full, QSizePolicy::Minimum, QSizePolicy::Fixed);
}

void WindowFit::margins(QLayout* layout, QMargins full, QMargins compact) {
    layout->setContentsMargins(full);
    margins_.push_back({layout, full, compact});
}

void WindowFit::spacing(QGridLayout* grid, int full, int compact) {
    grid->setHorizontalSpacing(full);
    grid->setVerticalSpacing(full);
    spacings_.push_back({grid, full, compact});
}

void WindowFit::minimum_height(QWidget* widget, int full, int compact) {
    widget->setMinimumHeight(full);
    heights_.push_back({widget, full, compact});
}

void WindowFit::set_frame(QWidget* main_frame, QWidget* content) {
    main_frame_ = main_frame;
    content_ = content;
}

void WindowFit::set_columns(QWidget* left, int left_full, QWidget* right, int right_full, QWidget* right_content) {
    left_ = left;
    right_ = right;
    right_content_ = right_content;
    left_full_ = left_full;
    right_full_ = right_full;
    left_->setFixedWidth(left_full_);
    right_->setFixedWidth(right_full_);
}

void WindowFit::set_table(QTableView* tree) {
    tree_ = tree;
    tree_->viewport()->installEventFilter(this);
}

bool WindowFit::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize) {
        if (watched == window_)
            fit();
        else if (tree_ && watched == tree_->viewport())
            fit_table();
    }
    return false;
}

void WindowFit::fit() {
    if (!main_frame_ || !left_ || !right_) return;
    const QSize size = window_->size();
    measure_full();

    // The full layout holds when the centre keeps its least width between
    // the side columns at their full widths, and the columns are as tall as
    // the inspector and the batch tools need.
    const int full_centre = size.width() - full_.around_width - left_full_ - right_full_;
    const bool narrow = full_centre < centre_least();
    set_compact(narrow || size.height() < full_.height);

    int left = left_full_, right = right_full_;
    if (narrow) {
        const int frame = main_frame_->layout()->contentsMargins().left() +
                          main_frame_->layout()->contentsMargins().right() + frame_extra_width(main_frame_);
        const int room = size.width() - frame - gaps_between_columns() - centre_least();
        const int left_least = left_->layout()->minimumSize().width() + frame_extra_width(left_);
        const int right_least = right_content_->minimumSizeHint().width() + frame_extra_width(right_);
        const auto widths = share_width(
            {{left_full_, std::min(left_full_, left_least)}, {right_full_, std::min(right_full_, right_least)}}, room);
        left = widths[0];
        right = widths[1];
    }
    // Setting a width asks for a new layout; only a change does.
    if (left_->minimumWidth() != left || left_->maximumWidth() != left) left_->setFixedWidth(left);
    if (right_->minimumWidth() != right || right_->maximumWidth() != right) right_->setFixedWidth(right);
}

void WindowFit::measure_full() {
    if (full_.height >= 0 || compact_) return;
    // Measured once, from the full layout: the bars, margins and gaps around
    // the columns, and the taller of the two side columns' contents.
    auto* main_layout = main_frame_->layout();
    const int around =
        main_layout->minimumSize().height() - content_->minimumSizeHint().height() + frame_extra_height(main_frame_);
    const int left = left_->layout()->minimumSize().height() + frame_extra_height(left_);
    const int right = right_content_->minimumSizeHint().height() + frame_extra_height(right_) + extra_height_;
    full_.height = around + std::max(left, right);
    full_.around_width = main_layout->contentsMargins().left() + main_layout->contentsMargins().right() +
                         frame_extra_width(main_frame_) + gaps_between_columns();
}

int WindowFit::gaps_between_columns() const {
    int gaps = 0;
    for (int i = 0; i < content_->layout()->count(); ++i)
        if (QSpacerItem* s = content_->layout()->itemAt(i)->spacerItem()) gaps += s->sizeHint().width();
    return gaps;
}

void WindowFit::set_compact(bool compact) {
    if (compact == compact_) return;
    compact_ = compact;
    for (const Gap& g : gaps_) {
        const int size = compact ? g.compact : g.full;
        const bool across =
            g.box->direction() == QBoxLayout::LeftToRight || g.box->direction() == QBoxLayout::RightToLeft;
        if (across)
            g.item->changeSize(size, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
        else
            g.item->changeSize(0, size, QSizePolicy::Minimum, QSizePolicy::Fixed);
        g.box->invalidate();
    }
    for (const Margins& m : margins_) m.layout->setContentsMargins(compact ? m.compact : m.full);
    for (const Spacing& s : spacings_) {
        s.grid->setHorizontalSpacing(compact ? s.compact : s.full);
        s.grid->setVerticalSpacing(compact ? s.compact : s.full);
    }
    for (const MinimumHeight& h : heights_)
        if (h.widget) h.widget->setMinimumHeight(compact ? h.compact : h.full);
    // The style sheet gives the buttons under a compact frame less padding.
    main_frame_->setProperty("djvCompact", compact);
    for (QWidget* w : main_frame_->findChildren<QWidget*>()) {
        if (!qobject_cast<QPushButton*>(w) && !qobject_cast<QComboBox*>(w)) continue;
        w->style()->unpolish(w);
        w->style()->polish(w);
        w->updateGeometry();
    }
    if (compact_observer_) compact_observer_(compact);
}

std::vector<WidthRoom> WindowFit::table_columns() const {
    // The status column is as wide as its longest text in the table's font
    // (a fixed 100 pixels cut "⚠️ 85% MATCH" short in most fonts).
    const QFontMetrics fm(tree_->font());
    int status = 0;
    for (const char* text : {"✔ 100% MATCH", "⚠️ 88% MATCH", "⚠️ MANUAL", "✖ MISSING", "🚫 DNP", "✔ SURE",
                             "⚠️ CHECK", "💬 NOT A SONG"})
        status = std::max(status, fm.horizontalAdvance(QString::fromUtf8(text)));
    status += 2 * (tree_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree_) + 1) + 8;

    std::vector<WidthRoom> columns;
    // Every column but the path, which is last and takes the rest.
    for (int c = 0; c < tree_column::path; ++c) {
        int wanted = kTreeColumns[c].width;
        if (c == tree_column::status) wanted = std::max(wanted, status);
        const int least = column_least(c);
        columns.push_back({wanted, least < 0 ? wanted : std::min(least, wanted)});
    }
    return columns;
}

int WindowFit::centre_least() const {
    if (!tree_) return 0;
    int least = kPathLeast + tree_->verticalScrollBar()->sizeHint().width() + 2 * tree_->frameWidth();
    for (const WidthRoom& c : table_columns()) least += c.least;
    return least;
}

void WindowFit::fit_table() {
    const int width = tree_->viewport()->width();
    if (width == fitted_table_width_) return;
    fitted_table_width_ = width;
    // Only a change of the table's width refits the columns: a width the DJ
    // dragged stays until then.
    const std::vector<WidthRoom> columns = table_columns();
    const int room = width - kPathLeast;
    std::vector<int> widths = share_width(columns, room);
    if (std::accumulate(widths.begin(), widths.end(), 0) > room) {
        // Narrower than any screen this is meant for: rather than push the
        // path out of view, the shrinking columns go on below their least.
        std::vector<WidthRoom> tighter;
        for (const WidthRoom& c : columns)
            tighter.push_back({c.least, c.least < c.wanted ? std::min(c.least, kBelowLeast) : c.least});
        widths = share_width(tighter, room);
    }
    for (int c = 0; c < static_cast<int>(widths.size()); ++c) tree_->setColumnWidth(c, widths[c]);
    // The stretched last column never goes below the width it was last
    // given, so it is given its least and stretches from there.
    tree_->setColumnWidth(tree_column::path, kPathLeast);
}

}  // namespace djv
