#pragma once

#include <QStyledItemDelegate>

namespace qv {

// A tool tip that shows its text as it stands: Qt would draw a text that
// looks like markup as rich text (and load the images it names).
QString plainToolTip(const QString& text);

// Draws a view's entries as usual and shows each entry's tool tip through
// plainToolTip, so that an entry from outside never renders as markup.
class PlainToolTipDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
};

} // namespace qv
