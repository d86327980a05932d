#pragma once

#include <QString>

namespace qv {

class ListModel;
class TextValue;

// A click on a result list: the twin of its selected entry replaces what
// the excerpt box shows, an excerpt as its text stood on the page (the
// twin keeps the form escaped for the report). Nothing changes without a
// selection or a twin.
void showTwinEntry(const ListModel& pages, const ListModel& twins, TextValue& box);

} // namespace qv
