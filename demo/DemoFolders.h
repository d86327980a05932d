#pragma once

#include "demo/DemoContent.h"

#include <QProcessEnvironment>
#include <QString>

namespace qv::demo {

// The demo's own world, apart from the user's: everything lives under one
// root, $XDG_DATA_HOME/Quorvane-demo (~/.local/share/Quorvane-demo when the
// variable is unset or not absolute):
//
//   web.ini                           the demo web's ports and last round
//   config/Quorvane/Quorvane.conf     the settings store (XDG_CONFIG_HOME=config)
//   data/Quorvane/results.html        the report (XDG_DATA_HOME=data)
//   data/Quorvane/QVN.mdb             the history: data/Quorvane is the working folder
//   demo-ca.pem                       the demo CA, trusted by the demo's settings only
//   tls/                              its key, the demo web's certificate and key
class DemoFolders
{
public:
    DemoFolders(); // under the root above, worked out from the environment now
    explicit DemoFolders(QString root);

    QString root() const { return m_root; }
    QString stateFile() const;
    QString configHome() const;
    QString dataHome() const;
    QString workFolder() const;
    QString settingsFile() const;
    QString caFile() const;
    QString certificateFolder() const;

    bool create() const;

    // Removes the demo's settings, history and report, so that the demo
    // starts over (its addresses have changed); nothing else is touched.
    void forgetEarlierRuns() const;

    // Seeds the settings store: the engine hosts always (the ports may have
    // changed), the keyword when none is listed, and the excluded site and
    // company on the first seeding. False when the store could not be written.
    bool seedSettings(const Ports& ports) const;

    // Seeds how the program reaches the demo web. On the modern web: the
    // mode on, the demo CA trusted, and the demo's sources at their current
    // addresses (added on, or moved with their tick kept), after the
    // catalogue's rows, which stay off, and any source of the user's. On
    // the classic web the mode is turned off again, if it was on.
    bool seedWebAccess(const Ports& ports, bool modernWeb) const;

    // The program's environment: the caller's, with the demo's two homes.
    QProcessEnvironment programEnvironment(const QProcessEnvironment& base) const;

private:
    QString m_root;
};

} // namespace qv::demo
