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
    TextValue Text_name;
    TextValue Text1; // the company field

    // Setup tab
    TextValue Text_trademark;
    ListModel trademarks{QStringLiteral("trademarks")};
    TextValue site_to_add;
    ListModel spiderSites{QStringLiteral("spiderSites")};
    TextValue spiderLevel; // the drop-down's text: "", "1", "2" or "3"
    ListModel level1{QStringLiteral("level1")}; // level1: the links found on the additional sites' pages
    ListModel level2{QStringLiteral("level2")}; // level2: the links found one level further down

    // Newsgroups tab
    CheckValue checkNews;

    // Preferences tab
    SliderValue timeOutAdjustSlider{1, 120, 20};
    TextValue timeoutLabel{QStringLiteral("20")}; // follows the slider
    CheckValue IgnoreLinks;
    TextValue newexclude;
    ListModel excluded{QStringLiteral("excluded")};
    TextValue ProxyServer;
    TextValue ProxyPort;
    ListModel listNewText{QStringLiteral("listNewText")};
    ListModel listCurrentText{QStringLiteral("listCurrentText")};
    ListModel listRemovedText{QStringLiteral("listRemovedText")};
    ListModel listReturnedText{QStringLiteral("listReturnedText")};

    // Search tab
    ListModel results{QStringLiteral("results")};
    CheckValue killProg;
    ProgressValue ProgressBar;

    // Results tab
    ListModel listNew{QStringLiteral("listNew")};
    ListModel listCurrent{QStringLiteral("listCurrent")};
    ListModel listRemoved{QStringLiteral("listRemoved")};
    ListModel listReturned{QStringLiteral("listReturned")};
    TextValue textNew;
    TextValue textCurrent;
    TextValue textRemoved;
    TextValue textReturned;
};

} // namespace qv
