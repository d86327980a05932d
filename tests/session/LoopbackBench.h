#pragma once

#include "SessionBench.h"
#include "support/loopback/LoopbackWeb.h"
#include "web/PageFetcher.h"

#include <QMap>
#include <QStringList>
#include <memory>

namespace qv::test {

// Sits between the session and the real fetcher: logs every address asked
// for, in order, and tells which one is being fetched at the moment.
class FetchLog : public PageSource
{
public:
    QString FetchPage(const QString& address) override
    {
        fetched << address;
        current = address;
        const QString page = fetcher->FetchPage(address);
        current.clear();
        return page;
    }

    PageSource* fetcher = nullptr;
    QStringList fetched;
    QString current;
};

// A search over the real fetcher, with one loopback server per engine and
// the newsgroup search, each named in the hosts as 127.0.0.1 and its port.
class LoopbackBench
{
public:
    LoopbackBench() : bench(log), fetcher(bench.form, bench.effects)
    {
        log.fetcher = &fetcher;
        for (const QString& key : EngineHosts::keys()) {
            auto server = std::make_unique<LoopbackWeb>();
            started = server->start() && started;
            bench.hosts.setHost(key, server->host());
            servers.insert(key, std::shared_ptr<LoopbackWeb>(std::move(server)));
        }
    }

    LoopbackWeb& engine(const QString& key) { return *servers.value(key); }

    // The requests that reached any of the servers.
    int requestCount() const
    {
        int count = 0;
        for (const auto& server : servers) {
            count += static_cast<int>(server->requests().size());
        }
        return count;
    }

    FetchLog log;
    SessionBench bench;
    PageFetcher fetcher;
    QMap<QString, std::shared_ptr<LoopbackWeb>> servers;
    bool started = true;
};

} // namespace qv::test
