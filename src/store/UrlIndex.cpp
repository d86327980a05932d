/*
 * Keeps an in-memory map from folded URL to rowids. The folding given to build is stored, because
 * add, remove and rows must form their keys the same way.
 */
#include "store/UrlIndex.h"

#include "store/PreparedStatements.h"
#include "store/ResultsSchema.h"

#include <algorithm>

namespace qv {

void UrlIndex::invalidate()
{
    m_built = false;
    m_rows.clear();
}

void UrlIndex::build(PreparedStatements& statements, CaseFolding folding)
{
    invalidate();
    m_folding = folding;
    // Only text can equal a text value; NULLs and blobs never match.
    PreparedStatements::Run scan =
        statements.run(QStringLiteral("SELECT rowid, URL FROM %1 WHERE typeof(URL) = 'text' ORDER BY rowid")
                           .arg(tableName(m_table)));
    // Filled aside and moved in last, so a scan that throws leaves the index empty and unbuilt,
    // not partial.
    QHash<QString, QList<qint64>> rows;
    while (scan.next()) {
        rows[noCaseKey(scan.query().value(1).toString(), folding)].append(scan.query().value(0).toLongLong());
    }
    m_rows = std::move(rows);
    m_built = true;
}

void UrlIndex::setEmpty()
{
    m_rows.clear();
    m_built = true;
}

void UrlIndex::add(const QString& url, qint64 id)
{
    if (!m_built) {
        return;
    }
    QList<qint64>& ids = m_rows[noCaseKey(url, m_folding)];
    // Keeps the ids ascending: adding 5 to 3, 9 inserts at position 1.
    ids.insert(std::upper_bound(ids.begin(), ids.end(), id) - ids.begin(), id);
}

void UrlIndex::remove(const QString& url, qint64 id)
{
    if (!m_built) {
        return;
    }
    const auto found = m_rows.find(noCaseKey(url, m_folding));
    if (found == m_rows.end()) {
        return;
    }
    found->removeOne(id);
    if (found->isEmpty()) {
        m_rows.erase(found);
    }
}

QList<qint64> UrlIndex::rows(const QString& url) const
{
    // An unknown URL gives an empty list, but so does an unbuilt index, so isBuilt() has to be
    // asked first.
    return m_rows.value(noCaseKey(url, m_folding));
}

} // namespace qv
