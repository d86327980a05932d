#pragma once

namespace qv {

class ListModel;
class MainForm;
class TextValue;

// Add: an empty box adds nothing (a box of blanks is not empty); otherwise
// its text goes, unchanged, to the end of the list and the box is emptied.
void addEntry(TextValue& box, ListModel& list);

// Remove: the selected entry goes and nothing is selected afterwards; with
// nothing selected nothing changes.
void removeSelected(ListModel& list);

// New Session: the candidate list, the exclusions, the four result groups
// with their twins and the keywords are emptied, in that order.
void startNewSession(MainForm& form);

} // namespace qv
