/*
 * Gathers the database failures of a search and words them as one message. Each recording method
 * files its page or keyword and then passes the reason to note, which keeps only the first. That
 * reason also serves as the sign that something failed.
 */
#include "verify/HistoryFailures.h"

namespace qv {

namespace {

QString pagesText(qsizetype count)
{
    return count == 1 ? QStringLiteral("1 page") : QStringLiteral("%1 pages").arg(count);
}

} // namespace

void HistoryFailures::clear()
{
    m_unread.clear();
    m_unstored.clear();
    m_cutWalks.clear();
    m_firstReason.clear();
}

void HistoryFailures::note(const QString& reason)
{
    if (m_firstReason.isEmpty()) {
        // The substitute text matters: with an empty reason stored, isEmpty() would deny the
        // failure and describe() would return "".
        m_firstReason = reason.isEmpty() ? QStringLiteral("unknown error") : reason;
    }
}

void HistoryFailures::unread(const QString& address, const QString& reason)
{
    m_unread.insert(address);
    note(reason);
}

void HistoryFailures::unstored(const QString& address, const QString& reason)
{
    m_unstored.insert(address);
    note(reason);
}

void HistoryFailures::walkCut(const QString& keyword, const QString& reason)
{
    // A list keeps the keywords in the order they failed, so repeats are kept out by hand.
    if (!m_cutWalks.contains(keyword)) {
        m_cutWalks << keyword;
    }
    note(reason);
}

qsizetype HistoryFailures::pages() const
{
    // The union counts a page in both sets once: unread a, b and unstored b, c make 3.
    return (m_unread + m_unstored).size();
}

QString HistoryFailures::describe(const QString& databaseName) const
{
    if (isEmpty()) {
        return {};
    }
    QStringList parts;
    if (!m_unread.isEmpty()) {
        parts << QStringLiteral("%1 could not be looked up and stand in no result group")
                     .arg(pagesText(m_unread.size()));
    }
    if (!m_unstored.isEmpty()) {
        parts << QStringLiteral(
                     "the changes of %1 were not stored, so the history keeps what it held of them")
                     .arg(pagesText(m_unstored.size()));
    }
    if (!m_cutWalks.isEmpty()) {
        parts << QStringLiteral("the stored pages of \"%1\" that the search no longer found were not all "
                                "moved to Gone")
                     .arg(m_cutWalks.join(QStringLiteral("\", \"")));
    }
    // Stays empty when only walks were cut, since those name keywords and not pages.
    const QString affected = pages() > 0 ? QStringLiteral(" for %1").arg(pagesText(pages())) : QString();
    // All four values go in through one arg() call, so a "%1" inside a reason or keyword is not
    // replaced.
    return QStringLiteral("The results database %1 failed%2 during the search (%3): %4.")
        .arg(databaseName, affected, m_firstReason, parts.join(QStringLiteral("; ")));
}

} // namespace qv
