#pragma once

#include "core/PageSource.h"
#include "core/StepFailure.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <functional>

namespace qv::test {

// A page source held in memory, for tests of everything that fetches pages.
//
//   MemoryWeb web;
//   web.setPage("http://h/", "<a href=\"http://h/a.html\">");
//   web.failOn("http://down/");            // FetchPage throws a Network failure
//   web.onFetch = [&](const QString&) { form.killProg.set(true); };   // e.g. press Stop
//   ... run the code under test with `web` as the context's web ...
//   QCOMPARE(web.fetched(), QStringList{"http://h/", "http://down/"});
//
// Pages are found by the full address, exactly as asked for; an unknown
// address gives the default page, "" (nothing arrived) unless one is set. Every request is logged, failing
// ones included, and `onFetch` runs on every request before the answer is chosen, so it may also change the
// pages.
class MemoryWeb : public PageSource
{
public:
    void setPage(const QString& address, const QString& text) { m_pages.insert(address, text); }
    void setDefaultPage(const QString& text) { m_defaultPage = text; }
    void removePage(const QString& address) { m_pages.remove(address); }
    void failOn(const QString& address) { m_failing.insert(address); }
    void stopFailingOn(const QString& address) { m_failing.remove(address); }

    // Every address asked for, in order.
    const QStringList& fetched() const { return m_fetched; }
    int fetchCount(const QString& address) const { return static_cast<int>(m_fetched.count(address)); }
    void clearLog() { m_fetched.clear(); }

    std::function<void(const QString& address)> onFetch;

    QString FetchPage(const QString& address) override
    {
        m_fetched.append(address);
        if (onFetch) {
            onFetch(address);
        }
        if (m_failing.contains(address)) {
            throw StepFailure(FailureKind::Network, QStringLiteral("No connection to %1").arg(address));
        }
        return m_pages.value(address, m_defaultPage);
    }

private:
    QHash<QString, QString> m_pages;
    QString m_defaultPage;
    QSet<QString> m_failing;
    QStringList m_fetched;
};

} // namespace qv::test
