#pragma once

#include "schedule/SearchSchedule.h"

#include <QDialog>

class QButtonGroup;
class QLabel;
class QPlainTextEdit;

namespace qv {

// Tools > Schedule...: runs the search in the window's folder hourly, daily
// or weekly, or not at all, as `--schedule` does. Apply changes the schedule
// and says what became of it; where no user manager runs, it shows the
// crontab line that does the same, to be copied.
class ScheduleDialog : public QDialog
{
    Q_OBJECT

public:
    // `program` is what the scheduled runs start; `folder` where they run.
    ScheduleDialog(const QString& program, const QString& folder, QWidget* parent = nullptr);

    void apply();

private:
    QWidget* buildChoices();
    void showInstalled();
    void showOutcome(const ScheduleOutcome& outcome);

    SearchSchedule m_schedule;
    QString m_folder;
    QButtonGroup* m_choices = nullptr;
    QLabel* m_now = nullptr;
    QLabel* m_outcome = nullptr;
    QPlainTextEdit* m_crontab = nullptr;
};

} // namespace qv
