/*
 * Runs the demo's sites on loopback servers and moves them through search rounds. start() listens
 * on the ports saved in the state file or on new ones, then fills the servers with the round's
 * pages. From then on requests drive it: the observers sort them into page fetches and queries,
 * and the first query after a page fetch begins the next round before it is answered. m_mutex
 * guards the round number and the fetched flag, while m_roundChange keeps changing a round and
 * setting an answer in one piece.
 */
#include "demo/DemoWeb.h"

#include "support/httpweb/HttpLoopbackWeb.h"
#include "support/loopback/LoopbackWeb.h"

#include <QSettings>

namespace qv::demo {

namespace {

const QString RoundKey = QStringLiteral("rounds/last");

QString portKey(Site site)
{
    return QStringLiteral("ports/") + siteName(site);
}

QString securePortKey(Site site)
{
    return QStringLiteral("secure-ports/") + siteName(site);
}

} // namespace

DemoWeb::DemoWeb(QString stateFile) : m_stateFile(std::move(stateFile))
{
    // Servers are added in the order of AllSites, which is also the order of the enum, so a Site
    // cast to size_t finds its server and its port.
    for (Site site : AllSites) {
        auto server = std::make_unique<test::LoopbackWeb>();
        server->setRequestObserver([this, site](const QString& path) { observe(site, path); });
        m_servers.push_back(std::move(server));
    }
}

DemoWeb::~DemoWeb()
{
    // Stops the servers while the members their observers use still exist.
    stop();
}

void DemoWeb::serveHttps(const test::CertificateFiles& certificate)
{
    // Only stored here; listenOn reads it, so it takes effect at the next start().
    m_certificate = certificate;
}

DemoWeb::Start DemoWeb::start()
{
    stop();
    const Ports saved = savedPorts(m_stateFile);
    bool haveSaved = true;
    for (Site site : AllSites) {
        // One missing plain port discards the whole saved set. Missing https ports do not count.
        haveSaved = haveSaved && saved.of(site) != 0;
    }
    QSettings state(m_stateFile, QSettings::IniFormat);
    Start outcome = Start::Continued;
    int round = state.value(RoundKey, 0).toInt();
    // An https port never served before is picked now; the history holds
    // no address of it yet.
    if (!haveSaved || !listenOn(saved)) {
        // All ports are zero here, which asks for free ones; listenOn records those actually
        // obtained.
        if (!listenOn(Ports{})) {
            stop();
            return Start::Failed;
        }
        outcome = Start::Fresh;
        round = 0;
    }
    {
        QMutexLocker lock(&m_mutex);
        // Set as if a page had been fetched, so the first query after a start begins a new round:
        // with round 3 saved, the pages of 3 are shown until a query begins round 4.
        m_pageFetched = true;
    }
    // Has to follow listenOn, which creates the https servers that beginRound fills.
    beginRound(round);
    save();
    return outcome;
}

void DemoWeb::stop()
{
    for (auto& server : m_servers) {
        server->stop();
    }
    // The plain servers are kept for the next start, but the https ones are made anew by
    // listenSecure. An empty list also tells beginRound that https is off.
    m_secureServers.clear();
}

int DemoWeb::round() const
{
    // The mutex is not recursive, so neither this nor save(), which calls it, may run while
    // m_mutex is held.
    QMutexLocker lock(&m_mutex);
    return m_round;
}

// All or nothing: if one port cannot be had, the servers already started are stopped again, so
// start() can retry with other ports.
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
    if (m_certificate.certificate.isEmpty()) {
        m_ports.secureBySite = ports.secureBySite; // kept for a later start with https
        return true;
    }
    return listenSecure(ports);
}

bool DemoWeb::listenSecure(const Ports& ports)
{
    for (Site site : AllSites) {
        auto server = std::make_unique<test::HttpLoopbackWeb>();
        server->setRequestObserver([this, site](const QString& path) { observeSecure(site, path); });
        const quint16 port =
            server->listenTls(m_certificate.certificate, m_certificate.key, ports.secureOf(site));
        if (port == 0) {
            stop();
            return false;
        }
        m_ports.secureOf(site) = port;
        m_secureServers.push_back(std::move(server));
    }
    return true;
}

