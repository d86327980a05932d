#include "web/ContentDecoder.h"

#include "ModernAnswers.h"

#include <QTest>

using namespace qv;
using namespace qv::test::answers;

// The decoder is fed a body as its reads arrive, so where the reads fall
// must change neither the bytes nor the verdict.
class ContentDecoderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everySplitGivesTheSameResult_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<int>("verdict");

        const QByteArray first = "<html>Brightkettle kettles</html>";
        const QByteArray second = "<p>and more</p>";
        const QByteArray whole = first + second;
        QTest::newRow("one member") << gzipped(first) << first << int(ContentDecoder::Verdict::Whole);
        QTest::newRow("two members") << gzipped(first) + gzipped(second) << whole
                                     << int(ContentDecoder::Verdict::Whole);
        // Bytes after the stream that are no member are not part of it,
        // even where a later read happens to begin as a member would.
        QTest::newRow("trailing bytes holding a member's start")
            << gzipped(first) + QByteArray("\0\0junk", 6) + gzipped(second).first(12) << first
            << int(ContentDecoder::Verdict::Whole);
        QTest::newRow("second member cut short") << gzipped(first) + gzipped(second).first(10) << first
                                                 << int(ContentDecoder::Verdict::EndedEarly);
    }

    void everySplitGivesTheSameResult()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, expected);
        QFETCH(int, verdict);
        for (qsizetype split = 0; split <= body.size(); ++split) {
            ContentDecoder decoder("gzip", 1 << 20);
            QByteArray decoded;
            decoder.feed(QByteArrayView(body).first(split), decoded);
            decoder.feed(QByteArrayView(body).sliced(split), decoded);
            QVERIFY2(decoded == expected, qPrintable(QStringLiteral("split at %1").arg(split)));
            QVERIFY2(int(decoder.verdict()) == verdict, qPrintable(QStringLiteral("split at %1").arg(split)));
        }
    }
};

QTEST_GUILESS_MAIN(ContentDecoderTest)
#include "ContentDecoderTest.moc"
