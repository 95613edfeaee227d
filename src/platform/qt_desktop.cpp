/*
 * Hands web addresses and local files to the desktop's default handlers; fromLocalFile keeps
 * characters such as "#" part of the file name.
 */
#include "platform/platform.h"

#include <QDesktopServices>
#include <QUrl>

namespace djv {

namespace {

class QtDesktop final : public Desktop {
public:
    bool open_url(const QString& url) override { return QDesktopServices::openUrl(QUrl(url)); }
    bool open_file(const QString& path) override { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }
};

}  // namespace

std::unique_ptr<Desktop> make_qt_desktop() { return std::make_unique<QtDesktop>(); }

}  // namespace djv
