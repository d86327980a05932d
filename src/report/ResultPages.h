#pragma once

#include "core/ResultGroups.h"

#include <QList>
#include <QString>

namespace qv {

// One page of a result group, as the exported results give it.
struct ResultPage
{
    QString keyword; // the keyword whose header entry the page stands under
    QString address;
    QString excerpt; // as it stood on the page (or, for a Gone page, the note why)
};

// The pages a group's lists hold, in their order, without the keyword
// header entries.
QList<ResultPage> resultPages(const MainForm& form, const ResultGroupInfo& group);

} // namespace qv
