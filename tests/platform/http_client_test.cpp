#include "platform/platform.h"
#include "support/local_http_server.h"
#include "support/qt_printers.h"

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QtEndian>

#include <gtest/gtest.h>

namespace djv {
namespace {

using test::HttpAnswer;
using test::HttpRequestSeen;
using test::LocalHttpServer;
using test::TlsIdentity;

// A self-signed certificate for 127.0.0.1, valid 2000-2100, made for these
// tests only; nobody vouches for it unless a test says so.
const TlsIdentity kLocalhostIdentity{
    "-----BEGIN CERTIFICATE-----\n"
    "MIIBXDCCAQKgAwIBAgIBATAKBggqhkjOPQQDAjAUMRIwEAYDVQQDDAkxMjcuMC4w\n"
    "LjEwIBcNMDAwMTAxMDAwMDAwWhgPMjEwMDAxMDEwMDAwMDBaMBQxEjAQBgNVBAMM\n"
    "CTEyNy4wLjAuMTBZMBMGByqGSM49AgEGCCqGSM49AwEHA0IABBuyG/jJDMrujmbJ\n"
    "NHIy1iTZT9P0sYSTEG1OA6voG1iyIe244OtsHg2KJeSpCldhDONW7ePW3n6BiMCs\n"
    "yx5XP56jQzBBMA8GA1UdEwEB/wQFMAMBAf8wDwYDVR0RBAgwBocEfwAAATAdBgNV\n"
    "HQ4EFgQUcZ9aVFAsp4ILJgvBQZmCmde1yLEwCgYIKoZIzj0EAwIDSAAwRQIgD8gw\n"
    "P+J1oWntSeZkUits7s6uVPck8EZK/HgMu/5tCxoCIQCa48bZZUCws46mLfxwWnJQ\n"
    "oeDwh6wxWhNRk97HqX3DVg==\n"
    "-----END CERTIFICATE-----\n",
    "-----BEGIN PRIVATE KEY-----\n"
    "MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgIOadIYrPUgCb+l2+\n"
    "GC+NBw/7Ne6fKKvBfDaXzX/gETmhRANCAAQbshv4yQzK7o5myTRyMtYk2U/T9LGE\n"
    "kxBtTgOr6BtYsiHtuODrbB4NiiXkqQpXYQzjVu3j1t5+gYjArMseVz+e\n"
    "-----END PRIVATE KEY-----\n"};

class HttpClientTest : public ::testing::Test {
protected:
    std::unique_ptr<HttpClient> client = make_qt_http_client();
};

TEST_F(HttpClientTest, GetSendsOurHeadersAndReadsTheBody) {
    LocalHttpServer server([](const HttpRequestSeen&) { return HttpAnswer::text("hello, world"); });
    ASSERT_TRUE(server.listening());

    const HttpResponse response =
        client->get(server.url("/page?list=1&x=%C3%A9"),
                    {{"User-Agent", "Mozilla/5.0 test"}, {"Accept-Language", "en-US,en;q=0.5"}, {"X-Custom", "42"}}, 0);

    EXPECT_TRUE(response.ok);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.reason, "OK");
    EXPECT_EQ(response.body, "hello, world");
    EXPECT_EQ(response.final_url, server.url("/page?list=1&x=%C3%A9"));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, "/page?list=1&x=%C3%A9");
    EXPECT_EQ(requests[0].header("User-Agent"), "Mozilla/5.0 test");
    EXPECT_EQ(requests[0].header("Accept-Language"), "en-US,en;q=0.5");
    EXPECT_EQ(requests[0].header("X-Custom"), "42");
}

TEST_F(HttpClientTest, GetWithoutUserAgentSendsOurs) {
    LocalHttpServer server([](const HttpRequestSeen&) { return HttpAnswer::text("x"); });
    ASSERT_TRUE(client->get(server.url(), {}, 0).ok);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].header("User-Agent").startsWith("DJVantorel/"));
}

TEST_F(HttpClientTest, PostDeliversTheBodyByteExact) {
    LocalHttpServer server([](const HttpRequestSeen& request) {
        return HttpAnswer::text("got " + QByteArray::number(request.body.size()));
    });
    QByteArray body = "grant_type=client_credentials&x=%C3%A9+y";
    for (int i = 0; i < 256; ++i) body += static_cast<char>(i);  // NUL and high bytes too
    body += QByteArray(300 * 1024, 'z');                         // more than one socket read

    const HttpResponse response = client->post(
        server.url("/api/token"),
        {{"Content-Type", "application/x-www-form-urlencoded"}, {"Authorization", "Basic YWJjOmRlZg=="}}, body, 0);

    EXPECT_TRUE(response.ok);
    EXPECT_EQ(response.body, "got " + QByteArray::number(body.size()));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].body, body);
    EXPECT_EQ(requests[0].header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(requests[0].header("Authorization"), "Basic YWJjOmRlZg==");
}

