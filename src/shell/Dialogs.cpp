#include "shell/Dialogs.h"

#include "shell/ObjectNames.h"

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
    QStringList messages;
    QList<Dialogs::SaveRequest> saveDialogs;
};

Script& script()
{
    static Script instance;
    return instance;
}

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
    box.setTextFormat(Qt::PlainText);
    box.setWindowTitle(title);
    box.setText(text);
    if (buttons == MessageButtons::YesNo) {
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
    }
    box.setIcon(QMessageBox::Information);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return MessageAnswer::Ok;
}

QString chooseForReal(QWidget* parent, const Dialogs::SaveRequest& request)
{
    std::unique_ptr<QFileDialog> dialog(Dialogs::makeSaveDialog(parent, request));
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) {
        return {};
    }
    return dialog->selectedFiles().constFirst();
}

} // namespace

QFileDialog* Dialogs::makeSaveDialog(QWidget* parent, const SaveRequest& request)
{
    auto* dialog = new QFileDialog(parent, request.title);
    dialog->setObjectName(objectNames::CommDlg);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setOptions(QFileDialog::DontConfirmOverwrite | QFileDialog::HideNameFilterDetails |
                       QFileDialog::DontUseNativeDialog);
    QList<Dialogs::FileType> types{{request.filterName, request.pattern, request.defaultSuffix}};
    types += request.otherTypes;
    QStringList filters;
    for (const Dialogs::FileType& type : types) {
        filters << QStringLiteral("%1 (%2)").arg(type.filterName, type.pattern);
    }
    dialog->setNameFilters(filters);
    dialog->setDefaultSuffix(request.defaultSuffix);
    QObject::connect(dialog, &QFileDialog::filterSelected, dialog,
                     [dialog, filters, types](const QString& filter) {
                         const qsizetype chosen = filters.indexOf(filter);
                         if (chosen >= 0) {
                             dialog->setDefaultSuffix(types.at(chosen).suffix);
                         }
                     });
    if (!request.proposedName.isEmpty()) {
        dialog->selectFile(request.proposedName);
    }
    return dialog;
}

MessageAnswer Dialogs::message(QWidget* parent, const QString& text, const QString& title,
                               MessageButtons buttons)
{
    const QString shownTitle = title.isEmpty() ? QStringLiteral("Quorvane") : title;
    if (script().scripted) {
        script().messages << shownTitle + QStringLiteral(": ") + text;
        return scriptedAnswer(buttons);
    }
    return askForReal(parent, text, shownTitle, buttons);
}

QString Dialogs::saveFileName(QWidget* parent, const SaveRequest& request)
{
    QString chosen;
    if (script().scripted) {
        script().saveDialogs << request;
        chosen = script().fileNames.isEmpty() ? QString() : script().fileNames.dequeue();
    } else {
        chosen = chooseForReal(parent, request);
    }
    return chosen.isEmpty() ? chosen : withDefaultSuffix(chosen, request.defaultSuffix);
}

QString Dialogs::openFileName(QWidget* parent, const QString& title, const QString& filter)
{
    if (script().scripted) {
        return script().fileNames.isEmpty() ? QString() : script().fileNames.dequeue();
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

void Dialogs::queueFileName(const QString& name)
{
    script().fileNames.enqueue(name);
}

QStringList Dialogs::shownMessages()
{
    return script().messages;
}

QList<Dialogs::SaveRequest> Dialogs::shownSaveDialogs()
{
    return script().saveDialogs;
}

void Dialogs::clearLog()
{
    script().messages.clear();
    script().saveDialogs.clear();
    script().answers.clear();
    script().fileNames.clear();
}

QString withDefaultSuffix(const QString& fileName, const QString& suffix)
{
    if (suffix.isEmpty() || !QFileInfo(fileName).suffix().isEmpty()) {
        return fileName;
    }
    return fileName + QLatin1Char('.') + suffix;
}

} // namespace qv
