// The window while a command waits for other work: painted, but taking no
// command.

#include "ui/main_window.h"

#include "platform/platform.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <atomic>
#include <thread>
#include <vector>

namespace djv {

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

bool MainWindow::run_with_cancel(const std::function<void()>& work, std::atomic<bool>& stop,
                                 const std::function<void()>& tick, const std::function<bool()>& may_close) {
    const QMetaObject::Connection cancel =
        QObject::connect(btn_cancel_work, &QPushButton::clicked, btn_cancel_work, [this, &stop, &tick]() {
            stop = true;
            btn_cancel_work->setEnabled(false);
            if (tick) tick();
        });
    btn_cancel_work->setEnabled(true);
    btn_cancel_work->show();
    const bool closing = paint_while(
        work, tick, [&stop]() { stop = true; }, may_close, btn_cancel_work);
    QObject::disconnect(cancel);
    btn_cancel_work->hide();
    btn_cancel_work->setEnabled(true);
    return closing;
}

bool MainWindow::run_while_painting(const std::function<void()>& work, const std::function<void()>& tick,
                                    const std::function<void()>& on_close, const std::function<bool()>& may_close) {
    return paint_while(work, tick, on_close, may_close, nullptr);
}

bool MainWindow::paint_while(const std::function<void()>& work, const std::function<void()>& tick,
                             const std::function<void()>& on_close, const std::function<bool()>& may_close,
                             QWidget* usable) {
    BusyWindow busy(this, on_close, may_close, usable);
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
    close_later(this);
    return true;
}

bool MainWindow::while_busy(const std::function<void()>& work, const std::function<void()>& on_close) {
    {
        BusyWindow busy(this, on_close);
        work();
        if (!busy.close_requested()) return false;
    }
    close_later(this);
    return true;
}

}  // namespace djv
