#pragma once

#include <QString>
#include <QStringList>

namespace qv {

struct SearchSource;

// What came of asking a source once.
enum class AnswerStatus
{
    Links,            // the answer was read and held links
    NoLinks,          // the answer was read and held none
    NoAnswer,         // nothing came back
    FailedStatus,     // the server answered with a status that is not success
    ErrorPage,        // a JSON or feed source answered with a web page
    MalformedJson,    // the answer is not JSON
    MissingResults,   // JSON without a "results" list, or none where the source's list path points
    MissingAddresses, // a JSON list whose results hold nothing where the address path points
    MalformedXml,     // the answer is not well-formed XML
    NotAFeed,         // well-formed XML, but neither RSS nor Atom
    BadSource,        // the source cannot be asked: no name, or a template it refuses
    FetchFailed,      // the fetch itself failed
};

struct SourceAnswer
{
    AnswerStatus status = AnswerStatus::NoAnswer;
    QStringList links; // in the order of the answer, each once
    QString message;   // why no links came; "" when some did

    bool hasLinks() const { return status == AnswerStatus::Links; }
};

// The status a reader is given when the fetch tells none (the simple fetch
// has no status line): the answer is read as it is.
inline constexpr int UnknownHttpStatus = 0;

// The readers, one per kind: the links of a source's answer, given the
// answer's text and the HTTP status it came with.
SourceAnswer readResultsPage(const QString& body, const SearchSource& source, int httpStatus);
SourceAnswer readSearxngJson(const QString& body, const SearchSource& source, int httpStatus);
SourceAnswer readFeed(const QString& body, const SearchSource& source, int httpStatus);
SourceAnswer readJson(const QString& body, const SearchSource& source, int httpStatus);

// The reader of the source's kind.
SourceAnswer readSourceAnswer(const QString& body, const SearchSource& source, int httpStatus);

// The address a feed's link stands for: the http or https address in its
// "url" or "q" query parameter when it carries one (alert services' feeds
// send their readers through such links), else the link itself.
QString unwrappedLink(const QString& link);

// The http or https address in the first of the link's query parameters
// named that holds one, percent-decoded; "" when none does.
QString wrappedAddress(const QString& link, const QStringList& parameters);

// The parameters of the engines' own redirect links that hold the real
// address: "uddg", "u", "url", "q", "target", "dest", "to".
const QStringList& usualLinkParameters();

} // namespace qv
