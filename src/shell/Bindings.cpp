/*
 * Ties widgets to the value models behind them. Each bind function first copies the model's state
 * into the widget and then connects the signals, so the first copy is not written back. Where the
 * user can edit, there is one connection each way, and both compare before setting, which ends the
 * echo after one round. Lists add a delayed scroll, so that rapid selection changes stay cheap.
 * The lambdas hold references, and a connection ends when either of its two objects is destroyed.
 */
#include "shell/Bindings.h"

#include "core/ElementValues.h"
#include "core/ListModel.h"
#include "shell/PlainToolTips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSlider>
#include <QTimer>
#include <cmath>

namespace qv {

void bindLineEdit(QLineEdit& box, TextValue& value)
{
    box.setText(value.text());
    QObject::connect(&box, &QLineEdit::textChanged, &value, [&value](const QString& text) {
        // The change comes back through TextValue::changed, where the box already holds the same
        // text. Skipping setText there matters, as it would move the cursor to the end while the
        // user types.
        if (value.text() != text) {
            value.setText(text);
        }
    });
    QObject::connect(&value, &TextValue::changed, &box, [&box](const QString& text) {
        if (box.text() != text) {
            box.setText(text);
        }
    });
}

void bindLabel(QLabel& label, TextValue& value)
{
    // Set before the text, so that markup in a value is shown literally instead of being guessed
    // as rich text.
    label.setTextFormat(Qt::PlainText);
    label.setText(value.text());
    QObject::connect(&value, &TextValue::changed, &label, &QLabel::setText);
}

void bindCheckBox(QCheckBox& box, CheckValue& value)
{
    box.setChecked(value.isTicked());
    QObject::connect(&box, &QCheckBox::toggled, &value, [&value](bool checked) {
        if (value.isTicked() != checked) {
            value.setValue(checked ? 1 : 0);
        }
    });
    QObject::connect(&value, &CheckValue::changed, &box, [&box](int ticked) {
        // Only 1 means ticked; the model holds an int, the widget a bool.
        if (box.isChecked() != (ticked == 1)) {
            box.setChecked(ticked == 1);
        }
    });
}

void bindSlider(QSlider& slider, SliderValue& value)
{
    // The range must come first: a QSlider starts at 0 to 99 and would cut a value of 120 down to
    // 99.
    slider.setRange(value.minimum(), value.maximum());
    slider.setValue(value.value());
    QObject::connect(&slider, &QSlider::valueChanged, &value, [&value](int position) {
        if (value.value() != position) {
            value.setValue(position);
        }
    });
    QObject::connect(&value, &SliderValue::changed, &slider, [&slider](int position) {
        if (slider.value() != position) {
            slider.setValue(position);
        }
    });
}

void bindProgressBar(QProgressBar& bar, ProgressValue& value)
{
    bar.setRange(0, 100);
    // Rounds to the nearest whole percent, so 49.6 shows as 50 rather than 49.
    bar.setValue(static_cast<int>(std::lround(value.value())));
    QObject::connect(&value, &ProgressValue::changed, &bar,
                     [&bar](float position) { bar.setValue(static_cast<int>(std::lround(position))); });
}

void bindChoice(QComboBox& choice, TextValue& value)
{
    choice.setEditable(false);
    // The choices must be in the box before this call, as findText sees only what is there. No
    // match gives -1, which selects nothing.
    choice.setCurrentIndex(choice.findText(value.text(), Qt::MatchExactly));
    QObject::connect(&choice, &QComboBox::currentTextChanged, &value, [&value](const QString& text) {
        if (value.text() != text) {
            value.setText(text);
        }
    });
    QObject::connect(&value, &TextValue::changed, &choice, [&choice](const QString& text) {
        if (choice.currentText() != text) {
            // A text that is not among the choices clears the selection; if an entry was selected,
            // the resulting empty text is then written back to the value.
            choice.setCurrentIndex(choice.findText(text, Qt::MatchExactly));
        }
    });
}

namespace {

int selectedRowOf(const QItemSelectionModel& selection)
{
    const QModelIndexList rows = selection.selectedRows();
    return rows.isEmpty() ? -1 : rows.constFirst().row();
}

// Brings a list's selected entry into view a moment after it was selected.
// Verification selects every candidate in turn, thousands a second; the
// view follows at most every FollowMs instead of scrolling at each one.
class SelectionFollower : public QObject
{
public:
    static constexpr int FollowMs = 50;

    explicit SelectionFollower(QListView& view) : QObject(&view), m_view(view)
    {
        m_timer.setSingleShot(true);
        m_timer.setInterval(FollowMs);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // Read when the timer fires, not when it was started, so the view goes to the latest
            // selection and skips those in between.
            const QModelIndex current = m_view.currentIndex();
            if (current.isValid()) {
                m_view.scrollTo(current);
            }
        });
    }

    void follow()
    {
        // A running timer is left alone. Restarting it at every selection would keep putting off
        // the timeout, and during a fast run the view would not move at all.
        if (!m_timer.isActive()) {
            m_timer.start();
        }
    }

private:
    QListView& m_view;
    QTimer m_timer;
};

void showSelection(QListView& view, const ListModel& list, int row, SelectionFollower& follower)
{
    QItemSelectionModel* selection = view.selectionModel();
    // Ends the round trip: a selection made in the view reaches the model and comes back here with
    // the same row.
    if (selectedRowOf(*selection) == row) {
        return;
    }
    if (row < 0) {
        // This clears the current index as well, so a pending follow finds nothing to scroll to.
        selection->clear();
        return;
    }
    const QModelIndex index = list.index(row);
    const bool autoScroll = view.hasAutoScroll();
    // With auto-scroll on, a visible view scrolls as soon as its current index changes, which is
    // the cost the follower avoids. The earlier setting is put back right after.
    view.setAutoScroll(false);
    selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    view.setAutoScroll(autoScroll);
    follower.follow();
}

} // namespace

void bindList(QListView& view, ListModel& list)
{
    // One height for every row lets a list of tens of thousands of entries
    // grow one append at a time without laying every row out again.
    view.setUniformItemSizes(true);
    view.setSelectionMode(QAbstractItemView::SingleSelection);
    view.setEditTriggers(QAbstractItemView::NoEditTriggers);
    // setModel gives the view a new selection model, so it must come before the connection to
    // selectionModel() below.
    view.setModel(&list);
    // The view does not take ownership of a delegate; the parent passed here is what deletes it.
    view.setItemDelegate(new PlainToolTipDelegate(&view));
    auto* follower = new SelectionFollower(view);
    showSelection(view, list, list.selected(), *follower);
    QObject::connect(view.selectionModel(), &QItemSelectionModel::selectionChanged, &list, [&view, &list] {
        const int row = selectedRowOf(*view.selectionModel());
        if (row == list.selected()) {
            return;
        }
        if (row < 0) {
            list.clearSelection();
        } else {
            list.select(row);
        }
    });
    QObject::connect(&list, &ListModel::selectionChanged, &view,
                     [&view, &list, follower](int row) { showSelection(view, list, row, *follower); });
}

void bindExcerptBox(QPlainTextEdit& box, TextValue& value)
{
    box.setPlainText(value.text());
    // Replaces the whole content, so anything typed into the box lasts only until the next change.
    QObject::connect(&value, &TextValue::changed, &box, &QPlainTextEdit::setPlainText);
}

} // namespace qv
