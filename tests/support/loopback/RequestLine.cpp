/*
 * Splits the first line of a raw request into its target, the path to look up and whether a
 * version follows, for plain and proxy-style requests alike.
 */
#include "support/loopback/RequestLine.h"

#include <QList>

namespace qv::test {

namespace {

QString pathOfTarget(const QString& target)
{
    const int scheme = target.indexOf(QStringLiteral("://"));
    if (scheme < 0) {
        return target.isEmpty() ? QStringLiteral("/") : target;
    }
    const int slash = target.indexOf(QLatin1Char('/'), scheme + 3);
    return slash < 0 ? QStringLiteral("/") : target.mid(slash);
}

} // namespace

RequestLine RequestLine::parse(const QByteArray& request)
{
    int end = request.indexOf("\r\n");
    if (end < 0) {
        end = request.size();
    }
    const QList<QByteArray> words = request.left(end).split(' ');
    RequestLine line;
    line.target = words.size() > 1 ? QString::fromLatin1(words.at(1)) : QString();
    line.path = pathOfTarget(line.target);
    line.hasVersion = words.size() > 2;
    return line;
}

} // namespace qv::test
