/*
 * Shows the web access settings, checks the certificate file and stores the choices on OK. The
 * constructor builds the inputs, loads the stored values into them and only then connects the
 * signals. From then on the widgets hold the state: chosen reads them for the default shown in the
 * connections box, for the certificate check and for saving. Cancel leaves the store as it was.
 */
#include "shell/WebAccessDialog.h"

#include "settings/SettingsStore.h"
#include "shell/Dialogs.h"
#include "shell/SettingsWriting.h"
#include "shell/WidgetKit.h"
#include "sources/PagesFoundBefore.h"
#include "shell/WindowSizing.h"
#include "web/TlsTrust.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace qv {

namespace {

const QString ModernWebHelp =
    QStringLiteral("Off, the program fetches pages as it always has and asks the search engine catalogue. "
                   "On, it fetches over HTTP/1.1 and https and asks the search sources of Tools > Search "
                   "Sources.");
const QString PagesFoundBeforeHelp =
    QStringLiteral("The built-in source \"Pages found before\" lists, for each keyword, the pages found "
                   "for it before, so that each is checked again at every search: a page that still "
                   "carries the keyword stays Still There even when no source lists it this time, and "
                   "Gone means it lost the keyword or is no longer there. The classic web never asks it.");
const QString CaFileHelp =
    QStringLiteral("A PEM file of certificate authorities trusted besides the system's, for an intranet or "
                   "the demo. Leave it empty to trust the system's alone.");
const QString ConnectionsHelp =
    QStringLiteral("How many pages a search fetches at once. More finish a search sooner, but each is a "
                   "connection the server must serve at the same time: many from one address can slow a "
                   "small site down or get the address blocked.");

} // namespace

