#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace qv {

// Which search sources listed each page of one search, keyword by keyword:
// the sources' names in the order they were asked, each once. A page that
// only the crawl or the newsgroup search found is listed by none.
class PageListings
{
public:
    void clear() { m_byKeyword.clear(); }
    void add(const QString& keyword, const QString& address, const QString& source)
    {
        QStringList& sources = m_byKeyword[keyword][address];
        if (!sources.contains(source)) {
            sources << source;
        }
    }
    QStringList sourcesOf(const QString& keyword, const QString& address) const
    {
        return m_byKeyword.value(keyword).value(address);
    }

private:
    QHash<QString, QHash<QString, QStringList>> m_byKeyword;
};

} // namespace qv
