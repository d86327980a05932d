#pragma once

#include <QObject>
#include <QString>

class QWidget;

namespace qv {

// Opens a file in the program the desktop chooses for it (a browser for the
// report and the help page) and, when no program could open it, says so in
// a message that names the file. The desktop's own opener, xdg-open, tells
// by its exit status whether a program took the file; where it is not
// installed, Qt's platform services open it.
class DesktopOpener : public QObject
{
public:
    explicit DesktopOpener(QWidget* parent);

    // `what` names the file in the message: "The report", "The help page".
    void open(const QString& what, const QString& path);

    // For tests: open through the URL handlers set with
    // QDesktopServices::setUrlHandler instead of xdg-open.
    static void useUrlHandlers(bool use);

private:
    void openWithXdgOpen(const QString& what, const QString& path, const QString& xdgOpen);
    void sayNotOpened(const QString& what, const QString& path, const QString& why);

    QWidget* m_parent;
};

} // namespace qv
