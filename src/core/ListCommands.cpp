#include "core/ListCommands.h"

#include "core/MainForm.h"
#include "core/ResultGroups.h"

namespace qv {

void addEntry(TextValue& box, ListModel& list)
{
    const QString text = box.text();
    if (text.isEmpty()) {
        return;
    }
    list.append(text);
    box.setText(QString());
}

void removeSelected(ListModel& list)
{
    const int selected = list.selected();
    if (selected < 0 || selected >= list.count()) {
        return;
    }
    list.removeAt(selected);
    list.clearSelection();
}

void startNewSession(MainForm& form)
{
    // The order of clearing is fixed: candidates, exclusions, each result
    // group in the groups' order (its list, then its twin), keywords last.
    ClearList(form.results);
    ClearList(form.excluded);
    for (const ResultGroupInfo& group : resultGroups()) {
        ClearList(form.*group.pages);
        ClearList(form.*group.texts);
    }
    ClearList(form.trademarks);
}

} // namespace qv
