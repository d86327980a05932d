/*
 * Builds the report's HTML as strings and writes nothing itself: ResultsReport sends them to the
 * file and adds the line ends. Some functions return a whole row, while the append functions
 * extend a block that the caller holds until it is written.
 */
#include "report/ReportRows.h"

#include "markup/Markup.h"

namespace qv {

QString reportFirstLine()
{
    return QStringLiteral("<body bgcolor=white><table cellspacing=1>");
}

QString spacerLine()
{
    return QStringLiteral("<tr><td>&nbsp;</td></tr>");
}

QString closingLine()
{
    return QStringLiteral("</table>");
}

// Adds the colon itself and does not escape the title, so pass fixed text only.
static QString headingRow(const QString& title)
{
    return QStringLiteral("<tr><th align=left><font face=Verdana>") + title +
           QStringLiteral(":</font></th></tr>");
}

QString groupHeadingRow(ResultGroup group)
{
    return headingRow(resultGroup(group).title);
}

QString uncheckedHeadingRow()
{
    return headingRow(QStringLiteral("Could Not Be Checked"));
}

QString timelineHeadingRow()
{
    return headingRow(QStringLiteral("Timeline"));
}

QString keywordHeadingRow(const QString& keyword)
{
    return QStringLiteral("<tr><td bgcolor=#0000CC><font color=white face=Verdana size=+2>Keyword: ") +
           EscapeAngles(keyword) + QStringLiteral("</font></td></tr>");
}

static void appendPercentEncoded(QString& target, QChar c)
{
    const QByteArray bytes = QString(c).toUtf8();
    for (const char byte : bytes) {
        target.append(u'%');
        // Without the cast a signed char such as 0xC2 would turn negative; the padding makes a tab
        // "%09", not "%9".
        target.append(
            QString::number(static_cast<unsigned char>(byte), 16).toUpper().rightJustified(2, u'0'));
    }
}

QString linkTarget(const QString& address)
{
    const QString escaped = EscapeAngles(address);
    QString target;
    target.reserve(escaped.size());
    for (const QChar c : escaped) {
        // A no-break space becomes "%C2%A0", a plain one "%20".
        if (c.isSpace()) {
            appendPercentEncoded(target, c);
        } else {
            // A "%" stays as it is, so an address already encoded is not encoded twice.
            target.append(c);
        }
    }
    return target;
}

void appendEntryRowTo(QString& block, const QString& address, const QString& text)
{
    block.append(u"<tr><td bgcolor=#EEEEEE><a href=");
    block.append(linkTarget(address));
    block.append(u'>');
    block.append(EscapeAngles(address));
    block.append(u"</a></td></th><tr><td>");
    // Goes in unescaped: the caller must escape outside text first.
    block.append(text);
    block.append(u"</td></tr>");
}

void appendListedByRowTo(QString& block, const QStringList& sources)
{
    block.append(u"<tr><td><font size=-1>");
    // Joined before escaping, so one pass covers every name.
    block.append(sources.isEmpty() ? QStringLiteral("Listed by no search source this time")
                                   : QStringLiteral("Listed by: ") + EscapeAngles(sources.join(u", ")));
    block.append(u"</font></td></tr>");
}

} // namespace qv
