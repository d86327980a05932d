#pragma once

#include <QList>
#include <QString>

namespace qv {

// How a source's answer is read.
enum class SourceKind
{
    ResultsPage, // an HTML page, read by the engine harvest's rules
    SearxngJson, // a metasearch instance's JSON answer, each result's "url"
    Feed,        // RSS 2.0 or Atom, each item's link
};

// One place a search asks for a keyword. The name is also the tag: a results
// page drops the links that hold it, as the engine harvest does.
struct SearchSource
{
    QString name;
    SourceKind kind = SourceKind::ResultsPage;
    QString addressTemplate; // holds QueryPlaceholder
    bool enabled = false;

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

// Why the source cannot be asked, "" when it can: a name, and a template
// templateProblem accepts.
QString sourceProblem(const SearchSource& source);

// The template with every QueryPlaceholder replaced by the query text,
// percent-encoded as UTF-8 (only letters, digits and "-._~" stay as they
// are). The caller checks templateProblem first.
QString expandTemplate(const QString& addressTemplate, const QString& queryText);

} // namespace qv
