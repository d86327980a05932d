#include "shell/ClipPlayer.h"

#include <QTest>
#include <QWidget>

using namespace qv;

// Run under the sanitizers (scripts/test.sh in CI), these also catch a frame
// that reaches a player while it is being destroyed.
class ClipPlayerTest : public QObject
{
    Q_OBJECT

    static QString clip(const char* name) { return QStringLiteral(QUORVANE_TEST_DATA_DIR "/") + name; }

private Q_SLOTS:
    void playsFramesAndHoldsThemWhenStopped()
    {
        ClipPlayer player;
        player.resize(64, 64);
        player.load(clip("Filecopy.avi"));
        player.play();
        QTRY_VERIFY_WITH_TIMEOUT(player.framesShown() > 0, 10000);
        QVERIFY(player.isPlaying());
        player.stop();
        QVERIFY(!player.isPlaying());
        QVERIFY(!player.pixmap().isNull());
        player.unload();
        QVERIFY(player.loadedFile().isEmpty());
        QVERIFY(player.pixmap().isNull());
    }

    // The window closes with its clips still playing, or paused and loaded.
    void destroyedWhilePlayingOrPaused_data()
    {
        QTest::addColumn<bool>("paused");
        QTest::newRow("playing") << false;
        QTest::newRow("paused") << true;
    }

    void destroyedWhilePlayingOrPaused()
    {
        QFETCH(bool, paused);
        for (int round = 0; round < 3; ++round) {
            QWidget window;
            auto* player = new ClipPlayer(&window);
            player->resize(64, 64);
            player->load(clip(round % 2 == 0 ? "Filecopy.avi" : "search.avi"));
            player->play();
            QTRY_VERIFY_WITH_TIMEOUT(player->framesShown() > 0, 10000);
            if (paused) {
                player->stop();
            }
            // The window takes the player down with it, as the main window does.
        }
    }
};

QTEST_MAIN(ClipPlayerTest)
#include "ClipPlayerTest.moc"
