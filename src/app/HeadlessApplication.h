#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <optional>

namespace qv {

namespace detail {

// Sets QT_NO_GLIB for as long as the application object is being made, then
// puts back what was there.
class QtEventLoopChoice
{
protected:
    QtEventLoopChoice();
    void restoreEnvironment();

private:
    std::optional<QByteArray> m_before;
};

} // namespace detail

// The application object of a run without a window. Its event loop is Qt's
// own poll loop rather than GLib's: the search waits in it for every page it
// fetches, and GLib's loop wakes itself through a file descriptor each time a
// socket notifier is added or removed, then reads the wake-up back: six
// system calls a page that Qt's loop does without. Threads started later keep
// the usual choice.
class HeadlessApplication : private detail::QtEventLoopChoice, public QCoreApplication
{
public:
    HeadlessApplication(int& argc, char** argv);
};

} // namespace qv
