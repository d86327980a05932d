/*
 * Keeps a list's texts, entry kinds and selection, and tells Qt views when rows change. Three
 * containers move together: m_entries and m_kinds share positions, while m_counts holds how often
 * each text occurs, so a change to the texts must reach all of them. A bad position throws before
 * anything is altered.
 */
#include "core/ListModel.h"

#include "core/StepFailure.h"

namespace qv {

ListModel::ListModel(const QString& name, QObject* parent) : QAbstractListModel(parent), m_name(name) {}

void ListModel::checkIndex(int index) const
{
    if (index < 0 || index >= count()) {
        throw StepFailure(FailureKind::OutOfRange,
                          QStringLiteral("%1 has no entry at position %2").arg(m_name).arg(index));
    }
}

QString ListModel::at(int index) const
{
    checkIndex(index);
    return m_entries.at(index);
}

EntryKind ListModel::kindAt(int index) const
{
    checkIndex(index);
    return m_kinds.at(index);
}

void ListModel::setKindAt(int index, EntryKind kind)
{
    checkIndex(index);
    // Views need no signal here, as data() does not show the kind.
    m_kinds[index] = kind;
}

void ListModel::append(const QString& entry, EntryKind kind)
{
    if (count() >= MaxEntries) {
        ++m_refused;
        throw StepFailure(FailureKind::ListFull, QStringLiteral("%1 is full").arg(m_name));
    }
    const int row = count();
    beginInsertRows(QModelIndex(), row, row);
    m_entries.append(entry);
    m_kinds.append(kind);
    ++m_counts[entry];
    endInsertRows();
}

// With two equal entries the count goes from 2 to 1 and contains() stays true. At 0 the key itself
// must go, because contains() looks only for the key. The entry must be in the list, since the
// lookup is not checked.
void ListModel::forget(const QString& entry)
{
    auto it = m_counts.find(entry);
    if (--it.value() == 0) {
        m_counts.erase(it);
    }
}

void ListModel::removeAt(int index)
{
    checkIndex(index);
    beginRemoveRows(QModelIndex(), index, index);
    forget(m_entries.at(index));
    m_entries.removeAt(index);
    m_kinds.removeAt(index);
    endRemoveRows();
    // With entry 3 selected, removing entry 1 moves the selection to 2, so it stays on the same
    // text.
    if (m_selected == index) {
        clearSelection();
    } else if (m_selected > index) {
        --m_selected;
        Q_EMIT selectionChanged(m_selected);
    }
}

void ListModel::replace(int index, const QString& entry)
{
    checkIndex(index);
    forget(m_entries.at(index));
    m_entries[index] = entry;
    // A keyword mark belonged to the old text and does not pass to the new one.
    m_kinds[index] = EntryKind::Plain;
    ++m_counts[entry];
    const QModelIndex changed = this->index(index);
    Q_EMIT dataChanged(changed, changed);
}

void ListModel::clear()
{
    // Done ahead of the early return, so that a list emptied by removals also loses its refusal
    // count.
    m_refused = 0;
    if (m_entries.isEmpty()) {
        return;
    }
    beginResetModel();
    m_entries.clear();
    m_kinds.clear();
    m_counts.clear();
    endResetModel();
    clearSelection();
}

void ListModel::select(int index)
{
    checkIndex(index);
    if (m_selected != index) {
        m_selected = index;
        Q_EMIT selectionChanged(index);
    }
}

void ListModel::clearSelection()
{
    if (m_selected != -1) {
        m_selected = -1;
        Q_EMIT selectionChanged(-1);
    }
}

int ListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant ListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= count() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) {
        return {};
    }
    return m_entries.at(index.row());
}

void ClearList(ListModel& list)
{
    list.clear();
}

} // namespace qv
