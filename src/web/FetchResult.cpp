/*
 * Joins the status line, or failing that the reason, to the address.
 */
#include "web/FetchResult.h"

namespace qv {

QString fetchStatusText(const FetchResult& result)
{
    const QString what = result.statusLine.isEmpty() ? result.reason : result.statusLine;
    return what + QLatin1Char(' ') + result.finalAddress;
}

} // namespace qv
