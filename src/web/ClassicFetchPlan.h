#pragma once

#include "core/PageSource.h"
#include "web/ConnectTarget.h"

#include <QByteArray>
#include <QString>

namespace qv {

class MainForm;

// Where a classic fetch goes, as the window's time-out slider and proxy
// fields stand when the fetch starts.
struct ClassicFetchPlan
{
    ConnectTarget target;
    qint16 timeOutSeconds = 20;
    bool viaProxy = false; // the target is the proxy named in the window
};

// Why a fetch planned so reached no server, as the connection tells it: a
// proxy that cannot be reached is no fault of the address's own server.
ReachFailure reachFailureOf(const ClassicFetchPlan& plan, ReachFailure connection);

// Plans the fetches of one fetcher and remembers the last proxy port text
// that was no port: the first fetch with it fails as the port's text does,
// every later one with the same text at once as a network failure.
class ClassicFetchPlanner
{
public:
    explicit ClassicFetchPlanner(const MainForm& form) : m_form(form) {}

    // Throws the StepFailure of a proxy port that is no port.
    ClassicFetchPlan plan(const QString& address);
    // The request for the address, the proxy form while the proxy field
    // names one when the connection is ready to send.
    QByteArray requestFor(const QString& address) const;
    // Why the proxy could not be used, "" while it could (or none is named).
    QString proxyProblem() const { return m_badProxyPortError; }

private:
    const MainForm& m_form;
    QString m_badProxyPort;
    QString m_badProxyPortError;
};

} // namespace qv
