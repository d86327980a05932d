#pragma once

#include "report/ResultsReport.h"
#include "store/ResultsDatabase.h"
#include "support/TestFolders.h"
#include "support/memoryweb/MemoryContext.h"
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

    // One search's verification over the given candidate list, after
    // emptying the result lists as a search does first.
    void verify(const QStringList& candidates)
    {
        for (ListModel* list :
             {&form.listNew, &form.listNewText, &form.listCurrent, &form.listCurrentText, &form.listRemoved,
              &form.listRemovedText, &form.listReturned, &form.listReturnedText, &form.results}) {
            list->clear();
        }
        for (const QString& entry : candidates) {
            form.results.append(entry);
        }
        form.killProg.setValue(0);
        VerifyResults(context, database, report);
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
};

} // namespace qv::test
