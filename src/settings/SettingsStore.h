#pragma once

#include <QHash>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <memory>

class QSettings;

namespace qv {

enum class SettingKey;
class EngineHosts;
class ListModel;
class MainForm;
struct SettingsFileLines;

// The per-user settings store of application "Quorvane": one file,
// $XDG_CONFIG_HOME/Quorvane/Quorvane.conf (~/.config/... when unset), with
// section "Settings", section "Engines" and one section per persisted list.
// Values round-trip exactly, whatever characters they hold, and a value
// edited by hand reads as its line says (commas, quotes and semicolons
// included), not as QSettings' own format would take it.
class SettingsStore
{
public:
    SettingsStore(); // the user's store
    explicit SettingsStore(const QString& filePath);
    ~SettingsStore();

    static QString defaultFilePath();
    QString filePath() const;

    // A file that cannot be read as settings (NUL bytes, text that is not
    // UTF-8, a broken section line) is never written over: the store moves
    // it aside, to the name this returns, and starts empty. When it cannot
    // be moved, the store leaves it alone and writes nothing (sync() is
    // false). "" when the file was sound or missing.
    QString setAsidePath() const { return m_setAside; }
    bool isUnreadable() const { return m_unreadable; }
    // Why the file was set aside or left alone, naming its line: "line 3:
    // [Settings is no section line"; "" when it was read.
    QString unreadableWhy() const { return m_unreadableWhy; }
    // The lines of a file that was read that are no settings and were left
    // out: "line 7: some text". They are not kept when the file is written.
    QStringList notSettingLines() const { return m_notSettings; }

    QString ReadSetting(const QString& section, const QString& key, const QString& defaultValue);
    QString ReadSetting(const QString& section, const QString& key, int defaultValue);
    void WriteSetting(const QString& section, const QString& key, const QString& text);
    void SaveListSetting(const ListModel& list, const QString& section);

    // A key of settings/SettingsRegistry.h; `row` fills a pattern's <k>,
    // `part` its <engine>. A missing key reads as its registered default.
    QString read(SettingKey key, int row = 0);
    QString read(SettingKey key, const QString& part);
    bool contains(SettingKey key, int row = 0) const;
    void write(SettingKey key, const QString& text, int row = 0);
    void write(SettingKey key, const QString& text, const QString& part);
    void LoadListSetting(ListModel& list, const QString& section);

    // Writes everything to disk; false when the file could not be written.
    bool sync();

private:
    void keepHandWrittenValues(const SettingsFileLines& lines);
    void settleHandWrittenValues();

    std::unique_ptr<QSettings> m_settings;
    QHash<QString, QString> m_handWritten; // "section/key" -> the value as its line has it
    QStringList m_notSettings;
    QString m_unreadableWhy;
    QString m_setAside;
    QString m_unreadableFile;
    bool m_unreadable = false; // the file could not be read as settings, nor moved aside
};

// The main window's place on the screen, in twips, as restore and save see it.
class WindowGeometry
{
public:
    virtual ~WindowGeometry() = default;
    virtual QRectF twips() const = 0;
    virtual void setTwips(const QRectF& rect) = 0;
    virtual bool isMinimized() const = 0;
};

// Restore, while the main window is created, and save, when it closes. The
// geometry may be null for a run without a window.
void restoreSettings(SettingsStore& store, MainForm& form, EngineHosts& hosts, WindowGeometry* geometry);
void saveSettings(SettingsStore& store, const MainForm& form, const EngineHosts& hosts,
                  const WindowGeometry* geometry);

} // namespace qv
