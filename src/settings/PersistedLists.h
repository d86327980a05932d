#pragma once

#include "core/MainForm.h"

#include <QString>
#include <array>

namespace qv {

// A list kept in the settings store, in the section named after it.
struct PersistedList
{
    QString section;
    ListModel MainForm::*list;
};

// The eleven persisted lists, in the order they are read and written.
const std::array<PersistedList, 11>& persistedLists();

// Section and key names of the store.
namespace SettingsKeys {
inline const QString Settings = QStringLiteral("Settings");
inline const QString Engines = QStringLiteral("Engines");
inline const QString Items = QStringLiteral("Items");
inline const QString MainLeft = QStringLiteral("MainLeft");
inline const QString MainTop = QStringLiteral("MainTop");
inline const QString MainWidth = QStringLiteral("MainWidth");
inline const QString MainHeight = QStringLiteral("MainHeight");
inline const QString Name = QStringLiteral("name");
inline const QString Company = QStringLiteral("company");
inline const QString Timeout = QStringLiteral("timeout");
inline const QString IgnoreLinks = QStringLiteral("ignorelinks");
inline const QString ProxyServer = QStringLiteral("ProxyServer");
inline const QString ProxyPort = QStringLiteral("ProxyPort");
} // namespace SettingsKeys

} // namespace qv
