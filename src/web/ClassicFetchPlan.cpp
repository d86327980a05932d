#include "web/ClassicFetchPlan.h"

#include "core/MainForm.h"
#include "core/StepFailure.h"
#include "web/PageFetcher.h"
#include "web/PageRequest.h"

namespace qv {

ClassicFetchPlan ClassicFetchPlanner::plan(const QString& address)
{
    ClassicFetchPlan plan;
    plan.timeOutSeconds = static_cast<qint16>(m_form.timeOutAdjustSlider.value());
    plan.target = connectTargetOf(UrlHost(address));
    const QString proxy = m_form.ProxyServer.text();
    if (!proxy.isEmpty()) {
        plan.target.host = proxy;
        plan.viaProxy = true;
        const QString portText = m_form.ProxyPort.text();
        if (!m_badProxyPortError.isEmpty() && portText == m_badProxyPort) {
            throw StepFailure(FailureKind::Network, m_badProxyPortError);
        }
        try {
            plan.target.port = proxyPortOf(portText);
        } catch (const StepFailure&) {
            m_badProxyPort = portText;
            m_badProxyPortError = QStringLiteral("the proxy port \"%1\" is not a port number").arg(portText);
            throw;
        }
    }
    m_badProxyPortError.clear();
    return plan;
}

ReachFailure reachFailureOf(const ClassicFetchPlan& plan, ReachFailure connection)
{
    return plan.viaProxy && connection != ReachFailure::None ? ReachFailure::Other : connection;
}

QByteArray ClassicFetchPlanner::requestFor(const QString& address) const
{
    return m_form.ProxyServer.text().isEmpty() ? directRequest(address) : proxyRequest(address);
}

} // namespace qv
