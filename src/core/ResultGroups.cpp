/*
 * Ties each result group to its lists and excerpt box through pointers to MainForm members, so one
 * table serves whichever form a caller applies them to, and builds and recognises the keyword
 * header entries.
 */
#include "core/ResultGroups.h"

namespace qv {

const std::array<ResultGroupInfo, 4>& resultGroups()
{
    // The rows must stay in the order of ResultGroup, because resultGroup uses the enum value as
    // the index: Removed is 2 and takes the third row.
    static const std::array<ResultGroupInfo, 4> groups{{
        {ResultGroup::New, QStringLiteral("New This Time"), QStringLiteral("new"), &MainForm::listNew,
         &MainForm::listNewText, &MainForm::textNew, QStringLiteral("boxNew"), QStringLiteral("textNew")},
        {ResultGroup::Current, QStringLiteral("Still There"), QStringLiteral("still_there"),
         &MainForm::listCurrent, &MainForm::listCurrentText, &MainForm::textCurrent,
         QStringLiteral("boxCurrent"), QStringLiteral("textCurrent")},
        {ResultGroup::Removed, QStringLiteral("Gone"), QStringLiteral("gone"), &MainForm::listRemoved,
         &MainForm::listRemovedText, &MainForm::textRemoved, QStringLiteral("boxRemoved"),
         QStringLiteral("textRemoved")},
        {ResultGroup::Returned, QStringLiteral("Returned"), QStringLiteral("returned"),
         &MainForm::listReturned, &MainForm::listReturnedText, &MainForm::textReturned,
         QStringLiteral("boxReturned"), QStringLiteral("textReturned")},
    }};
    return groups;
}

QString keywordHeaderEntry(const QString& keyword)
{
    return QStringLiteral("**** ") + keyword + QStringLiteral(":");
}

bool isKeywordHeader(const QString& entry, const QString& twin)
{
    // The match is exact: "**** tea:" beside the twin "tea" is a header, beside "Tea" it is not.
    return entry == keywordHeaderEntry(twin);
}

const ResultGroupInfo& resultGroup(ResultGroup group)
{
    return resultGroups()[static_cast<std::size_t>(group)];
}

} // namespace qv
