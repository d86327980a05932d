#pragma once

#include <QWidget>

class QLabel;

namespace qv {

// The place of a one-line plain-text caption that a search changes at every
// page (the progress label, the status text). The place keeps one size
// whatever the text, so a new text lays nothing out again; the caption
// fills its own background, so painting it paints nothing behind it; a text
// longer than the place is cut at the right instead of widening the window.
class BusyCaption : public QWidget
{
    Q_OBJECT

public:
    // The caption itself carries the object name.
    explicit BusyCaption(const QString& objectName, const QString& text = {}, QWidget* parent = nullptr);

    QLabel* caption() const { return m_caption; }
    // Draws the caption in a sunken panel, where its own background would
    // otherwise stand out from what lies behind it.
    void setFramed();

    QSize sizeHint() const override { return m_size; }
    QSize minimumSizeHint() const override { return m_size; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* m_caption;
    QSize m_size;
};

} // namespace qv
