/*
 * Pairs each stored list's setting name with the MainForm member that holds it. The entries are
 * member pointers, so one table serves whichever form it is applied to.
 */
#include "settings/PersistedLists.h"

#include "core/ResultGroups.h"

namespace qv {

namespace {

PersistedList pagesOf(ResultGroup group)
{
    const ResultGroupInfo& info = resultGroup(group);
    return {info.pagesSetting, info.pages};
}

PersistedList textsOf(ResultGroup group)
{
    const ResultGroupInfo& info = resultGroup(group);
    return {info.textsSetting, info.texts};
}

} // namespace

// The size is two lists, a pages and a texts entry for four groups, and results: 2 + 8 + 1 = 11.
// Too large a size would leave entries with no name and a null member.
const std::array<PersistedList, 11>& persistedLists()
{
    // Still There comes before New This Time: the order the store has
    // always been written in.
    static const std::array<PersistedList, 11> lists{{
        {QStringLiteral("trademarks"), &MainForm::trademarks},
        {QStringLiteral("excluded"), &MainForm::excluded},
        pagesOf(ResultGroup::Current),
        textsOf(ResultGroup::Current),
        pagesOf(ResultGroup::New),
        textsOf(ResultGroup::New),
        pagesOf(ResultGroup::Removed),
        textsOf(ResultGroup::Removed),
        pagesOf(ResultGroup::Returned),
        textsOf(ResultGroup::Returned),
        {QStringLiteral("results"), &MainForm::results},
    }};
    return lists;
}

} // namespace qv
