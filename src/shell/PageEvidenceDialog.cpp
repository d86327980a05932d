#include "shell/PageEvidenceDialog.h"

#include "core/StepFailure.h"
#include "evidence/EvidenceArchive.h"
#include "evidence/EvidenceExport.h"
#include "shell/Dialogs.h"
#include "shell/WidgetKit.h"
#include "store/ResultsDatabase.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

namespace {

QPlainTextEdit* readOnlyText(const QString& objectName)
{
    auto* box = new QPlainTextEdit;
    box->setObjectName(objectName);
    box->setReadOnly(true);
    box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    box->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return box;
}

std::optional<EvidenceLocation> latestCopy(const QList<TimelineRow>& rows)
{
    for (auto row = rows.crbegin(); row != rows.crend(); ++row) {
        if (row->evidence) {
            return row->evidence;
        }
    }
    return std::nullopt;
}

} // namespace

PageEvidenceDialog::PageEvidenceDialog(const QString& address, ResultsDatabase& database, QWidget* parent)
    : QDialog(parent), m_address(address)
{
    setObjectName(QStringLiteral("pageEvidenceDialog"));
    setWindowTitle(QStringLiteral("Page Evidence"));
    setModal(true);
    m_timeline = readOnlyText(QStringLiteral("pageTimelineText"));
    m_copy = readOnlyText(QStringLiteral("pageCopyText"));
    m_copy->setPlaceholderText(
        QStringLiteral("Open Evidence shows the page's latest kept copy here, as text."));
    m_open = kit::button(QStringLiteral("openEvidenceButton"), QStringLiteral("&Open Evidence"));
    m_export = kit::button(QStringLiteral("exportEvidenceButton"), QStringLiteral("&Export Evidence..."));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    buttons->addButton(m_open, QDialogButtonBox::ActionRole);
    buttons->addButton(m_export, QDialogButtonBox::ActionRole);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_open, &QPushButton::clicked, this, &PageEvidenceDialog::openEvidence);
    connect(m_export, &QPushButton::clicked, this, &PageEvidenceDialog::exportEvidence);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_timeline, 2);
    layout->addWidget(m_copy, 3);
    layout->addWidget(buttons);

    QString text;
    try {
        m_rows = database.isOpen() ? PageTimeline(database).rowsOf(address) : QList<TimelineRow>();
        text = m_rows.isEmpty()
                   ? address + QStringLiteral("\nThe history holds no timeline of this page yet.")
                   : timelineText(address, m_rows);
    } catch (const StepFailure& failure) {
        text = QStringLiteral("The timeline could not be read (%1).").arg(failure.description());
    }
    m_timeline->setPlainText(text);
    m_open->setEnabled(latestCopy(m_rows).has_value());
    m_export->setEnabled(!m_rows.isEmpty());
    resize(720, 520);
}

void PageEvidenceDialog::openEvidence()
{
    const std::optional<EvidenceLocation> copy = latestCopy(m_rows);
    if (!copy) {
        return;
    }
    const QByteArray body = keptBody(EvidenceArchive::defaultFolder(), *copy);
    m_copy->setPlainText(
        body.isNull()
            ? QStringLiteral("The copy %1 could not be read from %2.").arg(copy->recordId, copy->file)
            : QString::fromUtf8(body));
}

void PageEvidenceDialog::exportEvidence()
{
    const QString target = QDir(QStringLiteral("evidence-exports"))
                               .filePath(exportFolderName(m_address, QDateTime::currentDateTimeUtc()));
    const QString problem = qv::exportEvidence(EvidenceArchive::defaultFolder(), m_address, m_rows, target);
    Dialogs::message(this,
                     problem.isEmpty()
                         ? QStringLiteral("The evidence was exported to %1.").arg(QDir(target).absolutePath())
                         : QStringLiteral("The evidence could not be exported: %1.").arg(problem),
                     QStringLiteral("Export Evidence"), MessageButtons::Ok);
}

} // namespace qv