TEST_F(HttpClientTest, FollowsRedirectsAndReportsTheFinalAddress) {
    LocalHttpServer server([](const HttpRequestSeen& request) {
        if (request.path == "/short") return HttpAnswer::redirect("/middle", 301);
        if (request.path == "/middle") return HttpAnswer::redirect("/final?id=7");
        return HttpAnswer::text("landed at " + request.path);
    });

    const HttpResponse response = client->get(server.url("/short"), {{"User-Agent", "ua"}}, 0);

    EXPECT_TRUE(response.ok);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, "landed at /final?id=7");
    EXPECT_EQ(response.final_url, server.url("/final?id=7"));
    EXPECT_EQ(server.paths(), (QList<QByteArray>{"/short", "/middle", "/final?id=7"}));
    for (const HttpRequestSeen& request : server.requests()) {
        EXPECT_EQ(request.header("User-Agent"), "ua") << request.path.constData();
    }
}

struct StatusCase {
    int status;
    QByteArray reason;

    friend void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.status; }
};

class HttpErrorStatusTest : public HttpClientTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(HttpErrorStatusTest, IsAFailureWithStatusAndReasonPhrase) {
    const StatusCase c = GetParam();
    LocalHttpServer server(
        [c](const HttpRequestSeen&) { return HttpAnswer::text("{\"error\": \"nope\"}", c.status, c.reason); });

    const HttpResponse response = client->post(server.url("/x"), {{"Content-Type", "text/plain"}}, "a", 0);

    EXPECT_FALSE(response.ok);
    EXPECT_EQ(response.status, c.status);
    EXPECT_EQ(response.reason, QString::fromLatin1(c.reason));
    // Services explain themselves in the body of an error answer.
    EXPECT_EQ(response.body, "{\"error\": \"nope\"}");
}

INSTANTIATE_TEST_SUITE_P(Statuses, HttpErrorStatusTest,
                         ::testing::Values(StatusCase{404, "Not Found"}, StatusCase{400, "Bad Request"},
                                           StatusCase{401, "Unauthorized"}, StatusCase{418, "I'm a teapot"},
                                           StatusCase{429, "Too Many Requests"},
                                           StatusCase{500, "Internal Server Error"},
                                           StatusCase{503, "Service Unavailable"}));

