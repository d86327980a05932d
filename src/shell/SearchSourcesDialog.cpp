/*
 * Edits the list of search sources in a table, one row for each source. The table is the working
 * copy: setRow() spreads a source over the cells, rowAt() gathers it again, and removing or moving
 * a row reads all rows, changes the list and fills the table anew. Try runs the selected row as it
 * stands in the table, saved or not, and m_trial is non-null while it runs, which holds back OK
 * and delays Cancel. Only accept() changes the store, once every row has passed its check.
 */
#include "shell/SearchSourcesDialog.h"

#include "session/CatalogueSources.h"
#include "settings/SettingsStore.h"
#include "settings/WebAccessSettings.h"
#include "shell/Dialogs.h"
#include "shell/SettingsWriting.h"
#include "shell/SourceTrial.h"
#include "shell/WidgetKit.h"
#include "sources/ReadySources.h"
#include "sources/StoredSources.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qv {

namespace {

// The order is that of the header labels in buildTable(). ColumnCount must stay last, as its value
// is the number of columns.
enum Column
{
    OnColumn,
    NameColumn,
    KindColumn,
    AddressColumn,
    KeywordColumn,
    ReadingColumn,
    ColumnCount
};

const QString SourcesNote = QStringLiteral(
    "The ready rows at the top are other people's services that, by their own documentation, answer "
    "without an account. They may change or refuse programs at any time: Try shows whether one answers "
    "today. \"Local metasearch\" asks your own metasearch on this machine (scripts/local-metasearch.sh "
    "start). An alert service delivers its results as a feed: add a Feed row with the alert's feed address "
    "(no {query} in it) and, under Keyword, the keyword it serves (blank: all). The rows named after search "
    "engines are the engines of the classic web, long gone, so they are off. Nothing is asked until you tick "
    "it.");

// What a new row shows: the local metasearch's address, an example of {query}.
const QString ExampleAddress = LocalMetasearchAddress;

QString kindHint(SourceKind kind)
{
    // A kind that matches no case gets an empty hint.
    switch (kind) {
    case SourceKind::ResultsPage:
        return QStringLiteral("A results page. Reading: the parameter of the engine's redirect links that "
                              "holds the real address (blank: uddg, u, url, q and the like).");
    case SourceKind::SearxngJson:
        return QStringLiteral("A SearXNG or searx instance's JSON answer (its address asks format=json).");
    case SourceKind::Feed:
        return QStringLiteral(
            "An RSS or Atom feed. With {query} it is asked for each keyword; an alert's feed "
            "address without {query} is fetched once per search, for the keyword under "
            "Keyword (blank: all).");
    case SourceKind::Json:
        return QStringLiteral("A JSON answer. Reading: where the list of results is, then where the address "
                              "is in each result, such as \"hits, url\" or \"data.children, data.url\".");
    }
    return {};
}

// The Reading column: a JSON row's two paths, a results page's parameter.
QString readingOf(const SearchSource& source)
{
    if (source.kind == SourceKind::Json) {
        // Without this test a row with neither path would show a lone comma. With only the address
        // path \"url\" the cell shows \", url\", which applyReading() splits back into an empty
        // list path and \"url\".
        const bool none = source.listPath.isEmpty() && source.addressPath.isEmpty();
        return none ? QString() : source.listPath + QStringLiteral(", ") + source.addressPath;
    }
    return source.kind == SourceKind::ResultsPage ? source.linkParameter : QString();
}

// The reverse of readingOf(), so source.kind must be set before the call. For the kinds that read
// nothing the text is ignored, and so is not kept when the rows are gathered.
void applyReading(SearchSource& source, const QString& reading)
{
    if (source.kind == SourceKind::Json) {
        // Only the first comma splits: \"data.children, data.url\" gives the two paths, and \"a,
        // b, c\" gives \"a\" and \"b, c\". Without a comma the whole text is the list path and the
        // address path is empty.
        const qsizetype comma = reading.indexOf(u',');
        source.listPath = (comma < 0 ? reading : reading.left(comma)).trimmed();
        source.addressPath = comma < 0 ? QString() : reading.mid(comma + 1).trimmed();
    } else if (source.kind == SourceKind::ResultsPage) {
        source.linkParameter = reading.trimmed();
    }
}

// Each item carries its SourceKind as data, and rowAt() reads that instead of the position, so the
// items may be reordered freely. Names count rows from 1.
QComboBox* kindChoice(SourceKind kind, int row)
{
    auto* choice = new QComboBox;
    choice->setObjectName(QStringLiteral("sourceKind%1").arg(row + 1));
    choice->setAccessibleName(QStringLiteral("Kind of row %1").arg(row + 1));
    choice->addItem(QStringLiteral("Results page"), int(SourceKind::ResultsPage));
    choice->addItem(QStringLiteral("SearXNG JSON"), int(SourceKind::SearxngJson));
    choice->addItem(QStringLiteral("Feed"), int(SourceKind::Feed));
    choice->addItem(QStringLiteral("JSON"), int(SourceKind::Json));
    choice->setCurrentIndex(choice->findData(int(kind)));
    return choice;
}

// Where the name cell keeps the row's description.
constexpr int DescriptionRole = Qt::UserRole + 1;

QTableWidgetItem* tickItem(bool enabled)
{
    auto* item = new QTableWidgetItem;
    // Setting the flags outright leaves out Qt::ItemIsEditable, so the cell can be ticked but not
    // typed in.
    item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setCheckState(enabled ? Qt::Checked : Qt::Unchecked);
    return item;
}

// A cell that was never filled has no item and counts as empty text.
QString itemText(const QTableWidget& table, int row, int column)
{
    const QTableWidgetItem* item = table.item(row, column);
    return item != nullptr ? item->text() : QString();
}

} // namespace

