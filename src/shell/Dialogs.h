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
        QList<FileType> otherTypes; // offered after the first; choosing one makes its suffix the default
    };
    // The chosen file name, with the default suffix added to a name typed
    // without one; "" when cancelled.
    static QString saveFileName(QWidget* parent, const SaveRequest& request);

    // The existing file chosen in an open dialog showing `filter` ("PEM
    // certificates (*.pem *.crt)"); "" when cancelled.
    static QString openFileName(QWidget* parent, const QString& title, const QString& filter);

    // The dialog that saveFileName shows, set up but not shown.
    static QFileDialog* makeSaveDialog(QWidget* parent, const SaveRequest& request);

    // For tests.
    static void scriptAnswers(bool scripted);
    static void queueAnswer(MessageAnswer answer);
    static void queueFileName(const QString& name);
    static QStringList shownMessages(); // "<title>: <text>", in order
    static QList<SaveRequest> shownSaveDialogs();
    static void clearLog();
};

// "report" -> "report.htm"; a name that has a suffix stays as it is.
QString withDefaultSuffix(const QString& fileName, const QString& suffix);

} // namespace qv
