#include "core/MainForm.h"
#include "core/StepFailure.h"

#include <QTest>

using namespace qv;

// The time-out read-out follows the slider in the elements themselves, so a
// headless run shows what the window shows.
class TimeoutReadOutTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void followsTheSlider_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::newRow("lowest") << 1;
        QTest::newRow("middle") << 45;
        QTest::newRow("highest") << 120;
    }

    void followsTheSlider()
    {
        QFETCH(int, seconds);
        MainForm form;
        QCOMPARE(form.timeoutLabel.text(), QStringLiteral("20"));
        form.timeOutAdjustSlider.setValue(seconds);
        QCOMPARE(form.timeoutLabel.text(), QString::number(seconds));
    }

    // A restored read-out keeps its stored text ("45.0") until the slider
    // moves; a value the slider refuses leaves both as they were.
    void keepsItsTextUntilTheSliderMoves()
    {
        MainForm form;
        form.timeOutAdjustSlider.setValue(45);
        form.timeoutLabel.setText(QStringLiteral("45.0"));
        form.timeOutAdjustSlider.setValue(45);
        QCOMPARE(form.timeoutLabel.text(), QStringLiteral("45.0"));
        QVERIFY_THROWS_EXCEPTION(StepFailure, form.timeOutAdjustSlider.setValue(121));
        QCOMPARE(form.timeoutLabel.text(), QStringLiteral("45.0"));
        form.timeOutAdjustSlider.setValue(46);
        QCOMPARE(form.timeoutLabel.text(), QStringLiteral("46"));
    }
};

QTEST_GUILESS_MAIN(TimeoutReadOutTest)
#include "TimeoutReadOutTest.moc"
