#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests of network code. It runs in
// a thread of its own, so a synchronous client on the test's thread can wait
// on it without either side starving the other. Every connection carries one
// request and is closed after the answer.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QPair>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <vector>

namespace djv::test {

struct HttpRequestSeen {
    QByteArray method;
    QByteArray path;  // with the query, as sent
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // The first header of that name (names compare case-insensitively).
    QByteArray header(const QByteArray& name) const {
        for (const auto& [key, value] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
        }
        return QByteArray();
    }
    bool has_header(const QByteArray& name) const {
        for (const auto& entry : headers) {
            if (entry.first.compare(name, Qt::CaseInsensitive) == 0) return true;
        }
        return false;
    }
};

struct HttpAnswer {
    int status = 200;
    QByteArray reason = "OK";
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // Keep the connection open and never say a word.
    bool hang = false;
    // When >= 0: send the head and this many bytes of the body, then go
    // silent with the connection open.
    qsizetype stall_after = -1;
    // Send the head, then body bytes without end (no Content-Length), as
    // fast as the client takes them.
    bool flood = false;
    // When > 0: send the head with a large Content-Length, then one byte of
    // body every this many milliseconds, without end.
    int trickle_ms = 0;

    static HttpAnswer text(const QByteArray& body, int status = 200, const QByteArray& reason = "OK") {
        HttpAnswer answer;
        answer.status = status;
        answer.reason = reason;
        answer.body = body;
        answer.headers.emplace_back("Content-Type", "text/plain; charset=utf-8");
        return answer;
    }
    static HttpAnswer redirect(const QByteArray& location, int status = 302) {
        HttpAnswer answer;
        answer.status = status;
        answer.reason = "Found";
        answer.headers.emplace_back("Location", location);
        return answer;
    }
    static HttpAnswer never() {
        HttpAnswer answer;
        answer.hang = true;
        return answer;
    }
};

// Qt's client may send an idempotent request a second time when it loses a
// connection at the wrong moment (seen around redirects), so tests count
// distinct requests rather than connections.
// Certificate and private key (PEM) for serving https.
struct TlsIdentity {
    QByteArray certificate_pem;
    QByteArray key_pem;
};

class LocalHttpServer {
public:
    // Called on the server's thread, once per complete request.
    using Handler = std::function<HttpAnswer(const HttpRequestSeen&)>;

    explicit LocalHttpServer(Handler handler, std::optional<TlsIdentity> tls = std::nullopt)
        : thread_(std::make_unique<Thread>(this)) {
        handler_ = std::move(handler);
        tls_ = std::move(tls);
        std::future<quint16> port = thread_->port_promise.get_future();
        thread_->start();
        port_ = port.get();
    }
    ~LocalHttpServer() {
        thread_->quit();
        thread_->wait();
    }
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    bool listening() const { return port_ != 0; }
    quint16 port() const { return port_; }
    QString url(const QString& path = QStringLiteral("/")) const {
        return QStringLiteral("%1://127.0.0.1:%2%3").arg(tls_ ? "https" : "http").arg(port_).arg(path);
    }
    std::vector<HttpRequestSeen> requests() const {
        QMutexLocker lock(&mutex_);
        return requests_;
    }
    // The paths asked for, in order, with back-to-back repeats counted once.
    QList<QByteArray> paths() const {
        QList<QByteArray> paths;
        for (const HttpRequestSeen& request : requests()) {
            if (paths.isEmpty() || paths.last() != request.path) paths.append(request.path);
        }
        return paths;
    }

private:
    class Thread : public QThread {
    public:
        explicit Thread(LocalHttpServer* owner) : owner_(owner) {}
        std::promise<quint16> port_promise;

