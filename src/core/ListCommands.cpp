#include "core/ListCommands.h"

#include "core/MainForm.h"

namespace qv {

void AddEntry(TextValue& box, ListModel& list)
{
    const QString text = box.text();
    if (text.isEmpty()) {
        return;
    }
    list.append(text);
    box.setText(QString());
}

void RemoveSelected(ListModel& list)
{
    const int selected = list.selected();
    if (selected < 0 || selected >= list.count()) {
        return;
    }
    list.removeAt(selected);
    list.clearSelection();
}

void NewSession(MainForm& form)
{
    ListModel* const lists[] = {
        &form.results,      &form.excluded,         &form.listNew,     &form.listNewText,
        &form.listCurrent,  &form.listCurrentText,  &form.listRemoved, &form.listRemovedText,
        &form.listReturned, &form.listReturnedText, &form.trademarks,
    };
    for (ListModel* list : lists) {
        ClearList(*list);
    }
}

} // namespace qv
