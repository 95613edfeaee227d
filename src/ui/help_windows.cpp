// The two help windows.

#include "app/dj_vantorel.h"
#include "ui/help_texts.h"
#include "ui/main_window.h"
#include "ui/theme.h"

#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace djv {

namespace {

// A top-level window of its own that belongs to the main window (it closes
// with it) and is freed when the DJ closes it.
QWidget* make_help_window(QWidget* owner, const QString& title, int width, int height) {
    // A dialog window for the window manager and screen readers, but never
    // modal: the main window stays usable beside it.
    auto* window = new QDialog(owner);
    window->setModal(false);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(title);
    window->resize(width, height);
    window->setObjectName(QStringLiteral("help_window"));
    window->setStyleSheet(QStringLiteral("QWidget#help_window { background-color: #0d1117; }"));
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, QColor(0x0d, 0x11, 0x17));
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    return window;
}

QTextEdit* make_guide_text(const QString& text, int point_size, int inner_margin) {
    auto* box = new QTextEdit;
    box->setObjectName(QStringLiteral("guide_text"));
    box->setStyleSheet(QStringLiteral("QTextEdit { background-color: #161b22; color: #c9d1d9; border: none; "
                                      "font-family: \"%1\"; font-size: %2pt; }")
                           .arg(QString::fromLatin1(kFontFamily))
                           .arg(point_size));
    box->setAcceptRichText(false);
    box->setLineWrapMode(QTextEdit::WidgetWidth);
    box->setWordWrapMode(QTextOption::WordWrap);
    box->document()->setDocumentMargin(inner_margin);
    box->setPlainText(text);
    // Read and scroll, never type.
    box->setReadOnly(true);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return box;
}

}  // namespace

QWidget* MainWindow::show_user_guide() {
    QWidget* window = make_help_window(this, tr("DJ Vantorel - User Guide"), 850, 650);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(20, 20, 20, 20);
    QTextEdit* text = make_guide_text(user_guide_text(), 12, 15);
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(text);
    window->show();
    return window;
}

QWidget* MainWindow::help_tune_my_music() {
    QWidget* window = make_help_window(this, tr("TuneMyMusic Step-by-Step Guide"), 600, 550);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* heading = new QLabel(tr("How to Import via TuneMyMusic"));
    style_label(heading, QStringLiteral("#58a6ff"), QStringLiteral("#0d1117"), 16, true);
    heading->setAlignment(Qt::AlignHCenter);
    heading->setContentsMargins(0, 15, 0, 15);
    layout->addWidget(heading);

    QTextEdit* text = make_guide_text(tunemymusic_guide_text(), 11, 20);
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* text_holder = new QWidget;
    auto* text_layout = new QVBoxLayout(text_holder);
    text_layout->setContentsMargins(20, 10, 20, 10);
    text_layout->addWidget(text);
    layout->addWidget(text_holder, 1);

    auto* open = make_button(tunemymusic_button_label(), "Help.TButton", window);
    open->setAutoDefault(false);
    auto* button_holder = new QWidget;
    auto* button_layout = new QVBoxLayout(button_holder);
    button_layout->setContentsMargins(20, 20, 20, 20);
    button_layout->addWidget(open);
    layout->addWidget(button_holder);
    QObject::connect(open, &QPushButton::clicked, window, [this]() {
        if (app_) app_->open_tune_my_music();
    });

    // The guide has no scroll bar: where the fonts at hand set it taller than
    // the window, the window grows (within the screen) rather than hide the
    // last steps. Measured once it is shown, with its real fonts and size;
    // nothing is painted before the event loop turns.
    window->show();
    window->layout()->activate();
    text->document()->setTextWidth(text->viewport()->width());
    const int missing = static_cast<int>(text->document()->size().height()) - text->viewport()->height();
    if (missing > 0) {
        int height = window->height() + missing + 2;
        if (const QScreen* screen = window->screen())
            height = std::min(height, screen->availableGeometry().height() - 40);
        if (height > window->height()) window->resize(window->width(), height);
    }
    return window;
}

}  // namespace djv
