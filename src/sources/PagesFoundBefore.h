#pragma once

#include <QString>

namespace qv {

class SettingsStore;

// The built-in source of the modern web: for each keyword it lists the
// pages of that keyword the history holds as found (New This Time, Still
// There, Returned), so that every known page is checked again at every
// search and only a page that lost the keyword, or is no longer there, is
// Gone. The classic web never asks it.
inline const QString PagesFoundBeforeName = QStringLiteral("Pages found before");

// Its switch, kept in the settings file's section of its own
// (SettingKey::PagesFoundBeforeOn); on unless it says "0" or "false".
bool loadPagesFoundBefore(SettingsStore& store);
void savePagesFoundBefore(SettingsStore& store, bool on);

} // namespace qv
