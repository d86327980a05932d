#pragma once

#include "core/FetchedExchange.h"
#include "evidence/WarcRecord.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace qv {

// What one search says of itself in the warcinfo record of each file it writes to.
struct SearchFacts
{
    QDateTime started;      // UTC
    QByteArray keywordHash; // the SHA-256 (hex) of the keyword list, one keyword a line
};

// What the program made of the page, for its metadata record.
struct PageFacts
{
    QString keyword;
    QString excerpt;
    QString outcome; // "New This Time", "Still There", "Returned"
    QStringList sources;
};

WarcRecord warcinfoRecord(const QString& fileName, const SearchFacts& search);

// The request, the response and the metadata record of one fetch, in that
// order, each naming the warcinfo record of its file. The response's block
// is the status line, the headers and the body as they came, its content
// coding kept; the payload digest is over that body. The chunking is undone,
// so Transfer-Encoding and Content-Length are replaced by a Content-Length
// of the body kept, and the metadata record gives their values as they came.
QList<WarcRecord> exchangeRecords(const FetchedExchange& exchange, const PageFacts& page,
                                  const QByteArray& warcinfoId);

} // namespace qv
