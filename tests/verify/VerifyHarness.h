#pragma once

#include "report/ResultsReport.h"
#include "store/ResultsDatabase.h"
#include "support/TestFolders.h"
#include "support/memoryweb/MemoryContext.h"
#include "verify/HistoryFailures.h"
#include "verify/Verification.h"

#include <QFile>

namespace qv::test {

// Everything a verification pass works on, in a fresh temporary world: the
// window's elements, an in-memory web, the results database and the report.
struct VerifyHarness : MemoryContext
{
    VerifyHarness() : report(folders.dataHome() + QStringLiteral("/Quorvane/results.html"))
    {
        database.open();
    }

    struct Line
    {
        QString text;
        EntryKind kind;
    };
    static Line keywordLine(const QString& text) { return {text, EntryKind::KeywordLine}; }
    static Line unanswered(const QString& text) { return {text, EntryKind::UnansweredKeywordLine}; }
    static Line page(const QString& text) { return {text, EntryKind::Plain}; }

    // One search's verification over the given candidate list, after
    // emptying the result lists as a search does first. Entries without
    // "http" stand as keyword lines, as the search writes such keywords.
    void verify(const QStringList& candidates)
    {
        QList<Line> lines;
        for (const QString& entry : candidates) {
            lines << (entry.contains(QStringLiteral("http"), Qt::CaseInsensitive) ? page(entry)
                                                                                  : keywordLine(entry));
        }
        verifyLines(lines);
    }

    void verifyLines(const QList<Line>& candidates)
    {
        for (ListModel* list :
             {&form.listNew, &form.listNewText, &form.listCurrent, &form.listCurrentText, &form.listRemoved,
              &form.listRemovedText, &form.listReturned, &form.listReturnedText, &form.results}) {
            list->clear();
        }
        for (const Line& line : candidates) {
            form.results.append(line.text, line.kind);
        }
        form.killProg.setValue(0);
        VerifyResults(context, database, report, historyFailures);
    }

    QByteArray reportBytes() const
    {
        QFile file(report.path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    int checksOf(const QString& address)
    {
        for (const Record& record : database.records(Table::Gone)) {
            if (record.URL == address) {
                return record.Checks;
            }
        }
        return -1;
    }

    TestFolders folders;
    ResultsDatabase database;
    ResultsReport report;
    HistoryFailures historyFailures;
};

} // namespace qv::test
