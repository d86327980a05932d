#pragma once

#include <QString>

namespace qv {

class ListModel;
class TextValue;

// Whether the result list's entry at the row heads its keyword's group:
// its twin is then the keyword, not a page's excerpt or removal note.
bool IsGroupHeader(const ListModel& pages, const ListModel& twins, int row);

// A click on a result list: the twin of its selected entry replaces what
// the excerpt box shows, an excerpt as its text stood on the page (the
// twin keeps the form escaped for the report). Nothing changes without a
// selection or a twin.
void ShowTwinEntry(const ListModel& pages, const ListModel& twins, TextValue& box);

} // namespace qv
