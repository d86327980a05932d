#pragma once

#include <QString>

namespace qv {

class SettingsStore;

// How the program reaches the web, kept in the settings file's section of
// its own. The classic web (the default) is the plain one-connection fetch
// and the engine catalogue; the modern web fetches over HTTP/1.1 and https
// and asks the user's search sources.
struct WebAccessSettings
{
    bool modernWeb = false;
    QString extraCaFile; // a PEM file trusted besides the system's certificates, "" none
    int connections = 0; // 1 to MaxConnections; 0 when unset: the mode's default

    static constexpr int MaxConnections = 16;
    static constexpr int ModernDefaultConnections = 10;

    // The connections a search uses: the stored number, else 1 on the
    // classic web and ModernDefaultConnections on the modern one.
    int effectiveConnections() const;
};

// A value that cannot be read leaves its field at its default.
WebAccessSettings loadWebAccess(SettingsStore& store);
void saveWebAccess(SettingsStore& store, const WebAccessSettings& settings);

} // namespace qv
