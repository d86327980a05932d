/*
 * Feeds literal answer texts to the readers that turn a search source's reply into links, and
 * checks links, status and message together. readSourceAnswer picks the reader by the source's
 * kind: results page, SearXNG JSON, general JSON or feed. Small helpers build the sources and wrap
 * items in RSS or Atom, and the tables then vary the body, the HTTP status and the source's
 * settings. A common rule runs through the tables: an answer either has links and no message, or
 * has no links and a message. The last cases call single readers directly, including one with an
 * entity bomb.
 */
#include "sources/SearchSource.h"
#include "sources/SourceAnswer.h"

#include <QTest>

using namespace qv;

// Both enums travel through table columns, so both must be storable in a QVariant.
Q_DECLARE_METATYPE(qv::SourceKind)
Q_DECLARE_METATYPE(qv::AnswerStatus)

namespace {

const QString SourceName = QStringLiteral("Finder");

SearchSource sourceOf(SourceKind kind)
{
    return SearchSource{SourceName, kind, QStringLiteral("https://finder.test/?q={query}"), true};
}

// listPath leads from the top of the answer to the list, addressPath from one list element to its
// address.
SearchSource jsonSource(const QString& listPath, const QString& addressPath)
{
    SearchSource source = sourceOf(SourceKind::Json);
    source.listPath = listPath;
    source.addressPath = addressPath;
    return source;
}

// A results page on html.search.test whose result links go through the
// engine's redirect.
SearchSource redirectingPage(const QString& linkParameter = {})
{
    // The name "Seeker" does not occur in the host html.search.test. That way the rule that drops
    // links holding the name does not hide what happens to links on the engine's own site.
    SearchSource source{QStringLiteral("Seeker"), SourceKind::ResultsPage,
                        QStringLiteral("https://html.search.test/html/?q={query}"), true};
    source.linkParameter = linkParameter;
    return source;
}

// The channel carries a link of its own, which must never turn up among the results. A single arg
// call inserts the items, so escapes in them such as %3A are not taken for place markers.
QString rss(const QString& items)
{
    return QStringLiteral("<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>t</title>"
                          "<link>https://finder.test/channel</link>%1</channel></rss>")
        .arg(items);
}

// The feed itself has a self link outside any entry, which the reader must ignore.
QString atom(const QString& entries)
{
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"utf-8\"?><feed xmlns=\"http://www.w3.org/2005/Atom\">"
               "<title>t</title><link href=\"https://finder.test/feed\" rel=\"self\"/>%1</feed>")
        .arg(entries);
}

} // namespace

class SourceReadersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsTheAnswer_data()
    {
        QTest::addColumn<SourceKind>("kind");
        QTest::addColumn<QString>("body");
        // 0 is used in one row and must not count as a failed status.
        QTest::addColumn<int>("httpStatus");
        QTest::addColumn<AnswerStatus>("status");
        QTest::addColumn<QStringList>("links");

        using S = AnswerStatus;
        // A typed empty list, for the rows that expect no links.
        const QStringList none;
        const SourceKind page = SourceKind::ResultsPage;
        const SourceKind json = SourceKind::SearxngJson;
        const SourceKind feed = SourceKind::Feed;

        // Results pages: the engine harvest's rules, the source's name as the tag.
        QTest::newRow("page: links in order, each once")
            << page
            << "<a href=\"http://a.test/1.html\"><a href=\"http://b.test/\"><a href=\"http://a.test/1.html\">"
            << 200 << S::Links << QStringList{"http://a.test/1.html", "http://b.test/"};
        // The tag "Finder" is found in "FINDER.test" despite the case.
        QTest::newRow("page: links holding the tag dropped, case ignored")
            << page << "<a href=\"http://FINDER.test/ad\"><a href=\"http://a.test/\">" << 0 << S::Links
            << QStringList{"http://a.test/"};
        QTest::newRow("page: https kept, relative and mailto links not")
            << page << "<a href=\"/rel\"><a href=\"mailto:x@y\"><a href=\"https://s.test/\">" << 200
            << S::Links << QStringList{"https://s.test/"};
        QTest::newRow("page: only relative and mailto links")
            << page << "<a href=\"/rel\"><a href=\"mailto:x@y\">" << 200 << S::NoLinks << none;
        // A failed status wins over the body: the good link in it is not read.
        QTest::newRow("page: status 503")
            << page << "<a href=\"http://a.test/\">" << 503 << S::FailedStatus << none;
        QTest::newRow("page: nothing") << page << "" << 200 << S::NoAnswer << none;
        // A high surrogate without its partner, which is not valid UTF-16. The next constant is
        // U+FFFD, the character decoders put where bytes could not be read; an address holding it
        // has already lost its original text.
        const QString lone = QString(QChar(0xD800));
        const QString replaced = QString(QChar(QChar::ReplacementCharacter));
        QTest::newRow("page: links that are no valid text dropped")
            << page
            << "<a href=\"http://a.test/" + lone + "\"><a href=\"http://b.test/" + replaced +
                   "\"><a href=\"http://c.test/\">"
            << 200 << S::Links << QStringList{"http://c.test/"};

        // SearXNG JSON.
        QTest::newRow("json: each result's url")
            << json
            << R"j({"query":"acme","results":[{"url":"https://a.test/x?y=1","title":"A"},{"title":"no url"},)j"
               R"j({"url":"http://b.test/"},{"url":"https://a.test/x?y=1"},{"url":"javascript:alert(1)"},)j"
               R"j({"url":""},{"url":42},"text",{"url":"https://c.test/\u00fc"}]})j"
            << 200 << S::Links
            << QStringList{"https://a.test/x?y=1", "http://b.test/", QString::fromUtf8("https://c.test/ü")};
        // A list that is present but empty means no links. A missing list, or something else in
        // its place, is reported as MissingResults instead, as the next rows show.
        QTest::newRow("json: empty results") << json << R"({"results":[]})" << 200 << S::NoLinks << none;
        QTest::newRow("json: no results member")
            << json << R"({"error":"rate limited"})" << 200 << S::MissingResults << none;
        QTest::newRow("json: results not a list")
            << json << R"({"results":{"url":"http://a.test/"}})" << 200 << S::MissingResults << none;
        // This kind wants a "results" member, so a bare list is refused here although the general
        // JSON kind can accept one.
        QTest::newRow("json: a list at the top")
            << json << R"([{"url":"http://a.test/"}])" << 200 << S::MissingResults << none;
        // Nothing is rescued from broken JSON, even though the address before the cut looks
        // complete.
        QTest::newRow("json: cut short")
            << json << R"({"results":[{"url":"http://a.test/")" << 200 << S::MalformedJson << none;
        QTest::newRow("json: plain text") << json << "Too Many Requests" << 200 << S::MalformedJson << none;
        // A web page is recognised as such rather than reported as malformed JSON, so the user can
        // learn that the source sent a page.
        QTest::newRow("json: an HTML page")
            << json << "<!DOCTYPE html><html><body>Sorry</body></html>" << 200 << S::ErrorPage << none;
        QTest::newRow("json: status 429 with JSON")
            << json << R"({"results":[{"url":"http://a.test/"}]})" << 429 << S::FailedStatus << none;
        // White space alone counts as no answer, not as a parse error.
        QTest::newRow("json: blank") << json << "  \n" << 200 << S::NoAnswer << none;
        QTest::newRow("json: addresses that are no valid text dropped")
            << json
            << R"({"results":[{"url":"http://a.test/\ud800"},{"url":"http://b.test/\udc00x"},)"
               R"({"url":"http://c.test/\ufffd"},{"url":"http://d.test/\ud83d\ude00"}]})"
            << 200 << S::Links << QStringList{QString::fromUtf8("http://d.test/\xf0\x9f\x98\x80")};
        // 65536 characters, so any address built by adding it to a host is over the limit.
        const QString longPath = QString(64 * 1024, u'x');
        QTest::newRow("json: an address over 64 KiB dropped")
            << json << R"({"results":[{"url":"http://a.test/)" + longPath + R"("},{"url":"http://b.test/"}]})"
            << 200 << S::Links << QStringList{"http://b.test/"};
        QTest::newRow("json: an address of 64 KiB kept")
            << json << R"({"results":[{"url":"http://a.test/)" + longPath.left(64 * 1024 - 14) + R"("}]})"
            << 200 << S::Links << QStringList{"http://a.test/" + longPath.left(64 * 1024 - 14)};

        // Feeds.
        QTest::newRow("feed: RSS items' links, not the channel's")
            << feed
            << rss("<item><title>a</title><link> https://a.test/1 </link></item>"
                   "<item><link>http://b.test/2</link></item><item><title>none</title></item>")
            << 200 << S::Links << QStringList{"https://a.test/1", "http://b.test/2"};
        // One link at most is taken per entry. The first entry skips self for alternate, the
        // second has no rel, which counts as alternate, and gives only its first link, and the
        // third has nothing but an edit link.
        QTest::newRow("feed: Atom alternate links, not self or edit")
            << feed
            << atom("<entry><link rel=\"self\" href=\"https://finder.test/e1\"/>"
                    "<link rel=\"alternate\" href=\"https://a.test/1\"/></entry>"
                    "<entry><link href=\"https://b.test/2\"/><link href=\"https://b.test/other\"/></entry>"
                    "<entry><link rel=\"edit\" href=\"https://finder.test/e3\"/></entry>")
            << 200 << S::Links << QStringList{"https://a.test/1", "https://b.test/2"};
        // Two layers are undone in order: the XML parser turns &amp; into &, which separates the
        // parameters, then the value of url is percent-decoded, so news%3Fid%3D7%26p%3D2 becomes
        // news?id=7&p=2. The wrapper's host differs from the source's, which does not matter for
        // feeds.
        QTest::newRow("feed: alert links unwrapped from url")
            << feed
            << atom("<entry><link href=\"https://alerts.test/url?rct=j&amp;sa=t&amp;"
                    "url=https://a.test/news%3Fid%3D7%26p%3D2&amp;ct=ga\"/></entry>")
            << 200 << S::Links << QStringList{"https://a.test/news?id=7&p=2"};
        QTest::newRow("feed: alert links unwrapped from q")
            << feed << rss("<item><link>https://alerts.test/l?q=http%3A%2F%2Fb.test%2Fx</link></item>") << 200
            << S::Links << QStringList{"http://b.test/x"};
        // A parameter is unwrapped only when its value is a web address; "acme" is not, so the
        // link is kept whole.
        QTest::newRow("feed: a q that is no address stays")
            << feed << rss("<item><link>https://a.test/search?q=acme</link></item>") << 200 << S::Links
            << QStringList{"https://a.test/search?q=acme"};
        QTest::newRow("feed: link text cut into CDATA and plain text")
            << feed << rss("<item><link><![CDATA[http://b.test/two]]>/</link></item>") << 200 << S::Links
            << QStringList{"http://b.test/two/"};
        // In RSS 1.0 the items stand directly under the root instead of inside a channel.
        QTest::newRow("feed: RSS 1.0")
            << feed
            << "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
               "xmlns=\"http://purl.org/rss/1.0/\"><item><link>http://a.test/</link>"
               "</item></rdf:RDF>"
            << 200 << S::Links << QStringList{"http://a.test/"};
        // Without items the channel's own link is not used as a substitute.
        QTest::newRow("feed: no items") << feed << rss("") << 200 << S::NoLinks << none;
        QTest::newRow("feed: a link over 64 KiB dropped") << feed
                                                          << rss("<item><link>http://a.test/" + longPath +
                                                                 "</link></item>"
                                                                 "<item><link>http://b.test/</link></item>")
                                                          << 200 << S::Links << QStringList{"http://b.test/"};
        // The inner address has 14 + 65536 characters, too long to be unwrapped. The wrapper is
        // longer still, so it is dropped by the same limit and no link is left.
        QTest::newRow("feed: an unwrapped link over 64 KiB stays wrapped")
            << feed << rss("<item><link>http://alert.test/r?url=http://a.test/" + longPath + "</link></item>")
            << 200 << S::NoLinks << none;
        QTest::newRow("feed: a link that is no valid text dropped")
            << feed
            << atom("<entry><link href=\"http://a.test/" + replaced +
                    "\"/></entry><entry><link href=\"http://b.test/\"/></entry>")
            << 200 << S::Links << QStringList{"http://b.test/"};
        // The first 80 characters end inside the address of the channel's link, before any item.
        QTest::newRow("feed: cut short") << feed << rss("<item><link>http://a.test/</link></item>").left(80)
                                         << 200 << S::MalformedXml << none;
        // A link seen before the XML error is not returned either.
        QTest::newRow("feed: mismatched tags")
            << feed << rss("<item><link>http://a.test/</item></link>") << 200 << S::MalformedXml << none;
        // Blank lines and a comment may come before the html tag. The unquoted attribute is not
        // well-formed XML, so the page has to be recognised without relying on a clean parse.
        QTest::newRow("feed: an HTML page")
            << feed << "\n<!-- x --><html lang=en><p>Not found" << 200 << S::ErrorPage << none;
        // The root element decides whether this is a feed; item and link elements under another
        // root are not read.
        QTest::newRow("feed: other XML") << feed
                                         << "<?xml version=\"1.0\"?><svg><item><link>http://a.test/</link>"
                                            "</item></svg>"
                                         << 200 << S::NotAFeed << none;
        QTest::newRow("feed: plain text") << feed << "Service Unavailable" << 200 << S::MalformedXml << none;
        QTest::newRow("feed: status 500")
            << feed << rss("<item><link>http://a.test/</link></item>") << 500 << S::FailedStatus << none;
    }
    void readsTheAnswer()
    {
        QFETCH(SourceKind, kind);
        QFETCH(QString, body);
        QFETCH(int, httpStatus);
        QFETCH(AnswerStatus, status);
        QFETCH(QStringList, links);

        // Enters through the common function, so the choice of reader by kind is tested along with
        // the reader.
        const SourceAnswer answer = readSourceAnswer(body, sourceOf(kind), httpStatus);
        QCOMPARE(answer.links, links);
        QCOMPARE(answer.status, status);
        QCOMPARE(answer.hasLinks(), !links.isEmpty());
        if (links.isEmpty()) {
            // The message names the source, so that it can be told apart when several are asked.
            QVERIFY2(answer.message.startsWith(SourceName), qPrintable(answer.message));
        } else {
            QVERIFY(answer.message.isEmpty());
        }
    }

    // The general JSON kind: the row's paths, the same statuses as SearXNG's.
    void readsJsonAtTheRowsPaths_data()
    {
        QTest::addColumn<QString>("listPath");
        QTest::addColumn<QString>("addressPath");
        QTest::addColumn<QString>("body");
        QTest::addColumn<AnswerStatus>("status");
        QTest::addColumn<QStringList>("links");
        // Left empty where the wording is not compared, as for JSON that is cut short.
        QTest::addColumn<QString>("message");

        using S = AnswerStatus;
        const QStringList none;
        // A null address, an ftp one and a repeat are passed over without spoiling the rest;
        // members outside the list are ignored.
        QTest::newRow("hits + url, nulls and non-addresses skipped")
            << "hits"
            << "url"
            << R"({"hits":[{"url":"https://a.test/1"},{"url":null,"title":"Ask"},{"url":"ftp://x.test/"},)"
               R"({"url":"http://b.test/"},{"url":"https://a.test/1"}],"nbHits":3})"
            << S::Links << QStringList{"https://a.test/1", "http://b.test/"} << "";
        // The second path starts anew at each element of the list, so the "data" in it is the one
        // inside a child, not the one at the top.
        QTest::newRow("data.children + data.url")
            << "data.children"
            << "data.url"
            << R"({"kind":"Listing","data":{"children":[{"kind":"t3","data":{"url":"https://a.test/r"}},)"
               R"({"kind":"t3","data":{"url":"https://b.test/s"}}]}})"
            << S::Links << QStringList{"https://a.test/r", "https://b.test/s"} << "";
        // A number in a path picks an element of a list: links.0.href takes only the first href.
        // The second result has no element 0 and is skipped, which is no error as long as another
        // result gives an address.
        QTest::newRow("list at the top, path with an index")
            << ""
            << "links.0.href"
            << R"([{"links":[{"href":"https://a.test/"},{"href":"https://no.test/"}]},{"links":[]}])"
            << S::Links << QStringList{"https://a.test/"} << "";
        QTest::newRow("white space around the paths") << " articles "
                                                      << " url "
                                                      << R"({"articles":[{"url":"https://a.test/"}]})"
                                                      << S::Links << QStringList{"https://a.test/"} << "";
        QTest::newRow("empty list") << "hits"
                                    << "url"
                                    << R"({"hits":[]})" << S::NoLinks << none
                                    << "Finder answered, but with no links.";
        QTest::newRow("wrong list path")
            << "results"
            << "url"
            << R"({"hits":[{"url":"https://a.test/"}]})" << S::MissingResults << none
            << "Finder answered with JSON that holds no \"results\" list.";
        // The path exists but ends at an object, which is treated like a missing list although the
        // object holds a usable url.
        QTest::newRow("list path to an object")
            << "data"
            << "url"
            << R"({"data":{"url":"https://a.test/"}})" << S::MissingResults << none
            << "Finder answered with JSON that holds no \"data\" list.";
        // With no path to quote, the message says that the answer itself is not a list.
        QTest::newRow("no list path, an object at the top")
            << ""
            << "url"
            << R"({"url":"https://a.test/"})" << S::MissingResults << none
            << "Finder answered with JSON that is not a list.";
        // The addresses are one level deeper than the path looks, so neither result holds "url".
        // The message counts the elements of the list, here 2, to show that the list path was
        // right and the address path is not.
        QTest::newRow("wrong address path")
            << "data.children"
            << "url"
            << R"({"data":{"children":[{"data":{"url":"https://a.test/"}},{"data":{}}]}})"
            << S::MissingAddresses << none << "Finder answered with 2 results, but none holds \"url\".";
        // Here the url member is found but its values are unusable, so the path is not blamed and
        // the status is NoLinks.
        QTest::newRow("addresses there but none usable")
            << "hits"
            << "url"
            << R"({"hits":[{"url":null},{"url":"mailto:a@b.test"}]})" << S::NoLinks << none
            << "Finder answered, but with no links.";
        QTest::newRow("cut short") << "hits"
                                   << "url"
                                   << R"({"hits":[{"url":"https://a.test/")" << S::MalformedJson << none
                                   << "";
        QTest::newRow("an HTML page") << "hits"
                                      << "url"
                                      << "<!doctype html><title>Blocked</title>" << S::ErrorPage << none
                                      << "Finder answered with a web page, not JSON.";
    }
    void readsJsonAtTheRowsPaths()
    {
        QFETCH(QString, listPath);
        QFETCH(QString, addressPath);
        QFETCH(QString, body);
        QFETCH(AnswerStatus, status);
        QFETCH(QStringList, links);
        QFETCH(QString, message);

        const SourceAnswer answer = readSourceAnswer(body, jsonSource(listPath, addressPath), 200);
        QCOMPARE(answer.links, links);
        QCOMPARE(answer.status, status);
        if (!message.isEmpty()) {
            QCOMPARE(answer.message, message);
        }
        // Holds on the rows without an expected text too: a message is present exactly when there
        // are no links.
        QCOMPARE(answer.message.isEmpty(), answer.hasLinks());
    }

    // A results page whose result links go through the engine's redirect:
    // the address inside is the candidate, the redirect never is.
    void unwrapsRedirectLinks_data()
    {
        QTest::addColumn<QString>("linkParameter");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QStringList>("links");

        QTest::newRow("uddg on the parent site, protocol-relative, &amp; before it")
            << ""
            << "<a "
               "href=\"//search.test/l/?kh=-1&amp;uddg=https%3A%2F%2Fa.test%2Fp%3Fx%3D1%26y%3D2&amp;rut=9\">"
               "<a href=\"https://html.search.test/l/?uddg=http%3A%2F%2Fb.test%2F\">"
            << QStringList{"https://a.test/p?x=1&y=2", "http://b.test/"};
        // A relative link belongs to the engine's own site, so it can be a redirect; other
        // parameters such as sa are left behind.
        QTest::newRow("relative /url?q= and a plain result kept")
            << ""
            << "<a href=\"/url?q=https://a.test/&amp;sa=U\"><a href=\"https://c.test/\">"
            << QStringList{"https://a.test/", "https://c.test/"};
        // The harvest's trailing-slash rule applies to links that are no redirect.
        QTest::newRow("a redirect without an address is dropped, its site's pages kept")
            << ""
            << "<a href=\"/l/?uddg=nothing\"><a href=\"https://html.search.test/next?q=acme&amp;s=20\">"
            << QStringList{"https://html.search.test/next?q=acme&amp;s=20/"};
        // On a results page only redirects of the engine's own site are unwrapped. This link keeps
        // its encoded parameter and merely gains the trailing slash.
        QTest::newRow("another site's parameters are left alone")
            << ""
            << "<a href=\"https://news.test/share?url=https%3A%2F%2Fa.test%2F\">"
            << QStringList{"https://news.test/share?url=https%3A%2F%2Fa.test%2F/"};
        // A parameter named by the row replaces the built-in ones, so the uddg link is no longer
        // unwrapped, and being a relative link it is dropped.
        QTest::newRow("the row's own parameter only")
            << "RU"
            << "<a href=\"/r?RU=https%3A%2F%2Fa.test%2F\"><a href=\"/l/?uddg=https%3A%2F%2Fb.test%2F\">"
            << QStringList{"https://a.test/"};
        // The name rule is applied to the address inside the redirect, and "seeker" occurs in
        // seeker.test.
        QTest::newRow("an address holding the engine's name is dropped")
            << ""
            << "<a href=\"/l/?uddg=https%3A%2F%2Fseeker.test%2Fabout\">" << QStringList{};
        // Repeats are found after unwrapping, so both forms count as one address.
        QTest::newRow("the same address twice, wrapped and plain")
            << ""
            << "<a href=\"/l/?uddg=https%3A%2F%2Fa.test%2F\"><a href=\"https://a.test/\">"
            << QStringList{"https://a.test/"};
    }
    void unwrapsRedirectLinks()
    {
        QFETCH(QString, linkParameter);
        QFETCH(QString, page);
        QFETCH(QStringList, links);

        const SourceAnswer answer = readResultsPage(page, redirectingPage(linkParameter), 200);
        QCOMPARE(answer.links, links);
        QCOMPARE(answer.hasLinks(), !links.isEmpty());
    }

    void saysWhatIsWrong()
    {
        // The list is opened but never closed properly, so parsing itself fails, and the message
        // has to mention JSON.
        const SourceAnswer json =
            readSearxngJson(QStringLiteral("{\"results\": [}"), sourceOf(SourceKind::SearxngJson), 200);
        QVERIFY2(json.message.contains(QStringLiteral("JSON")), qPrintable(json.message));
        const SourceAnswer status = readFeed(QStringLiteral("<rss/>"), sourceOf(SourceKind::Feed), 404);
        QVERIFY2(status.message.contains(QStringLiteral("404")), qPrintable(status.message));
        // Valid JSON without the expected member: the message must quote the member's name.
        const SourceAnswer missing =
            readSearxngJson(QStringLiteral("{}"), sourceOf(SourceKind::SearxngJson), 200);
        QVERIFY2(missing.message.contains(QStringLiteral("\"results\"")), qPrintable(missing.message));
    }

    // A feed whose entities expand beyond reason is refused, not expanded.
    void refusesEntityExpansionBombs()
    {
        QString doctype =
            QStringLiteral("<!DOCTYPE rss [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">");
        QString previous = QStringLiteral("a");
        // Each level refers ten times to the one before, so e1 stands for 10 copies of a and e8
        // for 10^8, while the document itself stays small.
        for (int level = 1; level <= 8; ++level) {
            const QString name = QStringLiteral("e%1").arg(level);
            doctype += QStringLiteral("<!ENTITY %1 \"%2\">")
                           .arg(name, QStringLiteral("&%1;").arg(previous).repeated(10));
            previous = name;
        }
        doctype += u']' + QStringLiteral(">");
        // After the loop previous is "e8", so one reference in the link would set off the whole
        // expansion. The arg call applies only to the second literal, not to the doctype before
        // it.
        const QString body =
            doctype + QStringLiteral("<rss><channel><item><link>http://a.test/&%1;</link></item>"
                                     "</channel></rss>")
                          .arg(previous);
        const SourceAnswer answer = readFeed(body, sourceOf(SourceKind::Feed), 200);
        // The answer counts as malformed XML, with no status of its own for this case.
        QCOMPARE(answer.status, AnswerStatus::MalformedXml);
    }
};

// No GUI is needed, as the readers work on strings alone.
QTEST_GUILESS_MAIN(SourceReadersTest)
#include "SourceReadersTest.moc"
