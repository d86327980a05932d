#pragma once

class QWidget;

namespace qv {

class SettingsStore;

// Says in a message that the settings could not be written to the store's file.
void saySettingsNotSaved(QWidget* parent, const SettingsStore& store);

// Writes the store to disk; when it cannot, says so and returns false. What
// was set stays in the store for this run either way.
bool writeSettings(QWidget* parent, SettingsStore& store);

} // namespace qv
