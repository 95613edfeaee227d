#include "ui/main_window.h"

#include "app/dj_vantorel.h"
#include "ui/elided_label.h"
#include "ui/sources_editor.h"
#include "ui/theme.h"
#include "ui/tracklist_model.h"
#include "ui/tree_bindings.h"
#include "ui/window_fit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStyleFactory>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace djv {

namespace {

// The text of a multi-line box exactly as typed or pasted.
std::string box_text(const QPlainTextEdit* box) {
    // toPlainText() would turn no-break spaces into spaces and U+2028 into
    // line breaks; only the separator between the box's blocks is a line.
    QString text = box->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text.toStdString();
}

// The look is stored as a dynamic property instead of a style sheet on the frame. A style sheet
// that selects on a property reads it when the widget is polished, so it is set at creation;
// changing it on a visible frame would need a fresh polish.
QFrame* make_frame(const char* look, QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setProperty("djvLook", QString::fromLatin1(look));
    return frame;
}

// The label is made without a parent: the layout it is added to gives it one, and with that an
// owner. A label that never reaches a layout has to be deleted by its caller.
QLabel* make_label(const QString& text, const QString& fg, const QString& bg, int size, bool bold = false,
                   bool italic = false) {
    auto* label = new QLabel(text);
    style_label(label, fg, bg, size, bold, italic);
    return label;
}

// A box layout on `w` with the given margins and no spacing of its own:
// every gap in this window is placed explicitly.
template <typename Box>
Box* stack_in(QWidget* w, QMargins margins = {}) {
    // Constructing the box with `w` installs it as the layout of `w`, which then owns it, so `w`
    // must not have a layout yet. Margins left out are zero on all four sides, not the style's
    // defaults.
    auto* box = new Box(w);
    box->setContentsMargins(margins);
    box->setSpacing(0);
    return box;
}

// A widget with extra space around it inside a box layout.
QWidget* padded(QWidget* w, int left, int top, int right, int bottom) {
    // The holder has no parent until the caller adds it to a layout, while `w` becomes its child
    // here. Callers that want other margins later reach them through the holder's layout().
    auto* holder = new QWidget;
    holder->setAttribute(Qt::WA_TranslucentBackground);
    stack_in<QVBoxLayout>(holder, QMargins(left, top, right, bottom))->addWidget(w);
    return holder;
}

// Both colours go into the style sheet as text, and the text colour is parsed by QColor as well,
// so `fg` has to be in a form that both understand, such as #c9d1d9. The scroll bar is on by
// default here; a caller may change that policy afterwards.
QPlainTextEdit* make_text_box(const QString& bg, const QString& fg) {
    auto* box = new QPlainTextEdit;
    box->setStyleSheet(QStringLiteral("QPlainTextEdit { background-color: %1; color: %2; font-size: 11pt; "
                                      "border: none; selection-background-color: #1f6feb; }")
                           .arg(bg, fg));
    QPalette pal = box->palette();
    pal.setColor(QPalette::Text, QColor(fg));
    box->setPalette(pal);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // It fills its holder; four lines is the least it gives up to a small screen.
    box->setMinimumHeight(QFontMetrics(box->font()).lineSpacing() * 4);
    return box;
}

// Paths elide in the middle: the start of the folder and the file name stay
// in view.
// "Hack List ⚡", the careful matching box and "🗑️ Clear Input" in one row
// in the full layout; in the compact one (a laptop screen) the box takes a
// line of its own just above the two buttons, so that its label is never
// cut short and the column may narrow.
class PasteButtonRow : public QObject {
public:
    // Being a child of `holder`, the object lives as long as the row it arranges, so its creator
    // need not keep a pointer. Two things lead to arrange(): the holder being resized or shown,
    // and a change of the compact mode. The last call here places the three widgets in the grid
    // for the first time.
    PasteButtonRow(QWidget* holder, QGridLayout* grid, QWidget* hack, QWidget* box, QWidget* clear, WindowFit* fit)
        : QObject(holder), holder_(holder), grid_(grid), hack_(hack), box_(box), clear_(clear), fit_(fit) {
        holder->installEventFilter(this);
        fit->on_compact_change([this](bool) { arrange(); });
        arrange();
    }

