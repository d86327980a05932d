#pragma once

#include "core/ElementValues.h"
#include "core/ListModel.h"

#include <QObject>

namespace qv {

// The named elements of the main window, each as a model named as the
// element. Every procedure reads and writes them here, at the moment it needs
// them; the window is a view of this object, and a headless run has none.
class MainForm : public QObject
{
    Q_OBJECT

public:
    explicit MainForm(QObject* parent = nullptr);

    // Sign In tab
    TextValue Text_name; // the user's name, kept in the settings
    TextValue Text1;     // the user's company, kept in the settings

    // Setup tab
    TextValue Text_trademark;                             // the keyword being typed, before it is added
    ListModel trademarks{QStringLiteral("trademarks")};   // the search keywords, one pass each
    TextValue site_to_add;                                // the additional site being typed
    ListModel spiderSites{QStringLiteral("spiderSites")}; // the additional sites to crawl; not kept
    TextValue spiderLevel;                                // the crawl depth's text: "", "1", "2" or "3"
    ListModel level1{QStringLiteral("level1")};           // the links found on the additional sites' pages
    ListModel level2{QStringLiteral("level2")};           // the links found one level further down

    // Newsgroups tab
    CheckValue checkNews; // 1: the newsgroup search is asked too; not kept

    // Preferences tab
    SliderValue timeOutAdjustSlider{1, 120, 20};    // the fetch time-out in seconds
    TextValue timeoutLabel{QStringLiteral("20")};   // the slider's read-out, as stored
    CheckValue IgnoreLinks;                         // 1: a keyword only inside markup does not count
    TextValue newexclude;                           // the excluded site being typed
    ListModel excluded{QStringLiteral("excluded")}; // sites whose pages are no candidates
    TextValue ProxyServer;                          // the proxy's host, as typed; "" fetches directly
    TextValue ProxyPort;                            // the proxy's port, as typed
    // The hidden twin lists: at each position of a result list, the excerpt
    // shown for its page, or the keyword at a keyword's header entry.
    ListModel listNewText{QStringLiteral("listNewText")};           // twin of listNew
    ListModel listCurrentText{QStringLiteral("listCurrentText")};   // twin of listCurrent
    ListModel listRemovedText{QStringLiteral("listRemovedText")};   // twin of listRemoved
    ListModel listReturnedText{QStringLiteral("listReturnedText")}; // twin of listReturned

    // Search tab
    ListModel results{QStringLiteral("results")}; // the candidates: keyword lines, each followed by its pages
    CheckValue killProg;                          // the hidden stop flag: 1 once Stop is pressed
    ProgressValue ProgressBar;                    // the search's progress

    // Results tab
    ListModel listNew{QStringLiteral("listNew")};           // New This Time: pages found for the first time
    ListModel listCurrent{QStringLiteral("listCurrent")};   // Still There: found before and now
    ListModel listRemoved{QStringLiteral("listRemoved")};   // Gone: found before, not now
    ListModel listReturned{QStringLiteral("listReturned")}; // Returned: gone before, found again
    TextValue textNew;                                      // the excerpt of the page selected in listNew
    TextValue textCurrent;                                  // ... in listCurrent
    TextValue textRemoved;                                  // ... in listRemoved
    TextValue textReturned;                                 // ... in listReturned
};

} // namespace qv
