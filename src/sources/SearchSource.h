#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

namespace qv {

// How a source's answer is read.
enum class SourceKind
{
    ResultsPage, // an HTML page, read by the engine harvest's rules
    SearxngJson, // a metasearch instance's JSON answer, each result's "url"
    Feed,        // RSS 2.0 or Atom, each item's link
    Json,        // any JSON answer: the list and the address in each result named by paths
};

// One place a search asks for a keyword. The name is also the tag: a results
// page drops the links that hold it, as the engine harvest does.
struct SearchSource
{
    SearchSource() = default;
    SearchSource(QString name, SourceKind kind, QString addressTemplate, bool enabled)
        : name(std::move(name)), kind(kind), addressTemplate(std::move(addressTemplate)), enabled(enabled)
    {}

    QString name;
    SourceKind kind = SourceKind::ResultsPage;
    QString addressTemplate; // holds QueryPlaceholder, or is a feed's fixed address
    bool enabled = false;
    // The keyword whose passes the source serves; "" serves every keyword.
    QString keyword;
    // Json: where the list of results is, and the address inside each
    // result, as member names joined by "." ("" for the list: the answer is it).
    QString listPath;
    QString addressPath;
    // ResultsPage: the parameter of the engine's redirect links that holds
    // the real address; "" tries the usual ones.
    QString linkParameter;
    QString description; // one line for the user, "" none

    friend bool operator==(const SearchSource&, const SearchSource&) = default;
};

using SearchSources = QList<SearchSource>;

inline const QString QueryPlaceholder = QStringLiteral("{query}");

// The kind's name as the settings file keeps it, and back; false when the
// text names no kind.
QString sourceKindName(SourceKind kind);
bool sourceKindFromName(const QString& name, SourceKind& kind);

// Why the template cannot be asked, "" when it can: it must be an http or
// https address holding QueryPlaceholder.
QString templateProblem(const QString& addressTemplate);

// Whether the source is a feed at one address for every query (an alert
// service's feed): it is fetched once per search.
bool hasFixedAddress(const SearchSource& source);

// Whether the source serves the keyword's passes: its keyword is "" or the
// keyword itself, case and surrounding white space ignored.
bool servesKeyword(const SearchSource& source, const QString& keyword);

// Why the source cannot be asked, "" when it can: a name, a template
// templateProblem accepts (a feed may have a fixed http or https address),
// and for Json an address path and paths without empty member names.
QString sourceProblem(const SearchSource& source);

// A path's member names; a path that is "" has none.
QStringList pathMembers(const QString& path);

// The template with every QueryPlaceholder replaced by the query text,
// percent-encoded as UTF-8 (only letters, digits and "-._~" stay as they
// are). The caller checks templateProblem first.
QString expandTemplate(const QString& addressTemplate, const QString& queryText);

} // namespace qv
