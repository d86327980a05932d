#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace qv {

// How often a scheduled search runs; its name is the word of the command
// line, of the unit's calendar and of crontab's shorthand alike.
enum class Frequency
{
    Hourly,
    Daily,
    Weekly
};

QString frequencyName(Frequency frequency);
std::optional<Frequency> frequencyNamed(const QString& name);

// One schedule per user: the settings (keywords, sites, preferences) are the
// user's, so a second folder would only split one watch's history in two.
inline constexpr auto TimerUnitName = "quorvane-search.timer";
inline constexpr auto ServiceUnitName = "quorvane-search.service";

// What a scheduled run starts: `program --batch --folder folder`.
QStringList batchCommand(const QString& program, const QString& folder);

QString timerUnitText(Frequency frequency);
// Nothing when the program's path or the folder holds a control character,
// or the path a quote or a backslash (see unitCommandLine).
std::optional<QString> serviceUnitText(const QString& program, const QString& folder);
// The longest command, in bytes, that Debian's cron takes in a crontab line.
inline constexpr int CrontabCommandLimit = 998;

// The crontab line that runs the same search; nothing as above.
std::optional<QString> crontabLine(Frequency frequency, const QString& program, const QString& folder);

// Read back from installed units: the timer's calendar ("" when it names
// none), and the folder the service's command runs in ("" when it names none).
QString timerCalendar(const QString& timerText);
QString serviceFolder(const QString& serviceText);

} // namespace qv
