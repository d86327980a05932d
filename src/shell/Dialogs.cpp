/*
 * Asks the user through message boxes and file dialogs, or answers from a script when one is
 * switched on. The script is one state shared by the whole program: its flag chooses the branch at
 * each call, its queues supply the answers, and its logs record messages and save requests. Real
 * and scripted save answers both pass through chosenFile(), so the rules for suffixes are the same
 * in either mode.
 */
#include "shell/Dialogs.h"

#include "shell/ObjectNames.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <memory>

namespace qv {

namespace {

struct Script
{
    bool scripted = false;
    QQueue<MessageAnswer> answers;
    QQueue<QString> fileNames;
    // Runs in step with fileNames: an entry is added to, taken from and cleared in both together,
    // or names would pair with the wrong types.
    QQueue<int> chosenTypes;
    QStringList messages;
    QList<Dialogs::SaveRequest> saveDialogs;
};

Script& script()
{
    static Script instance;
    return instance;
}

// A queued answer is returned without being matched to the buttons. Plain messages take from the
// queue too, so one shown before a question uses up the answer meant for it.
MessageAnswer scriptedAnswer(MessageButtons buttons)
{
    if (!script().answers.isEmpty()) {
        return script().answers.dequeue();
    }
    return buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::No;
}

MessageAnswer askForReal(QWidget* parent, const QString& text, const QString& title, MessageButtons buttons)
{
    QMessageBox box(parent);
    // Without this the box guesses the format, and text that looks like markup would be rendered
    // instead of shown.
    box.setTextFormat(Qt::PlainText);
    box.setWindowTitle(title);
    box.setText(text);
    if (buttons == MessageButtons::YesNo) {
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        // Enter answers No, and closing the box counts as No too, since only Yes is compared
        // below.
        box.setDefaultButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
    }
    box.setIcon(QMessageBox::Information);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return MessageAnswer::Ok;
}

QString shownFilter(const Dialogs::FileType& type)
{
    return QStringLiteral("%1 (%2)").arg(type.filterName, type.pattern);
}

// The index in the request's types of the dialog's selected filter, which
// comes with or without its pattern ("CSV (*.csv)" or "CSV", as the dialog
// shows it).
int typeOfFilter(const Dialogs::SaveRequest& request, const QString& selected)
{
    const QList<Dialogs::FileType> types = request.types();
    for (int i = 0; i < types.size(); ++i) {
        if (selected == shownFilter(types.at(i)) || selected == types.at(i).filterName) {
            return i;
        }
    }
    // A filter that matches none of the types counts as the first one.
    return 0;
}

// The next queued file name and the filter chosen with it; "" when none is queued.
std::pair<QString, int> nextScriptedName()
{
    if (script().fileNames.isEmpty()) {
        return {};
    }
    // Braces evaluate from left to right, and both queues move on by one entry.
    return {script().fileNames.dequeue(), script().chosenTypes.dequeue()};
}

Dialogs::ChosenFile chooseForReal(QWidget* parent, const Dialogs::SaveRequest& request)
{
    // The parent would otherwise keep the dialog until it is itself destroyed; here it goes as
    // soon as the answer is read.
    std::unique_ptr<QFileDialog> dialog(Dialogs::makeSaveDialog(parent, request));
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) {
        return {};
    }
    return chosenFile(request, dialog->selectedFiles().constFirst(),
                      typeOfFilter(request, dialog->selectedNameFilter()));
}

} // namespace

QFileDialog* Dialogs::makeSaveDialog(QWidget* parent, const SaveRequest& request)
{
    auto* dialog = new QFileDialog(parent, request.title);
    dialog->setObjectName(objectNames::CommDlg);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // The name in the dialog is not final, as chosenFile() may still add a suffix, so the dialog
    // does not ask about an existing file. Hidden filter details show "CSV" instead of "CSV
    // (*.csv)", which is why typeOfFilter() accepts both.
    dialog->setOptions(QFileDialog::DontConfirmOverwrite | QFileDialog::HideNameFilterDetails |
                       QFileDialog::DontUseNativeDialog);
    QStringList filters;
    for (const Dialogs::FileType& type : request.types()) {
        filters << shownFilter(type);
    }
    dialog->setNameFilters(filters);
    if (!request.proposedName.isEmpty()) {
        dialog->selectFile(request.proposedName);
    }
    return dialog;
}

