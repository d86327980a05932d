/*
 * Turns a page's timeline rows into text, HTML and an export folder, and reads kept copies back
 * from the evidence files. The dates and counts in both renderings come from the same helpers,
 * which rest on one test of whether a row shows the page as there and expect the rows oldest
 * first. An export gathers the compressed records of the rows' copies, writes them and the HTML,
 * and ends with a manifest of their hashes. Reading a copy goes from its file, offset and length
 * to checked gzip members, and from there to the response's head and body.
 */
#include "evidence/EvidenceExport.h"

#include "evidence/GzipMembers.h"
#include "evidence/WarcHead.h"
#include "evidence/WarcinfoRecords.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <algorithm>

namespace qv {

namespace {

// Outcomes are compared as the exact titles stored in the rows, so a title changed elsewhere would
// silently stop matching here.
bool isFind(const TimelineRow& row)
{
    return row.outcome == QLatin1String("New This Time") || row.outcome == QLatin1String("Returned");
}

bool isThere(const TimelineRow& row)
{
    return isFind(row) || row.outcome == QLatin1String("Still There");
}

QString dateText(const QDateTime& when)
{
    return when.isValid() ? when.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss 'UTC'"))
                          : QStringLiteral("never");
}

// Walks backwards to the last row where the page was there; Gone or unchecked rows after it do not
// move the time. Invalid when no row qualifies, which dateText() shows as "never".
QDateTime lastSeen(const QList<TimelineRow>& rows)
{
    for (auto row = rows.crbegin(); row != rows.crend(); ++row) {
        if (isThere(*row)) {
            return row->checkedAt;
        }
    }
    return {};
}

// What a row says besides its outcome: a changed excerpt, the reason, the copy.
QString rowNote(const TimelineRow& row, const QString& previousExcerpt)
{
    QStringList parts;
    // Until an earlier row has given an excerpt, previousExcerpt is null and nothing counts as
    // changed.
    if (isThere(row) && !previousExcerpt.isNull() && row.excerpt != previousExcerpt) {
        parts << QStringLiteral("excerpt changed");
    }
    if (!row.reason.isEmpty()) {
        parts << row.reason;
    }
    if (row.evidence) {
        parts << QStringLiteral("copy ") + row.evidence->recordId;
    }
    return parts.join(QStringLiteral("; "));
}

// QSaveFile writes to a temporary file and puts it in place at commit(), so a failed write leaves
// an older file of that name as it was. Returns "" when done, else the problem.
QString writeFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        return QStringLiteral("%1 could not be written (%2)").arg(path, file.errorString());
    }
    return {};
}

// What an export's records.warc.gz holds: each kept copy of the rows, oldest first, each after the
// warcinfo record it names where that one is not in the export yet.
struct ExportedRecords
{
    QByteArray members;
    QStringList warcinfoIds;        // in the order they stand
    QStringList missingWarcinfoIds; // named, but no longer in the evidence folder
};

