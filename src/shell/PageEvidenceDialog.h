#pragma once

#include "store/PageTimeline.h"

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace qv {

class ResultsDatabase;

// The timeline of one page (first seen, each search's outcome and change,
// last seen), with Open Evidence, which shows the page's latest kept copy
// as plain text and never runs it, and Export Evidence..., which writes the
// page's copies, the timeline and their manifest into a new folder under
// evidence-exports in the start folder.
class PageEvidenceDialog : public QDialog
{
    Q_OBJECT

public:
    PageEvidenceDialog(const QString& address, ResultsDatabase& database, QWidget* parent = nullptr);

    void openEvidence();
    void exportEvidence();

private:
    QString m_address;
    QList<TimelineRow> m_rows;
    QPlainTextEdit* m_timeline = nullptr;
    QPlainTextEdit* m_copy = nullptr;
    QPushButton* m_open = nullptr;
    QPushButton* m_export = nullptr;
};

} // namespace qv
