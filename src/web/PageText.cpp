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

} // namespace qv