// The first loop reads the copies and notes, for each evidence file, which warcinfo ids they name;
// warcinfoMembers() is then called once a file for all its ids, and the last loop joins the parts
// in row order. One copy that cannot be read fails the whole, with `out` still untouched.
QString collectRecords(const QString& evidenceFolder, const QList<TimelineRow>& rows, ExportedRecords& out)
{
    // The pointers lead into `rows`, which has to outlive this list. The bytes stay compressed, as
    // they stand in the evidence file.
    QList<std::pair<const EvidenceLocation*, QByteArray>> copies;
    QHash<QString, QSet<QByteArray>> wantedByFile;
    QHash<QString, qint64> lastOffsetByFile;
    for (const TimelineRow& row : rows) {
        if (!row.evidence) {
            continue;
        }
        const QByteArray kept = keptRecords(evidenceFolder, *row.evidence);
        if (kept.isEmpty()) {
            return QStringLiteral("the copy %1 could not be read from %2")
                .arg(row.evidence->recordId, row.evidence->file);
        }
        copies.append({&*row.evidence, kept});
        wantedByFile[row.evidence->file].insert(warcinfoIdOf(kept));
        lastOffsetByFile[row.evidence->file] =
            std::max(lastOffsetByFile.value(row.evidence->file), row.evidence->offset);
    }
    QHash<QString, QHash<QByteArray, QByteArray>> warcinfoByFile;
    for (auto wanted = wantedByFile.cbegin(); wanted != wantedByFile.cend(); ++wanted) {
        warcinfoByFile.insert(wanted.key(),
                              warcinfoMembers(QDir(evidenceFolder).filePath(wanted.key()), wanted.value(),
                                              lastOffsetByFile.value(wanted.key())));
    }
    for (const auto& [location, kept] : copies) {
        const QByteArray id = warcinfoIdOf(kept);
        const QString idText = QString::fromLatin1(id);
        // The first copy that names an id settles it as found or missing. Say copies A and B name
        // W1, which is found, and C names W2, which is not: members becomes W1 A B C, warcinfoIds
        // holds W1 and missingWarcinfoIds holds W2. A copy that names no record goes in alone.
        if (!id.isEmpty() && !out.warcinfoIds.contains(idText) && !out.missingWarcinfoIds.contains(idText)) {
            const QByteArray warcinfo = warcinfoByFile.value(location->file).value(id);
            if (warcinfo.isEmpty()) {
                out.missingWarcinfoIds << idText;
            } else {
                out.members += warcinfo;
                out.warcinfoIds << idText;
            }
        }
        // Gzip members may stand one after another in one file, so the compressed bytes are joined
        // without packing them again.
        out.members += kept;
    }
    return {};
}

} // namespace

QDateTime firstSeen(const QList<TimelineRow>& rows)
{
    for (const TimelineRow& row : rows) {
        if (isThere(row)) {
            return row.checkedAt;
        }
    }
    return {};
}

// Counts steps from there to Gone, not Gone rows. For New This Time, Could Not Be Checked, Gone,
// Gone the result is 1: the unchecked row leaves `there` true, the first Gone counts and clears
// it, and the second finds it false.
int timesGone(const QList<TimelineRow>& rows)
{
    int count = 0;
    bool there = false;
    for (const TimelineRow& row : rows) {
        if (row.outcome == QLatin1String("Gone") && there) {
            ++count;
        }
        if (row.outcome != QLatin1String("Could Not Be Checked")) {
            there = isThere(row);
        }
    }
    return count;
}

int timesReturned(const QList<TimelineRow>& rows)
{
    return int(std::count_if(rows.begin(), rows.end(), [](const TimelineRow& row) {
        return row.outcome == QLatin1String("Returned");
    }));
}

QString timelineText(const QString& address, const QList<TimelineRow>& rows)
{
    QString text = address + QLatin1Char('\n');
    text += QStringLiteral("First seen: %1\nLast seen: %2\nWent: %3, came back: %4\n")
                .arg(dateText(firstSeen(rows)), dateText(lastSeen(rows)))
                .arg(timesGone(rows))
                .arg(timesReturned(rows));
    // The excerpt of the last row where the page was there. Other rows leave it alone, so a page
    // that comes back is compared with how it was before it went.
    QString previous;
    for (const TimelineRow& row : rows) {
        const QString note = rowNote(row, previous);
        text += QStringLiteral("%1  %2%3\n")
                    .arg(dateText(row.checkedAt), row.outcome,
                         note.isEmpty() ? QString() : QStringLiteral("  (") + note + ')');
        if (isThere(row)) {
            previous = row.excerpt;
        }
    }
    return text;
}

QString timelineHtml(const QString& address, const QList<TimelineRow>& rows)
{
    QString html = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Timeline of %1"
                                  "</title></head><body>\n<h1>%1</h1>\n<p>First seen: %2<br>Last seen: %3<br>"
                                  "Went: %4, came back: %5</p>\n<table border=1>\n<tr><th>Checked</th>"
                                  "<th>Outcome</th><th>Excerpt</th><th>Note</th></tr>\n")
                       .arg(address.toHtmlEscaped(), dateText(firstSeen(rows)), dateText(lastSeen(rows)))
                       .arg(timesGone(rows))
                       .arg(timesReturned(rows));
    QString previous;
    for (const TimelineRow& row : rows) {
        // The four texts go in through one arg() call, so a "%1" inside an excerpt is not taken
        // for a placeholder.
        html += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td></tr>\n")
                    .arg(dateText(row.checkedAt), row.outcome.toHtmlEscaped(), row.excerpt.toHtmlEscaped(),
                         rowNote(row, previous).toHtmlEscaped());
        if (isThere(row)) {
            previous = row.excerpt;
        }
    }
    return html + QStringLiteral("</table>\n</body></html>\n");
}

