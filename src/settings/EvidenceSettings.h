#pragma once

#include <QString>
#include <optional>

namespace qv {

class SettingsStore;

// What the evidence archive keeps, in the settings file's section of its
// own beside the web access. Unset, the archive (and the timeline it keeps)
// is on in the modern mode and off in the classic one.
struct EvidenceSettings
{
    std::optional<bool> archive;     // unset: the mode decides
    bool everyConfirmedPage = false; // else the finds and changes only
    int boundMiB = DefaultBoundMiB;

    static constexpr int DefaultBoundMiB = 1024;
    static constexpr int MaxBoundMiB = 1024 * 1024;

    bool archiveOn(bool modernWeb) const { return archive.value_or(modernWeb); }
    qint64 boundBytes() const { return qint64(boundMiB) << 20; }
};

// A value that cannot be read leaves its field at its default.
EvidenceSettings loadEvidence(SettingsStore& store);
void saveEvidence(SettingsStore& store, const EvidenceSettings& settings);

} // namespace qv
