/*
 * Flattens a group's paired lists into page records, carrying the latest header's keyword forward.
 * Pages before any header get an empty keyword, and a page without a text gets an empty excerpt.
 */
#include "report/ResultPages.h"

#include "markup/Markup.h"

namespace qv {

QList<ResultPage> resultPages(const MainForm& form, const ResultGroupInfo& group)
{
    const ListModel& pages = form.*group.pages;
    const ListModel& texts = form.*group.texts;
    QList<ResultPage> found;
    QString keyword;
    for (int i = 0; i < pages.count(); ++i) {
        const QString text = i < texts.count() ? texts.at(i) : QString();
        if (isKeywordHeader(pages.at(i), text)) {
            keyword = text;
            continue;
        }
        // The lists hold texts with escaped angle brackets; exports need them as plain text.
        found.append({keyword, pages.at(i), unescapeAngles(text)});
    }
    return found;
}

} // namespace qv
