#include "verify/ResultEntries.h"

#include "core/ElementValues.h"
#include "core/ListModel.h"
#include "core/ResultGroups.h"
#include "markup/Markup.h"

namespace qv {

void showTwinEntry(const ListModel& pages, const ListModel& twins, TextValue& box)
{
    const int selected = pages.selected();
    if (selected < 0 || selected >= pages.count() || selected >= twins.count()) {
        return;
    }
    const QString& twin = twins.at(selected);
    // A keyword's header has the keyword itself as its twin, shown as it is.
    box.setText(isKeywordHeader(pages.at(selected), twin) ? twin : unescapeAngles(twin));
}

} // namespace qv
