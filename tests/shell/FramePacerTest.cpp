#include "shell/FramePacer.h"

#include <QElapsedTimer>
#include <QTest>
#include <QWidget>

using namespace qv;

namespace {

class CountingWidget : public QWidget
{
public:
    using QWidget::QWidget;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

} // namespace

class FramePacerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pacedPaintsComeAtMostOnceAFrameAndNoneIsLost()
    {
        QWidget window;
        window.resize(200, 100);
        auto* child = new CountingWidget(&window);
        child->setGeometry(0, 0, 100, 50);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        FramePacer pacer(window, 50);

        // Unpaced, every repaint is painted at once.
        child->paints = 0;
        for (int i = 0; i < 5; ++i) {
            child->repaint();
        }
        QCOMPARE(child->paints, 5);

        pacer.start();
        child->paints = 0;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 220) {
            child->repaint();
            child->update();
            QCoreApplication::processEvents();
        }
        // About one paint a frame: 220 ms of 50 ms frames, not thousands.
        QVERIFY2(child->paints >= 2 && child->paints <= 7, qPrintable(QString::number(child->paints)));

        // The paint asked for last is not lost when pacing stops.
        const int before = child->paints;
        child->repaint();
        pacer.stop();
        QCOMPARE(child->paints, before + 1);
    }
};

QTEST_MAIN(FramePacerTest)
#include "FramePacerTest.moc"
