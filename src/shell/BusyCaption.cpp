/*
 * Keeps a label outside any layout and sizes it by hand, so its text cannot affect the window's
 * layout.
 */
#include "shell/BusyCaption.h"

#include <QLabel>

namespace qv {

BusyCaption::BusyCaption(const QString& objectName, const QString& text, QWidget* parent)
    : QWidget(parent), m_caption(new QLabel(text, this))
{
    m_caption->setObjectName(objectName);
    m_caption->setTextFormat(Qt::PlainText);
    m_caption->setAutoFillBackground(true);
    // A width of 1 lets the layout alone decide the width.
    m_size = QSize(1, m_caption->sizeHint().height());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void BusyCaption::setFramed()
{
    m_caption->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    m_caption->setIndent(4);
    // The frame can change the label's height, so it is measured again.
    m_size = QSize(1, m_caption->sizeHint().height());
    updateGeometry();
}

void BusyCaption::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_caption->setGeometry(rect());
}

} // namespace qv
