/*
 * Turns each engine of the table into a search source whose address holds QueryPlaceholder in
 * place of the query text, and puts the ready sources in front for the defaults.
 */
#include "session/CatalogueSources.h"

#include "core/EngineHosts.h"
#include "session/EngineCatalogue.h"
#include "sources/ReadySources.h"

namespace qv {

SearchSources catalogueSources()
{
    SearchSources sources;
    for (const EngineRow& row : engineTable()) {
        const QString host = EngineHosts::defaultHost(row.tag);
        sources.append(SearchSource{row.name, SourceKind::ResultsPage,
                                    EngineAddress(row, host, QueryPlaceholder), false});
    }
    return sources;
}

SearchSources defaultSearchSources()
{
    return readySources() + catalogueSources();
}

} // namespace qv
