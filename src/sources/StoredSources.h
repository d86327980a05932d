#pragma once

#include "sources/SearchSource.h"

#include <QStringList>

namespace qv {

class SettingsStore;

// The search sources are kept in the settings file's section of their own,
// one row each in their order (settings/SettingsRegistry.h).

// More rows than this are not read back.
inline constexpr int MaxStoredSources = 1000;

struct LoadedSources
{
    SearchSources sources;
    QStringList problems; // one line per row left out or count not read, "" none
};

// The stored rows, or `defaults` when the section was never written or its
// count cannot be read. A row whose kind is unknown is left out and said so.
LoadedSources loadSearchSources(SettingsStore& store, const SearchSources& defaults);

void saveSearchSources(SettingsStore& store, const SearchSources& sources);

} // namespace qv
