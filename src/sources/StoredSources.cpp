/*
 * Writes the search sources to the settings store as a count and numbered rows, and reads them
 * back. Both directions use the same keys, and one table of member pointers carries the later text
 * fields through both loops. Loading ends in one of two ways: the caller's defaults when there is
 * no usable count, or the rows that could be read with a line for each one dropped.
 */
#include "sources/StoredSources.h"

#include "settings/SettingsRegistry.h"
#include "settings/SettingsStore.h"
#include "settings/StoredNumbers.h"

#include <array>

namespace qv {

namespace {

// The fields added after the first four: rows kept before them read them as "".
struct OptionalField
{
    SettingKey key;
    // A pointer to the member, so that one loop can read or write the field in whichever source it
    // holds.
    QString SearchSource::*member;
};

// An entry here is enough to have a text field both loaded and saved.
constexpr std::array OptionalFields{
    OptionalField{SettingKey::SourceKeyword, &SearchSource::keyword},
    OptionalField{SettingKey::SourceListPath, &SearchSource::listPath},
    OptionalField{SettingKey::SourceAddressPath, &SearchSource::addressPath},
    OptionalField{SettingKey::SourceLinkParameter, &SearchSource::linkParameter},
    OptionalField{SettingKey::SourceAbout, &SearchSource::description},
};

// Saving writes "1" or "0"; "true" in any letter case is taken as well. Everything else, a missing
// value read as "" included, means off.
bool readsAsOn(const QString& text)
{
    const QString value = text.trimmed();
    return value == u"1" || value.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
}

} // namespace

LoadedSources loadSearchSources(SettingsStore& store, const SearchSources& defaults)
{
    // The count's presence tells a list never saved from one saved empty: a stored 0 gives no
    // sources, not the defaults.
    if (!store.contains(SettingKey::SourceCount)) {
        return {defaults, {}};
    }
    const QString countText = store.read(SettingKey::SourceCount);
    const std::optional<int> count = storedWholeNumber(countText, 0, MaxStoredSources);
    if (!count) {
        return {defaults,
                {QStringLiteral("The count of search sources in the settings file is not a number; "
                                "the default sources are used.")}};
    }
    LoadedSources loaded;
    for (int row = 1; row <= *count; ++row) {
        SearchSource source;
        const QString kindName = store.read(SettingKey::SourceKind, row);
        if (!sourceKindFromName(kindName, source.kind)) {
            // The number is the row's place in the settings, not in the returned list: with row 2
            // dropped, row 3 becomes the second source.
            loaded.problems.append(
                QStringLiteral("Search source %1 has no known kind (\"%2\") and was left out.")
                    .arg(row)
                    .arg(kindName));
            continue;
        }
        source.name = store.read(SettingKey::SourceName, row);
        source.addressTemplate = store.read(SettingKey::SourceAddress, row);
        source.enabled = readsAsOn(store.read(SettingKey::SourceOn, row));
        for (const OptionalField& field : OptionalFields) {
            source.*field.member = store.read(field.key, row);
        }
        // Only the kind is checked here. A source without a name or with a bad address still
        // loads, and sourceProblem reports it when it is asked.
        loaded.sources.append(source);
    }
    return loaded;
}

void saveSearchSources(SettingsStore& store, const SearchSources& sources)
{
    // The count bounds what loading reads. After five sources, saving two writes rows 1 and 2
    // only, and rows 3 to 5 are no longer reached.
    store.write(SettingKey::SourceCount, QString::number(sources.size()));
    for (int row = 1; row <= sources.size(); ++row) {
        const SearchSource& source = sources.at(row - 1);
        store.write(SettingKey::SourceName, source.name, row);
        store.write(SettingKey::SourceKind, sourceKindName(source.kind), row);
        store.write(SettingKey::SourceAddress, source.addressTemplate, row);
        store.write(SettingKey::SourceOn, source.enabled ? QStringLiteral("1") : QStringLiteral("0"), row);
        for (const OptionalField& field : OptionalFields) {
            store.write(field.key, source.*field.member, row);
        }
    }
}

} // namespace qv
