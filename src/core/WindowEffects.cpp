/*
 * Runs one round of Qt's event processing, sleeping while nothing is pending.
 */
#include "core/WindowEffects.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace qv {

void waitForEvents()
{
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

} // namespace qv