    // Watches without consuming: false lets the holder handle its own resize and show events as
    // usual.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == holder_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) arrange();
        return false;
    }

private:
    // Chooses between one row and two, and rebuilds the grid only when the choice differs from the
    // last one. It is called for each resize of the holder, so the usual run ends at the early
    // return.
    void arrange() {
        const QMargins m = grid_->contentsMargins();
        // The width one row takes: three size hints, the two gaps between them and the side
        // margins. With hints of 110, 150 and 100, a spacing of 5 and no margins that is 360 + 10
        // = 370, so a holder of 370 keeps one row and one of 369 gets two. The hints are asked
        // again on each call, so a changed font or text counts.
        const int needed = hack_->sizeHint().width() + box_->sizeHint().width() + clear_->sizeHint().width() +
                           2 * grid_->horizontalSpacing() + m.left() + m.right();
        // Before the first layout the holder has no width yet: the full
        // layout (measured once, from its first pass) has the one row.
        const bool laid_out = holder_->isVisible() && holder_->width() > 0;
        // Compact mode gives two rows at any width. In the full mode a holder not yet laid out
        // gets one row, and after that its real width decides.
        const bool one_row = !fit_->compact() && (!laid_out || holder_->width() >= needed);
        // Rebuilding invalidates the layouts, which can bring another resize; stopping when
        // nothing changes keeps that from going round in circles. arranged_ is needed as well
        // because one_row_ starts as false: a window that begins compact would otherwise look
        // finished here and its widgets would never enter the grid.
        if (arranged_ && one_row == one_row_) return;
        arranged_ = true;
        one_row_ = one_row;
        // Taking a widget out of the grid neither deletes it nor changes its parent. On the first
        // pass none of them is in the grid yet, and removing them then does nothing.
        for (QWidget* w : {hack_, box_, clear_}) grid_->removeWidget(w);
        // A grid keeps the stretch of a column after its widgets have left, so the old factors are
        // cleared before the new arrangement sets its own.
        for (int c = 0; c < 3; ++c) grid_->setColumnStretch(c, 0);
        if (one_row) {
            grid_->addWidget(hack_, 0, 0);
            grid_->addWidget(box_, 0, 1);
            grid_->addWidget(clear_, 0, 2);
            // Spare width goes to the first button; the box and the clear button stay near their
            // own size.
            grid_->setColumnStretch(0, 1);
        } else {
            // The box spans both button columns, so its long label is measured against the two
            // together and does not widen one button alone.
            grid_->addWidget(box_, 0, 0, 1, 2);
            grid_->addWidget(hack_, 1, 0);
            grid_->addWidget(clear_, 1, 1);
            grid_->setColumnStretch(0, 1);
        }
        // The column's least width follows the arrangement: every layout
        // up to the window measures anew when next asked.
        for (QWidget* w = holder_; w; w = w->parentWidget()) {
            if (w->layout()) w->layout()->invalidate();
            w->updateGeometry();
        }
    }

    QWidget* holder_;
    QGridLayout* grid_;
    QWidget *hack_, *box_, *clear_;
    WindowFit* fit_;
    // one_row_ means something only once arranged_ is true.
    bool arranged_ = false, one_row_ = false;
};

// Used for the path column alone. The view passes its own elide mode, which is set to the right
// for this table, in the style option; it is replaced here for the items this delegate draws, and
// the other columns keep theirs.
class MiddleElideDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->textElideMode = Qt::ElideMiddle;
    }
};

// Headings of narrow columns end in "…" instead of being cut at both ends
// (the style sheet draws a centred heading clipped, not shortened).
class ElidingHeader : public QHeaderView {
public:
    using QHeaderView::QHeaderView;

protected:
    // The base class first fills in the full heading. Only the text in this style option is
    // shortened after that, so the model keeps the whole heading and a widened column shows it
    // again.
    void initStyleOptionForIndex(QStyleOptionHeader* option, int logical_index) const override {
        QHeaderView::initStyleOptionForIndex(option, logical_index);
        // The style sheet's padding of 4 on each side and its 1 px border.
        const int room = sectionSize(logical_index) - 2 * 4 - 1;
        // A section 60 px wide leaves 60 - 8 - 1 = 51 px for the text. A section under 9 px would
        // give a negative room, which is raised to 0.
        option->text = fontMetrics().elidedText(option->text, Qt::ElideRight, std::max(0, room));
    }
};

}  // namespace

