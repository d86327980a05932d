#include "settings/EvidenceSettings.h"

#include "settings/SettingsStore.h"
#include "settings/StoredNumbers.h"

namespace qv {

namespace {

const QString ArchiveKey = QStringLiteral("Archive");
const QString KeepKey = QStringLiteral("Keep");
const QString BoundKey = QStringLiteral("SizeBoundMiB");
const QString KeepEvery = QStringLiteral("every-confirmed-page");
const QString KeepFinds = QStringLiteral("finds-and-changes");

std::optional<bool> storedSwitch(const QString& text)
{
    const QString value = text.trimmed();
    if (value == u"1" || value.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    if (value == u"0" || value.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0) {
        return false;
    }
    return std::nullopt;
}

} // namespace

EvidenceSettings loadEvidence(SettingsStore& store)
{
    EvidenceSettings settings;
    settings.archive = storedSwitch(store.ReadSetting(EvidenceSection, ArchiveKey, QString()));
    settings.everyConfirmedPage =
        store.ReadSetting(EvidenceSection, KeepKey, QString()).trimmed() == KeepEvery;
    const QString bound = store.ReadSetting(EvidenceSection, BoundKey, QString());
    if (const std::optional<int> number = storedWholeNumber(bound, 1, EvidenceSettings::MaxBoundMiB)) {
        settings.boundMiB = *number;
    }
    return settings;
}

void saveEvidence(SettingsStore& store, const EvidenceSettings& settings)
{
    store.WriteSetting(EvidenceSection, ArchiveKey,
                       settings.archive ? (*settings.archive ? QStringLiteral("1") : QStringLiteral("0"))
                                        : QString());
    store.WriteSetting(EvidenceSection, KeepKey, settings.everyConfirmedPage ? KeepEvery : KeepFinds);
    store.WriteSetting(EvidenceSection, BoundKey, QString::number(settings.boundMiB));
}

} // namespace qv
