#pragma once

#include "core/PageSource.h"

#include <QByteArray>
#include <QString>

namespace qv {

class ClassicFetchPlanner;
class MainForm;
class WindowEffects;

// The host part of an address: the text between the first "//" and the next "/".
QString UrlHost(const QString& address);
// The path part without its leading "/": the text after the first "/" that
// follows the first "//".
QString UrlPath(const QString& address);

// Fetches one page over one TCP connection, directly or through the proxy
// named in the window, with the time-out of the window's slider. One fetch at
// a time: FetchPage entered while a fetch waits fails at once (Busy).
class PageFetcher : public PageSource
{
public:
    PageFetcher(MainForm& form, WindowEffects& effects);
    ~PageFetcher() override;

    // A page is kept up to this many bytes; the fetch ends there as if the
    // server had closed, and the rest is never read.
    static constexpr qsizetype MaxPageBytes = qsizetype(64) << 20;

    QString FetchPage(const QString& address) override;
    ReachFailure reachFailure() const override;

    // The bytes of the last fetch as they arrived.
    QByteArray pageBuffer() const;

    // Why the proxy could not be used, "" while it could (or none is named).
    // The first fetch with a proxy port that is not a port fails as the
    // port's text does; every later fetch with the same text fails at once
    // as a network failure, which costs the search no pause.
    QString proxyProblem() const;
    // Plans every classic fetch of this run, so that fetches side by side
    // meet a bad proxy port as this fetcher does.
    ClassicFetchPlanner& planner();

private:
    struct State;
    State* m_state;
};

} // namespace qv
