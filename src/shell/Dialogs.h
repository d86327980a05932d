#pragma once

#include "core/WindowEffects.h"

#include <QQueue>
#include <QString>
#include <QStringList>

class QFileDialog;
class QWidget;

namespace qv {

// Every modal question of the window goes through here, so a test can answer
// it instead of a person: once answers are scripted, nothing is shown, each
// message is recorded and answered from the queue (OK, or No where it asks),
// and each file dialog (save or open) returns the next queued name ("" = cancelled).
class Dialogs
{
public:
    // A plain-text message box; the title is "Quorvane" when empty.
    static MessageAnswer message(QWidget* parent, const QString& text, const QString& title,
                                 MessageButtons buttons);

    struct FileType
    {
        QString filterName;
        QString pattern;
        QString suffix;
    };
    struct SaveRequest
    {
        QString title;
        QString filterName; // shown to the user
        QString pattern;    // what the filter matches
        QString defaultSuffix;
        QString proposedName;       // "" proposes none
        QList<FileType> otherTypes; // offered after the first

        QList<FileType> types() const; // the first, then the others
    };
    struct ChosenFile
    {
        QString fileName; // "" when cancelled
        QString suffix;   // of the type to write it as
    };
    // The file chosen in a save dialog and the type to write it as; see chosenFile().
    static ChosenFile saveFile(QWidget* parent, const SaveRequest& request);

    // The existing file chosen in an open dialog showing `filter` ("PEM
    // certificates (*.pem *.crt)"); "" when cancelled.
    static QString openFileName(QWidget* parent, const QString& title, const QString& filter);

    // The dialog that saveFileName shows, set up but not shown.
    static QFileDialog* makeSaveDialog(QWidget* parent, const SaveRequest& request);

    // For tests.
    static void scriptAnswers(bool scripted);
    static void queueAnswer(MessageAnswer answer);
    static void queueFileName(const QString& name, int chosenType = 0); // the index in types()
    static QStringList shownMessages();                                 // "<title>: <text>", in order
    static QList<SaveRequest> shownSaveDialogs();
    static void clearLog();
};

// What a save dialog's answer means: a name whose extension belongs to one
// of the offered types is written as that type, whatever the filter; any
// other name as the chosen type (`chosenType`, an index in types()), with
// that type's suffix added when it has none ("export" -> "export.csv").
Dialogs::ChosenFile chosenFile(const Dialogs::SaveRequest& request, const QString& typedName, int chosenType);

} // namespace qv