void MainWindow::setup_ui() {
    // Theme.
    if (auto* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) QApplication::setStyle(fusion);
    QApplication::setPalette(application_palette());
    qApp->setStyleSheet(application_style_sheet());

    auto* main_frame = make_frame("window", this);
    setCentralWidget(main_frame);
    auto* main_layout = stack_in<QVBoxLayout>(main_frame);
    // Full measures where the screen has room; tighter ones on a laptop.
    auto* fit = new WindowFit(this);
    fit->margins(main_layout, QMargins(15, 15, 15, 15), QMargins(8, 8, 8, 8));

    // --- Top bar ---
    auto* top_bar = make_frame("panel", main_frame);
    top_bar->setObjectName(QStringLiteral("top_bar"));
    auto* top = stack_in<QHBoxLayout>(top_bar);
    fit->margins(top, QMargins(0, 10, 0, 10), QMargins(0, 4, 0, 4));
    // Status texts can be long (a database scan names what it loaded); the
    // label shortens them rather than pushing the window past the screen.
    lbl_db_status = new ElidedLabel(tr("No Music Loaded"));
    style_label(lbl_db_status, QStringLiteral("#ff7b72"), QStringLiteral("#161b22"), 14, true);
    lbl_db_status->setObjectName(QStringLiteral("lbl_db_status"));
    fit->gap(top, 15, 6);
    auto* status_holder = padded(lbl_db_status, 0, 5, 0, 5);
    fit->margins(status_holder->layout(), QMargins(0, 5, 0, 5), QMargins(0, 1, 0, 1));
    top->addWidget(status_holder);
    btn_cancel_work = make_button(tr("Cancel"), "Dark.TButton", top_bar);
    btn_cancel_work->setObjectName(QStringLiteral("btn_cancel_work"));
    // Never given the keyboard focus: the space bar that previews a track
    // must not cancel a copy when the table is turned off under it.
    btn_cancel_work->setFocusPolicy(Qt::NoFocus);
    btn_cancel_work->hide();
    fit->gap(top, 10, 4);
    top->addWidget(btn_cancel_work);
    fit->gap(top, 5, 2);
    auto* btn_folder = make_button(tr("📁 Open Music Library Folder"), "Blue.TButton", top_bar);
    top->addWidget(btn_folder);
    fit->gap(top, 15, 6);
    auto* btn_databases = make_button(tr("🔄 Scan VDJ / Lexicon"), "Dark.TButton", top_bar);
    top->addWidget(btn_databases);
    fit->gap(top, 15, 6);
    auto* btn_other_libraries = make_button(tr("📚 Other DJ Libraries"), "Dark.TButton", top_bar);
    top->addWidget(btn_other_libraries);
    // A long status never lets the two groups of buttons touch.
    fit->gap(top, 15, 6);
    top->addStretch(1);
    auto* btn_save_gig = make_button(tr("💾 Save Gig Archive"), "Blue.TButton", top_bar);
    top->addWidget(btn_save_gig);
    auto* btn_load_gig = make_button(tr("📂 Load Gig"), "Dark.TButton", top_bar);
    top->addWidget(btn_load_gig);
    fit->gap(top, 30, 10);
    auto* btn_guide = make_button(tr("📖 App Guide"), "Teal.TButton", top_bar);
    top->addWidget(btn_guide);
    fit->gap(top, 15, 6);
    main_layout->addWidget(top_bar);
    fit->gap(main_layout, 15, 8);

    // --- Content area: left 360, centre, right 380 ---
    auto* content = make_frame("window", main_frame);
    auto* columns = stack_in<QHBoxLayout>(content);
    main_layout->addWidget(content, 1);

    auto* left_column = make_frame("window", content);
    left_column->setObjectName(QStringLiteral("left_column"));
    // The side columns are as tall as the content area whatever they hold:
    // their contents never make the window taller than the screen.
    left_column->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
    auto* left_layout = stack_in<QVBoxLayout>(left_column);
    left_notebook = new QTabWidget(left_column);
    left_notebook->setObjectName(QStringLiteral("left_notebook"));
    left_layout->addWidget(left_notebook);

    auto* right_column = make_frame("panel", content);
    right_column->setObjectName(QStringLiteral("right_column"));
    right_column->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);

    auto* centre_column = make_frame("window", content);
    centre_column->setObjectName(QStringLiteral("centre_column"));
    centre_column->setMinimumWidth(0);
    centre_column->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);

    columns->addWidget(left_column);
    fit->gap(columns, 10, 6);
    columns->addWidget(centre_column, 1);
    fit->gap(columns, 10, 6);
    columns->addWidget(right_column);

    // --- Requests tab ---
    auto* requests_tab = make_frame("window", left_notebook);
    auto* requests = stack_in<QVBoxLayout>(requests_tab);

    auto* forms_panel = make_frame("panel", requests_tab);
    auto* forms = stack_in<QVBoxLayout>(forms_panel);
    fit->margins(forms, QMargins(10, 10, 10, 10), QMargins(6, 6, 6, 6));
    forms->addWidget(
        make_label(tr("DJ Intelligence / Forms"), QStringLiteral("#3fb950"), QStringLiteral("#161b22"), 11, true));
    fit->gap(forms, 10, 4);
    auto* btn_dji = make_button(tr("🌐 Open DJ Intelligence"), "Blue.TButton", forms_panel);
    forms->addWidget(btn_dji);
    fit->gap(forms, 5, 3);
    auto* btn_csv = make_button(tr("📥 Import CSV (DJI / Spotify)"), "Green.TButton", forms_panel);
    forms->addWidget(btn_csv);
    fit->gap(forms, 5, 3);
    auto* btn_pdf = make_button(tr("📄 Upload Client PDF"), "Orange.TButton", forms_panel);
    forms->addWidget(btn_pdf);
    fit->gap(requests, 10, 6);
    requests->addWidget(forms_panel);
    fit->gap(requests, 10, 6);

    auto* paste_panel = make_frame("panel", requests_tab);
    auto* paste = stack_in<QVBoxLayout>(paste_panel);
    fit->margins(paste, QMargins(10, 10, 10, 10), QMargins(6, 6, 6, 6));
    paste->addWidget(
        make_label(tr("Paste Text / Links / Spotify"), QStringLiteral("#58a6ff"), QStringLiteral("#161b22"), 11, true));
    fit->gap(paste, 10, 4);
    auto* input_holder = make_frame("field", paste_panel);
    auto* input_layout = stack_in<QVBoxLayout>(input_holder);
    txt_input = make_text_box(QStringLiteral("#0a0c10"), QStringLiteral("#c9d1d9"));
    txt_input->setObjectName(QStringLiteral("txt_input"));
    input_layout->addWidget(txt_input);
    paste->addWidget(input_holder, 1);
    fit->gap(paste, 10, 4);
    auto* paste_buttons = make_frame("plain-panel", paste_panel);
    auto* paste_controls = new QGridLayout(paste_buttons);
    paste_controls->setContentsMargins(0, 0, 0, 0);
    fit->spacing(paste_controls, 5, 3);
    // How the requests are matched: the next ones, and those in the list
    // again when it changes. Between the two buttons, for the keyboard too.
    chk_careful = new QCheckBox(tr("🎯 Careful matching"), paste_buttons);
    chk_careful->setObjectName(QStringLiteral("chk_careful"));
    chk_careful->setAccessibleName(tr("Careful matching"));
    chk_careful->setAccessibleDescription(
        tr("Match requests carefully: each row shows SURE, CHECK, MISSING or NOT A SONG"));
    chk_careful->setToolTip(
        tr("Match each request carefully and say how sure the match is:\n"
           "SURE, CHECK, MISSING or NOT A SONG, with the reasons in the inspector."));
    chk_careful->setStyleSheet(QStringLiteral(
        "QCheckBox { color: #c9d1d9; font-size: 10pt; font-weight: bold; spacing: 6px; background-color: transparent; }"
        "QCheckBox::indicator { width: 13px; height: 13px; border: 2px solid #8b949e; border-radius: 3px; "
        "background-color: #0d1117; }"
        "QCheckBox::indicator:hover { border-color: #58a6ff; }"
        "QCheckBox::indicator:checked { background-color: #2ea043; border-color: #3fb950; }"));
    chk_careful->setCursor(Qt::PointingHandCursor);
    chk_careful->setChecked(app_->careful_matching);
    auto* btn_hack = make_button(tr("Hack List ⚡"), "Blue.TButton", paste_buttons);
    auto* btn_clear_input = make_button(tr("🗑️ Clear Input"), "Dark.TButton", paste_buttons);
    new PasteButtonRow(paste_buttons, paste_controls, btn_hack, chk_careful, btn_clear_input, fit);
    QWidget::setTabOrder(btn_hack, chk_careful);
    QWidget::setTabOrder(chk_careful, btn_clear_input);
    paste->addWidget(paste_buttons);
    requests->addWidget(paste_panel, 1);
    left_notebook->addTab(requests_tab, tr("📥 Requests"));

    // --- DNP tab ---
    auto* dnp_tab = make_frame("window", left_notebook);
    auto* dnp = stack_in<QVBoxLayout>(dnp_tab);
    fit->gap(dnp, 10, 6);
    dnp->addWidget(
        make_label(tr("Paste Do Not Play List:"), QStringLiteral("#ff7b72"), QStringLiteral("#0d1117"), 11, true));
    fit->gap(dnp, 5, 3);
    txt_dnp = make_text_box(QStringLiteral("#1a0e11"), QStringLiteral("#ff7b72"));
    txt_dnp->setObjectName(QStringLiteral("txt_dnp"));
    txt_dnp->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    dnp->addWidget(txt_dnp, 1);
    fit->gap(dnp, 10, 4);
    auto* btn_dnp = make_button(tr("Update DNP Enforcer"), "Red.TButton", dnp_tab);
    dnp->addWidget(btn_dnp);
    left_notebook->addTab(dnp_tab, tr("🚫 DNP"));
    left_notebook->setCurrentIndex(0);

    // --- Right column: inspector and batch tools ---
    // On a screen too short for the inspector and the batch tools, the
    // column scrolls instead of cutting the tools off.
    auto* right_outer = stack_in<QVBoxLayout>(right_column);
    auto* right_scroll = new QScrollArea(right_column);
    right_scroll->setFrameShape(QFrame::NoFrame);
    right_scroll->setWidgetResizable(true);
    right_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    right_outer->addWidget(right_scroll);
    auto* right_inner = make_frame("plain-panel", right_scroll);
    right_scroll->setWidget(right_inner);
    auto* right_layout = stack_in<QVBoxLayout>(right_inner);
    inspector_frame = make_frame("panel", right_inner);
    inspector_frame->setObjectName(QStringLiteral("inspector_frame"));
    auto* insp = stack_in<QVBoxLayout>(inspector_frame);
    fit->margins(insp, QMargins(15, 15, 15, 15), QMargins(8, 8, 8, 8));
    const QString panel_bg = QStringLiteral("#161b22");
    insp->addWidget(make_label(tr("🎛️ TRACK MATCHER"), QStringLiteral("#58a6ff"), panel_bg, 12, true));
    fit->gap(insp, 10, 4);
    insp->addWidget(make_label(tr("REQUESTED TRACK:"), QStringLiteral("#8b949e"), panel_bg, 9, true));
    lbl_req_track = make_label(tr("Select a track..."), QStringLiteral("#ffffff"), panel_bg, 13, false, true);
    lbl_req_track->setObjectName(QStringLiteral("lbl_req_track"));
    insp->addWidget(lbl_req_track);
    fit->gap(insp, 10, 4);
    insp->addWidget(make_label(tr("CURRENT MATCH:"), QStringLiteral("#58a6ff"), panel_bg, 9, true));
    lbl_match_title = make_label(QString(), QStringLiteral("#56d364"), panel_bg, 16, true);
    lbl_match_title->setObjectName(QStringLiteral("lbl_match_title"));
    insp->addWidget(lbl_match_title);
    lbl_match_artist = make_label(QString(), QStringLiteral("#c9d1d9"), panel_bg, 14);
    lbl_match_artist->setObjectName(QStringLiteral("lbl_match_artist"));
    insp->addWidget(lbl_match_artist);
    insp->addSpacing(2);
    lbl_match_meta = make_label(QString(), QStringLiteral("#8b949e"), panel_bg, 11);
    lbl_match_meta->setObjectName(QStringLiteral("lbl_match_meta"));
    insp->addWidget(lbl_match_meta);
    lbl_match_reasons = make_label(QString(), QStringLiteral("#e3b341"), panel_bg, 10);
    lbl_match_reasons->setObjectName(QStringLiteral("lbl_match_reasons"));
    lbl_match_reasons->hide();
    insp->addWidget(lbl_match_reasons);
    fit->gap(insp, 10, 4);
    for (QLabel* wrapped : {lbl_req_track, lbl_match_title, lbl_match_artist, lbl_match_reasons}) {
        wrapped->setWordWrap(true);
        wrapped->setMaximumWidth(340);
        wrapped->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    insp->addWidget(make_label(tr("Alternative Matches in Library:"), QStringLiteral("#c9d1d9"), panel_bg, 10, true));
    fit->gap(insp, 5, 3);
    auto* alts_holder = make_frame("field", inspector_frame);
    auto* alts_layout = stack_in<QVBoxLayout>(alts_holder);
    list_alts = new QListWidget(alts_holder);
    list_alts->setObjectName(QStringLiteral("list_alts"));
    list_alts->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Five lines with room enough; three still show the best alternatives.
    const int alt_line = QFontMetrics(list_alts->font()).lineSpacing();
    fit->minimum_height(list_alts, alt_line * 5 + 6, alt_line * 3 + 6);
    // It asks for no more than those lines: the free height of the panel
    // goes to it anyway, and a taller wish would only make the column scroll.
    list_alts->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    alts_layout->addWidget(list_alts);
    insp->addWidget(alts_holder, 1);
    fit->gap(insp, 5, 3);
    auto* btn_apply = make_button(tr("✔ Apply Selected Match"), "Blue.TButton", inspector_frame);
    insp->addWidget(btn_apply);
    fit->gap(insp, 15, 6);

    auto* grid_holder = make_frame("plain-panel", inspector_frame);
    auto* grid = new QGridLayout(grid_holder);
    fit->margins(grid, QMargins(0, 4, 0, 4), QMargins(0, 2, 0, 2));
    fit->spacing(grid, 8, 4);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    source_combo = new QComboBox(grid_holder);
    source_combo->setObjectName(QStringLiteral("source_combo"));
    source_combo->setEditable(false);
    grid->addWidget(source_combo, 0, 0);
    auto* btn_search = make_button(tr("🔍 Search Online"), "Blue.TButton", grid_holder);
    grid->addWidget(btn_search, 0, 1);
    auto* btn_sources = make_button(tr("⚙️ Edit Online Sources"), "Dark.TButton", grid_holder);
    grid->addWidget(btn_sources, 1, 0, 1, 2);
    auto* btn_manual = make_button(tr("📂 Manual Link"), "Orange.TButton", grid_holder);
    grid->addWidget(btn_manual, 2, 0);
    auto* btn_preview = make_button(tr("▶️ Preview Audio"), "Green.TButton", grid_holder);
    grid->addWidget(btn_preview, 2, 1);
    insp->addWidget(grid_holder);
    show_sources();

    right_layout->addWidget(inspector_frame, 1);
    fit->gap(right_layout, 10, 6);

    tools_frame = make_frame("panel", right_inner);
    tools_frame->setObjectName(QStringLiteral("tools_frame"));
    auto* tools = stack_in<QVBoxLayout>(tools_frame);
    fit->margins(tools, QMargins(15, 15, 15, 15), QMargins(8, 8, 8, 8));
    tools->addWidget(make_label(tr("🛠 BATCH TOOLS"), QStringLiteral("#c9d1d9"), panel_bg, 11, true));
    fit->gap(tools, 5, 3);
    auto* btn_autolink = make_button(tr("⚡ Auto-Link from Downloads"), "Green.TButton", tools_frame);
    tools->addWidget(btn_autolink);
    fit->gap(tools, 10, 4);
    auto* btn_copy_list = make_button(tr("📋 Copy List (Socials)"), "Blue.TButton", tools_frame);
    tools->addWidget(btn_copy_list);
    fit->gap(tools, 10, 4);
    auto* btn_tmm = make_button(tr("🎵 Open TuneMyMusic Helper"), "Purple.TButton", tools_frame);
    tools->addWidget(btn_tmm);
    fit->gap(tools, 15, 6);
    auto* btn_clear_list = make_button(tr("🗑️ Clear Entire Tracklist"), "Red.TButton", tools_frame);
    tools->addWidget(btn_clear_list);
    right_layout->addWidget(tools_frame);
    // The left column is as wide as its button row with the careful
    // matching box in it.
    fit->set_columns(left_column, 440, right_column, 380, right_inner);

    // --- Centre: the tracklist table ---
    auto* centre_layout = stack_in<QVBoxLayout>(centre_column);
    tree = new QTableView(centre_column);
    tree->setObjectName(QStringLiteral("tree"));
    tree->setHorizontalHeader(new ElidingHeader(Qt::Horizontal, tree));
    tree_model = new TracklistModel(tree);
    tree->setModel(tree_model);
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setFocusPolicy(Qt::StrongFocus);
    tree->setShowGrid(false);
    tree->setWordWrap(false);
    tree->setTextElideMode(Qt::ElideRight);
    tree->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    tree->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    tree->verticalHeader()->hide();
    tree->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    tree->verticalHeader()->setDefaultSectionSize(35);
    tree->horizontalHeader()->setHighlightSections(false);
    // The DJ may drag any column wider or narrower; the path column takes
    // what the others leave.
    tree->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    tree->horizontalHeader()->setStretchLastSection(true);
    for (int c = 0; c < kTreeColumnCount; ++c) tree->setColumnWidth(c, kTreeColumns[c].width);
    tree->setItemDelegateForColumn(tree_column::path, new MiddleElideDelegate(tree));
    tree->setMinimumHeight(0);
    centre_layout->addWidget(tree);

    auto* bindings = new TreeBindings(
        *app_, [this](const QPoint& at) { show_context_menu(at); }, tree);
    tree->installEventFilter(bindings);
    tree->viewport()->installEventFilter(bindings);
    QObject::connect(tree->selectionModel(), &QItemSelectionModel::selectionChanged, app_,
                     [app = app_.data()]() { app->on_tree_select(); });
    // Only a double click of the left button applies an alternative.
    list_alts->viewport()->installEventFilter(new EventHook(list_alts, [this](QEvent* event) {
        if (event->type() != QEvent::MouseButtonDblClick) return false;
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
        command(QStringLiteral("act_apply_alt_match"))->trigger();
        return true;
    }));

    // The menu's entries run the commands of the same names; their texts
    // also name the table's own key or click for them.
    context_menu = new QMenu(tree);
    context_menu->setObjectName(QStringLiteral("context_menu"));
    context_menu->setTearOffEnabled(false);
    const auto menu_entry = [this](const QString& text, const char* name) {
        context_menu->addAction(text, command(QString::fromLatin1(name)), &QAction::trigger);
    };
    menu_entry(tr("▶️ Preview Audio (Spacebar)"), "act_toggle_audio_preview");
    menu_entry(tr("📂 Manual Link File (Double Click)"), "act_link_file_by_hand");
    menu_entry(tr("📁 Reveal File in OS"), "act_reveal_in_file_manager");
    context_menu->addSeparator();
    menu_entry(tr("❌ Remove Selected Track(s) (Del)"), "act_delete_selected_track");
    context_menu->addSeparator();
    menu_entry(tr("🔍 Search Selected Source"), "act_search_custom_source");

    // --- Bottom bar ---
    fit->gap(main_layout, 15, 8);
    auto* bottom_bar = make_frame("window", main_frame);
    bottom_bar->setObjectName(QStringLiteral("bottom_bar"));
    auto* bottom = stack_in<QHBoxLayout>(bottom_bar);
    auto* btn_vdj = make_button(tr("💾 Export to Virtual DJ (.m3u)"), "Purple.TButton", bottom_bar);
    bottom->addWidget(btn_vdj);
    fit->gap(bottom, 10, 4);
    auto* btn_audio = make_button(tr("📁 Export AUDIO to Desktop"), "Teal.TButton", bottom_bar);
    bottom->addWidget(btn_audio);
    fit->gap(bottom, 10, 4);
    auto* btn_dj_software = make_button(tr("🎚️ Export Playlist for DJ Software"), "Purple.TButton", bottom_bar);
    bottom->addWidget(btn_dj_software);
    fit->gap(bottom, 10, 4);
    bottom->addStretch(1);
    lbl_track_count = make_label(tr("Total Tracks: 0"), QStringLiteral("#58a6ff"), QStringLiteral("#0d1117"), 14, true);
    lbl_track_count->setObjectName(QStringLiteral("lbl_track_count"));
    fit->gap(bottom, 20, 6);
    bottom->addWidget(lbl_track_count);
    fit->gap(bottom, 20, 6);
    auto* btn_spotify = make_button(tr("🟢 Connect & Export to Spotify"), "Green.TButton", bottom_bar);
    bottom->addWidget(btn_spotify);
    main_layout->addWidget(bottom_bar);

    // A selected track's request and title may each take a second line, and
    // careful matching adds a line of reasons.
    for (QWidget* w : {static_cast<QWidget*>(lbl_req_track), static_cast<QWidget*>(lbl_match_title),
                       static_cast<QWidget*>(lbl_match_reasons)})
        w->ensurePolished();
    fit->set_extra_height(lbl_req_track->fontMetrics().lineSpacing() + lbl_match_title->fontMetrics().lineSpacing() +
                          lbl_match_reasons->fontMetrics().lineSpacing());
    tree->ensurePolished();
    fit->set_table(tree);
    fit->set_frame(main_frame, content);
    fit->fit();

    // --- Commands ---
    // A button runs its command's action, and the action takes the
    // button's label as its text.
    const auto bind = [this](QPushButton* button, const char* name) {
        QAction* action = command(QString::fromLatin1(name));
        action->setText(button->text());
        if (!action->shortcut().isEmpty()) button->setToolTip(action->shortcut().toString(QKeySequence::NativeText));
        QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
    };
    bind(btn_folder, "act_scan_music_folder");
    bind(btn_databases, "act_load_local_databases");
    bind(btn_other_libraries, "act_load_other_dj_libraries");
    bind(btn_save_gig, "act_save_gig");
    bind(btn_load_gig, "act_load_gig");
    bind(btn_guide, "act_show_user_guide");
    bind(btn_dji, "act_open_dj_intelligence");
    bind(btn_csv, "act_import_dji_csv");
    bind(btn_pdf, "act_import_pdf");
    bind(btn_hack, "act_process_pasted_text");
    bind(btn_clear_input, "act_clear_input");
    QObject::connect(chk_careful, &QCheckBox::toggled, app_,
                     [app = app_.data()](bool on) { app->set_careful_matching(on); });
    bind(btn_dnp, "act_update_dnp_list");
    bind(btn_apply, "act_apply_alt_match");
    bind(btn_search, "act_search_custom_source");
    bind(btn_sources, "act_edit_sources_dialog");
    bind(btn_manual, "act_link_file_by_hand");
    bind(btn_preview, "act_toggle_audio_preview");
    bind(btn_autolink, "act_scan_recent_downloads");
    bind(btn_copy_list, "act_copy_all_tracks_to_clipboard");
    bind(btn_tmm, "act_help_tune_my_music");
    bind(btn_clear_list, "act_clear_tracklist");
    bind(btn_vdj, "act_push_to_vdj");
    bind(btn_audio, "act_export_audio_files_for_drive");
    bind(btn_dj_software, "act_export_dj_playlist");
    bind(btn_spotify, "act_export_direct_spotify");
}

