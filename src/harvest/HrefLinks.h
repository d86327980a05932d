#pragma once

#include <QString>
#include <functional>

namespace qv {

class FailureRule;
class ListModel;
class WindowEffects;

// Longer than any real address: a link past this many characters is no
// candidate (a page of a few such links would fill the memory).
constexpr qsizetype MaxLinkLength = qsizetype(64) << 10;

// Passes every link that NextQuotedLink takes after "href" in the page to
// `take`, from the page's first character on, until it takes no more; a
// link longer than MaxLinkLength, or holding a lone surrogate (a page
// decoded as UTF-16 can), is skipped.
void ForEachHrefLink(const QString& page, const std::function<void(const QString& link)>& take);

// Whether the text before the link's first ":" is exactly "http" or "file".
bool IsHttpOrFileLink(const QString& link);

// Whether the text before the link's first ":" is exactly "http", "https" or "file".
bool IsWebOrFileLink(const QString& link);

// Which links an engine's result page gives: the engine harvest's own
// (http and file), or those and https, as today's results pages link.
enum class EngineLinkSchemes
{
    HttpAndFile,
    WithHttps
};

// Whether the engine harvest keeps the link of an engine's result page: an
// http or file link (or https when asked) without the engine tag.
bool IsEngineLink(const QString& link, const QString& engineTag, EngineLinkSchemes schemes);

// Passes, in page order, every link of an engine's result page that the
// engine harvest's own rules keep: http and file links (and https when
// asked) without the engine tag. Duplicates and excluded sites are the
// caller's to drop.
void ForEachEngineLink(const QString& page, const QString& engineTag,
                       const std::function<void(const QString& link)>& take,
                       EngineLinkSchemes schemes = EngineLinkSchemes::HttpAndFile);

// Appends the link and repaints the list, each as a step of its own: a full
// list skips the append and still gets the repaint.
void AppendAndRepaint(FailureRule& rule, WindowEffects& effects, ListModel& list, const QString& link);

} // namespace qv
