#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QStringList>

namespace qv {

// What an entry stands for, besides its text. Only the candidate list uses
// it: the search marks the keyword lines it writes, so that verification
// never takes a page address for a keyword or a keyword for a page.
enum class EntryKind : quint8
{
    Plain,
    KeywordLine,
    // A keyword line whose pass got no answer from any search engine.
    UnansweredKeywordLine,
};

// A list box's entries: ordered, kept exactly as added (no trimming, no
// sorting, duplicates allowed), at most one entry selected. Positions count
// from 0. Membership tests are O(1) through a count of every distinct entry,
// kept in step with the entries.
class ListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    static constexpr int MaxEntries = 32767;

    explicit ListModel(const QString& name, QObject* parent = nullptr);

    QString name() const { return m_name; }
    int count() const { return static_cast<int>(m_entries.size()); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    const QStringList& entries() const { return m_entries; }

    // Throws OutOfRange for a position that holds no entry.
    QString at(int index) const;

    // Throws OutOfRange for a position that holds no entry.
    EntryKind kindAt(int index) const;
    void setKindAt(int index, EntryKind kind);

    // Throws ListFull when the list already holds MaxEntries entries; a
    // refused entry is counted (refusedAppends) until the list is cleared.
    void append(const QString& entry, EntryKind kind = EntryKind::Plain);
    int refusedAppends() const { return m_refused; }
    // Throws OutOfRange for a position that holds no entry.
    void removeAt(int index);
    void replace(int index, const QString& entry);
    void clear();

    // Exact comparison: letter case and every character count.
    bool contains(const QString& entry) const { return m_counts.contains(entry); }

    int selected() const { return m_selected; } // -1 when none is
    void select(int index);
    void clearSelection();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    void selectionChanged(int index);

private:
    void checkIndex(int index) const;
    void forget(const QString& entry);

    QString m_name;
    QStringList m_entries;
    QList<EntryKind> m_kinds;
    QHash<QString, int> m_counts;
    int m_refused = 0;
    int m_selected = -1;
};

// Removes every entry of the list.
void ClearList(ListModel& list);

} // namespace qv
