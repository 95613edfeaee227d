#include "app/dj_vantorel.h"
#include "app/logging.h"

#include "base/settings.h"

#include "ui/theme.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTextDocument>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <atomic>
#include <thread>
#include <vector>

namespace djv {

namespace {
constexpr const char* kWindowTitle = QT_TRANSLATE_NOOP("DJVantorel", "Kesmar Vantorel V13.3 - Spotify API Core");
}

DJVantorel::DJVantorel(QMainWindow* main_window, Platform platform) : platform_(std::move(platform)) {
    install_console_log();
    root = main_window;
    root->setWindowTitle(tr(kWindowTitle));
    root->setStyleSheet(QStringLiteral("QMainWindow { background-color: #0d1117; }"));
    maximise_window();

    // The state fields keep their declared starting values; the settings file
    // sits in the home directory.
    settings_file = QDir(platform_.environment->home_dir()).filePath(QString::fromUtf8(kSettingsFileName));
    tag_cache_folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    settings = load_settings();
    careful_matching = settings_flag(settings, kCarefulMatching);

    setup_ui();
}

DJVantorel::~DJVantorel() {
    // A preview still playing stops with the program.
    if (audio_process) audio_process->terminate();
    audio_process.reset();
}

void DJVantorel::maximise_window() {
    root->showMaximized();
    // A window manager may ignore the request without any error (plain X
    // without a window manager does): check a moment later and, if the window
    // is not covering the screen, give it the screen's size at 0,0 ourselves.
    QPointer<QMainWindow> window(root);
    QTimer::singleShot(200, root, [window]() {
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

std::pair<QString, QString> DJVantorel::status() const { return {lbl_db_status->text(), label_colour(lbl_db_status)}; }

void DJVantorel::set_status(const QString& text, const QString& colour) {
    lbl_db_status->setText(text);
    set_label_colour(lbl_db_status, colour);
}

std::string DJVantorel::box_text(const QPlainTextEdit* box) {
    // toPlainText() would turn no-break spaces into spaces and U+2028 into
    // line breaks; only the separator between the box's blocks is a line.
    QString text = box->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text.toStdString();
}

void DJVantorel::process_pending_events() {
    // Paint, but keep clicks and keys that are already queued from starting
    // another command in the middle of this one; the busy window drops them.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

ProgressTick DJVantorel::paint_tick() {
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    return [timer]() {
        if (timer->elapsed() < 100) return;
        timer->restart();
        // Repaint and keep the window looking alive; clicks and keys wait
        // until the command is over.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
}

namespace {

// While a command waits for other work: the window paints but takes no
// command. Clicks and keys are dropped (so that no command starts in the
// middle of another, and none is queued to run after it), the controls are
// off (a screen reader's "press" reaches them without either), and a request
// to close the main window is held back and remembered. One control may stay
// usable (the Cancel of a long copy), and a close may be asked about first.
class BusyWindow : public QObject {
public:
    BusyWindow(QMainWindow* main_window, std::function<void()> on_close, std::function<bool()> may_close = {},
               QWidget* usable = nullptr)
        : main_window_(main_window),
          on_close_(std::move(on_close)),
          may_close_(std::move(may_close)),
          usable_(usable),
          focus_(QApplication::focusWidget()) {
        qApp->installEventFilter(this);
        if (QWidget* content = main_window->centralWidget()) turn_off(content);
    }
    ~BusyWindow() override {
        qApp->removeEventFilter(this);
        for (const QPointer<QWidget>& w : turned_off_)
            if (w) w->setEnabled(true);
        if (focus_) focus_->setFocus(Qt::OtherFocusReason);
    }

    bool close_requested() const { return close_requested_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (is_user_input(*event)) return !reaches_usable(watched);
        if (event->type() != QEvent::Close || watched != main_window_) return false;
        event->ignore();
        if (close_requested_ || asking_) return true;
        if (may_close_) {
            // The question is a dialog of its own: it takes input, and the
            // pointer is no hourglass while it waits for an answer.
            asking_ = true;
            QApplication::setOverrideCursor(Qt::ArrowCursor);
            const bool yes = may_close_();
            QApplication::restoreOverrideCursor();
            asking_ = false;
            if (!yes) return true;
        }
        close_requested_ = true;
        if (on_close_) on_close_();
        return true;
    }

private:
    // Every control off but the usable one: disabling a widget disables all
    // it holds, so along the way from the content down to that control only
    // the widgets beside the way are turned off.
    void turn_off(QWidget* content) {
        if (!usable_ || !content->isAncestorOf(usable_)) {
            disable(content);
            return;
        }
        for (QWidget* on_way = usable_; on_way != content; on_way = on_way->parentWidget()) {
            for (QWidget* beside : on_way->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (beside != on_way && !beside->isWindow()) disable(beside);
        }
    }
    void disable(QWidget* w) {
        // One turned off for its own reasons stays off afterwards.
        if (w->testAttribute(Qt::WA_Disabled)) return;
        w->setEnabled(false);
        turned_off_.emplace_back(w);
    }
    bool reaches_usable(QObject* watched) const {
        if (asking_) return true;
        if (!usable_) return false;
        // The window hands clicks and keys on to the widget they are for,
        // where they are looked at again.
        if (watched == main_window_->windowHandle()) return true;
        auto* w = qobject_cast<QWidget*>(watched);
        return w && (w == usable_ || usable_->isAncestorOf(w));
    }

    QMainWindow* main_window_;
    std::function<void()> on_close_;
    std::function<bool()> may_close_;
    QPointer<QWidget> usable_;
    QPointer<QWidget> focus_;
    std::vector<QPointer<QWidget>> turned_off_;
    bool close_requested_ = false;
    bool asking_ = false;
};

// Closes the main window once the command in progress has returned.
void close_later(QMainWindow* main_window) {
    QTimer::singleShot(0, main_window, [window = QPointer<QMainWindow>(main_window)]() {
        if (window) window->close();
    });
}

}  // namespace

bool DJVantorel::run_with_cancel(const std::function<void()>& work, std::atomic<bool>& stop,
                                 const std::function<void()>& tick, const std::function<bool()>& may_close) {
    const QMetaObject::Connection cancel =
        QObject::connect(btn_cancel_work, &QPushButton::clicked, btn_cancel_work, [this, &stop, &tick]() {
            stop = true;
            btn_cancel_work->setEnabled(false);
            if (tick) tick();
        });
    btn_cancel_work->setEnabled(true);
    btn_cancel_work->show();
    const bool closing = run_while_painting(
        work, tick, [&stop]() { stop = true; }, may_close, btn_cancel_work);
    QObject::disconnect(cancel);
    btn_cancel_work->hide();
    btn_cancel_work->setEnabled(true);
    return closing;
}

bool DJVantorel::run_while_painting(const std::function<void()>& work, const std::function<void()>& tick,
                                    const std::function<void()>& on_close, const std::function<bool()>& may_close,
                                    QWidget* usable) {
    BusyWindow busy(root, on_close, may_close, usable);
    QEventLoop loop;
    std::atomic<bool> done{false};
    QTimer ticker;
    ticker.setInterval(50);
    QObject::connect(&ticker, &QTimer::timeout, &loop, [&tick]() {
        if (tick) tick();
    });
    ticker.start();
    std::thread worker([&]() {
        work();
        done = true;
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    if (!done) loop.exec();
    // The loop also ends when the application is told to quit; the work
    // still finishes before anything it uses goes away.
    worker.join();
    ticker.stop();
    if (tick) tick();
    if (!busy.close_requested()) return false;
    closing_ = true;
    close_later(root);
    return true;
}

bool DJVantorel::while_busy(const std::function<void()>& work, const std::function<void()>& on_close) {
    {
        BusyWindow busy(root, on_close);
        work();
        if (!busy.close_requested()) return true;
    }
    closing_ = true;
    close_later(root);
    return false;
}

}  // namespace djv
