/*
 * Runs tables of addresses through the functions that split, target and build a request, comparing
 * exact results without opening a connection. Qt Test calls the function ending in "_data" before
 * the slot of the same name, then runs the slot once for each row, and QFETCH reads the columns by
 * name. The host found by the splitting step may still carry a port, which connectTargetOf
 * separates in the next table. A proxy port is checked more strictly: bad text makes proxyPortOf
 * throw, while a bad port in an address leaves the host text whole.
 */
#include "core/StepFailure.h"
#include "web/ConnectTarget.h"
#include "web/PageFetcher.h"
#include "web/PageRequest.h"

#include <QTest>

using namespace qv;

// The pure parts of a fetch: splitting an address, where the connection
// goes, and the request bytes.
class AddressTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void splitsAddresses_data();
    void splitsAddresses();
    void findsConnectTarget_data();
    void findsConnectTarget();
    void readsProxyPort_data();
    void readsProxyPort();
    void buildsRequests_data();
    void buildsRequests();
};

void AddressTest::splitsAddresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("host");
    // The path is expected without its leading slash, and the request puts one back:
    // "dir/page.html" is sent as "/dir/page.html".
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("request");

    QTest::newRow("page") << "http://h/dir/page.html"
                          << "h"
                          << "dir/page.html" << QByteArray("GET /dir/page.html\r\n\r\n");
    QTest::newRow("root") << "http://h/"
                          << "h"
                          << "" << QByteArray("GET /\r\n\r\n");
    QTest::newRow("host only") << "http://h"
                               << "h"
                               << "" << QByteArray("GET /\r\n\r\n");
    QTest::newRow("query") << "http://h/cgi/q?p=1&n=2"
                           << "h"
                           << "cgi/q?p=1&n=2" << QByteArray("GET /cgi/q?p=1&n=2\r\n\r\n");
    // The host begins only after a double slash. Without one, both parts are empty and the request
    // asks for the root, so "h" is not taken as a host here.
    QTest::newRow("no double slash") << "h/page.html"
                                     << ""
                                     << "" << QByteArray("GET /\r\n\r\n");
    QTest::newRow("port stays in host") << "http://h:8080/x"
                                        << "h:8080"
                                        << "x" << QByteArray("GET /x\r\n\r\n");
    QTest::newRow("empty") << ""
                           << ""
                           << "" << QByteArray("GET /\r\n\r\n");
    QTest::newRow("scheme not looked at") << "ftp://h/a//b"
                                          << "h"
                                          << "a//b" << QByteArray("GET /a//b\r\n\r\n");
    // All text before the first double slash is dropped, and the host then runs to the next slash:
    // "x//h/p//q" gives "h" and "p//q", with the later double slash untouched.
    QTest::newRow("first double slash counts") << "x//h/p//q"
                                               << "h"
                                               << "p//q" << QByteArray("GET /p//q\r\n\r\n");
    // The fragment is sent to the server and the user part stays in the host; neither is cut off.
    QTest::newRow("fragment and user kept") << "http://u@h/p#f"
                                            << "u@h"
                                            << "p#f" << QByteArray("GET /p#f\r\n\r\n");
    QTest::newRow("case kept") << "HTTP://Host/Path"
                               << "Host"
                               << "Path" << QByteArray("GET /Path\r\n\r\n");
}

void AddressTest::splitsAddresses()
{
    QFETCH(QString, address);
    QFETCH(QString, host);
    QFETCH(QString, path);
    QFETCH(QByteArray, request);
    QCOMPARE(UrlHost(address), host);
    QCOMPARE(UrlPath(address), path);
    QCOMPARE(directRequest(address), request);
}

void AddressTest::findsConnectTarget_data()
{
    QTest::addColumn<QString>("hostText");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");

    QTest::newRow("name") << "www.example.com"
                          << "www.example.com" << 80;
    QTest::newRow("name and port") << "h:8080"
                                   << "h" << 8080;
    QTest::newRow("address and port") << "127.0.0.1:1"
                                      << "127.0.0.1" << 1;
    QTest::newRow("highest port") << "h:65535"
                                  << "h" << 65535;
    // 65535 is the last number taken as a port. Past it the text is not split at all: "h:65536"
    // stays the host, and the port falls back to 80.
    QTest::newRow("port too high") << "h:65536"
                                   << "h:65536" << 80;
    QTest::newRow("port zero") << "h:0"
                               << "h:0" << 80;
    QTest::newRow("colon alone") << "h:"
                                 << "h:" << 80;
    QTest::newRow("not digits") << "h:80a"
                                << "h:80a" << 80;
    // Only plain digits count as a port, so a sign that a number parser might accept leaves the
    // text whole.
    QTest::newRow("sign") << "h:+80"
                          << "h:+80" << 80;
    QTest::newRow("last colon counts") << "a:b:81"
                                       << "a:b" << 81;
    // The split is at the last colon, after the bracket, so the colons inside the address do no
    // harm. The brackets are removed from the host.
    QTest::newRow("bracketed IPv6") << "[::1]:8080"
                                    << "::1" << 8080;
    QTest::newRow("empty") << ""
                           << "" << 80;
}

void AddressTest::findsConnectTarget()
{
    QFETCH(QString, hostText);
    QFETCH(QString, host);
    QFETCH(int, port);
    const ConnectTarget target = connectTargetOf(hostText);
    QCOMPARE(target.host, host);
    QCOMPARE(target.port, port);
}

