#pragma once

#include "core/ResultGroups.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace qv {

class MainForm;

// What a notification says of one search: for each chosen group that holds
// pages, the pages per keyword with the first addresses; where the report
// is; and the scheduled runs that found the folder in use since the last
// notification.
struct SearchSummary
{
    struct KeywordPages
    {
        QString keyword;
        int count = 0;
        QStringList firstAddresses;
    };
    struct Group
    {
        ResultGroup group;
        QList<KeywordPages> keywords;
        int count() const;
    };

    QList<Group> groups;
    QString reportPath;        // "" when the report could not be written
    QStringList missedRuns;    // when each refused run began, as ISO 8601 local times
    QStringList unsentNotices; // what earlier runs could not send, with when (MissedRuns::unsent)

    static constexpr int AddressesPerKeyword = 5;

    // Nothing the user chose to hear of: no notification is sent.
    bool isEmpty() const { return groups.isEmpty() && missedRuns.isEmpty() && unsentNotices.isEmpty(); }
    QString title() const;
    // The counts per group and keyword, then the report: a desktop
    // notification's body.
    QString shortText() const;
    // shortText with the first addresses under each keyword: the e-mail and
    // Apprise body.
    QString text() const;
    // The same, for the user's command.
    QByteArray json() const;
};

// Reads the chosen groups' lists: a header entry ("**** keyword:", its twin
// the keyword) starts each keyword's pages.
SearchSummary summarizeSearch(const MainForm& form, const QList<ResultGroup>& chosen,
                              const QString& reportPath);

} // namespace qv