SearchSourcesDialog::SearchSourcesDialog(SettingsStore& store, MainForm& form, QWidget* parent)
    : QDialog(parent), m_store(store), m_form(form)
{
    setObjectName(QStringLiteral("searchSourcesDialog"));
    setWindowTitle(QStringLiteral("Search Sources"));
    setModal(true);
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    m_buttons->setObjectName(QStringLiteral("searchSourcesButtons"));
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    const LoadedSources loaded = loadSearchSources(store, defaultSearchSources());
    // Rows the settings file holds but that cannot be read are dropped by OK.
    QLabel* leftOut = kit::note(QStringLiteral("sourcesLeftOut"), loaded.problems.join(QLatin1Char('\n')));
    leftOut->setVisible(!loaded.problems.isEmpty());

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(kit::note(QStringLiteral("catalogueNote"), SourcesNote));
    layout->addWidget(leftOut);
    auto* tableRow = new QHBoxLayout;
    tableRow->addWidget(buildTable(), 1);
    tableRow->addWidget(buildRowButtons());
    layout->addLayout(tableRow, 1);
    m_rowHint = kit::note(QStringLiteral("sourceHint"), QString());
    layout->addWidget(m_rowHint);
    layout->addWidget(buildTryRow());
    m_tryResult = kit::note(QStringLiteral("tryResult"), QString());
    m_tryResult->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_tryResult);
    layout->addWidget(m_buttons);

    // The table, the hint and the result note must all exist by now, since a change of kind in any
    // row writes to the hint. The current-cell signal is connected afterwards, so filling the
    // table does not set it off.
    showRows(loaded.sources);
    connect(m_table, &QTableWidget::currentCellChanged, this, [this] { showRowHint(); });
    resize(960, 580);
}

// Defined here, where SourceTrial is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
SearchSourcesDialog::~SearchSourcesDialog() = default;

