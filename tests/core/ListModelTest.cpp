/*
 * Checks ListModel as a plain list of texts and as a Qt item model. Entries are kept exactly as
 * given, and contains(), the selection and the signals to views have to stay in step with each
 * append, replacement and removal. Appending to a full list or using a position outside it throws
 * StepFailure and leaves the list as it was.
 */
#include "core/ListModel.h"
#include "core/StepFailure.h"

#include <QSignalSpy>
#include <QTest>

using namespace qv;

class ListModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keepsEntriesExactlyAsAdded()
    {
        ListModel list(QStringLiteral("l"));
        // Trimming, dropping empty texts, merging duplicates, sorting or folding case would each
        // change this list.
        const QStringList entries{QStringLiteral(" padded "), QString(), QStringLiteral("b"),
                                  QStringLiteral("b"), QStringLiteral("A"), QStringLiteral("a")};
        for (const QString& e : entries) {
            list.append(e);
        }
        QCOMPARE(list.entries(), entries);
        QCOMPARE(list.count(), 6);
        QCOMPARE(list.rowCount(), 6);
        QCOMPARE(list.data(list.index(0)).toString(), QStringLiteral(" padded "));
    }

    void containsIsExactAndFollowsRemovals()
    {
        ListModel list(QStringLiteral("l"));
        list.append(QStringLiteral("http://h/x/"));
        list.append(QStringLiteral("http://h/x/"));
        list.append(QStringLiteral("other"));
        QVERIFY(list.contains(QStringLiteral("http://h/x/")));
        // A difference in case, a missing slash or a trailing blank makes it another entry.
        QVERIFY(!list.contains(QStringLiteral("HTTP://h/x/")));
        QVERIFY(!list.contains(QStringLiteral("http://h/x")));
        QVERIFY(!list.contains(QStringLiteral("other ")));

        list.removeAt(0); // one of the two duplicates is left
        QVERIFY(list.contains(QStringLiteral("http://h/x/")));
        list.removeAt(0);
        QVERIFY(!list.contains(QStringLiteral("http://h/x/")));

        // "other" has moved up to position 0 by now. The replacement must change the answer both
        // ways: the old text is no longer found and the new one is.
        list.replace(0, QStringLiteral("http://other"));
        QVERIFY(!list.contains(QStringLiteral("other")));
        QVERIFY(list.contains(QStringLiteral("http://other")));

        ClearList(list);
        QVERIFY(list.isEmpty());
        QVERIFY(!list.contains(QStringLiteral("http://other")));
    }

    void appendBeyondTheCapFailsAndKeepsTheList()
    {
        ListModel list(QStringLiteral("l"));
        // Fills positions 0 to MaxEntries - 1, so the next append is the first one past the cap.
        for (int i = 0; i < ListModel::MaxEntries; ++i) {
            list.append(QString::number(i));
        }
        try {
            list.append(QStringLiteral("one too many"));
            QFAIL("the append past the cap did not fail");
        } catch (const StepFailure& failure) {
            QCOMPARE(failure.kind(), FailureKind::ListFull);
        }
        QCOMPARE(list.count(), ListModel::MaxEntries);
        QVERIFY(!list.contains(QStringLiteral("one too many")));
        // One removal frees one place, and the new entry lands in the last position, MaxEntries -
        // 1.
        list.removeAt(0);
        list.append(QStringLiteral("fits again"));
        QCOMPARE(list.at(ListModel::MaxEntries - 1), QStringLiteral("fits again"));
    }

    void positionsOutsideTheListFail()
    {
        ListModel list(QStringLiteral("l"));
        list.append(QStringLiteral("a"));
        // With one entry only position 0 exists: 1 is just past the end and -1 just before the
        // start.
        QVERIFY_THROWS_EXCEPTION(StepFailure, list.at(1));
        QVERIFY_THROWS_EXCEPTION(StepFailure, list.at(-1));
        QVERIFY_THROWS_EXCEPTION(StepFailure, list.removeAt(1));
        QVERIFY_THROWS_EXCEPTION(StepFailure, list.select(3));
        QCOMPARE(list.count(), 1);
    }

    void atMostOneEntryIsSelectedAndTheMarkFollowsRemovals()
    {
        ListModel list(QStringLiteral("l"));
        for (const char* e : {"a", "b", "c", "d"}) {
            list.append(QString::fromLatin1(e));
        }
        // The spy is attached after the appends, so it counts from an unselected list of four.
        QSignalSpy spy(&list, &ListModel::selectionChanged);
        QCOMPARE(list.selected(), -1);
        list.select(2);
        list.select(3);
        QCOMPARE(list.selected(), 3);
        // The mark stays with the entry, not with the number: "d" moves from position 3 to 2 and
        // remains selected.
        list.removeAt(0);
        QCOMPARE(list.selected(), 2);
        QCOMPARE(list.at(list.selected()), QStringLiteral("d"));
        // Removing the selected entry clears the mark; it does not pass to a neighbour.
        list.removeAt(2);
        QCOMPARE(list.selected(), -1);
        list.select(0);
        list.clearSelection();
        QCOMPARE(list.selected(), -1);
        // One signal each for select(2), select(3), the removal that shifts the mark, the removal
        // of the selected entry, select(0) and clearSelection().
        QCOMPARE(spy.count(), 6);
    }

    void notifiesViewsOfEveryChange()
    {
        ListModel list(QStringLiteral("l"));
        QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&list, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(&list, &QAbstractItemModel::modelReset);
        list.append(QStringLiteral("a"));
        list.append(QStringLiteral("b"));
        list.replace(1, QStringLiteral("c"));
        list.removeAt(0);
        // Clearing is announced as one model reset and not as removed rows, so the removal count
        // stays at 1.
        list.clear();
        list.clear(); // already empty: nothing to tell
        QCOMPARE(inserted.count(), 2);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(removed.count(), 1);
        QCOMPARE(reset.count(), 1);
    }
};

QTEST_GUILESS_MAIN(ListModelTest)
#include "ListModelTest.moc"
