#pragma once

#include <QString>
#include <QStringList>

namespace qv {

// A headless run that finds its folder in use by another run (exit 4)
// searches nothing; it leaves a note in the folder so that the next
// notification from there says so. One line a refused run: when it began.
class MissedRuns
{
public:
    explicit MissedRuns(const QString& folder);

    static QString noteFileName() { return QStringLiteral("Quorvane.missed-runs"); }

    void record(); // now
    QStringList times() const;
    void clear();

private:
    QString m_path;
};

} // namespace qv