MessageAnswer Dialogs::message(QWidget* parent, const QString& text, const QString& title,
                               MessageButtons buttons)
{
    // Settled before the branch, so the log holds the same title that a real box would show.
    const QString shownTitle = title.isEmpty() ? QStringLiteral("Quorvane") : title;
    if (script().scripted) {
        script().messages << shownTitle + QStringLiteral(": ") + text;
        return scriptedAnswer(buttons);
    }
    return askForReal(parent, text, shownTitle, buttons);
}

QList<Dialogs::FileType> Dialogs::SaveRequest::types() const
{
    // The request's own type is always index 0 and the others start at 1, the numbering that
    // chosenType uses. The list is therefore never empty.
    return QList<FileType>{{filterName, pattern, defaultSuffix}} + otherTypes;
}

Dialogs::ChosenFile Dialogs::saveFile(QWidget* parent, const SaveRequest& request)
{
    if (!script().scripted) {
        return chooseForReal(parent, request);
    }
    // Recorded before the answer is looked up, so a cancelled dialog is logged as well.
    script().saveDialogs << request;
    const auto [typed, chosenType] = nextScriptedName();
    return typed.isEmpty() ? ChosenFile{} : chosenFile(request, typed, chosenType);
}

QString Dialogs::openFileName(QWidget* parent, const QString& title, const QString& filter)
{
    if (script().scripted) {
        // Takes from the same queue as the save dialogs, so names must be queued in the order the
        // dialogs come. The type queued with the name is dropped.
        return nextScriptedName().first;
    }
    return QFileDialog::getOpenFileName(parent, title, QString(), filter, nullptr,
                                        QFileDialog::DontUseNativeDialog);
}

void Dialogs::scriptAnswers(bool scripted)
{
    script().scripted = scripted;
}

void Dialogs::queueAnswer(MessageAnswer answer)
{
    script().answers.enqueue(answer);
}

void Dialogs::queueFileName(const QString& name, int chosenType)
{
    script().fileNames.enqueue(name);
    script().chosenTypes.enqueue(chosenType);
}

QStringList Dialogs::shownMessages()
{
    return script().messages;
}

QList<Dialogs::SaveRequest> Dialogs::shownSaveDialogs()
{
    return script().saveDialogs;
}

// Empties the queued answers and names along with the logs, but leaves scripting on or off as it
// was.
void Dialogs::clearLog()
{
    script().messages.clear();
    script().saveDialogs.clear();
    script().answers.clear();
    script().fileNames.clear();
    script().chosenTypes.clear();
}

Dialogs::ChosenFile chosenFile(const Dialogs::SaveRequest& request, const QString& typedName, int chosenType)
{
    const QList<Dialogs::FileType> types = request.types();
    const QString name = QFileInfo(typedName).fileName();
    for (const Dialogs::FileType& type : types) {
        // The match ignores case and the types are tried in order: "Export.CSV" fits "*.csv" even
        // when another filter was selected.
        if (QDir::match(type.pattern, name)) {
            return {typedName, type.suffix};
        }
    }
    // An index out of range is brought to the nearest type: with two types, 5 means the second and
    // -1 the first.
    const Dialogs::FileType& chosen = types.at(qBound(0, chosenType, static_cast<int>(types.size()) - 1));
    // An extension that no type claims is kept: "notes.old" saved as CSV stays "notes.old" and
    // gets only the content type.
    if (!QFileInfo(typedName).suffix().isEmpty()) {
        return {typedName, chosen.suffix};
    }
    return {typedName + QLatin1Char('.') + chosen.suffix, chosen.suffix};
}

} // namespace qv
