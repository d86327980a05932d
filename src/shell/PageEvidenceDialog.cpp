/*
 * Shows one page's recorded timeline and lets the user read its latest kept copy or export its
 * evidence. The constructor reads the rows once from the database into m_rows, and the buttons'
 * states and both actions work from that snapshot, so an open dialog does not follow later changes
 * to the history. Opening a copy takes the kept response from the archive folder, undoes its
 * content coding and puts the text into the lower box. Exporting passes the same rows on and
 * reports the outcome in a message.
 */
#include "shell/PageEvidenceDialog.h"

#include "core/StepFailure.h"
#include "evidence/EvidenceArchive.h"
#include "evidence/EvidenceExport.h"
#include "shell/Dialogs.h"
#include "shell/WidgetKit.h"
#include "store/ResultsDatabase.h"
#include "web/ContentDecoder.h"
#include "web/PageFetcher.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

namespace {

// The first matching header wins, whatever its case, and no match gives an empty value. Splitting
// at \n can leave a \r at a line's end, which trimmed drops: "Content-Encoding: gzip\r" gives
// "gzip".
QByteArray contentEncodingOf(const QByteArray& head)
{
    for (const QByteArray& line : head.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.first(colon).trimmed().compare("Content-Encoding", Qt::CaseInsensitive) == 0) {
            return line.sliced(colon + 1).trimmed();
        }
    }
    return {};
}

// The kept body as text, its content coding undone as the fetch did (what
// decodes of a copy cut at the page bound); a body that does not decode is
// shown as it is.
QString keptPageText(const KeptResponse& response)
{
    ContentDecoder decoder(contentEncodingOf(response.head), PageFetcher::MaxPageBytes);
    QByteArray decoded;
    decoder.feed(response.body, decoded);
    const ContentDecoder::Verdict verdict = decoder.verdict();
    const bool readable =
        verdict == ContentDecoder::Verdict::Whole || verdict == ContentDecoder::Verdict::EndedEarly;
    // The bytes are read as UTF-8 whatever charset the head names; invalid sequences become
    // replacement characters.
    return QString::fromUtf8(readable ? decoded : response.body);
}

QPlainTextEdit* readOnlyText(const QString& objectName)
{
    auto* box = new QPlainTextEdit;
    box->setObjectName(objectName);
    box->setReadOnly(true);
    box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Breaking anywhere when no word boundary fits keeps long addresses within the box's width.
    box->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return box;
}

// Walks from the back, so "latest" means last in the list: with copies in rows 0 and 2 of four,
// row 2's is returned. This relies on the rows being in time order.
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
    // ActionRole buttons neither accept nor reject the dialog, so it stays open after either
    // action; only Close leads to reject.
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
        // If rowsOf throws, the assignment never happens and m_rows stays empty, which leaves both
        // buttons disabled below.
        m_rows = database.isOpen() ? PageTimeline(database).rowsOf(address) : QList<TimelineRow>();
        text = m_rows.isEmpty()
                   ? address + QStringLiteral("\nThe history holds no timeline of this page yet.")
                   : timelineText(address, m_rows);
    } catch (const StepFailure& failure) {
        text = QStringLiteral("The timeline could not be read (%1).").arg(failure.description());
    }
    m_timeline->setPlainText(text);
    m_open->setEnabled(latestCopy(m_rows).has_value());
    // Any row is enough for an export, even where no row has a copy to open.
    m_export->setEnabled(!m_rows.isEmpty());
    resize(720, 520);
}

void PageEvidenceDialog::openEvidence()
{
    const std::optional<EvidenceLocation> copy = latestCopy(m_rows);
    if (!copy) {
        return;
    }
    const KeptResponse response = keptResponse(EvidenceArchive::defaultFolder(), *copy);
    // The test is isNull and not isEmpty, so a kept page with an empty body shows as empty text
    // and not as a failed read.
    m_copy->setPlainText(
        response.body.isNull()
            ? QStringLiteral("The copy %1 could not be read from %2.").arg(copy->recordId, copy->file)
            : keptPageText(response));
}

void PageEvidenceDialog::exportEvidence()
{
    const QString target = QDir(QStringLiteral("evidence-exports"))
                               .filePath(exportFolderName(m_address, QDateTime::currentDateTimeUtc()));
    // The qv:: is needed: inside this method the plain name finds the member function, which hides
    // the free one.
    const QString problem = qv::exportEvidence(EvidenceArchive::defaultFolder(), m_address, m_rows, target);
    Dialogs::message(this,
                     problem.isEmpty()
                         ? QStringLiteral("The evidence was exported to %1.").arg(QDir(target).absolutePath())
                         : QStringLiteral("The evidence could not be exported: %1.").arg(problem),
                     QStringLiteral("Export Evidence"), MessageButtons::Ok);
}

} // namespace qv
