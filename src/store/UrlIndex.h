#pragma once

#include "store/NoCaseKey.h"
#include "store/ResultsDatabase.h"

#include <QHash>
#include <QList>
#include <QString>

namespace qv {

class PreparedStatements;

// Where each URL of one table stands: the URL folded as the collation
// compares it, to the rowids holding it in ascending order. Built with one
// scan and kept in step by the owner's own changes; it may still be stale, so
// every row it names is checked against the table before it is used.
// It exists for speed: the tables carry no index on URL, so without it every
// lookup would scan the whole table, and a search of 32,767 entries would take
// minutes instead of seconds.
class UrlIndex
{
public:
    explicit UrlIndex(Table table) : m_table(table) {}

    bool isBuilt() const { return m_built; }
    void invalidate();
    // Reads every text URL of the table; throws when the table cannot be read.
    void build(PreparedStatements& statements, CaseFolding folding);
    // The table is known to be empty.
    void setEmpty();

    void add(const QString& url, qint64 id);
    void remove(const QString& url, qint64 id);
    // The rowids whose URL may equal `url`, in stored order.
    QList<qint64> rows(const QString& url) const;

private:
    Table m_table;
    CaseFolding m_folding = CaseFolding::Ascii;
    bool m_built = false;
    QHash<QString, QList<qint64>> m_rows;
};

} // namespace qv
