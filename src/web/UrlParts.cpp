#include "web/PageFetcher.h"

namespace qv {

namespace {

// The text after the first "//", or a null text when there is none.
QString afterDoubleSlash(const QString& address)
{
    const int slashes = address.indexOf(QStringLiteral("//"));
    return slashes < 0 ? QString() : address.mid(slashes + 2);
}

} // namespace

QString UrlHost(const QString& address)
{
    const QString rest = afterDoubleSlash(address);
    const int slash = rest.indexOf(QLatin1Char('/'));
    return slash < 0 ? rest : rest.left(slash);
}

QString UrlPath(const QString& address)
{
    const QString rest = afterDoubleSlash(address);
    const int slash = rest.indexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : rest.mid(slash + 1);
}

} // namespace qv