void MainWindow::make_commands() {
    // Each command of the window, under the name of the command it runs.
    // The keys of the table itself (Delete, Backspace, Space, Ctrl+A,
    // Ctrl+C, Shift+arrows) stay with the table (tree_bindings.h): they act
    // only there, and fall through to the table when they do nothing.
    struct Command {
        const char* name;
        QKeySequence keys;
        std::function<void(DJVantorel&)> run;
    };
    const Command app_commands[] = {
        {"act_scan_music_folder", QKeySequence::Open, [](DJVantorel& a) { a.scan_music_folder(); }},
        {"act_load_local_databases", QKeySequence(Qt::CTRL | Qt::Key_R),
         [](DJVantorel& a) { a.load_local_databases(); }},
        {"act_save_gig", QKeySequence::Save, [](DJVantorel& a) { a.save_gig(); }},
        {"act_load_other_dj_libraries", {}, [](DJVantorel& a) { a.load_other_dj_libraries(); }},
        {"act_load_gig", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O), [](DJVantorel& a) { a.load_gig(); }},
        {"act_open_dj_intelligence", {}, [](DJVantorel& a) { a.open_dj_intelligence(); }},
        {"act_import_dji_csv", QKeySequence(Qt::CTRL | Qt::Key_I), [](DJVantorel& a) { a.import_dji_csv(); }},
        {"act_import_pdf", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I), [](DJVantorel& a) { a.import_pdf(); }},
        {"act_process_pasted_text", QKeySequence(Qt::CTRL | Qt::Key_Return),
         [](DJVantorel& a) { a.process_pasted_text(); }},
        {"act_clear_input", {}, [](DJVantorel& a) { a.clear_input(); }},
        {"act_update_dnp_list", {}, [](DJVantorel& a) { a.update_dnp_list(); }},
        {"act_apply_alt_match", {}, [](DJVantorel& a) { a.apply_alt_match(); }},
        {"act_search_custom_source", QKeySequence::Find, [](DJVantorel& a) { a.search_custom_source(); }},
        {"act_link_file_by_hand", QKeySequence(Qt::CTRL | Qt::Key_L), [](DJVantorel& a) { a.link_file_by_hand(); }},
        {"act_toggle_audio_preview", {}, [](DJVantorel& a) { a.toggle_audio_preview(); }},
        {"act_reveal_in_file_manager", {}, [](DJVantorel& a) { a.reveal_in_file_manager(); }},
        {"act_delete_selected_track", {}, [](DJVantorel& a) { a.delete_selected_track(); }},
        {"act_scan_recent_downloads", {}, [](DJVantorel& a) { a.scan_recent_downloads(); }},
        {"act_copy_all_tracks_to_clipboard", {}, [](DJVantorel& a) { a.copy_all_tracks_to_clipboard(); }},
        {"act_clear_tracklist", {}, [](DJVantorel& a) { a.clear_tracklist(); }},
        {"act_push_to_vdj", QKeySequence(Qt::CTRL | Qt::Key_E), [](DJVantorel& a) { a.push_to_vdj(); }},
        {"act_export_audio_files_for_drive", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E),
         [](DJVantorel& a) { a.export_audio_files_for_drive(); }},
        {"act_export_dj_playlist", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_E),
         [](DJVantorel& a) { a.export_dj_playlist(); }},
        {"act_export_direct_spotify", {}, [](DJVantorel& a) { a.export_direct_spotify(); }},
    };
    for (const Command& c : app_commands) {
        auto* action = new QAction(this);
        action->setObjectName(QString::fromLatin1(c.name));
        action->setShortcut(c.keys);
        // Gone with the application object: a late key does nothing then.
        QObject::connect(action, &QAction::triggered, app_, [app = app_.data(), run = c.run]() { run(*app); });
        addAction(action);
    }
    struct WindowCommand {
        const char* name;
        QKeySequence keys;
        void (*run)(MainWindow&);
    };
    const WindowCommand window_commands[] = {
        {"act_show_user_guide", QKeySequence::HelpContents, [](MainWindow& w) { w.show_user_guide(); }},
        {"act_edit_sources_dialog", {}, [](MainWindow& w) { w.edit_sources_dialog(); }},
        {"act_help_tune_my_music", {}, [](MainWindow& w) { w.help_tune_my_music(); }},
    };
    for (const WindowCommand& c : window_commands) {
        auto* action = new QAction(this);
        action->setObjectName(QString::fromLatin1(c.name));
        action->setShortcut(c.keys);
        QObject::connect(action, &QAction::triggered, this, [this, run = c.run]() { run(*this); });
        addAction(action);
    }
}

