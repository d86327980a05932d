#pragma once

#include "demo/DemoContent.h"
#include "support/httpweb/CertificateMaker.h"

#include <QMutex>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace qv::test {
class HttpLoopbackWeb;
class LoopbackWeb;
} // namespace qv::test

namespace qv::demo {

// The demo web: one loopback server per site of DemoContent, on 127.0.0.1.
// It keeps its ports and the number of the last search round in a small
// state file, so that the addresses stay the same from one start to the
// next (the history of earlier searches is kept by address) and the pages
// go on changing where the last start left them.
//
// A search round begins with the first engine or newsgroup query that
// follows a fetched page: a search asks all engines first and fetches the
// candidate pages after, so every search, from the window or headless, is a
// round of its own, and so is the first search after a start. A query of
// the https sources begins a round just as an engine query does.
class DemoWeb
{
public:
    explicit DemoWeb(QString stateFile);
    ~DemoWeb();
    DemoWeb(const DemoWeb&) = delete;
    DemoWeb& operator=(const DemoWeb&) = delete;

    enum class Start
    {
        Failed,    // no ports at all
        Continued, // on the ports of the state file, rounds going on
        Fresh,     // on new ports (no state yet, or a port was taken), from round 1
    };
    // From the next start on, every site also serves its pages over https
    // with this certificate, and the search site the modern web's sources.
    void serveHttps(const test::CertificateFiles& certificate);

    // Serves http on the calling thread, which must process events, and
    // https on threads of its own.
    Start start();
    void stop();

    const Ports& ports() const { return m_ports; }
    // The ports a state file keeps, 0 for a site it names none of.
    static Ports savedPorts(const QString& stateFile);
    int round() const; // the round being served; 0 before the first query

private:
    void observe(Site site, const QString& path);
    void observeSecure(Site site, const QString& path);
    void notePageFetched();
    void answerQuery(const std::function<void()>& setAnswer);
    void beginRound(int round);
    bool listenOn(const Ports& ports);
    bool listenSecure(const Ports& ports);
    void save() const;

    QString m_stateFile;
    std::vector<std::unique_ptr<test::LoopbackWeb>> m_servers;
    std::vector<std::unique_ptr<test::HttpLoopbackWeb>> m_secureServers; // empty without https
    test::CertificateFiles m_certificate;
    Ports m_ports;
    QMutex m_roundChange; // one query at a time begins a round and sets its answer
    mutable QMutex m_mutex;
    int m_round = 0;
    bool m_pageFetched = true;
};

} // namespace qv::demo
