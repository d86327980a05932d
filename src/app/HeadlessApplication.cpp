#include "app/HeadlessApplication.h"

namespace qv {

namespace {

// Qt reads it while it makes the main thread's event dispatcher, inside the
// QCoreApplication constructor.
constexpr char NoGlib[] = "QT_NO_GLIB";

} // namespace

detail::QtEventLoopChoice::QtEventLoopChoice()
{
    if (qEnvironmentVariableIsSet(NoGlib)) {
        m_before = qgetenv(NoGlib);
    }
    qputenv(NoGlib, "1");
}

void detail::QtEventLoopChoice::restoreEnvironment()
{
    if (m_before) {
        qputenv(NoGlib, *m_before);
    } else {
        qunsetenv(NoGlib);
    }
}

HeadlessApplication::HeadlessApplication(int& argc, char** argv) : QCoreApplication(argc, argv)
{
    restoreEnvironment();
}

} // namespace qv
