/*
 * Reads and writes text on the system clipboard through Qt; the mode is named explicitly, so the
 * separate X11 mouse selection is left alone.
 */
#include "platform/platform.h"

#include <QClipboard>
#include <QGuiApplication>

namespace djv {

namespace {

class QtClipboard final : public Clipboard {
public:
    void set_text(const QString& text) override { QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard); }
    QString text() const override { return QGuiApplication::clipboard()->text(QClipboard::Clipboard); }
};

}  // namespace

std::unique_ptr<Clipboard> make_qt_clipboard() { return std::make_unique<QtClipboard>(); }

}  // namespace djv
