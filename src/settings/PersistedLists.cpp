#include "settings/PersistedLists.h"

namespace qv {

const std::array<PersistedList, 11>& persistedLists()
{
    static const std::array<PersistedList, 11> lists{{
        {QStringLiteral("trademarks"), &MainForm::trademarks},
        {QStringLiteral("excluded"), &MainForm::excluded},
        {QStringLiteral("current_sites"), &MainForm::listCurrent},
        {QStringLiteral("current_sites_text"), &MainForm::listCurrentText},
        {QStringLiteral("new_sites"), &MainForm::listNew},
        {QStringLiteral("new_sites_text"), &MainForm::listNewText},
        {QStringLiteral("removed_sites"), &MainForm::listRemoved},
        {QStringLiteral("removed_sites_text"), &MainForm::listRemovedText},
        {QStringLiteral("returned_sites"), &MainForm::listReturned},
        {QStringLiteral("returned_sites_text"), &MainForm::listReturnedText},
        {QStringLiteral("results"), &MainForm::results},
    }};
    return lists;
}

} // namespace qv
