#pragma once

#include <QHash>
#include <QImage>
#include <QLabel>

class QMediaPlayer;
class QVideoFrame;
class QVideoSink;

namespace qv {

// A short clip played over and over inside a label: the frames come through
// a video sink and are painted as pictures, which needs no video output of
// the platform (it works on the offscreen and minimal platforms too).
class ClipPlayer : public QLabel
{
    Q_OBJECT

public:
    explicit ClipPlayer(QWidget* parent = nullptr);
    ~ClipPlayer() override;

    // Throws a StepFailure when the file does not exist.
    void load(const QString& filePath);
    // Sets the clip's pipeline up, shown and played by a later load() of the
    // same file; nothing when the file does not exist.
    void prepare(const QString& filePath);
    // The pipeline of the file last loaded or prepared is ready to play.
    bool isPrepared() const;
    // Throws a StepFailure when nothing is loaded.
    void play();
    void stop();
    void unload();

    QString loadedFile() const { return m_file; }
    bool isPlaying() const;
    int framesShown() const { return m_framesShown; }

    // The converted frames kept for the clip's next loop take at most this
    // many bytes: the clips shipped fit many times over.
    static constexpr qsizetype MaxPictureBytes = qsizetype(4) << 20;
    qsizetype keptPictureBytes() const { return m_pictureBytes; }

private:
    void showFrame(const QVideoFrame& frame);
    QImage pictureOf(const QVideoFrame& frame);
    void forgetPictures();
    void useSource(const QString& filePath);

    QMediaPlayer* m_player;
    QVideoSink* m_sink;
    QString m_file;
    QHash<qint64, QImage> m_pictures; // by the frame's place in the clip
    qsizetype m_pictureBytes = 0;
    int m_framesShown = 0;
};

} // namespace qv