WebAccessDialog::WebAccessDialog(SettingsStore& store, QWidget* parent) : QDialog(parent), m_store(store)
{
    setObjectName(QStringLiteral("webAccessDialog"));
    setWindowTitle(QStringLiteral("Web Access"));
    setModal(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->setObjectName(QStringLiteral("webAccessButtons"));
    // accept is virtual, so this connection reaches the override below, with its check and its
    // saving.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    // Must come before the settings are loaded, because it creates the input widgets that the
    // lines below fill.
    layout->addWidget(buildInputs());
    layout->addWidget(buttons);

    const WebAccessSettings settings = loadWebAccess(store);
    m_modernWeb->setChecked(settings.modernWeb);
    m_pagesFoundBefore->setChecked(loadPagesFoundBefore(store));
    // The toggled signal is not connected yet, so the state that follows from the modern web box
    // is set by hand here, and likewise the default text below.
    m_pagesFoundBefore->setEnabled(settings.modernWeb);
    m_caFile->setText(settings.extraCaFile);
    m_connections->setValue(settings.connections);
    showDefaultConnections();
    connect(m_modernWeb, &QCheckBox::toggled, this, &WebAccessDialog::showDefaultConnections);
    connect(m_modernWeb, &QCheckBox::toggled, m_pagesFoundBefore, &QWidget::setEnabled);
    fitToWidth(*this, 520);
}

// The returned widget has no parent yet; the layout it is added to gives it one. The grid
// alternates input rows and full-width notes.
QWidget* WebAccessDialog::buildInputs()
{
    auto* inputs = new QWidget;
    auto* grid = new QGridLayout(inputs);
    grid->setContentsMargins(0, 0, 0, 0);
    m_modernWeb = kit::checkBox(QStringLiteral("modernWebCheck"), QStringLiteral("Use the &modern web"));
    grid->addWidget(m_modernWeb, 0, 0, 1, 2);
    grid->addWidget(kit::note(QStringLiteral("modernWebHelp"), ModernWebHelp), 1, 0, 1, 2);
    m_pagesFoundBefore = kit::checkBox(QStringLiteral("pagesFoundBeforeCheck"),
                                       QStringLiteral("Check the &pages found before again (modern web)"));
    grid->addWidget(m_pagesFoundBefore, 2, 0, 1, 2);
    grid->addWidget(kit::note(QStringLiteral("pagesFoundBeforeHelp"), PagesFoundBeforeHelp), 3, 0, 1, 2);

    m_caFile = new QLineEdit;
    m_caFile->setObjectName(QStringLiteral("caFileEntry"));
    QPushButton* browse = kit::button(QStringLiteral("caFileBrowse"), QStringLiteral("&Browse..."));
    connect(browse, &QPushButton::clicked, this, &WebAccessDialog::browseForCaFile);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(m_caFile, 1);
    fileRow->addWidget(browse);
    grid->addWidget(kit::caption(QStringLiteral("Extra &CA certificate file:"), m_caFile), 4, 0);
    grid->addLayout(fileRow, 4, 1);
    grid->addWidget(kit::note(QStringLiteral("caFileHelp"), CaFileHelp), 5, 0, 1, 2);

    m_connections = new QSpinBox;
    m_connections->setObjectName(QStringLiteral("connectionsSpin"));
    // 0 is part of the range as the value for "unset"; a spin box shows its special text only at
    // its minimum.
    m_connections->setRange(0, WebAccessSettings::MaxConnections);
    grid->addWidget(kit::caption(QStringLiteral("C&onnections:"), m_connections), 6, 0);
    grid->addWidget(m_connections, 6, 1, Qt::AlignLeft);
    grid->addWidget(kit::note(QStringLiteral("connectionsHelp"), ConnectionsHelp), 7, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    return inputs;
}

// Gives what the inputs hold now, saved or not. The path is trimmed, so one made of spaces counts
// as no file.
WebAccessSettings WebAccessDialog::chosen() const
{
    WebAccessSettings settings;
    settings.modernWeb = m_modernWeb->isChecked();
    settings.extraCaFile = m_caFile->text().trimmed();
    settings.connections = m_connections->value();
    return settings;
}

// The lowest value of the spin box stands for "unset" and shows what the
// mode then uses.
void WebAccessDialog::showDefaultConnections()
{
    // Starts from the inputs to get the mode now ticked, then clears the count, so that
    // effectiveConnections gives that mode's default. A count the user has set, say 6, stays in
    // the box; the new text shows only while the box is at 0.
    WebAccessSettings unset = chosen();
    unset.connections = 0;
    m_connections->setSpecialValueText(QStringLiteral("Default (%1)").arg(unset.effectiveConnections()));
    m_connections->updateGeometry(); // its size hint follows the text, but the layout must be told
}

void WebAccessDialog::browseForCaFile()
{
    const QString file =
        Dialogs::openFileName(this, QStringLiteral("Extra CA Certificate File"),
                              QStringLiteral("PEM certificates (*.pem *.crt);;All files (*)"));
    // An empty name means that no file was picked, and the path already entered is kept.
    if (!file.isEmpty()) {
        m_caFile->setText(file);
    }
}

// Builds a TLS configuration with the file only to learn whether that works; the result is dropped
// and just the problem text is used.
QString WebAccessDialog::caFileProblem() const
{
    QString problem;
    tlsConfigurationWith(chosen().extraCaFile, problem);
    return problem.isEmpty()
               ? problem
               : QStringLiteral("The extra CA certificate file cannot be used: %1.").arg(problem);
}

void WebAccessDialog::accept()
{
    // The check comes before any saving, so a bad file leaves the store untouched and the dialog
    // open, with the focus on the path to correct.
    const QString problem = caFileProblem();
    if (!problem.isEmpty()) {
        Dialogs::message(this, problem, QString(), MessageButtons::Ok);
        m_caFile->setFocus();
        return;
    }
    saveWebAccess(m_store, chosen());
    // A disabled check box keeps its tick, so this choice is saved as it stands even when the
    // modern web is off.
    savePagesFoundBefore(m_store, m_pagesFoundBefore->isChecked());
    writeSettings(this, m_store);
    // The class name is needed: a plain accept() would call this override again.
    QDialog::accept();
}

} // namespace qv
