#pragma once

#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace qv {

class ListModel;
class TextValue;

// Small makers for the widgets the tabs share, so that every one of them is
// named, labelled and shows outside text as plain text in the same way.
namespace kit {

// A label that shows its text as plain text, never as markup, so it may
// hold outside input.
QLabel* plainLabel(const QString& text, const QString& objectName = {});
// A caption; with a buddy, its mnemonic ("&Name:") moves the focus there and
// its words become the buddy's accessible name.
QLabel* caption(const QString& text, QWidget* buddy = nullptr);
// A plain-text line or paragraph, wrapped at the width it is given.
QLabel* note(const QString& objectName, const QString& text);
// A multi-line help text without border, on the window's background.
QPlainTextEdit* helpText(const QString& objectName, const QString& text);
QLineEdit* entryBox(const QString& objectName, TextValue& value);
QListView* listBox(ListModel& list);
// A list the procedures work on but the user never sees; it is bound to its
// view only if that is ever shown.
QListView* hiddenList(ListModel& list, QWidget* parent);
// Points right, towards its list; the accessible name says what it adds.
QPushButton* addButton(const QString& objectName, const QString& accessibleName);
// Points left, away from its list.
QPushButton* removeButton(const QString& objectName, const QString& caption);
QPushButton* button(const QString& objectName, const QString& caption);
QCheckBox* checkBox(const QString& objectName, const QString& caption);

} // namespace kit

} // namespace qv
