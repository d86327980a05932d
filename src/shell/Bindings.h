#pragma once

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QProgressBar;
class QSlider;

namespace qv {

class CheckValue;
class ListModel;
class ProgressValue;
class SliderValue;
class TextValue;

// Each widget shows its element's model and, where the user can change it,
// writes the change back, so the two are always in step. Texts are shown as
// plain text.
void bindLineEdit(QLineEdit& box, TextValue& value);
void bindLabel(QLabel& label, TextValue& value);
void bindCheckBox(QCheckBox& box, CheckValue& value);
void bindSlider(QSlider& slider, SliderValue& value);
void bindProgressBar(QProgressBar& bar, ProgressValue& value);
// A drop-down of fixed choices: the value is the chosen text, "" for none.
void bindChoice(QComboBox& choice, TextValue& value);
// A list box: the entries and the one selected entry, both ways.
void bindList(QListView& view, ListModel& list);
// An excerpt box shows its value; what the user types there is not kept.
void bindExcerptBox(QPlainTextEdit& box, TextValue& value);

} // namespace qv
