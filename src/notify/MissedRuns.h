#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace qv {

// A headless run that finds its folder in use by another run (exit 4)
// searches nothing; it leaves a note in the folder so that the next
// notification from there says so. One line a refused run: when it began.
// A run that could not send a notifier's message (the keyring out of reach)
// leaves a line too: when, a tab, and what was not sent and why.
class MissedRuns
{
public:
    explicit MissedRuns(const QString& folder);

    static QString noteFileName() { return QStringLiteral("Quorvane.missed-runs"); }

    void record(); // now
    QStringList times() const;
    void recordUnsent(const QString& what);
    // "2027-01-01T06:00:00: what", the oldest first.
    QStringList unsent() const;
    void clear();

private:
    QList<QByteArray> lines() const;

    QString m_path;
};

} // namespace qv
