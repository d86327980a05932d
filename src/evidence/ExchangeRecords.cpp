/*
 * Builds the WARC records for one fetch and the warcinfo record that describes the file they go
 * into. The request, response and metadata records share a set of common headers and are tied
 * together by the response's id. The response head is rebuilt first, because the headers it drops
 * are then listed in the metadata block. Nothing is written here: the caller gets the records and
 * stores them.
 */
#include "evidence/ExchangeRecords.h"

#include "core/Version.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace qv {

namespace {

// The chunking is undone before the body is kept; its content coding is not.
bool replacedWhenDechunked(const QByteArray& name)
{
    // Header names are case-insensitive in HTTP, so "content-length" has to match as well.
    return name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0 ||
           name.compare("Content-Length", Qt::CaseInsensitive) == 0;
}

// The response head as it came, but for the framing of the body: the
// headers replaced by a Content-Length of the body kept go to `replaced`.
QByteArray responseHead(const FetchedExchange& exchange, QJsonObject& replaced)
{
    // For a chunked answer whose body came to 512 bytes, "Transfer-Encoding: chunked" goes to
    // `replaced` and the head ends with "Content-Length: 512" and the blank line. Without this a
    // reader would look for chunk sizes that are no longer in the body.
    QByteArray head = exchange.statusLine + "\r\n";
    for (const auto& [name, value] : exchange.responseHeaders) {
        if (replacedWhenDechunked(name)) {
            // Keyed by the name as it came; if the same name comes twice, the later value stays.
            replaced.insert(QString::fromLatin1(name), QString::fromLatin1(value));
            continue;
        }
        head += name + ": " + value + "\r\n";
    }
    head += "Content-Length: " + QByteArray::number(exchange.body.size()) + "\r\n\r\n";
    return head;
}

QByteArray metadataBlock(const FetchedExchange& exchange, const PageFacts& page, const QJsonObject& replaced)
{
    QJsonObject fields{
        {QStringLiteral("keyword"), page.keyword},
        {QStringLiteral("excerpt"), page.excerpt},
        {QStringLiteral("group"), page.outcome},
        {QStringLiteral("sources"), QJsonArray::fromStringList(page.sources)},
        {QStringLiteral("requestedAddress"), exchange.requestedAddress},
        {QStringLiteral("finalAddress"), exchange.finalAddress},
        {QStringLiteral("redirects"), QJsonArray::fromStringList(exchange.redirects)},
        {QStringLiteral("body"), QStringLiteral("as-sent")},
        {QStringLiteral("replacedHeaders"), replaced},
        {QStringLiteral("requestRebuilt"), exchange.requestRebuilt},
        {QStringLiteral("bodyCut"), exchange.bodyCut},
    };
    return QJsonDocument(fields).toJson(QJsonDocument::Indented);
}

// The target is the final address, after redirects; the address first asked for stands only in the
// metadata block.
WarcRecord baseRecord(const QByteArray& type, const FetchedExchange& exchange, const QByteArray& warcinfoId,
                      const QByteArray& id)
{
    WarcRecord record;
    record.type = type;
    record.add("WARC-Record-ID", id);
    record.add("WARC-Date", warcDate(exchange.fetchedAt));
    record.add("WARC-Target-URI", exchange.finalAddress.toUtf8());
    record.add("WARC-Warcinfo-ID", warcinfoId);
    return record;
}

} // namespace

WarcRecord warcinfoRecord(const QString& fileName, const SearchFacts& search)
{
    WarcRecord record;
    record.type = "warcinfo";
    record.add("WARC-Record-ID", newRecordId());
    record.add("WARC-Date", warcDate(QDateTime::currentDateTimeUtc()));
    record.add("WARC-Filename", fileName.toUtf8());
    record.add("Content-Type", "application/warc-fields");
    // The block is a list of "name: value" lines, each closed by CRLF, as application/warc-fields
    // asks. The search's start and keyword hash tell which search wrote the records that name this
    // one.
    record.block =
        "software: Quorvane/" + versionNumber().toUtf8() +
        "\r\nformat: WARC File Format 1.1\r\n"
        "conformsTo: http://iipc.github.io/warc-specifications/specifications/warc-format/warc-1.1/\r\n"
        "search-started: " +
        warcDate(search.started) + "\r\nkeywords-sha256: " + search.keywordHash + "\r\n";
    return record;
}

QList<WarcRecord> exchangeRecords(const FetchedExchange& exchange, const PageFacts& page,
                                  const QByteArray& warcinfoId)
{
    // Made before the records, since the request stands ahead of the response and already has to
    // name it.
    const QByteArray responseId = newRecordId();
    WarcRecord request = baseRecord("request", exchange, warcinfoId, newRecordId());
    request.add("WARC-Concurrent-To", responseId);
    WarcRecord response = baseRecord("response", exchange, warcinfoId, responseId);
    WarcRecord metadata = baseRecord("metadata", exchange, warcinfoId, newRecordId());
    metadata.add("WARC-Concurrent-To", responseId);
    if (!exchange.ipAddress.isEmpty()) {
        request.add("WARC-IP-Address", exchange.ipAddress.toLatin1());
        response.add("WARC-IP-Address", exchange.ipAddress.toLatin1());
    }

    // The added CRLF is the blank line that ends an HTTP head, so requestHead has to close its own
    // last header line. No request body is kept, and the payload digest is therefore taken over
    // nothing.
    request.block = exchange.requestHead + "\r\n";
    request.add("WARC-Payload-Digest", sha256Label({}));
    request.add("Content-Type", "application/http;msgtype=request");

    QJsonObject replaced;
    // responseHead() fills `replaced` as it goes, so this has to run before metadataBlock() reads
    // it.
    response.block = responseHead(exchange, replaced) + exchange.body;
    response.add("WARC-Payload-Digest", sha256Label(exchange.body));
    // The Content-Length and the digest describe the cut body, so this header and "bodyCut" in the
    // metadata are what tell that more was sent.
    if (exchange.bodyCut) {
        response.add("WARC-Truncated", "length");
    }
    response.add("Content-Type", "application/http;msgtype=response");

    metadata.block = metadataBlock(exchange, page, replaced);
    // Taken over the finished block; a field added to it after this would make the digest wrong.
    metadata.add("WARC-Payload-Digest", sha256Label(metadata.block));
    metadata.add("Content-Type", "application/json");
    return {request, response, metadata};
}

} // namespace qv
