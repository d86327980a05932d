#pragma once

#include "web/FetchResult.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QNetworkAccessManager;

namespace qv {

// What the modern fetch is set up with.
struct ModernFetchSettings
{
    QString userAgent;      // "" for "Quorvane/<version>"
    QString extraCaFile;    // a PEM file of CA certificates trusted besides the system's; "" for none
    int timeOutMs = 40'000; // bounds each fetch from its start to its end
};

// The User-Agent sent when the settings name none: "Quorvane/1.2.12".
QString defaultUserAgent();

// Fetches pages over HTTP/1.1 (HTTP/2 where offered) and https through Qt's
// own HTTP client: redirects followed (at most 10, never from https to
// http), gzip and deflate asked for and decoded as the body arrives, the
// body decoded to text by its charset, a page kept up to
// PageFetcher::MaxPageBytes of decoded bytes. An answer that breaks off
// after its status line, or whose body cannot be decoded (a compressed
// stream cut short or broken, a coding not asked for), is Unchecked with
// the reason, as is a final status that gives no page (unfinishedStatusReason);
// only the cut at the page bound keeps a page. Several fetches may run at
// once; each ends with one call of its completion, from the event loop.
// A completion must not wait for events itself.
class ModernFetcher : public QObject
{
    Q_OBJECT

public:
    using Completion = std::function<void(const FetchResult&)>;
    // Whether the fetch of the address (as started) may keep `moreBytes`
    // more of its body now.
    using BodyRoom = std::function<bool(const QString& address, qsizetype moreBytes)>;
    // Whether the fetch of the address (as started) may send the request a
    // redirect leads to now.
    using HopGate = std::function<bool(const QString& address, const QString& hopTarget)>;

    explicit ModernFetcher(const ModernFetchSettings& settings = {}, QObject* parent = nullptr);
    ~ModernFetcher() override;

    // Fetches from now on go through this HTTP proxy (CONNECT for https);
    // an empty host goes direct.
    void setProxy(const QString& host, quint16 port);
    void setTimeOut(int milliseconds);
    // Whether each result that got an answer carries its exchange (the
    // request, the status line, the headers and the body as they came).
    void keepExchanges(bool keep);

    // Starts fetching the address; the completion gets the result.
    void start(const QString& address, Completion completion);
    // Ends every open fetch at once; each completes as Unchecked, "stopped".
    void cancelAll();
    int openFetchCount() const;
    // The bytes of the bodies the open fetches hold so far.
    qsizetype bytesInFlight() const;
    // Asked before each part of a body is kept; a fetch refused stops
    // reading (the server waits) and its time-out stands still until
    // resumeHeld, which asks again for each such fetch.
    void setBodyRoom(BodyRoom room);
    // Asked before a redirect is followed; a hop refused waits, its time-out
    // standing still, until resumeHeld asks again.
    void setHopGate(HopGate gate);
    void resumeHeld();

    // Why the extra CA file could not be used, "" while it could (or none is
    // named). Every https fetch fails with this reason while it is set.
    QString caProblem() const;

private:
    struct OpenFetch;
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace qv
