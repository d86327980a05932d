#include "sources/PagesFoundBefore.h"

#include "settings/SettingsStore.h"

namespace qv {

namespace {

const QString OnKey = QStringLiteral("On");

} // namespace

bool loadPagesFoundBefore(SettingsStore& store)
{
    const QString value = store.ReadSetting(PagesFoundBeforeSection, OnKey, QString()).trimmed();
    return !(value == u"0" || value.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0);
}

void savePagesFoundBefore(SettingsStore& store, bool on)
{
    store.WriteSetting(PagesFoundBeforeSection, OnKey, on ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace qv