TEST_F(HttpClientTest, ServerThatNeverAnswersTimesOut) {
    LocalHttpServer server([](const HttpRequestSeen&) { return HttpAnswer::never(); });

    const HttpResponse response = client->get(server.url("/slow"), {}, 300);

    EXPECT_FALSE(response.ok);
    EXPECT_EQ(response.status, 0);
    EXPECT_FALSE(response.reason.isEmpty());
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(HttpClientTest, BodyThatStopsComingTimesOut) {
    LocalHttpServer server([](const HttpRequestSeen&) {
        HttpAnswer answer = HttpAnswer::text(QByteArray(5000, 'x'));
        answer.stall_after = 1000;
        return answer;
    });

    const HttpResponse response = client->get(server.url(), {}, 300);

    // The head said 200, but the answer never came whole.
    EXPECT_FALSE(response.ok);
    EXPECT_EQ(response.status, 0);
    EXPECT_FALSE(response.reason.isEmpty());
}

TEST_F(HttpClientTest, AnAnswerWithoutEndIsCutAtTheCap) {
    LocalHttpServer server([](const HttpRequestSeen&) {
        HttpAnswer answer;
        answer.flood = true;
        return answer;
    });
    client->set_limits(HttpLimits{4 * 1024 * 1024, 0});

    const HttpResponse response = client->get(server.url(), {}, 5000);

    EXPECT_FALSE(response.ok);
    EXPECT_EQ(response.status, 0);
    EXPECT_EQ(response.reason, "The answer is larger than 4 MB and was not read");
    EXPECT_TRUE(response.body.isEmpty());
}

TEST_F(HttpClientTest, AnAnswerDeclaredTooLargeIsNotRead) {
    LocalHttpServer server([](const HttpRequestSeen&) { return HttpAnswer::text(QByteArray(3000, 'x')); });
    client->set_limits(HttpLimits{2000, 0});
    const HttpResponse response = client->get(server.url(), {}, 5000);
    EXPECT_FALSE(response.ok);
    EXPECT_EQ(response.reason, "The answer is larger than 2000 bytes and was not read");

    // An answer of exactly the cap is whole.
    client->set_limits(HttpLimits{3000, 0});
    EXPECT_TRUE(client->get(server.url(), {}, 5000).ok);
}

TEST_F(HttpClientTest, AServerThatTricklesMeetsTheDeadline) {
    // A byte every 100 ms never lets the 1-second silence time-out fire.
    LocalHttpServer server([](const HttpRequestSeen&) {
        HttpAnswer answer;
        answer.trickle_ms = 100;
        return answer;
    });
    client->set_limits(HttpLimits{32 * 1024 * 1024, 1500});

    const HttpResponse response = client->get(server.url(), {}, 1000);

    EXPECT_FALSE(response.ok);
    EXPECT_EQ(response.status, 0);
    EXPECT_EQ(response.reason, "The server took longer than 1500 ms to answer");
}

TEST(HttpLimitsDefaults, AreThe32MbCapAndTheTwoMinuteDeadline) {
    const std::unique_ptr<HttpClient> client = make_qt_http_client();
    EXPECT_EQ(client->limits().max_body_bytes, 32LL * 1024 * 1024);
    EXPECT_EQ(client->limits().deadline_ms, 120'000);
}

TEST_F(HttpClientTest, RefusedConnectionIsATransportFailure) {
    quint16 free_port = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        free_port = probe.serverPort();
    }

    const HttpResponse response = client->get(QStringLiteral("http://127.0.0.1:%1/").arg(free_port), {}, 0);

    EXPECT_FALSE(response.ok);
    EXPECT_EQ(response.status, 0);
    EXPECT_FALSE(response.reason.isEmpty());
    EXPECT_TRUE(response.body.isEmpty());
}

TEST_F(HttpClientTest, CompressedBodyArrivesUncompressed) {
    const QByteArray text = QByteArray("Artist - Title\n").repeated(2000);
    LocalHttpServer server([text](const HttpRequestSeen& request) {
        HttpAnswer answer = HttpAnswer::text("client did not offer deflate");
        if (request.header("Accept-Encoding").contains("deflate")) {
            // qCompress gives a 4-byte length and then a zlib stream: the
            // "deflate" coding of HTTP.
            answer.body = qCompress(text).mid(4);
            answer.headers.emplace_back("Content-Encoding", "deflate");
        }
        return answer;
    });

    // Our own Accept-Encoding would stop Qt from decoding: it must be dropped.
    const HttpResponse response = client->get(server.url(), {{"Accept-Encoding", "br, identity"}}, 0);

    EXPECT_TRUE(response.ok);
    EXPECT_EQ(response.body, text);
}

TEST_F(HttpClientTest, AddressesThatAreNotHttpAreRefused) {
    for (const QString& url : {QStringLiteral("file:///etc/hostname"), QStringLiteral("www.example.com/x"),
                               QStringLiteral("qrc:/anything"), QString()}) {
        const HttpResponse response = client->get(url, {}, 0);
        EXPECT_FALSE(response.ok) << url.toStdString();
        EXPECT_EQ(response.status, 0) << url.toStdString();
        EXPECT_TRUE(response.body.isEmpty()) << url.toStdString();
    }
}

TEST_F(HttpClientTest, HttpsWithACertificateNobodyVouchesForIsRefused) {
    LocalHttpServer server([](const HttpRequestSeen&) { return HttpAnswer::text("secret page"); }, kLocalhostIdentity);
    ASSERT_TRUE(server.listening());

    const HttpResponse response = client->get(server.url(), {}, 0);

    EXPECT_FALSE(response.ok);
    EXPECT_EQ(response.status, 0);
    EXPECT_FALSE(response.reason.isEmpty());
    EXPECT_TRUE(response.body.isEmpty());
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(HttpClientTest, HttpsWorksWithATrustedCertificate) {
    // Trust the test certificate the way a system trusts its authorities.
    const QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = saved;
    trusting.addCaCertificate(QSslCertificate(kLocalhostIdentity.certificate_pem));
    QSslConfiguration::setDefaultConfiguration(trusting);
    LocalHttpServer server([](const HttpRequestSeen& request) { return HttpAnswer::text("over tls: " + request.body); },
                           kLocalhostIdentity);

    const HttpResponse response = client->post(server.url("/token"), {{"Content-Type", "text/plain"}}, "abc", 0);
    QSslConfiguration::setDefaultConfiguration(saved);

    EXPECT_TRUE(response.ok) << response.reason.toStdString();
    EXPECT_EQ(response.body, "over tls: abc");
}

}  // namespace
}  // namespace djv
