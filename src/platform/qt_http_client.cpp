#include "platform/platform.h"

#include "base/file_read.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace djv {

namespace {

const QByteArray kDefaultUserAgent = QByteArrayLiteral("DJVantorel/0.1");

bool is_header(const QByteArray& name, const char* wanted) { return name.compare(wanted, Qt::CaseInsensitive) == 0; }

// Errors that Qt derives from an HTTP status (4xx, 5xx); every other error
// means no usable answer arrived.
bool is_status_error(QNetworkReply::NetworkError error) {
    const int code = static_cast<int>(error);
    return (code >= QNetworkReply::ContentAccessDenied && code <= QNetworkReply::UnknownContentError) ||
           (code >= QNetworkReply::InternalServerError && code <= QNetworkReply::UnknownServerError) ||
           error == QNetworkReply::ProtocolInvalidOperationError;
}

// While a request is out: clicks and keys are dropped, so that no command
// starts in the middle of another, nor runs late once the answer is in.
class DropUserInput : public QObject {
public:
    DropUserInput() {
        if (QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(this);
    }
    ~DropUserInput() override {
        if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override { return is_user_input(*event); }
};

QString duration_text(int ms) {
    return ms % 1000 == 0 ? QStringLiteral("%1 seconds").arg(ms / 1000) : QStringLiteral("%1 ms").arg(ms);
}

class QtHttpClient final : public HttpClient {
public:
    QtHttpClient() {
        // The desktop's proxy settings (on Linux http_proxy, https_proxy and
        // no_proxy) count: a venue or office network may allow no other way out.
        QNetworkProxyFactory::setUseSystemConfiguration(true);
    }

    HttpResponse get(const QString& url, const HttpHeaders& headers, int timeout_ms) override {
        return send(url, headers, nullptr, timeout_ms);
    }
    HttpResponse post(const QString& url, const HttpHeaders& headers, const QByteArray& body, int timeout_ms) override {
        return send(url, headers, &body, timeout_ms);
    }

private:
    // A POST when `body` is given, else a GET.
    HttpResponse send(const QString& url, const HttpHeaders& headers, const QByteArray* body, int timeout_ms) {
        HttpResponse response;
        const QUrl target(url);
        const QString scheme = target.scheme().toLower();
        // The network manager would also read file:, qrc: and data: addresses;
        // a pasted "link" must never reach local files that way.
        if (!target.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
            response.reason = QStringLiteral("Protocol \"%1\" is unknown").arg(target.scheme());
            response.final_url = url;
            return response;
        }

        QNetworkRequest request(target);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        if (timeout_ms > 0) request.setTransferTimeout(timeout_ms);
        bool has_user_agent = false;
        for (const auto& [name, value] : headers) {
            // Qt decodes the body only when it chose the encodings itself.
            if (is_header(name, "Accept-Encoding")) continue;
            if (is_header(name, "User-Agent")) has_user_agent = true;
            request.setRawHeader(name, value);
        }
        if (!has_user_agent) request.setRawHeader("User-Agent", kDefaultUserAgent);

        QNetworkReply* reply = body ? manager_.post(request, *body) : manager_.get(request);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);

        // The body is taken as it comes, so that its size is known all along.
        enum class Cut { none, too_large, deadline } cut = Cut::none;
        QByteArray received;
        const qint64 max_bytes = limits_.max_body_bytes;
        const auto take = [&]() {
            if (cut != Cut::none) return;
            const qint64 declared = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
            if (max_bytes > 0 && (declared > max_bytes || received.size() + reply->bytesAvailable() > max_bytes)) {
                cut = Cut::too_large;
                reply->abort();
                return;
            }
            received.append(reply->readAll());
        };
        QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, take);
        QObject::connect(reply, &QIODevice::readyRead, &loop, take);
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, &loop, [&]() {
            if (reply->isFinished()) return;
            cut = Cut::deadline;
            reply->abort();
        });
        if (limits_.deadline_ms > 0) deadline.start(limits_.deadline_ms);
        // The window keeps painting; a window that took clicks now could
        // start a second command while this one is half done.
        if (!reply->isFinished()) {
            DropUserInput no_input;
            loop.exec();
        }
        // The loop also ends when the program is told to quit: what has not
        // arrived by then never will.
        const bool given_up = !reply->isFinished();
        if (given_up) reply->abort();

        response.final_url = reply->url().toString(QUrl::FullyEncoded);
        for (const auto& pair : reply->rawHeaderPairs()) response.headers.append(pair);
        if (reply->isOpen()) take();
        response.body = std::move(received);
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const QNetworkReply::NetworkError error = reply->error();
        if (cut != Cut::none) {
            response.status = 0;
            response.reason = cut == Cut::too_large
                                  ? QStringLiteral("The answer is larger than %1 and was not read")
                                        .arg(QString::fromStdString(size_limit_text(std::size_t(max_bytes))))
                                  : QStringLiteral("The server took longer than %1 to answer")
                                        .arg(duration_text(limits_.deadline_ms));
            response.body.clear();
        } else if (error != QNetworkReply::NoError && !(status.isValid() && is_status_error(error))) {
            response.status = 0;
            // A cancel is the transfer time-out, unless we gave up ourselves.
            response.reason = given_up ? QStringLiteral("The request was given up: the program is closing")
                              : error == QNetworkReply::OperationCanceledError
                                  ? QStringLiteral("Timed out waiting for the server")
                                  : reply->errorString();
            response.body.clear();
        } else {
            response.status = status.isValid() ? status.toInt() : 0;
            response.reason =
                QString::fromUtf8(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray());
            response.ok = error == QNetworkReply::NoError && response.status >= 200 && response.status < 300;
        }
        // Its finished signal has been handled; nothing else holds it.
        delete reply;
        return response;
    }

    QNetworkAccessManager manager_;
};

}  // namespace

std::unique_ptr<HttpClient> make_qt_http_client() { return std::make_unique<QtHttpClient>(); }

}  // namespace djv
