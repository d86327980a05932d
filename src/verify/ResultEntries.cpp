#include "verify/ResultEntries.h"

#include "core/ElementValues.h"
#include "core/ListModel.h"
#include "markup/Markup.h"
#include "verify/SessionComparison.h"

namespace qv {

bool IsGroupHeader(const ListModel& pages, const ListModel& twins, int row)
{
    return row >= 0 && row < pages.count() && row < twins.count() &&
           pages.at(row) == SessionComparison::groupHeader(twins.at(row));
}

void ShowTwinEntry(const ListModel& pages, const ListModel& twins, TextValue& box)
{
    const int selected = pages.selected();
    if (selected < 0 || selected >= pages.count() || selected >= twins.count()) {
        return;
    }
    const QString& twin = twins.at(selected);
    box.setText(IsGroupHeader(pages, twins, selected) ? twin : UnescapeAngles(twin));
}

} // namespace qv
