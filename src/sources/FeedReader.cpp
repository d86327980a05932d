/*
 * Reads an RSS or Atom answer into page links. After the shared checks and a test for HTML, one
 * forward pass over the XML counts the depth of open elements. An item opens at its own depth, its
 * first usable link is held, and its end element unwraps, tests and collects that link. An XML
 * error met on the way replaces the links found so far as the answer.
 */
#include "sources/AnswerChecks.h"
#include "sources/SearchSource.h"

#include <QXmlStreamReader>

namespace qv {

namespace {

bool isFeedRoot(QStringView name)
{
    // The reader gives names without their prefix, so "rdf:RDF" is compared as "RDF".
    return name == u"rss" || name == u"feed" || name == u"RDF";
}

bool isItem(QStringView name)
{
    return name == u"item" || name == u"entry";
}

// An Atom link names its page in "href" and may point elsewhere by its "rel";
// an RSS link holds the address as its text.
QString linkOf(QXmlStreamReader& xml)
{
    const QXmlStreamAttributes attributes = xml.attributes();
    if (!attributes.hasAttribute(QStringLiteral("href"))) {
        return xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
    }
    const QStringView rel = attributes.value(QStringLiteral("rel"));
    // A missing rel counts as "alternate". Others, such as "self", give an empty link, so that a
    // later link of the same item can still be taken.
    if (!rel.isEmpty() && rel != u"alternate") {
        return {};
    }
    return attributes.value(QStringLiteral("href")).trimmed().toString();
}

// Reads the items' links until the feed ends or turns out not to be one.
class FeedItems
{
public:
    explicit FeedItems(const QString& body) : m_xml(body) {}

    // Empty when the whole feed was read; else why it could not be.
    std::optional<SourceAnswer> read(const QString& sourceName)
    {
        while (!m_xml.atEnd()) {
            const QXmlStreamReader::TokenType token = m_xml.readNext();
            if (token == QXmlStreamReader::StartElement && !m_rootSeen) {
                m_rootSeen = true;
                if (!isFeedRoot(m_xml.name())) {
                    return notAFeed(sourceName);
                }
            }
            if (token == QXmlStreamReader::StartElement) {
                startElement();
            } else if (token == QXmlStreamReader::EndElement) {
                endElement();
            }
        }
        // An error also ends the loop. Text that is no XML at all is reported here, before the
        // root is asked about.
        if (m_xml.hasError()) {
            return failedAnswer(AnswerStatus::MalformedXml,
                                QStringLiteral("%1 answered with a feed that cannot be read: %2 (line %3).")
                                    .arg(sourceName, m_xml.errorString())
                                    .arg(m_xml.lineNumber()));
        }
        if (!m_rootSeen) {
            return notAFeed(sourceName);
        }
        return std::nullopt;
    }

    LinkCollector& links() { return m_links; }

private:
    std::optional<SourceAnswer> notAFeed(const QString& sourceName) const
    {
        return failedAnswer(
            AnswerStatus::NotAFeed,
            QStringLiteral("%1 answered with XML that is neither RSS nor Atom.").arg(sourceName));
    }

    void startElement()
    {
        // In <rss><channel><item><link> the item stands at depth 3 and the link at 4. Reading the
        // link's text consumes its end element too, so the count must go back to 3 there, or the
        // item's end would no longer match.
        ++m_depth;
        if (m_itemDepth == 0 && isItem(m_xml.name())) {
            m_itemDepth = m_depth;
            m_itemLink.clear();
        } else if (m_itemDepth != 0 && m_itemLink.isEmpty() && m_xml.name() == u"link") {
            // Asked before linkOf(), which may move the reader on to the end element, where the
            // attributes are gone.
            const bool readsText = !m_xml.attributes().hasAttribute(QStringLiteral("href"));
            m_itemLink = linkOf(m_xml);
            if (readsText) {
                --m_depth; // the element's end was read with its text
            }
        }
    }

    void endElement()
    {
        // Outside items m_itemDepth is 0, which the depth of an element being closed never is.
        if (m_depth == m_itemDepth) {
            const QString link = unwrappedLink(m_itemLink);
            // An item without a link holds an empty one, which this test turns down.
            if (isWebAddress(link)) {
                m_links.take(link);
            }
            m_itemDepth = 0;
        }
        --m_depth;
    }

    QXmlStreamReader m_xml;
    LinkCollector m_links;
    bool m_rootSeen = false;
    int m_depth = 0;
    int m_itemDepth = 0; // the open item's depth, 0 outside items
    QString m_itemLink;
};

} // namespace

QString unwrappedLink(const QString& link)
{
    static const QStringList parameters{QStringLiteral("url"), QStringLiteral("q")};
    const QString address = wrappedAddress(link, parameters);
    return address.isEmpty() ? link : address;
}

SourceAnswer readFeed(const QString& body, const SearchSource& source, int httpStatus)
{
    if (auto unreadable = unreadableAnswer(body, source.name, httpStatus)) {
        return *unreadable;
    }
    // Tested before parsing, so that an HTML page is named as one instead of as broken or foreign
    // XML.
    if (looksLikeWebPage(body)) {
        return failedAnswer(AnswerStatus::ErrorPage,
                            QStringLiteral("%1 answered with a web page, not a feed.").arg(source.name));
    }
    FeedItems items(body);
    if (auto unreadable = items.read(source.name)) {
        return *unreadable;
    }
    return std::move(items.links()).answer(source.name);
}

} // namespace qv
