/*
 * Edits the search sources in a table that is itself the working copy. The constructor loads the
 * sources from the store and fills the rows; removing or moving a row reads the whole table back
 * with rows(), changes that list and fills the table again. Nothing is saved until accept() has
 * checked the rows. A Try runs inside trySelected() while window events still come through, so
 * m_trial being set is the sign by which accept() and reject() know that one is under way.
 */
#include "shell/SearchSourcesDialog.h"

#include "session/CatalogueSources.h"
#include "settings/SettingsStore.h"
#include "settings/WebAccessSettings.h"
#include "shell/Dialogs.h"
#include "shell/SettingsWriting.h"
#include "shell/SourceTrial.h"
#include "shell/WidgetKit.h"
#include "sources/StoredSources.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qv {

namespace {

// The order must match the header labels in buildTable(). ColumnCount stays last, so that it
// equals the number of columns before it, here 4.
enum Column
{
    OnColumn,
    NameColumn,
    KindColumn,
    AddressColumn,
    ColumnCount
};

const QString CatalogueNote = QStringLiteral(
    "The rows named after search engines are the engines of the classic web. Those services are long gone, "
    "so their rows are turned off. Add a SearXNG instance or a feed, tick it, and Try it.");

// The kind travels as each entry's data, so entries can be reordered without changing what rowAt()
// reads. Object and accessible names count from 1: row 0 gets sourceKind1. They are fixed when the
// box is made, so a row that changes place needs a new box to keep its number right.
QComboBox* kindChoice(SourceKind kind, int row)
{
    auto* choice = new QComboBox;
    choice->setObjectName(QStringLiteral("sourceKind%1").arg(row + 1));
    choice->setAccessibleName(QStringLiteral("Kind of row %1").arg(row + 1));
    choice->addItem(QStringLiteral("Results page"), int(SourceKind::ResultsPage));
    choice->addItem(QStringLiteral("SearXNG JSON"), int(SourceKind::SearxngJson));
    choice->addItem(QStringLiteral("Feed"), int(SourceKind::Feed));
    choice->setCurrentIndex(choice->findData(int(kind)));
    return choice;
}

// Qt::ItemIsEditable is left out, so the cell can be ticked but does not open a text editor as the
// name and address cells do.
QTableWidgetItem* tickItem(bool enabled)
{
    auto* item = new QTableWidgetItem;
    item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setCheckState(enabled ? Qt::Checked : Qt::Unchecked);
    return item;
}

// A cell that was never given an item has a null pointer in QTableWidget; it reads as empty text
// here.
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
    // accept() and reject() are virtual, so naming them through QDialog still reaches the
    // overrides below, with their checks.
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    const LoadedSources loaded = loadSearchSources(store, catalogueSources());
    // Rows the settings file holds but that cannot be read are dropped by OK.
    QLabel* leftOut = kit::note(QStringLiteral("sourcesLeftOut"), loaded.problems.join(QLatin1Char('\n')));
    leftOut->setVisible(!loaded.problems.isEmpty());

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(kit::note(QStringLiteral("catalogueNote"), CatalogueNote));
    layout->addWidget(leftOut);
    auto* tableRow = new QHBoxLayout;
    tableRow->addWidget(buildTable(), 1);
    tableRow->addWidget(buildRowButtons());
    layout->addLayout(tableRow, 1);
    layout->addWidget(buildTryRow());
    layout->addWidget(m_buttons);

    // Needs m_table, which buildTable() made above.
    showRows(loaded.sources);
    resize(760, 460);
}

// Defined here and not in the header, because the unique_ptr can delete a SourceTrial only where
// that type is complete; the header just declares its name.
SearchSourcesDialog::~SearchSourcesDialog() = default;

