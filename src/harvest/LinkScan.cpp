#include "harvest/LinkScan.h"

#include "core/ListModel.h"
#include "core/TextSearch.h"
#include "harvest/TokenSearch.h"

#include <algorithm>

namespace qv {

namespace {

const QString DoubleQuote = QStringLiteral("\"");

// A value that names neither a directory ("/" at its end) nor, by a dot among
// its last five characters but three, a file gets a "/" at its end. In a
// value shorter than five (four) characters the first character stands in
// for the fifth-last (fourth-last) one.
void applyTrailingSlashRule(QString& value)
{
    if (value.endsWith(u'/')) {
        return;
    }
    if (!value.isEmpty()) {
        const qsizetype size = value.size();
        const QChar fifthLast = value.at(std::max<qsizetype>(0, size - 5));
        const QChar fourthLast = value.at(std::max<qsizetype>(0, size - 4));
        if (fifthLast == u'.' || fourthLast == u'.') {
            return;
        }
    }
    value.append(u'/');
}

} // namespace

bool NextQuotedLink(const QString& token, const QString& page, qsizetype& scanPosition, qsizetype& valueEnd,
                    QString& value)
{
    const qsizetype tokenPosition = positionOfToken(page, token, scanPosition);
    scanPosition = tokenPosition;
    if (tokenPosition == 0) {
        return false;
    }
    scanPosition = exactPositionOf(page, DoubleQuote, tokenPosition) + 1;
    if (scanPosition == 1) {
        return false;
    }
    valueEnd = exactPositionOf(page, DoubleQuote, scanPosition) - 1;
    if (valueEnd <= 0) {
        return false;
    }
    value = middle(page, scanPosition, valueEnd - scanPosition + 1);
    applyTrailingSlashRule(value);
    return true;
}

bool ListContains(const ListModel& list, const QString& text)
{
    return list.contains(text);
}

} // namespace qv
