/*
 * Detects and repairs broken UTF-16; a repaired text still fails isValidText, since the
 * replacement is U+FFFD itself.
 */
#include "core/ValidText.h"

namespace qv {

bool isValidText(QStringView text)
{
    return text.isValidUtf16() && !text.contains(QChar::ReplacementCharacter);
}

QString withLoneSurrogatesReplaced(const QString& text)
{
    if (text.isValidUtf16()) {
        return text;
    }
    QString whole;
    whole.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A proper pair is copied whole, ++i skipping its low half; a high surrogate at the end
        // counts as lone.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            whole += c;
            whole += text.at(++i);
        } else {
            whole += c.isSurrogate() ? QChar(QChar::ReplacementCharacter) : c;
        }
    }
    return whole;
}

} // namespace qv
