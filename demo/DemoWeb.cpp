#include "demo/DemoWeb.h"

#include "support/loopback/LoopbackWeb.h"

#include <QSettings>

namespace qv::demo {

namespace {

const QString RoundKey = QStringLiteral("rounds/last");

QString portKey(Site site)
{
    return QStringLiteral("ports/") + siteName(site);
}

} // namespace

DemoWeb::DemoWeb(QString stateFile) : m_stateFile(std::move(stateFile))
{
    for (Site site : AllSites) {
        auto server = std::make_unique<test::LoopbackWeb>();
        server->setRequestObserver([this, site](const QString& path) { observe(site, path); });
        m_servers.push_back(std::move(server));
    }
}

DemoWeb::~DemoWeb()
{
    stop();
}

DemoWeb::Start DemoWeb::start()
{
    stop();
    QSettings state(m_stateFile, QSettings::IniFormat);
    Ports saved;
    bool haveSaved = true;
    for (Site site : AllSites) {
        saved.of(site) = static_cast<quint16>(state.value(portKey(site), 0).toUInt());
        haveSaved = haveSaved && saved.of(site) != 0;
    }
    Start outcome = Start::Continued;
    int round = state.value(RoundKey, 0).toInt();
    if (!haveSaved || !listenOn(saved)) {
        if (!listenOn(Ports{})) {
            stop();
            return Start::Failed;
        }
        outcome = Start::Fresh;
        round = 0;
    }
    {
        QMutexLocker lock(&m_mutex);
        m_pageFetched = true;
    }
    beginRound(round);
    save();
    return outcome;
}

void DemoWeb::stop()
{
    for (auto& server : m_servers) {
        server->stop();
    }
}

int DemoWeb::round() const
{
    QMutexLocker lock(&m_mutex);
    return m_round;
}

bool DemoWeb::listenOn(const Ports& ports)
{
    stop();
    for (size_t i = 0; i < m_servers.size(); ++i) {
        if (!m_servers[i]->start(ports.bySite[i])) {
            stop();
            return false;
        }
        m_ports.bySite[i] = m_servers[i]->port();
    }
    return true;
}

// Runs on the serving thread before each answer is composed.
void DemoWeb::observe(Site site, const QString& path)
{
    if (site != Site::Search) {
        QMutexLocker lock(&m_mutex);
        m_pageFetched = true;
        return;
    }
    const QueryAnswer query = searchAnswer(path, m_ports);
    if (!query.isQuery) {
        QMutexLocker lock(&m_mutex);
        m_pageFetched = true; // a newsgroup article
        return;
    }
    int next = 0;
    {
        QMutexLocker lock(&m_mutex);
        if (m_pageFetched) {
            m_pageFetched = false;
            next = m_round + 1;
        }
    }
    if (next != 0) {
        beginRound(next);
        save();
    }
    m_servers[static_cast<size_t>(Site::Search)]->setPage(path, query.page);
}

void DemoWeb::beginRound(int round)
{
    {
        QMutexLocker lock(&m_mutex);
        m_round = round;
    }
    // Round 0 (no search yet) shows the pages of the first.
    const int shown = std::max(round, 1);
    for (Site site : AllSites) {
        test::LoopbackWeb& server = *m_servers[static_cast<size_t>(site)];
        const QHash<QString, QByteArray> pages = sitePages(site, shown);
        server.clearPages();
        for (auto page = pages.begin(); page != pages.end(); ++page) {
            server.setPage(page.key(), page.value());
        }
    }
}

void DemoWeb::save() const
{
    QSettings state(m_stateFile, QSettings::IniFormat);
    for (Site site : AllSites) {
        state.setValue(portKey(site), m_ports.of(site));
    }
    state.setValue(RoundKey, round());
    state.sync();
}

} // namespace qv::demo
