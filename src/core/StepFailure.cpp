/*
 * Keeps the description as UTF-8 inside std::runtime_error, so what() and description() draw on
 * one text.
 */
#include "core/StepFailure.h"

namespace qv {

StepFailure::StepFailure(FailureKind kind, const QString& description)
    : std::runtime_error(description.toStdString())
    , m_kind(kind)
{
}

QString StepFailure::description() const
{
    return QString::fromStdString(what());
}

} // namespace qv
