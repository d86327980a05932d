#pragma once

#include "core/EngineHosts.h"
#include "core/MainForm.h"
#include "settings/SettingsStore.h"
#include "support/loopback/LoopbackWeb.h"

namespace qv::test {

// The Infoseek query that a search for the keyword "acme" sends.
inline const QString AcmeInfoseekQuery = QStringLiteral("/Titles?qt=acme&col=WW&sv=IS&ud4=1&nh=100");

// The Infoseek query for "acme" lists `count` pages (/p0.html, ...), each
// with the keyword.
inline void serveAcmePages(LoopbackWeb& web, int count)
{
    QByteArray results;
    for (int i = 0; i < count; ++i) {
        const QString path = QStringLiteral("/p%1.html").arg(i);
        results += "<a href=\"" + web.url(path).toUtf8() + "\">x</a>";
        web.setPage(path, "<html>made by acme</html>");
    }
    web.setPage(AcmeInfoseekQuery, results);
}

// Writes the settings store of a search for the one keyword "acme", with
// every engine's host the given one, the shortest wait and the proxy given
// (none by default); false when the store could not be written. (The user
// needs quorvane_settings.)
inline bool storeAcmeSetup(const QString& engineHost, const QString& proxy = {},
                           const QString& proxyPort = {})
{
    SettingsStore store;
    MainForm form;
    EngineHosts hosts;
    for (const QString& key : EngineHosts::keys()) {
        hosts.setHost(key, engineHost);
    }
    form.trademarks.append(QStringLiteral("acme"));
    form.timeOutAdjustSlider.setValue(1);
    form.ProxyServer.setText(proxy);
    form.ProxyPort.setText(proxyPort);
    saveSettings(store, form, hosts, nullptr);
    return store.sync();
}

// The list stored in the settings store's section of that name.
inline QStringList storedList(const QString& section)
{
    SettingsStore store;
    ListModel list(section);
    store.LoadListSetting(list, section);
    return list.entries();
}

} // namespace qv::test
