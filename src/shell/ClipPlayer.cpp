#include "shell/ClipPlayer.h"

#include "core/StepFailure.h"

#include <QFileInfo>
#include <QMediaPlayer>
#include <QPixmap>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>

namespace qv {

ClipPlayer::ClipPlayer(QWidget* parent)
    : QLabel(parent), m_player(new QMediaPlayer(this)), m_sink(new QVideoSink(this))
{
    setAlignment(Qt::AlignCenter);
    m_player->setVideoSink(m_sink);
    m_player->setLoops(QMediaPlayer::Infinite);
    connect(m_sink, &QVideoSink::videoFrameChanged, this, &ClipPlayer::showFrame);
}

// The player and the sink go with the QObject part, after this one: the empty
// frame the sink is handed as the player stops or goes must not reach
// showFrame, whose object is no longer a ClipPlayer by then.
ClipPlayer::~ClipPlayer()
{
    disconnect(m_sink, nullptr, this, nullptr);
    m_player->stop();
}

void ClipPlayer::load(const QString& filePath)
{
    if (!QFileInfo(filePath).isFile()) {
        throw StepFailure(FailureKind::FileWrite, QStringLiteral("File not found: ") + filePath);
    }
    m_file = filePath;
    useSource(filePath);
}

// A new source sets a pipeline up, and until it is ready its video output
// waits for this thread: a thread that blocks meanwhile (a pause of the
// failure rule, a notifier's wait, the window closing) makes it give up, and
// the clip shows nothing ("Failed to start video surface due to main thread
// blocked"). The window prepares both clips while it idles after it is
// shown, so a search reuses their pipelines and sets none up.
void ClipPlayer::prepare(const QString& filePath)
{
    if (QFileInfo(filePath).isFile()) {
        useSource(filePath);
    }
}

bool ClipPlayer::isPrepared() const
{
    return m_player->mediaStatus() == QMediaPlayer::LoadedMedia ||
           m_player->mediaStatus() == QMediaPlayer::BufferedMedia ||
           m_player->mediaStatus() == QMediaPlayer::BufferingMedia;
}

void ClipPlayer::useSource(const QString& filePath)
{
    const QUrl source = QUrl::fromLocalFile(QFileInfo(filePath).absoluteFilePath());
    if (m_player->source() != source) {
        forgetPictures();
        m_player->setSource(source);
    }
}

void ClipPlayer::play()
{
    if (m_file.isEmpty()) {
        throw StepFailure(FailureKind::OutOfRange, QStringLiteral("No clip loaded"));
    }
    m_player->play();
}

// Stopping a pipeline waits for it to wind down, a good part of a second;
// a pause holds the clip at once.
void ClipPlayer::stop()
{
    m_player->pause();
}

// The player keeps its pipeline, paused, for the next load of the same
// clip: taking it down waits for it, up to a second, at every search.
void ClipPlayer::unload()
{
    m_player->pause();
    m_file.clear();
    clear();
}

bool ClipPlayer::isPlaying() const
{
    return m_player->playbackState() == QMediaPlayer::PlayingState;
}

void ClipPlayer::showFrame(const QVideoFrame& frame)
{
    if (!frame.isValid() || m_file.isEmpty()) {
        return;
    }
    const QImage image = pictureOf(frame);
    if (image.isNull()) {
        return;
    }
    ++m_framesShown;
    setPixmap(QPixmap::fromImage(image.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

// The clip loops, so each of its few frames is converted once: the conversion
// looks for a graphics context at every call, which would cost the window's
// thread more than the clip is worth. A long clip's frames are kept only up to
// MaxPictureBytes; the rest are converted each time they come.
QImage ClipPlayer::pictureOf(const QVideoFrame& frame)
{
    const qint64 clipMicroseconds = m_player->duration() * 1000;
    const qint64 place = clipMicroseconds > 0 ? frame.startTime() % clipMicroseconds : frame.startTime();
    const auto cached = m_pictures.constFind(place);
    if (cached != m_pictures.cend()) {
        return cached.value();
    }
    QImage image = frame.toImage();
    if (m_pictureBytes + image.sizeInBytes() <= MaxPictureBytes) {
        m_pictureBytes += image.sizeInBytes();
        m_pictures.insert(place, image);
    }
    return image;
}

void ClipPlayer::forgetPictures()
{
    m_pictures.clear();
    m_pictureBytes = 0;
}

} // namespace qv
