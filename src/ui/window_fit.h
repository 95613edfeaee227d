#pragma once
// How the main window gives way on a small screen. With room enough it is
// laid out at its full measures. On a laptop screen it turns compact (tighter
// gaps, paddings and margins), the side columns narrow as far as their
// contents allow, and the table's columns share what is left, so that every
// control stays in view without scrolling and the columns the DJ reads stay
// whole.

#include <QMargins>
#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

class QBoxLayout;
class QGridLayout;
class QLayout;
class QSpacerItem;
class QTableView;
class QWidget;

namespace djv {

// A part of a row of widths: what it has with room enough, and the least it
// gives way to.
struct WidthRoom {
    int wanted;
    int least;
};

// Shares `total` among the parts: each its wanted width when they all fit;
// otherwise each gives up width in proportion to what it can give (wanted
// minus least), never going below its least. The widths add up to `total`
// whenever it lies between the sums of the leasts and of the wanted widths.
std::vector<int> share_width(const std::vector<WidthRoom>& parts, int total);

class WindowFit : public QObject {
    Q_OBJECT
public:
    // Follows the size of `window` (the main window).
    explicit WindowFit(QWidget* window);

    // --- what gives way, registered while the window is built ---
    // A gap in a box layout, added at its full size.
    void gap(QBoxLayout* box, int full, int compact);
    // A layout's margins, set to their full size now.
    void margins(QLayout* layout, QMargins full, QMargins compact);
    void spacing(QGridLayout* grid, int full, int compact);
    void minimum_height(QWidget* widget, int full, int compact);
    // The frame whose buttons take the compact padding of the style sheet.
    void set_frame(QWidget* main_frame, QWidget* content);
    // The side columns with their full widths; `right_content` is what the
    // right column holds (its own size decides how narrow the column may go).
    void set_columns(QWidget* left, int left_full, QWidget* right, int right_full, QWidget* right_content);
    // Lines that a selected track may add to the inspector, on top of what
    // it shows empty: the height is measured with the empty inspector.
    void set_extra_height(int pixels) { extra_height_ = pixels; }
    void set_table(QTableView* tree);

    bool compact() const { return compact_; }
    // Told when the layout turns compact or full again, before the side
    // columns are measured for their least widths.
    void on_compact_change(std::function<void(bool compact)> observer) { compact_observer_ = std::move(observer); }
    // Lays the window out for its current size.
    void fit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Gap {
        QBoxLayout* box;
        QSpacerItem* item;
        int full, compact;
    };
    struct Margins {
        QLayout* layout;
        QMargins full, compact;
    };
    struct Spacing {
        QGridLayout* grid;
        int full, compact;
    };
    struct MinimumHeight {
        QPointer<QWidget> widget;
        int full, compact;
    };

    void set_compact(bool compact);
    // What the full layout needs around and beside the centre, measured
    // once while the window is still laid out in full.
    void measure_full();
    int gaps_between_columns() const;
    // What the centre column needs at least: the table's columns at their
    // least widths.
    int centre_least() const;
    std::vector<WidthRoom> table_columns() const;
    void fit_table();

    QWidget* window_;
    QWidget* main_frame_ = nullptr;
    QWidget* content_ = nullptr;
    QWidget* left_ = nullptr;
    QWidget* right_ = nullptr;
    QWidget* right_content_ = nullptr;
    int left_full_ = 0, right_full_ = 0;
    int extra_height_ = 0;
    struct {
        int height = -1;       // the least window height for the full layout
        int around_width = 0;  // margins and gaps beside the three columns
    } full_;
    QTableView* tree_ = nullptr;
    int fitted_table_width_ = -1;
    bool compact_ = false;
    std::function<void(bool)> compact_observer_;
    std::vector<Gap> gaps_;
    std::vector<Margins> margins_;
    std::vector<Spacing> spacings_;
    std::vector<MinimumHeight> heights_;
};

}  // namespace djv
