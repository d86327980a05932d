/*
 * Checks the JSON and CSV forms of a form's results. Each case fills the paired lists of a
 * MainForm, in which a keyword's header entry precedes its pages, and hands the form to
 * resultsJson or resultsCsv. JSON is parsed by Qt and compared with documents built by hand from
 * the helpers here. CSV goes through python3's csv module, so the rows are judged by an
 * independent reader. The helpers turn a failed read into a value that matches no expected result,
 * so the comparison itself reports it.
 */
#include "report/ResultsExport.h"

#include "core/MainForm.h"
#include "core/PageListings.h"
#include "support/ResultsJsonFields.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;

namespace {

// One index of two parallel lists. The entries after a header belong to its keyword until the next
// header, so their order matters.
struct Entry
{
    QString address; // "" for a keyword's header entry
    QString text;    // the excerpt as stored, or the keyword at a header
};

// Appends once to each list per entry, which keeps the indexes of `pages` and `texts` in step. The
// lists are not cleared first.
void fill(ListModel& pages, ListModel& texts, const QList<Entry>& entries)
{
    for (const Entry& entry : entries) {
        // A header is marked in the address list only: keyword acme is stored as "**** acme:"
        // there and as plain "acme" in `texts`.
        pages.append(entry.address.isEmpty() ? QStringLiteral("**** ") + entry.text + QLatin1Char(':')
                                             : entry.address);
        texts.append(entry.text);
    }
}

// The page's fields; with `listings`, the sources that listed it too.
QJsonObject page(const QString& keyword, const QString& address, const QString& excerpt,
                 const PageListings* listings = nullptr, const QString& textField = QStringLiteral("excerpt"))
{
    QJsonObject fields{
        {QStringLiteral("keyword"), keyword}, {QStringLiteral("address"), address}, {textField, excerpt}};
    // Without listings the key is left out altogether, which is not the same as an empty array.
    // The sources are taken from the listings themselves, so a case that must pin their names has
    // to compare with literals as well.
    if (listings) {
        fields.insert(QStringLiteral("sources"),
                      QJsonArray::fromStringList(listings->sourcesOf(keyword, address)));
    }
    return fields;
}

// The count is taken from the array, so an expected group cannot contradict itself.
QJsonObject group(const QString& title, const QJsonArray& pages)
{
    return {{QStringLiteral("title"), title},
            {QStringLiteral("count"), static_cast<int>(pages.size())},
            {QStringLiteral("pages"), pages}};
}

// Broken JSON, or JSON whose top level is no object, gives an empty object, which then fails the
// comparisons of the caller.
QJsonObject parsed(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    return error.error == QJsonParseError::NoError && document.isObject() ? document.object() : QJsonObject();
}

// Two keywords in New This Time, one in Gone, none in Still There, a page
// of no keyword's header in Returned.
void fillForm(MainForm& form)
{
    // The five entries make two headers and three pages, two for acme and one for bolt. The first
    // excerpt is stored with escaped angles and must be exported with real ones; the bare
    // ampersand in the second must come through as it is.
    fill(form.listNew, form.listNewText,
         {{{}, QStringLiteral("acme")},
          {QStringLiteral("http://a.example/1"), QStringLiteral("an &lt;acme&gt; kettle")},
          {QStringLiteral("http://a.example/2"), QStringLiteral("acme & co")},
          {{}, QStringLiteral("bolt")},
          {QStringLiteral("http://b.example/"), QStringLiteral("bolt")}});
    // Headers alone: the group has to come out with a count of 0 and no pages.
    fill(form.listCurrent, form.listCurrentText,
         {{{}, QStringLiteral("acme")}, {{}, QStringLiteral("bolt")}});
    fill(form.listRemoved, form.listRemovedText,
         {{{}, QStringLiteral("bolt")},
          {QStringLiteral("http://gone.example/"), QStringLiteral("TM Removed from site")}});
    // With no header before it, this page is expected under an empty keyword.
    fill(form.listReturned, form.listReturnedText,
         {{QStringLiteral("http://back.example/"), QStringLiteral("back")}});
}

// The rows Python's csv module reads from the file, or one row saying why not.
QList<QStringList> readByPython(const QByteArray& csv)
{
    // Removed with its contents when the function returns, so python must have finished by then.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("results.csv"));
    QFile file(path);
    // A short write counts as a failure too; half a file could otherwise be read as a wrong
    // export.
    if (!file.open(QIODevice::WriteOnly) || file.write(csv) != csv.size()) {
        return {{QStringLiteral("<cannot write>")}};
    }
    // Flushes what QFile still buffers before another process opens the file.
    file.close();
    QProcess python;
    // newline='' leaves line breaks inside fields to the csv module. The two strict settings make
    // bad UTF-8 or malformed quoting raise an error, and so end in a non-zero exit code. The rows
    // come back as JSON, which json.dumps writes in plain ASCII, so the encoding of python's
    // output does not matter.
    python.start(
        QStandardPaths::findExecutable(QStringLiteral("python3")),
        {QStringLiteral("-c"),
         QStringLiteral("import csv, json, sys\n"
                        "with open(sys.argv[1], newline='', encoding='utf-8', errors='strict') as f:\n"
                        "    print(json.dumps(list(csv.reader(f, strict=True))))\n"),
         path});
    // The wait is in milliseconds. It also returns false when the process never started, as when
    // python3 is not found; the row then holds no error text between its brackets.
    if (!python.waitForFinished(30000) || python.exitCode() != 0) {
        return {{QStringLiteral("<python3: ") + QString::fromUtf8(python.readAllStandardError()) + u'>'}};
    }
    QList<QStringList> rows;
    // csv.reader yields nothing but strings, so toString loses nothing here.
    for (const QJsonValue& row : QJsonDocument::fromJson(python.readAllStandardOutput()).array()) {
        QStringList fields;
        for (const QJsonValue& field : row.toArray()) {
            fields << field.toString();
        }
        rows << fields;
    }
    return rows;
}

// The first row of the export; the rows below it keep this order of columns.
const QStringList CsvHeader{QStringLiteral("group"), QStringLiteral("keyword"), QStringLiteral("address"),
                            QStringLiteral("excerpt")};

} // namespace

class ResultsExportTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void jsonHoldsEachGroupsPagesUnderTheirKeywords_data()
    {
        QTest::addColumn<bool>("modernWeb");
        QTest::newRow("classic web: no sources") << false;
        QTest::newRow("modern web: the sources of each page") << true;
    }

    void jsonHoldsEachGroupsPagesUnderTheirKeywords()
    {
        QFETCH(bool, modernWeb);
        MainForm form;
        fillForm(form);
        PageListings listings;
        // Sources are kept by keyword and address together. The first acme page gets two, and
        // their order is checked further down.
        listings.add(QStringLiteral("acme"), QStringLiteral("http://a.example/1"), QStringLiteral("finder"));
        listings.add(QStringLiteral("acme"), QStringLiteral("http://a.example/1"),
                     QStringLiteral("Pages found before"));
        listings.add(QStringLiteral("bolt"), QStringLiteral("http://gone.example/"),
                     QStringLiteral("Pages found before"));
        // This address is in none of the form's lists; it serves the unchecked entry of the
        // outcome.
        listings.add(QStringLiteral("acme"), QStringLiteral("http://slow.example/"),
                     QStringLiteral("finder"));
        // Listed for another keyword: not this page's sources.
        listings.add(QStringLiteral("bolt"), QStringLiteral("http://a.example/2"), QStringLiteral("finder"));
        // Null asks for a document with no sources at all. Otherwise the outcome points at the
        // local `listings`, which must outlive the call to resultsJson.
        const PageListings* listed = modernWeb ? &listings : nullptr;
        // The values are given by position: unchecked pages as address, keyword and reason, then
        // warnings, exit status, listings, the searched flag, page histories and the report's
        // path. A new member in the middle would shift those after it.
        const SearchOutcome outcome{
            {{QStringLiteral("http://slow.example/"), QStringLiteral("acme"), QStringLiteral("time-out")}},
            {QStringLiteral("no search engine answered for bolt")},
            3,
            listed,
            true,
            {{QStringLiteral("http://a.example/1"),
              PageHistorySummary{QStringLiteral("urn:uuid:6f1c2a8e-0d4b-4c55-9d8e-1b2a3c4d5e6f"),
                                 QDateTime(QDate(2026, 12, 24), QTime(9, 30), Qt::UTC), 0, 0}}},
            QStringLiteral("/home/me/trade names/results.html")};
        // The one page with a history in the outcome, so the only one expected to carry the two
        // extra fields.
        QJsonObject kept = page(QStringLiteral("acme"), QStringLiteral("http://a.example/1"),
                                QStringLiteral("an <acme> kettle"), listed);
        kept.insert(QStringLiteral("record_id"),
                    QStringLiteral("urn:uuid:6f1c2a8e-0d4b-4c55-9d8e-1b2a3c4d5e6f"));
        // The time is built from hours and minutes in UTC, yet is expected with seconds and a
        // closing Z.
        kept.insert(QStringLiteral("first_seen"), QStringLiteral("2026-12-24T09:30:00Z"));

        const QJsonObject document = parsed(resultsJson(form, outcome));

        // The whole document is compared, so an extra or missing key fails as much as a wrong
        // value. The order of keys does not count in a QJsonObject, but the order of pages in an
        // array does.
        const QJsonObject expected{
            {QStringLiteral("format_version"), 1},
            {QStringLiteral("searched"), true},
            {QStringLiteral("groups"),
             QJsonObject{
                 {QStringLiteral("new"),
                  group(QStringLiteral("New This Time"),
                        {kept,
                         page(QStringLiteral("acme"), QStringLiteral("http://a.example/2"),
                              QStringLiteral("acme & co"), listed),
                         page(QStringLiteral("bolt"), QStringLiteral("http://b.example/"),
                              QStringLiteral("bolt"), listed)})},
                 {QStringLiteral("still_there"), group(QStringLiteral("Still There"), {})},
                 {QStringLiteral("gone"),
                  group(QStringLiteral("Gone"),
                        {page(QStringLiteral("bolt"), QStringLiteral("http://gone.example/"),
                              QStringLiteral("TM Removed from site"), listed)})},
                 {QStringLiteral("returned"),
                  group(QStringLiteral("Returned"), {page(QString(), QStringLiteral("http://back.example/"),
                                                          QStringLiteral("back"), listed)})}}},
            {QStringLiteral("unchecked"),
             QJsonArray{page(QStringLiteral("acme"), QStringLiteral("http://slow.example/"),
                             QStringLiteral("time-out"), listed, QStringLiteral("reason"))}},
            {QStringLiteral("warnings"), QJsonArray{QStringLiteral("no search engine answered for bolt")}},
            {QStringLiteral("exit_status"), 3},
            {QStringLiteral("report"), QStringLiteral("/home/me/trade names/results.html")}};
        QCOMPARE(document, expected);
        if (modernWeb) {
            const QJsonObject first = document.value(u"groups").toObject().value(u"new").toObject();
            // `expected` took its sources from the same listings, so only these literals pin the
            // names and their order.
            QCOMPARE(first.value(u"pages").toArray().at(0).toObject().value(u"sources").toArray(),
                     (QJsonArray{QStringLiteral("finder"), QStringLiteral("Pages found before")}));
            // Every field a full document holds is in the documented table, and
            // every documented field is in it.
            QCOMPARE(qv::test::resultsFieldsOf(document), qv::test::documentedResultsFields());
        } else {
            // A classic document may lack documented fields but may not hold undocumented ones, so
            // each field is looked up instead of comparing the two sets.
            for (const QString& field : qv::test::resultsFieldsOf(document)) {
                QVERIFY2(qv::test::documentedResultsFields().contains(field), qPrintable(field));
                QVERIFY2(!field.endsWith(QLatin1String(".sources")), qPrintable(field));
            }
        }
    }

    void anEmptyFormStillHasEveryGroup()
    {
        MainForm form;
        const QJsonObject document = parsed(resultsJson(form, {}));
        // QJsonObject sorts its keys, so this is alphabetical order and says nothing about the
        // order of the groups in the form.
        QCOMPARE(document.value(QStringLiteral("groups")).toObject().keys(),
                 (QStringList{QStringLiteral("gone"), QStringLiteral("new"), QStringLiteral("returned"),
                              QStringLiteral("still_there")}));
        for (const QJsonValue& each : document.value(QStringLiteral("groups")).toObject()) {
            // With -1 as the fallback, a count that is missing or is no number cannot pass for 0.
            QCOMPARE(each.toObject().value(QStringLiteral("count")).toInt(-1), 0);
            QCOMPARE(each.toObject().value(QStringLiteral("pages")).toArray(), QJsonArray());
        }
        QCOMPARE(document.value(QStringLiteral("unchecked")).toArray(), QJsonArray());
        QCOMPARE(document.value(QStringLiteral("exit_status")).toInt(-1), 0);
    }

    // A history written before such addresses were refused may hold a lone
    // surrogate; the document names a character in its place.
    void jsonHoldsNoLoneSurrogate()
    {
        MainForm form;
        // 0xD800 is the first half of a surrogate pair, and the "x" after it cannot be the second
        // half, so the string has no valid UTF-8 form.
        const QString lone = QStringLiteral("http://a.example/") + QChar(0xD800) + QStringLiteral("x");
        fill(form.listNew, form.listNewText, {{{}, QStringLiteral("acme")}, {lone, QStringLiteral("acme")}});
        // The same address goes into an unchecked page and a warning, besides the page list, since
        // each reaches the document by its own field.
        const SearchOutcome outcome{
            {{lone, QStringLiteral("acme"), QStringLiteral("time-out")}}, {QStringLiteral("at ") + lone}, 0, nullptr, true, {}, {}};

        const QByteArray json = resultsJson(form, outcome);

        // An escape may be written with upper or lower case hex digits, hence toLower. The check
        // after it covers the other way out, a surrogate put into the file as raw bytes.
        QVERIFY2(!json.toLower().contains("\\ud800"), json.constData());
        QVERIFY(QUtf8StringView(json).isValidUtf8());
        // U+FFFD takes the place of the surrogate alone; the "x" behind it must survive.
        const QString shown = QStringLiteral("http://a.example/\ufffdx");
        const QJsonObject document = parsed(json);
        const QJsonArray pages = document.value(QStringLiteral("groups"))
                                     .toObject()
                                     .value(QStringLiteral("new"))
                                     .toObject()
                                     .value(QStringLiteral("pages"))
                                     .toArray();
        QCOMPARE(pages.size(), 1);
        QCOMPARE(pages.at(0).toObject().value(QStringLiteral("address")).toString(), shown);
        QCOMPARE(document.value(QStringLiteral("unchecked"))
                     .toArray()
                     .at(0)
                     .toObject()
                     .value(QStringLiteral("address"))
                     .toString(),
                 shown);
        QCOMPARE(document.value(QStringLiteral("warnings")).toArray().at(0).toString(),
                 QStringLiteral("at ") + shown);
    }

    void csvReadsBackAsItWent_data()
    {
        // The first two columns are what the form holds, the last two what python must read. They
        // differ just where the export changes text: escaped angles and guarded formulas.
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QString>("storedExcerpt");
        QTest::addColumn<QString>("readKeyword");
        QTest::addColumn<QString>("readExcerpt");
        // The stored excerpt already holds doubled quotes. They must come back doubled, which
        // fails if the writer takes them for quoting already done.
        QTest::newRow("quotes") << "\"acme\""
                                << "say \"\"acme\"\" \""
                                << "\"acme\""
                                << "say \"\"acme\"\" \"";
        QTest::newRow("commas") << "acme, inc."
                                << "a,b,,c,"
                                << "acme, inc."
                                << "a,b,,c,";
        // All three kinds of line break in one field; none may be turned into another or end the
        // row.
        QTest::newRow("line breaks") << "acme"
                                     << "one\ntwo\r\nthree\rfour"
                                     << "acme"
                                     << "one\ntwo\r\nthree\rfour";
        QTest::newRow("non-ASCII") << "Grüße"
                                   << "日本の Grüße — 😀"
                                   << "Grüße"
                                   << "日本の Grüße — 😀";
        QTest::newRow("escaped angles") << "acme"
                                        << "&lt;b&gt;acme&lt;/b&gt;"
                                        << "acme"
                                        << "<b>acme</b>";
        QTest::newRow("empty excerpt") << "acme"
                                       << ""
                                       << "acme"
                                       << "";
        QTest::newRow("blanks kept") << " acme "
                                     << "  two  "
                                     << " acme "
                                     << "  two  ";
        // A spreadsheet would run text that starts with "=" as a formula. The apostrophe put
        // before it makes it text: =acme is read back as '=acme. Keyword and excerpt are both
        // guarded.
        QTest::newRow("formula guarded") << "=acme"
                                         << "=HYPERLINK(\"http://x\")"
                                         << "'=acme"
                                         << "'=HYPERLINK(\"http://x\")";
        QTest::newRow("plus, minus, at") << "+acme"
                                         << "-2+3"
                                         << "'+acme"
                                         << "'-2+3";
        QTest::newRow("at sign") << "acme"
                                 << "@SUM(A1)"
                                 << "acme"
                                 << "'@SUM(A1)";
        // A leading tab is guarded like the formula signs.
        QTest::newRow("tab first") << "acme"
                                   << "\tx"
                                   << "acme"
                                   << "'\tx";
        // Only the first character decides, so a=b stays unguarded.
        QTest::newRow("= later is text") << "acme"
                                         << "a=b"
                                         << "acme"
                                         << "a=b";
    }

    void csvReadsBackAsItWent()
    {
        QFETCH(QString, keyword);
        QFETCH(QString, storedExcerpt);
        QFETCH(QString, readKeyword);
        QFETCH(QString, readExcerpt);
        MainForm form;
        // The comma and the quotes make the address need quoting in every row of the table,
        // whatever the excerpt holds.
        const QString address = QStringLiteral("http://a.example/?q=1,2&r=\"x\"");
        fill(form.listCurrent, form.listCurrentText, {{{}, keyword}, {address, storedExcerpt}});
        // A row after the tested one shows that the tested field ended where it should; a quote
        // left open would swallow it.
        fill(form.listReturned, form.listReturnedText,
             {{{}, QStringLiteral("bolt")}, {QStringLiteral("http://b/"), QStringLiteral("b")}});

        // Four list entries give two rows below the header, as keyword headers make none of their
        // own. Pages from listCurrent are named still_there.
        const QList<QStringList> expected{CsvHeader,
                                          {QStringLiteral("still_there"), readKeyword, address, readExcerpt},
                                          {QStringLiteral("returned"), QStringLiteral("bolt"),
                                           QStringLiteral("http://b/"), QStringLiteral("b")}};
        QCOMPARE(readByPython(resultsCsv(form)), expected);
    }

    void csvOfTheFullFormKeepsTheGroupsOrder()
    {
        MainForm form;
        fillForm(form);
        const QList<QStringList> rows = readByPython(resultsCsv(form));
        QStringList groups;
        for (const QStringList& row : rows) {
            // value(0) gives an empty string for an empty row, where at(0) would be out of range.
            groups << row.value(0);
        }
        // fillForm gives three new pages, none still there, one gone and one returned; with the
        // header that makes six rows. The first "group" is the column's name.
        QCOMPARE(groups,
                 (QStringList{QStringLiteral("group"), QStringLiteral("new"), QStringLiteral("new"),
                              QStringLiteral("new"), QStringLiteral("gone"), QStringLiteral("returned")}));
        // The comparison above leaves the function when it fails, so index 1 exists here. It is
        // the first row below the header.
        QCOMPARE(rows.at(1),
                 (QStringList{QStringLiteral("new"), QStringLiteral("acme"),
                              QStringLiteral("http://a.example/1"), QStringLiteral("an <acme> kettle")}));
    }
};

// Runs on a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(ResultsExportTest)
#include "ResultsExportTest.moc"
