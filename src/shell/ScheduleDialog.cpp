/*
 * Lets the user pick how often the search runs, or turn it off, through a SearchSchedule. Opening
 * the dialog ticks the button that matches the installed schedule. Apply turns the ticked button's
 * id back into a Frequency or Off, makes the change, and shows both the outcome and the schedule
 * as it now stands. The dialog stays open after Apply; Close ends it.
 */
#include "shell/ScheduleDialog.h"

#include "shell/WidgetKit.h"
#include "shell/WindowSizing.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextDocument>
#include <QVBoxLayout>

namespace qv {

namespace {

// The buttons' ids: a frequency's value, or Off (QButtonGroup takes -1 for "any id").
constexpr int Off = 100;

// One radio button. `id` is the only link between the button and its meaning: showInstalled()
// looks buttons up by it and apply() casts it back to Frequency.
struct Choice
{
    int id;
    const char* objectName;
    const char* caption;
};

const Choice Choices[] = {
    {int(Frequency::Hourly), "scheduleHourly", "&Hourly"},
    {int(Frequency::Daily), "scheduleDaily", "&Daily"},
    {int(Frequency::Weekly), "scheduleWeekly", "&Weekly"},
    {Off, "scheduleOff", "&Off"},
};

} // namespace

ScheduleDialog::ScheduleDialog(const QString& program, const QString& folder, QWidget* parent)
    : QDialog(parent), m_schedule(program), m_folder(folder)
{
    setObjectName(QStringLiteral("scheduleDialog"));
    setWindowTitle(QStringLiteral("Schedule"));
    setModal(true);
    m_now = kit::note(QStringLiteral("scheduleNow"), QString());
    m_outcome = kit::note(QStringLiteral("scheduleOutcome"), QString());
    m_outcome->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_crontab = new QPlainTextEdit;
    m_crontab->setObjectName(QStringLiteral("crontabLine"));
    m_crontab->setAccessibleName(QStringLiteral("Crontab line"));
    m_crontab->setReadOnly(true);
    m_crontab->setLineWrapMode(QPlainTextEdit::NoWrap);
    // One line, with room for the scroll bar a long line brings.
    m_crontab->setFixedHeight(m_crontab->fontMetrics().lineSpacing() +
                              2 * int(m_crontab->document()->documentMargin()) + 2 * m_crontab->frameWidth() +
                              m_crontab->horizontalScrollBar()->sizeHint().height());
    m_crontab->hide();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Apply | QDialogButtonBox::Close);
    buttons->setObjectName(QStringLiteral("scheduleButtons"));
    buttons->button(QDialogButtonBox::Apply)->setObjectName(QStringLiteral("scheduleApply"));
    // Apply does not emit the box's accepted signal, so its button is connected directly. Close
    // has the reject role and arrives through rejected.
    connect(buttons->button(QDialogButtonBox::Apply), &QPushButton::clicked, this, &ScheduleDialog::apply);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_now);
    layout->addWidget(buildChoices());
    layout->addWidget(kit::note(QStringLiteral("scheduleFolder"),
                                QStringLiteral("Scheduled searches run in %1.").arg(folder)));
    layout->addWidget(m_outcome);
    layout->addWidget(m_crontab);
    layout->addStretch(1);
    layout->addWidget(buttons);
    // Needs buildChoices() to have run, because it ticks a button of m_choices.
    showInstalled();
    fitToWidth(*this, 520);
}

QWidget* ScheduleDialog::buildChoices()
{
    auto* box = new QGroupBox(QStringLiteral("Run a search"));
    box->setObjectName(QStringLiteral("scheduleChoices"));
    auto* column = new QVBoxLayout(box);
    m_choices = new QButtonGroup(this);
    for (const Choice& choice : Choices) {
        auto* button = new QRadioButton(QString::fromLatin1(choice.caption));
        button->setObjectName(QString::fromLatin1(choice.objectName));
        m_choices->addButton(button, choice.id);
        column->addWidget(button);
    }
    return box;
}

void ScheduleDialog::showInstalled()
{
    m_now->setText(m_schedule.describe());
    const InstalledSchedule installed = m_schedule.installed();
    const std::optional<Frequency> frequency = frequencyNamed(installed.calendar);
    // Off stands both for no installed schedule and for one whose calendar frequencyNamed() does
    // not know.
    const int id = installed.installed && frequency ? int(*frequency) : Off;
    // button() returns null for an id the group lacks, so each Frequency that can arrive here
    // needs its row in Choices.
    m_choices->button(id)->setChecked(true);
}

void ScheduleDialog::apply()
{
    // Never -1 here: showInstalled() ticked one button, and an exclusive group keeps one ticked.
    const int id = m_choices->checkedId();
    const ScheduleOutcome outcome =
        id == Off ? m_schedule.unschedule() : m_schedule.schedule(Frequency(id), m_folder);
    showOutcome(outcome);
    // Asked of the schedule again instead of taken from the ticked button, so that after a failed
    // change the note still tells what is in force.
    m_now->setText(m_schedule.describe());
    // The outcome text and the crontab line may just have appeared and need more height.
    growToFit(*this);
}

void ScheduleDialog::showOutcome(const ScheduleOutcome& outcome)
{
    m_outcome->setText(outcome.text);
    m_crontab->setPlainText(outcome.crontabLine);
    // An empty line hides the box again, so a line from an earlier Apply does not linger.
    m_crontab->setVisible(!outcome.crontabLine.isEmpty());
}

} // namespace qv
