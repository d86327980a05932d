#include "web/HostKey.h"

#include "web/PageFetcher.h"

#include <QUrl>

namespace qv {

QString hostKeyOf(const QString& address)
{
    const QUrl url(address);
    if (!url.isValid() || url.host().isEmpty()) {
        return UrlHost(address).toLower();
    }
    const int defaultPort = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80;
    return url.host().toLower() + u':' + QString::number(url.port(defaultPort));
}

} // namespace qv
