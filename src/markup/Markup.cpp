#include "markup/Markup.h"

namespace qv {

// One forward pass: each "<" and each ">" is looked for once, from where the
// previous search stopped, so the work is linear in the length of the text.
QString StripTags(const QString& text)
{
    const QChar open = u'<';
    const QChar close = u'>';
    qsizetype opening = text.indexOf(open);
    if (opening < 0) {
        return text;
    }
    QString stripped;
    stripped.reserve(text.size());
    qsizetype keepStart = 0;
    while (opening >= 0) {
        stripped.append(QStringView(text).sliced(keepStart, opening - keepStart));
        const qsizetype closing = text.indexOf(close, opening + 1);
        if (closing < 0) {
            return stripped; // an unclosed tag runs to the end of the text
        }
        keepStart = closing + 1;
        opening = text.indexOf(open, keepStart);
    }
    stripped.append(QStringView(text).sliced(keepStart));
    return stripped;
}

QString EscapeAngles(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'<') {
            escaped.append(u"&lt;");
        } else if (c == u'>') {
            escaped.append(u"&gt;");
        } else {
            escaped.append(c);
        }
    }
    return escaped;
}

QString unescapeAngles(const QString& text)
{
    if (!text.contains(u'&')) {
        return text;
    }
    QString unescaped;
    unescaped.reserve(text.size());
    const QStringView view(text);
    for (qsizetype i = 0; i < view.size(); ++i) {
        if (view.sliced(i).startsWith(u"&lt;")) {
            unescaped.append(u'<');
            i += 3;
        } else if (view.sliced(i).startsWith(u"&gt;")) {
            unescaped.append(u'>');
            i += 3;
        } else {
            unescaped.append(view.at(i));
        }
    }
    return unescaped;
}

} // namespace qv