// Both observers run on a serving thread before each answer is composed.
void DemoWeb::observe(Site site, const QString& path)
{
    // This answer does not depend on the round, so it can be composed before the round moves on.
    // It is set only inside answerQuery, because beginning a round clears the server's pages.
    const QueryAnswer query = site == Site::Search ? searchAnswer(path, m_ports) : QueryAnswer{};
    if (!query.isQuery) {
        notePageFetched(); // a site's page or a newsgroup article
        return;
    }
    answerQuery([&] { m_servers[static_cast<size_t>(Site::Search)]->setPage(path, query.page); });
}

void DemoWeb::observeSecure(Site site, const QString& path)
{
    // Whether it is a query does not depend on the round; the answer does,
    // and the query may begin the next round.
    const bool isQuery = site == Site::Search && sourceAnswer(path, m_ports, 1).isQuery;
    if (!isQuery) {
        notePageFetched();
        return;
    }
    answerQuery([&] {
        // The round is read here, inside the callback, because answerQuery may just have advanced
        // it.
        const QueryAnswer query = sourceAnswer(path, m_ports, round());
        m_secureServers[static_cast<size_t>(Site::Search)]->setPage(path, query.page, query.contentType);
    });
}

void DemoWeb::notePageFetched()
{
    QMutexLocker lock(&m_mutex);
    m_pageFetched = true;
}

// Queries in a row share a round; a page fetch between them separates searches. In round 1, two
// queries, a page fetch and a third query leave the first two in round 1 and put the third in
// round 2.
void DemoWeb::answerQuery(const std::function<void()>& setAnswer)
{
    // Held until the answer is set, so that a round begun by a query asked
    // at the same time cannot clear it.
    QMutexLocker change(&m_roundChange);
    int next = 0;
    {
        QMutexLocker lock(&m_mutex);
        if (m_pageFetched) {
            // Testing and clearing the flag under one lock lets a single query advance the round.
            // The lock is released before beginRound and save, which take it themselves.
            m_pageFetched = false;
            next = m_round + 1;
        }
    }
    if (next != 0) {
        beginRound(next);
        save();
    }
    setAnswer();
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
        const QHash<QString, QByteArray> pages = sitePages(site, shown);
        test::LoopbackWeb& server = *m_servers[static_cast<size_t>(site)];
        // Clearing first removes pages that are absent from this round, along with query answers
        // set in the last one.
        server.clearPages();
        for (auto page = pages.begin(); page != pages.end(); ++page) {
            server.setPage(page.key(), page.value());
        }
        if (m_secureServers.empty()) {
            continue;
        }
        test::HttpLoopbackWeb& secure = *m_secureServers[static_cast<size_t>(site)];
        secure.clearAnswers();
        for (auto page = pages.begin(); page != pages.end(); ++page) {
            secure.setPage(page.key(), page.value());
        }
    }
}

Ports DemoWeb::savedPorts(const QString& stateFile)
{
    QSettings state(stateFile, QSettings::IniFormat);
    Ports saved;
    for (Site site : AllSites) {
        // A missing entry reads as 0, which start() takes to mean that no port was saved.
        saved.of(site) = static_cast<quint16>(state.value(portKey(site), 0).toUInt());
        saved.secureOf(site) = static_cast<quint16>(state.value(securePortKey(site), 0).toUInt());
    }
    return saved;
}

void DemoWeb::save() const
{
    QSettings state(m_stateFile, QSettings::IniFormat);
    for (Site site : AllSites) {
        state.setValue(portKey(site), m_ports.of(site));
        // A zero is not written, so an https port already in the file stays there.
        if (m_ports.secureOf(site) != 0) {
            state.setValue(securePortKey(site), m_ports.secureOf(site));
        }
    }
    state.setValue(RoundKey, round());
    state.sync();
}

} // namespace qv::demo