// Unpacks the bytes only to check them; what it returns is still compressed. A range that ends
// inside a member, or fails gzip's own checksum, gives "".
QByteArray keptRecords(const QString& evidenceFolder, const EvidenceLocation& location)
{
    QFile file(QDir(evidenceFolder).filePath(location.file));
    if (!file.open(QIODevice::ReadOnly) || !file.seek(location.offset)) {
        return {};
    }
    const QByteArray bytes = file.read(location.length);
    QByteArray content;
    return bytes.size() == location.length && gunzipMembers(bytes, content) ? bytes : QByteArray();
}

KeptResponse keptResponse(const QString& evidenceFolder, const EvidenceLocation& location)
{
    QByteArray content;
    // gunzipMembers() takes empty input as success with no content, so a copy that could not be
    // read reaches responseOf() as an empty array.
    if (!gunzipMembers(keptRecords(evidenceFolder, location), content)) {
        return {};
    }
    const HttpMessage response = responseOf(content);
    return {response.head, response.body};
}

QByteArray keptBody(const QString& evidenceFolder, const EvidenceLocation& location)
{
    return keptResponse(evidenceFolder, location).body;
}

QString exportEvidence(const QString& evidenceFolder, const QString& address, const QList<TimelineRow>& rows,
                       const QString& target)
{
    // mkpath() also succeeds when the folder is already there; files of the same names in it are
    // then replaced.
    if (!QDir().mkpath(target)) {
        return QStringLiteral("the folder %1 could not be made").arg(target);
    }
    ExportedRecords records;
    // Runs before any file is written, so a copy that cannot be read leaves no half-made export
    // behind, only the folder.
    const QString problem = collectRecords(evidenceFolder, rows, records);
    if (!problem.isEmpty()) {
        return problem;
    }
    const QList<std::pair<QString, QByteArray>> files{
        {QStringLiteral("records.warc.gz"), records.members},
        {QStringLiteral("timeline.html"), timelineHtml(address, rows).toUtf8()},
    };
    QJsonArray manifest;
    // Each hash is taken over the same bytes that were just written. If a later file fails, the
    // earlier ones stay in the folder, but no new manifest is written.
    for (const auto& [name, bytes] : files) {
        const QString problem = writeFile(QDir(target).filePath(name), bytes);
        if (!problem.isEmpty()) {
            return problem;
        }
        manifest.append(QJsonObject{
            {QStringLiteral("file"), name},
            {QStringLiteral("bytes"), qint64(bytes.size())},
            {QStringLiteral("sha256"),
             QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex())}});
    }
    const QJsonObject document{
        {QStringLiteral("address"), address},
        {QStringLiteral("files"), manifest},
        {QStringLiteral("warcinfo"), QJsonArray::fromStringList(records.warcinfoIds)},
        {QStringLiteral("missingWarcinfo"), QJsonArray::fromStringList(records.missingWarcinfoIds)}};
    return writeFile(QDir(target).filePath(QStringLiteral("manifest.json")),
                     QJsonDocument(document).toJson(QJsonDocument::Indented));
}

// ASCII letters and digits stay, and each run of other characters becomes one dash: "a.b//c?d=1"
// gives "a-b-c-d-1". Letters outside ASCII count as other characters.
QString exportFolderName(const QString& address, const QDateTime& when)
{
    QString name;
    const QString withoutScheme = QString(address).remove(QRegularExpression(QStringLiteral("^[a-z]+://")));
    for (const QChar c : withoutScheme) {
        const bool plain = c.isLetterOrNumber() && c.unicode() < 128;
        if (plain || !name.endsWith(QLatin1Char('-'))) {
            name += plain ? c : QLatin1Char('-');
        }
    }
    // Only the address part is cut to 80 characters, so the time at the end always stays whole.
    return name.left(80) + when.toUTC().toString(QStringLiteral("-yyyyMMdd-HHmmss"));
}

} // namespace qv
