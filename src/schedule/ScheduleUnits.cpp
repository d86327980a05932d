#include "schedule/ScheduleUnits.h"

#include "schedule/CommandQuoting.h"

namespace qv {

namespace {

const QString FolderOption = QStringLiteral("--folder");

// The value of the first "Key=" line, as the line stands after the '='.
QString unitSetting(const QString& unitText, const QString& key)
{
    const QString prefix = key + QLatin1Char('=');
    for (const QString& line : unitText.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(prefix)) {
            return trimmed.mid(prefix.size()).trimmed();
        }
    }
    return {};
}

} // namespace

QString frequencyName(Frequency frequency)
{
    switch (frequency) {
    case Frequency::Hourly:
        return QStringLiteral("hourly");
    case Frequency::Daily:
        return QStringLiteral("daily");
    case Frequency::Weekly:
        return QStringLiteral("weekly");
    }
    return {};
}

std::optional<Frequency> frequencyNamed(const QString& name)
{
    for (const Frequency frequency : {Frequency::Hourly, Frequency::Daily, Frequency::Weekly}) {
        if (name == frequencyName(frequency)) {
            return frequency;
        }
    }
    return std::nullopt;
}

QStringList batchCommand(const QString& program, const QString& folder)
{
    return {program, QStringLiteral("--batch"), FolderOption, folder};
}

QString timerUnitText(Frequency frequency)
{
    // Persistent: a run missed while the computer was off is made up at the next start.
    return QStringLiteral("[Unit]\n"
                          "Description=Quorvane search for trade names, %1\n"
                          "\n"
                          "[Timer]\n"
                          "OnCalendar=%1\n"
                          "Persistent=true\n"
                          "\n"
                          "[Install]\n"
                          "WantedBy=timers.target\n")
        .arg(frequencyName(frequency));
}

std::optional<QString> serviceUnitText(const QString& program, const QString& folder)
{
    const std::optional<QString> command = unitCommandLine(batchCommand(program, folder));
    if (!command) {
        return std::nullopt;
    }
    // No WorkingDirectory=: --folder makes the folder the working one and
    // creates it when missing, where systemd would fail the unit instead.
    // Standard error, where a run that found the folder in use says so, goes
    // to the journal.
    return QStringLiteral("[Unit]\n"
                          "Description=Quorvane search for trade names\n"
                          "\n"
                          "[Service]\n"
                          "Type=oneshot\n"
                          "ExecStart=") +
           *command + QLatin1Char('\n');
}

std::optional<QString> crontabLine(Frequency frequency, const QString& program, const QString& folder)
{
    const std::optional<QString> command = crontabCommand(batchCommand(program, folder));
    if (!command) {
        return std::nullopt;
    }
    return QLatin1Char('@') + frequencyName(frequency) + QLatin1Char(' ') + *command;
}

QString timerCalendar(const QString& timerText)
{
    return unitSetting(timerText, QStringLiteral("OnCalendar"));
}

QString serviceFolder(const QString& serviceText)
{
    const QStringList words = unitCommandWords(unitSetting(serviceText, QStringLiteral("ExecStart")));
    const qsizetype option = words.indexOf(FolderOption);
    return option >= 0 && option + 1 < words.size() ? words.at(option + 1) : QString();
}

} // namespace qv
