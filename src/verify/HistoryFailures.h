#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace qv {

// What the results database could not do during one search: the pages whose
// history could not be read (they stand in no result group), the pages whose
// changes could not be stored (they keep the history they had), and the
// keywords whose absence walk was cut short.
class HistoryFailures
{
public:
    void clear();
    void unread(const QString& address, const QString& reason);
    void unstored(const QString& address, const QString& reason);
    void walkCut(const QString& keyword, const QString& reason);

    bool isEmpty() const { return m_firstReason.isEmpty(); }
    // The pages affected, each counted once.
    qsizetype pages() const;
    // One line for the user naming how many pages were affected; "" when
    // nothing failed.
    QString describe(const QString& databaseName) const;

private:
    void note(const QString& reason);

    QSet<QString> m_unread;
    QSet<QString> m_unstored;
    QStringList m_cutWalks;
    QString m_firstReason;
};

} // namespace qv
