/*
 * Describes the settings file's layout in constant tables that the code saving and restoring
 * settings looks up. A SettingKey is the index of its row, which holds the section, the key
 * pattern and the default, and the functions declared here turn that row into the texts the store
 * needs. Checks run at build time keep the rows in step with the enum and the sections. A second
 * table ties each persisted list's section to its MainForm member, so one loop can save or load
 * them all.
 */
#pragma once

#include "core/MainForm.h"

#include <QString>
#include <array>
#include <cstddef>
#include <string_view>

namespace qv {

// Every section and key of the settings file, with what a missing key reads
// as and what it means. Every reader and writer names its keys from here; a
// test checks the README's examples of the file against these tables.
//
// Patterns: a key "Name<k>" stands for one key per row k (from 1), "<k>" for
// the row number alone, "<engine>" for each engine tag (core/EngineHosts.h);
// section "<list>" for each of the persisted lists at the end of this file.

struct SettingsSectionInfo
{
    // Compared as plain text with the section of each key row, so "<list>" must be spelled the
    // same in both tables.
    std::string_view name;
    std::string_view meaning;
};

// A new section has to be added here before a key can use it, or the build stops. The order does
// not matter to that check.
inline constexpr std::array SettingsSections{
    SettingsSectionInfo{"Settings", "the Sign In and Preferences values and the main window's place"},
    SettingsSectionInfo{"Engines", "the search host of each engine and of the newsgroup search"},
    SettingsSectionInfo{"<list>", "one persisted list: its count and its entries in order"},
    SettingsSectionInfo{"WebAccess", "how the program reaches the web: classic or modern, CA, connections"},
    SettingsSectionInfo{"SearchSources", "the search sources of the modern web, one row each, in order"},
    SettingsSectionInfo{"PagesFoundBefore", "the modern web's built-in source of the pages found before"},
    SettingsSectionInfo{"Notifications",
                        "who hears of a search's changes (Apprise URLs are secrets, not here)"},
    SettingsSectionInfo{"Evidence", "the kept copies of the pages found and the page timeline"},
};

// The numbers start at 0 and serve as indexes into SettingKeys, so a new key needs its row at the
// same place in that table. The file stores names, not these numbers, so moving a key together
// with its row leaves existing files readable.
enum class SettingKey
{
    // [Settings]
    MainLeft,
    // The default has to be a number itself: the restore falls back to it when the stored text is
    // no finite single-precision number, and to 0 if the default cannot be read either.
    MainTop,
    MainWidth,
    MainHeight,
    Name,
    Company,
    // A stored text that is no whole number within the slider's range restores as the default,
    // which is read with toInt and so must be a whole number too.
    Timeout,
    // Only a number equal to 1 turns it on; 2 or a word restores as 0.
    IgnoreLinks,
    ProxyServer,
    ProxyPort,
    // [Engines]
    EngineHost,
    // [<list>]
    ListCount,
    // Entry k is the list's element k - 1. A missing entry loads as an empty text and still takes
    // its place: with a count of 3 and only keys 1 and 3 stored, the second element is empty.
    ListEntry,
    // [WebAccess]
    ModernWeb,
    ExtraCaFile,
    // The empty default lets a reader tell an unset value from a chosen one, which a default that
    // depends on the mode needs.
    Connections,
    // [SearchSources]
    SourceCount,
    // The row number goes into the key name, so row 2 of the sources is spread over Name2, Kind2,
    // Address2 and so on, all in one section.
    SourceName,
    SourceKind,
    SourceAddress,
    SourceOn,
    SourceKeyword,
    SourceListPath,
    SourceAddressPath,
    SourceLinkParameter,
    SourceAbout,
    // [PagesFoundBefore]
    PagesFoundBeforeOn,
    // [Notifications]
    NotifyGroups,
    NotifyDesktop,
    NotifyMailTo,
    NotifyMailFrom,
    NotifyCommand,
    NotifyTimeLimit,
    NotifyAppriseInKeyring,
    // [Evidence]
    EvidenceArchive,
    EvidenceKeep,
    // EvidenceSettings turns it into bytes by a 64-bit shift of 20: 1024 MiB gives 1073741824, and
    // the largest value, 1048576, gives 2 to the power 40, too much for 32 bits.
    EvidenceSizeBound,
};

struct SettingKeyInfo
{
    // settingInfo finds a row by its position and does not look at this; rowsFollowTheEnum
    // compares it with that position.
    SettingKey id;
    // For the two list keys this is the pattern "<list>", which settingSection returns unreplaced.
    // The store's list methods therefore take the real section as an argument.
    std::string_view section;
    // May hold one placeholder in angle brackets; settingKeyName replaces the first it finds.
    std::string_view key;
    std::string_view defaultValue; // what a missing key reads as
    std::string_view meaning;
};

// One row per SettingKey, in the enum's order.
inline constexpr std::array SettingKeys{
    // clang-format off
    SettingKeyInfo{SettingKey::MainLeft,    "Settings", "MainLeft",    "1000", "the main window's left edge in twips, as a single-precision number"},
    SettingKeyInfo{SettingKey::MainTop,     "Settings", "MainTop",     "1000", "the main window's top edge in twips"},
    SettingKeyInfo{SettingKey::MainWidth,   "Settings", "MainWidth",   "",     "its width in twips; written, never read: it opens 8040 wide"},
    SettingKeyInfo{SettingKey::MainHeight,  "Settings", "MainHeight",  "",     "its height in twips; written, never read: it opens 7215 high"},
    SettingKeyInfo{SettingKey::Name,        "Settings", "name",        "",     "the Sign In name (Text_name)"},
    SettingKeyInfo{SettingKey::Company,     "Settings", "company",     "",     "the Sign In company (Text1)"},
    SettingKeyInfo{SettingKey::Timeout,     "Settings", "timeout",     "20",   "the fetch time-out in whole seconds, 1 to 120 (timeOutAdjustSlider)"},
    SettingKeyInfo{SettingKey::IgnoreLinks, "Settings", "ignorelinks", "0",    "1: a keyword standing only inside markup does not count (IgnoreLinks)"},
    SettingKeyInfo{SettingKey::ProxyServer, "Settings", "ProxyServer", "",     "the proxy's host name or address, as typed; empty: no proxy"},
    SettingKeyInfo{SettingKey::ProxyPort,   "Settings", "ProxyPort",   "",     "the proxy's port, as typed"},

    SettingKeyInfo{SettingKey::EngineHost,  "Engines",  "<engine>",    "",     "the engine's search host, with an optional :port; empty: its own host"},

    SettingKeyInfo{SettingKey::ListCount,   "<list>",   "Items",       "0",    "how many entries the list holds; 0 or less: none"},
    SettingKeyInfo{SettingKey::ListEntry,   "<list>",   "<k>",         "",     "entry k, exactly as it stood in the list"},

    SettingKeyInfo{SettingKey::ModernWeb,   "WebAccess", "ModernWeb",   "0",   "1: fetch over HTTP/1.1 and https and ask the search sources"},
    SettingKeyInfo{SettingKey::ExtraCaFile, "WebAccess", "ExtraCaFile", "",    "a PEM file trusted besides the system's certificates"},
    SettingKeyInfo{SettingKey::Connections, "WebAccess", "Connections", "",    "pages fetched at once, 1 to 16; empty: 1 classic, 10 modern"},

    SettingKeyInfo{SettingKey::SourceCount,   "SearchSources", "Items",      "", "how many rows; missing: the ready rows, then the catalogue's engines, turned off"},
    SettingKeyInfo{SettingKey::SourceName,    "SearchSources", "Name<k>",    "", "row k's name, also its tag"},
    SettingKeyInfo{SettingKey::SourceKind,    "SearchSources", "Kind<k>",    "", "row k's kind: results-page, searxng-json, feed or json"},
    SettingKeyInfo{SettingKey::SourceAddress, "SearchSources", "Address<k>", "", "row k's address, {query} where the keyword goes; a feed's may have none"},
    SettingKeyInfo{SettingKey::SourceOn,      "SearchSources", "On<k>",      "0", "1: row k is asked"},
    SettingKeyInfo{SettingKey::SourceKeyword, "SearchSources", "Keyword<k>", "", "the keyword whose pass row k serves; empty: every keyword"},
    SettingKeyInfo{SettingKey::SourceListPath, "SearchSources", "ListPath<k>", "", "json: where the list of results is, members joined by \".\"; empty: the answer itself"},
    SettingKeyInfo{SettingKey::SourceAddressPath, "SearchSources", "AddressPath<k>", "", "json: where the address is inside each result, such as url"},
    SettingKeyInfo{SettingKey::SourceLinkParameter, "SearchSources", "LinkParameter<k>", "", "results page: the redirect links' parameter with the address; empty: the usual ones"},
    SettingKeyInfo{SettingKey::SourceAbout,   "SearchSources", "About<k>",   "", "row k's one line in Tools > Search Sources"},

    SettingKeyInfo{SettingKey::PagesFoundBeforeOn, "PagesFoundBefore", "On", "1", "0: the modern web does not check the pages found before again"},

    SettingKeyInfo{SettingKey::NotifyGroups,    "Notifications", "Groups",    "new returned", "the groups worth telling, their keys blank-separated"},
    SettingKeyInfo{SettingKey::NotifyDesktop,   "Notifications", "Desktop",   "1",  "0: no desktop notification"},
    SettingKeyInfo{SettingKey::NotifyMailTo,    "Notifications", "MailTo",    "",   "the address the summary is mailed to; empty: no mail"},
    SettingKeyInfo{SettingKey::NotifyMailFrom,  "Notifications", "MailFrom",  "",   "the mail's sender; empty: left to sendmail"},
    SettingKeyInfo{SettingKey::NotifyCommand,   "Notifications", "Command",   "",   "a command given the summary as JSON, split at blanks, \"quotes\" grouping"},
    SettingKeyInfo{SettingKey::NotifyTimeLimit, "Notifications", "TimeLimit", "30", "seconds each notifier may take, 1 to 600"},
    SettingKeyInfo{SettingKey::NotifyAppriseInKeyring, "Notifications", "AppriseInKeyring", "0", "1: the Apprise URLs were last kept in the desktop's keyring"},

    SettingKeyInfo{SettingKey::EvidenceArchive,   "Evidence", "Archive",      "",     "1: keep copies and the timeline, 0: not; empty: on in the modern mode only"},
    SettingKeyInfo{SettingKey::EvidenceKeep,      "Evidence", "Keep",         "finds-and-changes", "finds-and-changes, or every-confirmed-page"},
    SettingKeyInfo{SettingKey::EvidenceSizeBound, "Evidence", "SizeBoundMiB", "1024", "the evidence folder's bound in MiB, 1 to 1048576; the oldest months go first"},
    // clang-format on
};

namespace registry_checks {

// Swapping the rows of MainTop and MainWidth would put id 2 at index 1, and the check would fail
// there.
constexpr bool rowsFollowTheEnum()
{
    for (std::size_t i = 0; i < SettingKeys.size(); ++i) {
        if (static_cast<std::size_t>(SettingKeys[i].id) != i) {
            return false;
        }
    }
    return true;
}

constexpr bool sectionsAreListed()
{
    for (const SettingKeyInfo& row : SettingKeys) {
        bool listed = false;
        for (const SettingsSectionInfo& section : SettingsSections) {
            listed = listed || section.name == row.section;
        }
        // One key in an unlisted section is enough to fail, such as a row with a misspelled
        // section name.
        if (!listed) {
            return false;
        }
    }
    return true;
}

// Both checks are evaluated by the compiler in each source file that includes this header, so a
// table that fails them does not build.
static_assert(rowsFollowTheEnum(), "SettingKeys must hold one row per SettingKey, in the enum's order");
static_assert(sectionsAreListed(), "every key's section must be one of SettingsSections");

} // namespace registry_checks

// The key is not range-checked, so it must be an enumerator with a row. The reference points into
// the constant table and stays valid for the whole run.
const SettingKeyInfo& settingInfo(SettingKey key);
QString settingSection(SettingKey key);
// The key as stored: the pattern with <k> (or <engine>, <list>) replaced by `part`.
QString settingKeyName(SettingKey key, const QString& part = QString());
// Rows count from 1. A key without a placeholder ignores the number: Timeout with row 5 is still
// "timeout".
QString settingKeyName(SettingKey key, int row);
// The store returns this only for a missing key. A key present with nothing after "=" reads as
// empty, so "Groups=" gives "" and not "new returned".
QString settingDefault(SettingKey key);

// A list kept in the settings file, in the section named after it.
struct PersistedList
{
    // Renaming one cuts the program off from the entries already stored under the old name.
    const char* section;
    // A pointer to the member, not to a list, so the constant table works with whichever form is
    // passed: form.*list. persistedSection also searches by it, and the first row that matches
    // wins.
    ListModel MainForm::*list;
    const char* meaning;
};

// The eleven persisted lists, in the order they are read and written. Still
// There comes before New This Time: the order the file has always had.
inline constexpr std::array<PersistedList, 11> PersistedLists{{
    {"trademarks", &MainForm::trademarks, "the search keywords (Setup tab)"},
    {"excluded", &MainForm::excluded, "the excluded sites (Preferences tab)"},
    {"current_sites", &MainForm::listCurrent, "the Still There result list"},
    {"current_sites_text", &MainForm::listCurrentText, "its twin list: each page's excerpt"},
    {"new_sites", &MainForm::listNew, "the New This Time result list"},
    {"new_sites_text", &MainForm::listNewText, "its twin list"},
    {"removed_sites", &MainForm::listRemoved, "the Gone result list"},
    {"removed_sites_text", &MainForm::listRemovedText, "its twin list"},
    {"returned_sites", &MainForm::listReturned, "the Returned result list"},
    {"returned_sites_text", &MainForm::listReturnedText, "its twin list"},
    {"results", &MainForm::results, "the Search tab's candidate list of the last search"},
}};

// Saving and restoring both loop over this one table, so a list added to it is handled by both;
// the array's size of 11 has to grow with it.
inline const std::array<PersistedList, 11>& persistedLists()
{
    return PersistedLists;
}

// The section of one of the lists above.
QString persistedSection(ListModel MainForm::*list);

} // namespace qv