void AddressTest::readsProxyPort_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("port");    // 0 when the text fails
    QTest::addColumn<int>("failure"); // the FailureKind then

    // The column holds int, so the kinds are converted. Rows that expect a port carry 0 here,
    // which the slot never reads.
    const int mismatch = int(FailureKind::TypeMismatch);
    const int range = int(FailureKind::OutOfRange);
    QTest::newRow("number") << "3128" << 3128 << 0;
    QTest::newRow("blanks around") << " 8080 " << 8080 << 0;
    QTest::newRow("highest") << "65535" << 65535 << 0;
    QTest::newRow("empty") << "" << 0 << mismatch;
    QTest::newRow("word") << "proxy" << 0 << mismatch;
    QTest::newRow("zero") << "0" << 0 << range;
    // A minus sign still makes a readable number, so this is a range failure and not a mismatch.
    QTest::newRow("negative") << "-1" << 0 << range;
    QTest::newRow("too high") << "65536" << 0 << range;
    // This number does not fit in 32 bits. It must still count as out of range, so an overflow
    // while parsing may not be reported as text that is no number.
    QTest::newRow("far too high") << "99999999999" << 0 << range;
}

void AddressTest::readsProxyPort()
{
    QFETCH(QString, text);
    QFETCH(int, port);
    QFETCH(int, failure);
    // Zero can mark a failing row because it is itself outside the valid ports.
    if (port != 0) {
        QCOMPARE(proxyPortOf(text), port);
        return;
    }
    try {
        proxyPortOf(text);
        // Reached only when nothing was thrown. Without it, a row that expects a failure would
        // pass when the text was accepted.
        QFAIL("no failure");
    } catch (const StepFailure& e) {
        QCOMPARE(int(e.kind()), failure);
    }
}

void AddressTest::buildsRequests_data()
{
    // The direct form is a GET line with the path alone and no version. The proxy form names the
    // whole address and ends in HTTP/1.0.
    QTest::addColumn<QString>("address");
    QTest::addColumn<QByteArray>("direct");
    QTest::addColumn<QByteArray>("proxy");

    QTest::newRow("plain") << "http://h/a/b.html?x=1" << QByteArray("GET /a/b.html?x=1\r\n\r\n")
                           << QByteArray("GET http://h/a/b.html?x=1 HTTP/1.0\r\n\r\n");
    // Only the direct form supplies the missing slash; the proxy receives the address as it was
    // written.
    QTest::newRow("host only") << "http://h" << QByteArray("GET /\r\n\r\n")
                               << QByteArray("GET http://h HTTP/1.0\r\n\r\n");
    // An existing escape is not escaped again, which would turn "%20" into "%2520".
    QTest::newRow("percent kept") << "http://h/a%20b" << QByteArray("GET /a%20b\r\n\r\n")
                                  << QByteArray("GET http://h/a%20b HTTP/1.0\r\n\r\n");
    // An address taken from a page must not add lines to the request.
    QTest::newRow("line breaks") << "http://h/a\r\nHost: x" << QByteArray("GET /a%0D%0AHost:%20x\r\n\r\n")
                                 << QByteArray("GET http://h/a%0D%0AHost:%20x HTTP/1.0\r\n\r\n");
    // A blank separates the parts of a request line, so a raw one would cut the address short.
    QTest::newRow("blank and tab") << "http://h/a b\tc" << QByteArray("GET /a%20b%09c\r\n\r\n")
                                   << QByteArray("GET http://h/a%20b%09c HTTP/1.0\r\n\r\n");
    // Each UTF-8 byte becomes its own upper-case escape; the characters here take two, two, three
    // and four bytes.
    QTest::newRow("beyond ASCII")
        << QString::fromUtf8("http://h/gr\xc3\xbc\xc3\x9f\xe2\x82\xac\xf0\x9f\x98\x80")
        << QByteArray("GET /gr%C3%BC%C3%9F%E2%82%AC%F0%9F%98%80\r\n\r\n")
        << QByteArray("GET http://h/gr%C3%BC%C3%9F%E2%82%AC%F0%9F%98%80 HTTP/1.0\r\n\r\n");
    // An unpaired surrogate (a settings file may hold one) is sent as "?",
    // and the character after it as itself, a surrogate pair included.
    QTest::newRow("unpaired surrogate before a pair")
        << QString::fromUtf16(u"http://h/a\xD800\U0001F600b") << QByteArray("GET /a%3F%F0%9F%98%80b\r\n\r\n")
        << QByteArray("GET http://h/a%3F%F0%9F%98%80b HTTP/1.0\r\n\r\n");
    // The two surrogates stand in the wrong order, so they form no pair and each becomes "%3F".
    // The blank after them must survive as "%20". The replacement is escaped, unlike the real "?"
    // in the first row, so it cannot start a query.
    QTest::newRow("unpaired surrogates before a blank")
        << QString::fromUtf16(u"http://h/\xDC00\xD800 x") << QByteArray("GET /%3F%3F%20x\r\n\r\n")
        << QByteArray("GET http://h/%3F%3F%20x HTTP/1.0\r\n\r\n");
}

void AddressTest::buildsRequests()
{
    QFETCH(QString, address);
    QFETCH(QByteArray, direct);
    QFETCH(QByteArray, proxy);
    QCOMPARE(directRequest(address), direct);
    QCOMPARE(proxyRequest(address), proxy);
}

// No window system is needed. The moc file is included below because the Q_OBJECT class is defined
// in this source file.
QTEST_GUILESS_MAIN(AddressTest)
#include "AddressTest.moc"