    protected:
        void run() override {
            std::unique_ptr<QTcpServer> owned_server;
            if (owner_->tls_) {
                QSslConfiguration config = QSslConfiguration::defaultConfiguration();
                config.setLocalCertificate(QSslCertificate(owner_->tls_->certificate_pem));
                config.setPrivateKey(QSslKey(owner_->tls_->key_pem, QSsl::Ec));
                config.setPeerVerifyMode(QSslSocket::VerifyNone);
                auto ssl_server = std::make_unique<QSslServer>();
                ssl_server->setSslConfiguration(config);
                owned_server = std::move(ssl_server);
            } else {
                owned_server = std::make_unique<QTcpServer>();
            }
            QTcpServer& server = *owned_server;
            if (!server.listen(QHostAddress::LocalHost, 0)) {
                port_promise.set_value(0);
                return;
            }
            // An encrypted connection is handed over only after its handshake,
            // which Qt 6 announces with pendingConnectionAvailable.
            const auto take_connections = [&server, this] {
                while (QTcpSocket* socket = server.nextPendingConnection()) {
                    auto buffer = std::make_shared<QByteArray>();
                    QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, buffer, this] {
                        buffer->append(socket->readAll());
                        owner_->serve_if_complete(socket, *buffer);
                    });
                    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                }
            };
            QObject::connect(&server, &QTcpServer::newConnection, &server, take_connections);
            QObject::connect(&server, &QTcpServer::pendingConnectionAvailable, &server, take_connections);
            port_promise.set_value(server.serverPort());
            exec();
        }

    private:
        LocalHttpServer* owner_;
    };

    // Answers once the head and the whole body (by Content-Length) are in.
    void serve_if_complete(QTcpSocket* socket, QByteArray& buffer) {
        if (socket->property("djv_answered").toBool()) return;
        const qsizetype head_end = buffer.indexOf("\r\n\r\n");
        if (head_end < 0) return;
        HttpRequestSeen request;
        const QList<QByteArray> lines = buffer.left(head_end).split('\n');
        const QList<QByteArray> request_line = lines.value(0).trimmed().split(' ');
        request.method = request_line.value(0);
        request.path = request_line.value(1);
        qsizetype content_length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0) continue;
            const QByteArray name = line.left(colon).trimmed();
            const QByteArray value = line.mid(colon + 1).trimmed();
            request.headers.append({name, value});
            if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) content_length = value.toLongLong();
        }
        const qsizetype body_start = head_end + 4;
        if (buffer.size() - body_start < content_length) return;
        request.body = buffer.mid(body_start, content_length);
        socket->setProperty("djv_answered", true);
        {
            QMutexLocker lock(&mutex_);
            requests_.push_back(request);
        }

        const HttpAnswer answer = handler_(request);
        if (answer.hang) return;
        QByteArray out = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + answer.reason + "\r\n";
        for (const auto& [name, value] : answer.headers) out += name + ": " + value + "\r\n";
        if (answer.flood) {
            const QByteArray chunk(64 * 1024, 'x');
            QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [socket, chunk] {
                if (socket->bytesToWrite() < 4 * chunk.size()) socket->write(chunk);
            });
            socket->write(out + "Connection: close\r\n\r\n" + chunk);
            return;
        }
        if (answer.trickle_ms > 0) {
            socket->write(out + "Content-Length: 10000000\r\nConnection: close\r\n\r\n");
            auto* timer = new QTimer(socket);
            QObject::connect(timer, &QTimer::timeout, socket, [socket] { socket->write("x"); });
            timer->start(answer.trickle_ms);
            return;
        }
        out += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
        out += "Connection: close\r\n\r\n";
        if (answer.stall_after >= 0) {
            socket->write(out + answer.body.left(answer.stall_after));
            return;
        }
        out += answer.body;
        socket->write(out);
        // Closes once everything written has left.
        socket->disconnectFromHost();
    }

    Handler handler_;
    std::optional<TlsIdentity> tls_;
    std::unique_ptr<Thread> thread_;
    quint16 port_ = 0;
    mutable QMutex mutex_;
    std::vector<HttpRequestSeen> requests_;
};

}  // namespace djv::test
