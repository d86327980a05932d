/*
 * Lets the user edit the settings for keeping copies of found pages, in a modal dialog over a
 * SettingsStore. The constructor builds the widgets and fills them from loadEvidence(); chosen()
 * reads them back into an EvidenceSettings, and accept() stores that before closing. Filling and
 * reading mirror each other by item index, so a change to a combo box's items has to be made in
 * both.
 */
#include "shell/EvidenceDialog.h"

#include "settings/SettingsStore.h"
#include "shell/SettingsWriting.h"
#include "shell/WidgetKit.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

namespace qv {

namespace {

const QString ArchiveHelp = QStringLiteral(
    "Keeps what the modern web's fetch got for each page found (the request, the answer's headers and its "
    "body) in the folder evidence beside the history, in the web archives' WARC format, and each page's "
    "timeline in the history. The classic web's fetch keeps no copies; there the timeline alone is kept.");
const QString BoundHelp = QStringLiteral(
    "When the copies take more, the oldest months go first; the first copy of each page still in the "
    "history is kept.");

// The archive choice's items, in the combo box's order.
enum ArchiveChoice
{
    ModeDecides,
    AlwaysOn,
    AlwaysOff
};

} // namespace

EvidenceDialog::EvidenceDialog(SettingsStore& store, QWidget* parent) : QDialog(parent), m_store(store)
{
    setObjectName(QStringLiteral("evidenceDialog"));
    setWindowTitle(QStringLiteral("Evidence"));
    setModal(true);

    m_archive = new QComboBox;
    m_archive->setObjectName(QStringLiteral("evidenceArchiveChoice"));
    m_archive->addItems({QStringLiteral("On with the modern web, off with the classic one"),
                         QStringLiteral("On"), QStringLiteral("Off")});
    m_kept = new QComboBox;
    m_kept->setObjectName(QStringLiteral("evidenceKeptChoice"));
    m_kept->addItems({QStringLiteral("New and returned pages, and pages whose excerpt changed"),
                      QStringLiteral("Every confirmed page")});
    m_bound = new QSpinBox;
    m_bound->setObjectName(QStringLiteral("evidenceBoundSpin"));
    // The range must be set before setValue() below: a spin box starts with 0 to 99 and cuts a
    // value to its range, so a stored 500 would turn into 99.
    m_bound->setRange(1, EvidenceSettings::MaxBoundMiB);
    m_bound->setSuffix(QStringLiteral(" MiB"));

    auto* grid = new QGridLayout;
    grid->addWidget(kit::caption(QStringLiteral("&Keep copies:"), m_archive), 0, 0);
    grid->addWidget(m_archive, 0, 1);
    grid->addWidget(kit::note(QStringLiteral("evidenceArchiveHelp"), ArchiveHelp), 1, 0, 1, 2);
    grid->addWidget(kit::caption(QStringLiteral("Of &which pages:"), m_kept), 2, 0);
    grid->addWidget(m_kept, 2, 1);
    grid->addWidget(kit::caption(QStringLiteral("&Room for copies:"), m_bound), 3, 0);
    grid->addWidget(m_bound, 3, 1, Qt::AlignLeft);
    grid->addWidget(kit::note(QStringLiteral("evidenceBoundHelp"), BoundHelp), 4, 0, 1, 2);
    grid->setColumnStretch(1, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->setObjectName(QStringLiteral("evidenceButtons"));
    // accept() is virtual, so this connection reaches EvidenceDialog::accept() and saves. Cancel
    // goes to the plain reject() and leaves the store as it was.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);

    const EvidenceSettings settings = loadEvidence(store);
    // archive has three states: no value selects item 0, true item 1 and false item 2. The items'
    // order and ArchiveChoice must therefore stay in step.
    m_archive->setCurrentIndex(!settings.archive ? ModeDecides : (*settings.archive ? AlwaysOn : AlwaysOff));
    m_kept->setCurrentIndex(settings.everyConfirmedPage ? 1 : 0);
    m_bound->setValue(settings.boundMiB);
    resize(560, sizeHint().height());
}

EvidenceSettings EvidenceDialog::chosen() const
{
    EvidenceSettings settings;
    // For ModeDecides archive is not assigned at all, since neither true nor false stands for that
    // choice.
    if (m_archive->currentIndex() != ModeDecides) {
        settings.archive = m_archive->currentIndex() == AlwaysOn;
    }
    settings.everyConfirmedPage = m_kept->currentIndex() == 1;
    settings.boundMiB = m_bound->value();
    return settings;
}

void EvidenceDialog::accept()
{
    // The store is changed first, then written, and the dialog closes last; closing does not
    // depend on how the writing went.
    saveEvidence(m_store, chosen());
    writeSettings(this, m_store);
    QDialog::accept();
}

} // namespace qv
