#include "sources/StoredSources.h"

#include "settings/PersistedLists.h"
#include "settings/SettingsStore.h"
#include "settings/StoredNumbers.h"

namespace qv {

namespace {

QString rowKey(const QString& field, int row)
{
    return field + QString::number(row);
}

const QString NameField = QStringLiteral("Name");
const QString KindField = QStringLiteral("Kind");
const QString AddressField = QStringLiteral("Address");
const QString OnField = QStringLiteral("On");

// The fields added after the first four: rows kept before them read them as "".
struct OptionalField
{
    QString name;
    QString SearchSource::*member;
};

const QList<OptionalField>& optionalFields()
{
    static const QList<OptionalField> fields{
        {QStringLiteral("Keyword"), &SearchSource::keyword},
        {QStringLiteral("ListPath"), &SearchSource::listPath},
        {QStringLiteral("AddressPath"), &SearchSource::addressPath},
        {QStringLiteral("LinkParameter"), &SearchSource::linkParameter},
        {QStringLiteral("About"), &SearchSource::description},
    };
    return fields;
}

QString readField(SettingsStore& store, const QString& field, int row)
{
    return store.ReadSetting(SearchSourcesSection, rowKey(field, row), QString());
}

bool readsAsOn(const QString& text)
{
    const QString value = text.trimmed();
    return value == u"1" || value.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
}

} // namespace

LoadedSources loadSearchSources(SettingsStore& store, const SearchSources& defaults)
{
    const QString countText = store.ReadSetting(SearchSourcesSection, SettingsKeys::Items, QString());
    if (countText.isNull()) {
        return {defaults, {}};
    }
    const std::optional<int> count = storedWholeNumber(countText, 0, MaxStoredSources);
    if (!count) {
        return {defaults,
                {QStringLiteral("The count of search sources in the settings file is not a number; "
                                "the default sources are used.")}};
    }
    LoadedSources loaded;
    for (int row = 1; row <= *count; ++row) {
        SearchSource source;
        const QString kindName = readField(store, KindField, row);
        if (!sourceKindFromName(kindName, source.kind)) {
            loaded.problems.append(
                QStringLiteral("Search source %1 has no known kind (\"%2\") and was left out.")
                    .arg(row)
                    .arg(kindName));
            continue;
        }
        source.name = readField(store, NameField, row);
        source.addressTemplate = readField(store, AddressField, row);
        source.enabled = readsAsOn(readField(store, OnField, row));
        for (const OptionalField& field : optionalFields()) {
            source.*field.member = readField(store, field.name, row);
        }
        loaded.sources.append(source);
    }
    return loaded;
}

void saveSearchSources(SettingsStore& store, const SearchSources& sources)
{
    store.WriteSetting(SearchSourcesSection, SettingsKeys::Items, QString::number(sources.size()));
    for (int row = 1; row <= sources.size(); ++row) {
        const SearchSource& source = sources.at(row - 1);
        store.WriteSetting(SearchSourcesSection, rowKey(NameField, row), source.name);
        store.WriteSetting(SearchSourcesSection, rowKey(KindField, row), sourceKindName(source.kind));
        store.WriteSetting(SearchSourcesSection, rowKey(AddressField, row), source.addressTemplate);
        store.WriteSetting(SearchSourcesSection, rowKey(OnField, row),
                           source.enabled ? QStringLiteral("1") : QStringLiteral("0"));
        for (const OptionalField& field : optionalFields()) {
            store.WriteSetting(SearchSourcesSection, rowKey(field.name, row), source.*field.member);
        }
    }
}

} // namespace qv