QWidget* SearchSourcesDialog::buildTable()
{
    m_table = new QTableWidget(0, ColumnCount);
    m_table->setObjectName(QStringLiteral("sourcesTable"));
    m_table->setAccessibleName(QStringLiteral("Search sources"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("On"), QStringLiteral("Name"), QStringLiteral("Kind"),
                                        QStringLiteral("Address template")});
    // Whole rows, one at a time: remove, move and Try each work on the single current row.
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->verticalHeader()->setVisible(false);
    m_table->setWordWrap(false);
    // Cutting long text in the middle keeps both the host at the start and the end of an address
    // template in sight.
    m_table->setTextElideMode(Qt::ElideMiddle);
    QHeaderView* header = m_table->horizontalHeader();
    header->setSectionResizeMode(OnColumn, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(KindColumn, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(AddressColumn, QHeaderView::Stretch);
    m_table->setColumnWidth(NameColumn, 130);
    return m_table;
}

QWidget* SearchSourcesDialog::buildRowButtons()
{
    auto* buttons = new QWidget;
    auto* column = new QVBoxLayout(buttons);
    column->setContentsMargins(0, 0, 0, 0);
    // The helper captures by reference, which is fine because it is called only before this
    // function returns. What stays connected is the action passed in, and that holds just the
    // dialog pointer.
    const auto add = [&](const QString& name, const QString& caption, auto action) {
        QPushButton* button = kit::button(name, caption);
        connect(button, &QPushButton::clicked, this, action);
        column->addWidget(button);
    };
    add(QStringLiteral("sourceAdd"), QStringLiteral("&Add"), [this] { addRow(); });
    add(QStringLiteral("sourceRemove"), QStringLiteral("&Remove"), [this] { removeRow(); });
    add(QStringLiteral("sourceMoveUp"), QStringLiteral("Move &Up"), [this] { moveRow(-1); });
    add(QStringLiteral("sourceMoveDown"), QStringLiteral("Move &Down"), [this] { moveRow(1); });
    column->addStretch(1);
    return buttons;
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
    m_tryResult = kit::note(QStringLiteral("tryResult"), QString());
    // Lets the user select the result with the mouse and copy it.
    m_tryResult->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(kit::caption(QStringLiteral("&Query:"), m_query));
    layout->addWidget(m_query);
    layout->addWidget(m_try);
    layout->addWidget(m_tryResult, 1);
    return tryRow;
}

// Setting the row count first cuts surplus rows or adds empty ones, then each remaining row is
// overwritten; the table deletes the items it replaces. With five rows shown and four sources
// given, the last row goes and rows 0 to 3 are filled anew. Callers select a row again afterwards,
// since the contents may have moved under the selection.
void SearchSourcesDialog::showRows(const SearchSources& sources)
{
    m_table->setRowCount(int(sources.size()));
    for (int row = 0; row < sources.size(); ++row) {
        setRow(row, sources.at(row));
    }
}

// The row must already exist, as setItem() does not add rows. The table takes ownership of the
// items and of the kind box. That box is a cell widget and not an item, so moving a row means
// carrying its values through a SearchSource.
void SearchSourcesDialog::setRow(int row, const SearchSource& source)
{
    m_table->setItem(row, OnColumn, tickItem(source.enabled));
    m_table->setItem(row, NameColumn, new QTableWidgetItem(source.name));
    m_table->setCellWidget(row, KindColumn, kindChoice(source.kind, row));
    m_table->setItem(row, AddressColumn, new QTableWidgetItem(source.addressTemplate));
}

// The reverse of setRow(), with name and address trimmed, so checks, trials and saving see the
// same text. A missing tick item counts as off, and without a kind box the source keeps its
// default kind.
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
    return source;
}

// The list follows the table from top to bottom, so the order on screen is the order that gets
// saved.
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
    const int row = m_table->rowCount();
    m_table->setRowCount(row + 1);
    // A new row starts ticked, as SearXNG JSON, with no name or address; the name cell is then
    // opened for typing. Left empty, it still goes through sourceProblem() on OK like the others.
    setRow(row, SearchSource{QString(), SourceKind::SearxngJson, QString(), true});
    m_table->selectRow(row);
    m_table->editItem(m_table->item(row, NameColumn));
}

void SearchSourcesDialog::removeRow()
{
    const int row = m_table->currentRow();
    if (row >= 0) {
        SearchSources sources = rows();
        sources.removeAt(row);
        showRows(sources);
        // Selects the row that moved up into the gap, or the new last one: removing row 4 of five
        // gives qMin(4, 3) = 3. When the only row goes, the result is -1 and nothing is selected.
        m_table->selectRow(qMin(row, m_table->rowCount() - 1));
    }
}

// A step of -1 moves up and 1 moves down. Nothing happens without a current row, for row 0 moving
// up (target -1) or for the last row moving down (target equal to the row count). The moved row
// stays selected, so repeated clicks carry it further.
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
    // Must be set before run(), because a Cancel that arrives during the wait looks at m_trial.
    // The web access settings are loaded anew for each Try.
    m_trial = std::make_unique<SourceTrial>(m_form, loadWebAccess(m_store),
                                            [this](const QString& status) { m_tryResult->setText(status); });
    setTrying(true);
    // Returns only when the trial has ended. The row is read before the wait starts, so edits made
    // meanwhile do not alter the source being asked.
    const QString summary = m_trial->run(rowAt(row), m_query->text());
    setTrying(false);
    m_trial.reset();
    m_tryResult->setText(summary);
    // Cancel was pressed during the wait. The trial is gone by now, so the dialog can close.
    if (m_rejectAfterTry) {
        QDialog::reject();
    }
}

// Try is disabled so that a second trial cannot replace the one running, and OK so that nothing is
// saved meanwhile. Cancel stays enabled, as it is the way to stop the wait.
void SearchSourcesDialog::setTrying(bool trying)
{
    m_try->setEnabled(!trying);
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(!trying);
}

// Cancel while a Try waits ends the Try first; the dialog closes once it has.
void SearchSourcesDialog::reject()
{
    // run() is still on the call stack beneath this call, so the dialog must not close yet. The
    // flag tells trySelected() to close it once run() has returned.
    if (m_trial) {
        m_rejectAfterTry = true;
        m_trial->stop();
        return;
    }
    QDialog::reject();
}

// Rows that are not ticked are checked too. The search stops at the first problem and selects its
// row, so the user meets one message per OK.
bool SearchSourcesDialog::sayFirstProblem()
{
    for (int row = 0; row < m_table->rowCount(); ++row) {
        const SearchSource source = rowAt(row);
        const QString problem = sourceProblem(source);
        if (problem.isEmpty()) {
            continue;
        }
        // The third row reads as Row 3 when unnamed, else with its name in quotes. Number and name
        // go in through one arg() call, so a name that contains %1 is not taken for a placeholder.
        const QString where =
            source.name.isEmpty()
                ? QStringLiteral("Row %1").arg(row + 1)
                : QStringLiteral("Row %1, \"%2\"").arg(QString::number(row + 1), source.name);
        m_table->selectRow(row);
        Dialogs::message(this, QStringLiteral("%1: %2 Nothing was saved.").arg(where, problem), QString(),
                         MessageButtons::Ok);
        return true;
    }
    return false;
}

// m_trial is tested first, so no problem message appears during a Try. The rows go into the store
// before it is written to disk, and the dialog closes even when that write fails, since
// writeSettings() has then told the user.
void SearchSourcesDialog::accept()
{
    if (m_trial || sayFirstProblem()) {
        return;
    }
    saveSearchSources(m_store, rows());
    writeSettings(this, m_store);
    QDialog::accept();
}

} // namespace qv
