#include "web/PageText.h"

#include <QStringDecoder>

namespace qv {

QString pageTextOf(const QByteArray& bytes)
{
    // Stateless: a sequence cut off at the end is an error, not kept back.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        return QString::fromLatin1(bytes);
    }
    return text;
}

void dropCutUtf8Sequence(QByteArray& bytes)
{
    const qsizetype size = bytes.size();
    for (qsizetype back = 1; back <= 4 && back <= size; ++back) {
        const auto byte = static_cast<unsigned char>(bytes.at(size - back));
        if ((byte & 0xC0) == 0x80) {
            continue; // a continuation byte: its lead byte lies further back
        }
        const qsizetype length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        if (length > back) {
            bytes.truncate(size - back);
        }
        return;
    }
}

} // namespace qv
