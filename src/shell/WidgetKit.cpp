#include "shell/WidgetKit.h"

#include "core/ListModel.h"
#include "shell/Bindings.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTextBlock>
#include <QTextLayout>
#include <QtMath>

namespace qv::kit {

namespace {

// A help text cut at the edge of its box shows the top half of a line; the
// box leaves the spare height below its last whole line empty instead, and
// the scroll bar brings the rest into view line by line.
class HelpTextBox : public QPlainTextEdit
{
protected:
    void resizeEvent(QResizeEvent* event) override
    {
        // Before the text edit lays its text out for the new size, so that
        // its scroll bar follows the height that is left.
        fitWholeLines();
        QPlainTextEdit::resizeEvent(event);
    }

private:
    void fitWholeLines()
    {
        const int line = lineHeight();
        const int top = qCeil(document()->documentMargin());
        const int available = contentsRect().height() - top;
        const int spare = line > 0 && available > line ? available % line : 0;
        if (spare != viewportMargins().bottom()) {
            setViewportMargins(0, 0, 0, spare);
        }
    }

    int lineHeight() const
    {
        const QTextLayout* layout = document()->firstBlock().layout();
        if (layout != nullptr && layout->lineCount() > 0) {
            return qCeil(layout->lineAt(0).height());
        }
        return fontMetrics().lineSpacing();
    }
};

QString withoutMnemonic(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text;
}

} // namespace

QLabel* plainLabel(const QString& text, const QString& objectName)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(objectName);
    return label;
}

QLabel* caption(const QString& text, QWidget* buddy)
{
    QLabel* label = plainLabel(text);
    if (buddy != nullptr) {
        label->setBuddy(buddy);
        QString name = withoutMnemonic(text);
        if (name.endsWith(QLatin1Char(':'))) {
            name.chop(1);
        }
        buddy->setAccessibleName(name);
    }
    return label;
}

QLabel* note(const QString& objectName, const QString& text)
{
    auto* label = new QLabel(text);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

QPlainTextEdit* helpText(const QString& objectName, const QString& text)
{
    auto* help = new HelpTextBox;
    help->setObjectName(objectName);
    help->setPlainText(text);
    help->setReadOnly(true);
    help->setFrameShape(QFrame::NoFrame);
    help->setFocusPolicy(Qt::NoFocus);
    help->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    help->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    help->viewport()->setAutoFillBackground(false);
    QPalette palette = help->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    help->setPalette(palette);
    help->setAccessibleName(QStringLiteral("Help"));
    QFont font = help->font();
    font.setPointSizeF(font.pointSizeF() * 0.92);
    help->setFont(font);
    return help;
}

QLineEdit* entryBox(const QString& objectName, TextValue& value)
{
    auto* box = new QLineEdit;
    box->setObjectName(objectName);
    bindLineEdit(*box, value);
    return box;
}

QListView* listBox(ListModel& list)
{
    auto* view = new QListView;
    view->setObjectName(list.name());
    bindList(*view, list);
    return view;
}

namespace {

// A list the user never sees is bound to its view only if the view is ever
// shown: a bound view follows every row the search appends, which costs the
// search for nothing.
class HiddenListView : public QListView
{
public:
    HiddenListView(ListModel& list, QWidget* parent) : QListView(parent), m_list(list)
    {
        setObjectName(list.name());
        hide();
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        if (model() == nullptr) {
            bindList(*this, m_list);
        }
        QListView::showEvent(event);
    }

private:
    ListModel& m_list;
};

} // namespace

QListView* hiddenList(ListModel& list, QWidget* parent)
{
    return new HiddenListView(list, parent);
}

QPushButton* addButton(const QString& objectName, const QString& accessibleName)
{
    auto* add = button(objectName, QString());
    add->setIcon(QApplication::style()->standardIcon(QStyle::SP_ArrowRight));
    add->setAccessibleName(accessibleName);
    add->setToolTip(accessibleName);
    return add;
}

QPushButton* removeButton(const QString& objectName, const QString& caption)
{
    auto* remove = button(objectName, caption);
    remove->setIcon(QApplication::style()->standardIcon(QStyle::SP_ArrowLeft));
    return remove;
}

QPushButton* button(const QString& objectName, const QString& caption)
{
    auto* pushButton = new QPushButton(caption);
    pushButton->setObjectName(objectName);
    pushButton->setAutoDefault(false);
    return pushButton;
}

QCheckBox* checkBox(const QString& objectName, const QString& caption)
{
    auto* box = new QCheckBox(caption);
    box->setObjectName(objectName);
    return box;
}

} // namespace qv::kit