QAction* MainWindow::command(const QString& object_name) const {
    return findChild<QAction*>(object_name, Qt::FindDirectChildrenOnly);
}

namespace {
constexpr const char* kWindowTitle = QT_TRANSLATE_NOOP("djv::MainWindow", "Kesmar Vantorel V13.3 - Spotify API Core");
}

MainWindow::MainWindow() {
    setWindowTitle(tr(kWindowTitle));
    setStyleSheet(QStringLiteral("QMainWindow { background-color: #0d1117; }"));
    maximise_window();
}

MainWindow::~MainWindow() {
    if (app_) app_->attach_view(nullptr);
}

void MainWindow::attach(DJVantorel& app) {
    Q_ASSERT(!app_);
    app_ = &app;
    make_commands();
    setup_ui();
    connect(&app, &DJVantorel::status_changed, this, &MainWindow::show_status);
    connect(&app, &DJVantorel::rows_changed, this, &MainWindow::show_rows);
    connect(&app, &DJVantorel::inspector_changed, this, &MainWindow::show_inspector);
    connect(&app, &DJVantorel::careful_matching_changed, this, &MainWindow::show_careful_matching);
    connect(&app, &DJVantorel::sources_changed, this, &MainWindow::show_sources);
    const auto [text, colour] = app.status();
    show_status(text, colour);
    app.attach_view(this);
}

