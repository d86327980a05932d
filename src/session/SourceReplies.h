#pragma once

#include "sources/TrySource.h"

namespace qv {

struct FetchResult;

// What one fetch of a source's address over the modern fetch came to. A
// fetch that brought no page is no answer, with its reason, whether no
// answer came or the answer broke off (cut short, not decodable) or ended
// on no final status; only a status of 400 or more is left for the reader
// to name ("answered with status 503").
SourceReply modernSourceReply(const QString& address, const QString& body, const FetchResult& result);

} // namespace qv
