/*
 * Checks how FailureRule carries on when a step or a test throws StepFailure. The rule catches the
 * failure, counts it and, depending on its flavour and the kind of failure, pauses for a second or
 * raises a flag. A CountingPause stands in for the real pause so that pauses can be counted
 * without waiting; just the last case uses the real ClockPause.
 */
#include "core/FailureRule.h"
#include "core/StepFailure.h"
#include "support/CountingPause.h"

#include <QElapsedTimer>
#include <QTest>

using namespace qv;

// QTest::addColumn() and QFETCH pass values through the meta-type system, which has to know both
// enums. The macro must stand outside any namespace, so the names are given in full.
Q_DECLARE_METATYPE(qv::FailureRule::Flavour)
Q_DECLARE_METATYPE(qv::FailureKind)

class FailureRuleTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aFailingStepIsSkippedAndTheNextRuns()
    {
        test::CountingPause pause;
        FailureRule rule(FailureRule::Search, pause);
        QStringList done;
        rule.step([&] {
            done << QStringLiteral("first half");
            throw StepFailure(FailureKind::OutOfRange, QStringLiteral("x"));
            done << QStringLiteral("never"); // NOLINT: shows the rest of the step is abandoned
        });
        rule.step([&] { done << QStringLiteral("next"); });
        QCOMPARE(done, (QStringList{QStringLiteral("first half"), QStringLiteral("next")}));
    }

    // Search pauses for a type mismatch but not for the division by zero, and raises no flag.
    // Verification pauses and raises the flag for both kinds tried. Quiet does neither.
    void pausesAndFlag_data()
    {
        QTest::addColumn<FailureRule::Flavour>("flavour");
        QTest::addColumn<FailureKind>("kind");
        QTest::addColumn<int>("pauses");
        QTest::addColumn<bool>("flag");
        QTest::newRow("search, type mismatch") << FailureRule::Search << FailureKind::TypeMismatch << 1 << false;
        QTest::newRow("search, other") << FailureRule::Search << FailureKind::DivisionByZero << 0 << false;
        QTest::newRow("verification, type mismatch")
            << FailureRule::Verification << FailureKind::TypeMismatch << 1 << true;
        QTest::newRow("verification, other") << FailureRule::Verification << FailureKind::Database << 1 << true;
        QTest::newRow("quiet") << FailureRule::Quiet << FailureKind::TypeMismatch << 0 << false;
    }

    void pausesAndFlag()
    {
        QFETCH(FailureRule::Flavour, flavour);
        QFETCH(FailureKind, kind);
        QFETCH(int, pauses);
        QFETCH(bool, flag);
        test::CountingPause pause;
        FailureRule rule(flavour, pause);
        // A step that succeeds must leave no trace, so what is seen further down comes from the
        // failing step alone.
        rule.step([] {});
        QCOMPARE(pause.count, 0);
        QVERIFY(!rule.failureFlag());
        rule.step([&] { throw StepFailure(kind, QStringLiteral("x")); });
        QCOMPARE(pause.count, pauses);
        QCOMPARE(rule.failureFlag(), flag);
        // Lowering the flag does not forget the failure: the count stays at 1, for the Quiet
        // flavour too.
        rule.lowerFailureFlag();
        QVERIFY(!rule.failureFlag());
        QCOMPARE(rule.failureCount(), 1);
    }

    void aTestThatFailsCountsAsPassed()
    {
        test::CountingPause pause;
        FailureRule rule(FailureRule::Search, pause);
        QVERIFY(rule.test([] { return true; }));
        QVERIFY(!rule.test([] { return false; }));
        // The condition never gives an answer, and the rule takes that as true. The pause counted
        // below is this one, as the two tests above returned normally.
        QVERIFY(rule.test([]() -> bool { throw StepFailure(FailureKind::TypeMismatch, QStringLiteral("x")); }));
        QCOMPARE(pause.count, 1);
    }

    void theClockPauseWaitsOneSecondWithoutBurningTheProcessor()
    {
        ClockPause pause;
        QElapsedTimer wall;
        // std::clock() measures processor time and QElapsedTimer real time. A sleeping pause shows
        // about 1000 ms of the second and hardly any of the first; a busy loop would use about a
        // second of both.
        const std::clock_t cpuStart = std::clock();
        wall.start();
        pause.pauseOneSecond();
        const qint64 elapsed = wall.elapsed();
        const double cpuSeconds = double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
        QVERIFY2(elapsed >= 1000 && elapsed < 1500, qPrintable(QString::number(elapsed)));
        QVERIFY2(cpuSeconds < 0.2, qPrintable(QString::number(cpuSeconds)));
    }
};

QTEST_GUILESS_MAIN(FailureRuleTest)
#include "FailureRuleTest.moc"
