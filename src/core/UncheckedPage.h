#pragma once

#include <QList>
#include <QString>

namespace qv {

// A page the modern web's verification could not check (no answer, an
// answer that broke off, a TLS failure, a time-out, a status that gives no
// page such as 5xx, 429 or 304): its record is left as it was, and
// the report, the summaries and the exported results list it with the reason.
struct UncheckedPage
{
    QString address; // as it was listed
    QString keyword;
    QString reason; // plain text, e.g. "time-out" or "status 503 Service Unavailable"
};

using UncheckedPages = QList<UncheckedPage>;

} // namespace qv