void MainWindow::show_status(const QString& text, const QString& colour) {
    lbl_db_status->setText(text);
    set_label_colour(lbl_db_status, colour);
}

void MainWindow::show_rows() {
    tree_model->set_rows(app_->rows());
    lbl_track_count->setText(tr("Total Tracks: %1").arg(app_->working_tracklist.size()));
}

namespace {
// The reasons line shows only when there are reasons.
void show_reasons(QLabel* label, const QString& text) {
    label->setText(text);
    label->setVisible(!text.isEmpty());
}
// An empty colour leaves the label's own.
void colour_label(QLabel* label, const QString& colour) {
    if (!colour.isEmpty()) set_label_colour(label, colour);
}
}  // namespace

void MainWindow::show_inspector() {
    const InspectorContent& shown = app_->inspector();
    lbl_req_track->setText(shown.request);
    lbl_match_title->setText(shown.title);
    colour_label(lbl_match_title, shown.title_colour);
    lbl_match_artist->setText(shown.artist);
    colour_label(lbl_match_artist, shown.artist_colour);
    lbl_match_meta->setText(shown.meta);
    show_reasons(lbl_match_reasons, shown.reasons);
    colour_label(lbl_match_reasons, shown.reasons_colour);
    list_alts->clear();
    for (const AlternativeLine& line : shown.alternatives) {
        auto* item = new QListWidgetItem(line.text);
        item->setToolTip(line.tooltip);
        list_alts->addItem(item);
    }
}