QWidget* SearchSourcesDialog::buildTable()
{
    m_table = new QTableWidget(0, ColumnCount);
    m_table->setObjectName(QStringLiteral("sourcesTable"));
    m_table->setAccessibleName(QStringLiteral("Search sources"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("On"), QStringLiteral("Name"), QStringLiteral("Kind"),
                                        QStringLiteral("Address"), QStringLiteral("Keyword"),
                                        QStringLiteral("Reading")});
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->verticalHeader()->setVisible(false);
    m_table->setWordWrap(false);
    m_table->setTextElideMode(Qt::ElideMiddle);
    QHeaderView* header = m_table->horizontalHeader();
    header->setSectionResizeMode(OnColumn, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(KindColumn, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(AddressColumn, QHeaderView::Stretch);
    m_table->setColumnWidth(NameColumn, 140);
    m_table->setColumnWidth(KeywordColumn, 90);
    m_table->setColumnWidth(ReadingColumn, 130);
    return m_table;
}

QWidget* SearchSourcesDialog::buildRowButtons()
{
    auto* buttons = new QWidget;
    auto* column = new QVBoxLayout(buttons);
    column->setContentsMargins(0, 0, 0, 0);
    // Makes one button and puts it next in the column, so the order of the calls below is the
    // order on screen. The action is a template parameter because each lambda has its own type.
    const auto add = [&](const QString& name, const QString& caption, auto action) {
        QPushButton* button = kit::button(name, caption);
        connect(button, &QPushButton::clicked, this, action);
        column->addWidget(button);
    };
    add(QStringLiteral("sourceAdd"), QStringLiteral("&Add"), [this] { addRow(); });
    column->addWidget(buildReadyButton());
    add(QStringLiteral("sourceRemove"), QStringLiteral("&Remove"), [this] { removeRow(); });
    add(QStringLiteral("sourceMoveUp"), QStringLiteral("Move &Up"), [this] { moveRow(-1); });
    add(QStringLiteral("sourceMoveDown"), QStringLiteral("Move &Down"), [this] { moveRow(1); });
    column->addStretch(1);
    return buttons;
}

QWidget* SearchSourcesDialog::buildReadyButton()
{
    QPushButton* ready = kit::button(QStringLiteral("sourceAddReady"), QStringLiteral("Add Read&y Row"));
    auto* menu = new QMenu(ready);
    const SearchSources rows = readySources();
    for (qsizetype index = 0; index < rows.size(); ++index) {
        // Copied, and captured by value below, because `rows` is gone by the time the user opens
        // the menu.
        const SearchSource row = rows.at(index);
        QAction* action = menu->addAction(row.name);
        action->setObjectName(QStringLiteral("readyRow%1").arg(index + 1));
        connect(action, &QAction::triggered, this, [this, row] { appendRow(row); });
    }
    ready->setMenu(menu);
    return ready;
}

QWidget* SearchSourcesDialog::buildTryRow()
{
    auto* tryRow = new QWidget;
    auto* layout = new QHBoxLayout(tryRow);
    layout->setContentsMargins(0, 0, 0, 0);
    m_query = new QLineEdit;
    m_query->setObjectName(QStringLiteral("tryQuery"));
    m_try = kit::button(QStringLiteral("sourceTry"), QStringLiteral("&Try"));
    connect(m_try, &QPushButton::clicked, this, &SearchSourcesDialog::trySelected);
    layout->addWidget(kit::caption(QStringLiteral("&Query:"), m_query));
    layout->addWidget(m_query, 1);
    layout->addWidget(m_try);
    return tryRow;
}

// Replaces the whole content. The row count comes first, as setRow() can only fill rows that
// exist. The table deletes the items and combo boxes it is given replacements for, and the new
// combo boxes are numbered by their present row.
void SearchSourcesDialog::showRows(const SearchSources& sources)
{
    m_table->setRowCount(int(sources.size()));
    for (int row = 0; row < sources.size(); ++row) {
        setRow(row, sources.at(row));
    }
}

void SearchSourcesDialog::setRow(int row, const SearchSource& source)
{
    m_table->setItem(row, OnColumn, tickItem(source.enabled));
    auto* name = new QTableWidgetItem(source.name);
    // The description has no column of its own, so it travels with the name cell; rowAt() takes it
    // from there, and without it a save would lose it.
    name->setData(DescriptionRole, source.description);
    m_table->setItem(row, NameColumn, name);
    QComboBox* kind = kindChoice(source.kind, row);
    // Connected after kindChoice() has set the starting kind, so filling a row does not refresh
    // the hint. The hint is for the current row, whichever box changed.
    connect(kind, &QComboBox::currentIndexChanged, this, [this] { showRowHint(); });
    m_table->setCellWidget(row, KindColumn, kind);
    m_table->setItem(row, AddressColumn, new QTableWidgetItem(source.addressTemplate));
    m_table->setItem(row, KeywordColumn, new QTableWidgetItem(source.keyword));
    m_table->setItem(row, ReadingColumn, new QTableWidgetItem(readingOf(source)));
}

// The selected row's own line, then what its kind reads.
void SearchSourcesDialog::showRowHint()
{
    const int row = m_table->currentRow();
    if (row < 0) {
        m_rowHint->clear();
        return;
    }
    // Read from the cells, so the hint follows a kind that was just changed and not yet saved.
    const SearchSource source = rowAt(row);
    const QString hint = kindHint(source.kind);
    m_rowHint->setText(source.description.isEmpty() ? hint : source.description + u'\n' + hint);
}

// The reverse of setRow(). Texts are trimmed, so stray blanks around a name or address are not
// saved. A missing tick counts as off, and a missing combo box leaves the kind at its default.
SearchSource SearchSourcesDialog::rowAt(int row) const
{
    SearchSource source;
    const QTableWidgetItem* tick = m_table->item(row, OnColumn);
    source.enabled = tick != nullptr && tick->checkState() == Qt::Checked;
    source.name = itemText(*m_table, row, NameColumn).trimmed();
    source.addressTemplate = itemText(*m_table, row, AddressColumn).trimmed();
    if (auto* choice = qobject_cast<QComboBox*>(m_table->cellWidget(row, KindColumn))) {
        source.kind = SourceKind(choice->currentData().toInt());
    }
    source.keyword = itemText(*m_table, row, KeywordColumn).trimmed();
    // Must follow the kind, which decides how the Reading text is split.
    applyReading(source, itemText(*m_table, row, ReadingColumn));
    if (const QTableWidgetItem* name = m_table->item(row, NameColumn)) {
        source.description = name->data(DescriptionRole).toString();
    }
    return source;
}

SearchSources SearchSourcesDialog::rows() const
{
    SearchSources sources;
    for (int row = 0; row < m_table->rowCount(); ++row) {
        sources << rowAt(row);
    }
    return sources;
}

void SearchSourcesDialog::addRow()
{
    appendRow(SearchSource{QString(), SourceKind::SearxngJson, ExampleAddress, true});
    // Opens the name cell of the row just added for typing, as the name is the part that starts
    // out empty.
    m_table->editItem(m_table->item(m_table->rowCount() - 1, NameColumn));
}

// The table must grow before setRow() can fill the new row. Selecting it also makes it the current
// row, which is the one that Try, Remove and the moves act on.
void SearchSourcesDialog::appendRow(const SearchSource& source)
{
    const int row = m_table->rowCount();
    m_table->setRowCount(row + 1);
    setRow(row, source);
    m_table->selectRow(row);
}

void SearchSourcesDialog::removeRow()
{
    const int row = m_table->currentRow();
    if (row >= 0) {
        SearchSources sources = rows();
        sources.removeAt(row);
        showRows(sources);
        // The row count is already the new one. Removing index 1 of five selects the row that
        // moved up into index 1; removing index 4 selects index 3. After the last remaining row
        // the result is -1, which selects nothing.
        m_table->selectRow(qMin(row, m_table->rowCount() - 1));
    }
}

// `step` is -1 for up and 1 for down. With no current row, or at either end, nothing happens; rows
// do not wrap round. The selection follows the row, so repeated clicks carry it further.
void SearchSourcesDialog::moveRow(int step)
{
    const int row = m_table->currentRow();
    const int target = row + step;
    if (row < 0 || target < 0 || target >= m_table->rowCount()) {
        return;
    }
    SearchSources sources = rows();
    sources.swapItemsAt(row, target);
    showRows(sources);
    m_table->selectRow(target);
}

void SearchSourcesDialog::trySelected()
{
    const int row = m_table->currentRow();
    if (row < 0) {
        m_tryResult->setText(QStringLiteral("Select the row to try."));
        return;
    }
    // Web access settings are loaded afresh for each Try. While run() waits, the callback shows
    // its progress in the result note.
    m_trial = std::make_unique<SourceTrial>(m_form, loadWebAccess(m_store),
                                            [this](const QString& status) { m_tryResult->setText(status); });
    // Must come before run(): a second click on Try during the wait would replace m_trial while
    // its run() is still under way.
    setTrying(true);
    const QString summary = m_trial->run(rowAt(row), m_query->text());
    setTrying(false);
    // Cleared before the dialog may close, since accept() and reject() both take a non-null
    // m_trial to mean that a Try is running.
    m_trial.reset();
    m_tryResult->setText(summary);
    // Cancel was pressed during the wait. The base class is called directly, as nothing is left to
    // stop.
    if (m_rejectAfterTry) {
        QDialog::reject();
    }
}

// Cancel stays enabled, because it is the way to end a Try that waits.
void SearchSourcesDialog::setTrying(bool trying)
{
    m_try->setEnabled(!trying);
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(!trying);
}

// Cancel while a Try waits ends the Try first; the dialog closes once it has.
void SearchSourcesDialog::reject()
{
    if (m_trial) {
        // Only noted here, as trySelected() is still inside run() and uses the dialog's members
        // once that returns. It sees the flag then and closes the dialog.
        m_rejectAfterTry = true;
        m_trial->stop();
        return;
    }
    QDialog::reject();
}

// Rows that are ticked off are checked too. It stops at the first problem, so several bad rows are
// reported one for each press of OK.
bool SearchSourcesDialog::sayFirstProblem()
{
    for (int row = 0; row < m_table->rowCount(); ++row) {
        const SearchSource source = rowAt(row);
        const QString problem = sourceProblem(source);
        if (problem.isEmpty()) {
            continue;
        }
        // The third row reads as Row 3 without a name and as Row 3, \"News\" with one. Passing
        // both values to a single arg() call keeps a \"%1\" inside a name from being replaced.
        const QString where =
            source.name.isEmpty()
                ? QStringLiteral("Row %1").arg(row + 1)
                : QStringLiteral("Row %1, \"%2\"").arg(QString::number(row + 1), source.name);
        // Selected before the message opens, so the row in question is already marked behind it.
        m_table->selectRow(row);
        Dialogs::message(this, QStringLiteral("%1: %2 Nothing was saved.").arg(where, problem), QString(),
                         MessageButtons::Ok);
        return true;
    }
    return false;
}

void SearchSourcesDialog::accept()
{
    // OK is disabled during a Try, but accept() can also be called directly, so the trial is
    // tested here as well.
    if (m_trial || sayFirstProblem()) {
        return;
    }
    // The table's rows go to the store first, then the store to disk. The dialog closes even when
    // the disk write fails: writeSettings() has told the user, and the store keeps the rows for
    // this run.
    saveSearchSources(m_store, rows());
    writeSettings(this, m_store);
    QDialog::accept();
}

} // namespace qv
