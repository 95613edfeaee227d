#pragma once
// Takes the addresses the program hands to the browser, for as long as it
// lives: http and https links land here instead of in a real browser.

#include <QDesktopServices>
#include <QObject>
#include <QStringList>
#include <QUrl>

namespace djv::test {

class BrowserStandIn : public QObject {
    Q_OBJECT
public:
    BrowserStandIn() {
        QDesktopServices::setUrlHandler("https", this, "open");
        QDesktopServices::setUrlHandler("http", this, "open");
    }
    ~BrowserStandIn() override {
        QDesktopServices::unsetUrlHandler("https");
        QDesktopServices::unsetUrlHandler("http");
    }

    QStringList urls;

public slots:
    void open(const QUrl& url) { urls << url.toString(QUrl::FullyEncoded); }
};

}  // namespace djv::test