void MainWindow::show_careful_matching(bool on) {
    if (chk_careful->isChecked() == on) return;
    const QSignalBlocker quiet(chk_careful);
    chk_careful->setChecked(on);
}

void MainWindow::show_sources() {
    source_combo->clear();
    // Added in one go: the combo box then updates itself once, not once per
    // source.
    source_combo->addItems(app_->source_names());
    if (source_combo->count() > 0) source_combo->setCurrentIndex(0);
}

std::string MainWindow::request_text() const { return box_text(txt_input); }
void MainWindow::clear_request_text() { txt_input->clear(); }
std::string MainWindow::dnp_text() const { return box_text(txt_dnp); }
QString MainWindow::chosen_source() const { return source_combo->currentText(); }

std::vector<int> MainWindow::selected_rows() const {
    std::vector<int> rows;
    for (const QModelIndex& index : tree->selectionModel()->selectedRows()) rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void MainWindow::select_row(int row, bool alone, bool scroll) {
    const QModelIndex index = tree_model->index(row, tree_column::number);
    const auto how =
        (alone ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::Select) | QItemSelectionModel::Rows;
    if (scroll) {
        tree->selectionModel()->setCurrentIndex(index, how);
        tree->scrollTo(index);
    } else {
        tree->selectionModel()->select(index, how);
    }
}

void MainWindow::select_all_rows() { tree->selectAll(); }

bool MainWindow::grow_selection(int step) {
    const QModelIndex focus = tree->currentIndex();
    if (!focus.isValid()) return false;
    const int next = focus.row() + step;
    if (next >= 0 && next < tree->model()->rowCount()) {
        const QModelIndex index =
            tree->model()->index(next, focus.column() < 0 ? int(tree_column::number) : focus.column());
        tree->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        tree->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        tree->scrollTo(index);
    }
    return true;
}

int MainWindow::chosen_alternative() const {
    const int line = list_alts->currentRow();
    if (line < 0 || list_alts->selectedItems().isEmpty()) return -1;
    return line;
}

void MainWindow::show_context_menu(const QPoint& global_pos) {
    const int row = tree->rowAt(tree->viewport()->mapFromGlobal(global_pos).y());
    if (row < 0) return;
    const QModelIndex index = tree_model->index(row, tree_column::number);
    // A right click inside a multiple selection keeps it, so that the menu
    // acts on all of it.
    if (!tree->selectionModel()->isRowSelected(row, QModelIndex()))
        tree->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    context_menu->popup(global_pos);
}

SourcesEditor* MainWindow::edit_sources_dialog() {
    auto* editor = new SourcesEditor(*app_, this);
    editor->show();
    return editor;
}

void MainWindow::maximise_window() {
    showMaximized();
    // A window manager may ignore the request without any error (plain X
    // without a window manager does): check a moment later and, if the window
    // is not covering the screen, give it the screen's size at 0,0 ourselves.
    QPointer<QMainWindow> window(this);
    QTimer::singleShot(200, this, [window]() {
        if (!window) return;
        QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
        if (!screen) return;
        const QSize full = screen->geometry().size();
        const QSize avail = screen->availableGeometry().size();
        const QSize now = window->frameGeometry().size();
        const bool covers =
            window->isMaximized() && now.width() >= avail.width() * 9 / 10 && now.height() >= avail.height() * 9 / 10;
        if (!covers) {
            // The frame (title bar, borders) fits on the screen too, so that
            // the bottom bar is not cut off by the height of the borders.
            const QRect inner = window->geometry();
            const QRect outer = window->frameGeometry();
            const int left = inner.left() - outer.left(), top = inner.top() - outer.top();
            const int right = outer.right() - inner.right(), bottom = outer.bottom() - inner.bottom();
            window->setWindowState(Qt::WindowNoState);
            window->setGeometry(left, top, full.width() - left - right, full.height() - top - bottom);
            window->move(0, 0);
        }
    });
}

}  // namespace djv
