#pragma once

#include <QString>

namespace qv {

// The object name of every widget, menu and window of the main window, the
// splash and the About box, one each, with its role. The widgets are made
// with these names, and the window tests find them by the same names; the
// element each one shows is declared in core/MainForm.h. The dialogs of the
// Tools menu name their own widgets in their files.
namespace objectNames {

// --- The main window (MainWindow) ---
// the main window itself
inline const QString frmMain = QStringLiteral("frmMain");
// the tab control holding the window's six tabs
inline const QString SSTab1 = QStringLiteral("SSTab1");
// the status bar: status text, date and time
inline const QString StatusBar = QStringLiteral("StatusBar");
// the status bar's text panel, which the search writes to
inline const QString panelStatus = QStringLiteral("panelStatus");
// the status bar's self-updating date
inline const QString panelDate = QStringLiteral("panelDate");
// the status bar's self-updating time
inline const QString panelTime = QStringLiteral("panelTime");

// --- The menus (MainWindow) ---
// File
inline const QString mnuFile = QStringLiteral("mnuFile");
// File > New Session: empties the result groups and the candidate list
inline const QString mnuNewSession = QStringLiteral("mnuNewSession");
// File > Save Results Page: a copy of the report
inline const QString mnuSaveResults = QStringLiteral("mnuSaveResults");
// File > Export Results: the groups as JSON or CSV
inline const QString mnuExportResults = QStringLiteral("mnuExportResults");
// File > Clear Database: forgets the history
inline const QString mnuClearDatabase = QStringLiteral("mnuClearDatabase");
// File > Exit: saves the settings and closes the window
inline const QString mnuExit = QStringLiteral("mnuExit");
// View
inline const QString mnuView = QStringLiteral("mnuView");
// View > Status Bar, checked while the status bar shows
inline const QString mnuStatusBar = QStringLiteral("mnuStatusBar");
// View > Refresh: repaints the lists
inline const QString mnuRefresh = QStringLiteral("mnuRefresh");
// Tools, the menu of the dialogs beside the six tabs
inline const QString mnuTools = QStringLiteral("mnuTools");
// Tools > Web Access...
inline const QString mnuWebAccess = QStringLiteral("mnuWebAccess");
// Tools > Search Sources...
inline const QString mnuSearchSources = QStringLiteral("mnuSearchSources");
// Tools > Schedule...
inline const QString mnuSchedule = QStringLiteral("mnuSchedule");
// Tools > Notifications...
inline const QString mnuNotifications = QStringLiteral("mnuNotifications");
// Tools > Evidence...: whether and where the evidence archive is kept
inline const QString mnuEvidence = QStringLiteral("mnuEvidence");
// Tools > Page Evidence...: what the archive holds of one page
inline const QString mnuPageEvidence = QStringLiteral("mnuPageEvidence");
// Help
inline const QString mnuHelp = QStringLiteral("mnuHelp");
// Help > Help..: the online help page
inline const QString mnuHelpContents = QStringLiteral("mnuHelpContents");
// Help > About Quorvane..
inline const QString mnuAbout = QStringLiteral("mnuAbout");

// --- Sign In tab (SignInTab) ---
// the tab
inline const QString tabSignIn = QStringLiteral("tabSignIn");
// the welcome line above the boxes
inline const QString welcomeHeading = QStringLiteral("welcomeHeading");
// the name box, MainForm::Text_name
inline const QString Text_name = QStringLiteral("Text_name");
// the company box, MainForm::Text1
inline const QString Text1 = QStringLiteral("Text1");
// the tab's help text
inline const QString helpSignIn = QStringLiteral("helpSignIn");

// --- Setup tab (SetupTab) ---
// the tab
inline const QString tabSetup = QStringLiteral("tabSetup");
// the keyword entry box, MainForm::Text_trademark
inline const QString Text_trademark = QStringLiteral("Text_trademark");
// the arrow button that adds the entry box's text to the keyword list
inline const QString listadd = QStringLiteral("listadd");
// Remove Keyword: removes the selected keyword
inline const QString listremove = QStringLiteral("listremove");
// the help text under the keyword box
inline const QString helpKeywords = QStringLiteral("helpKeywords");
// the additional site entry box, MainForm::site_to_add
inline const QString site_to_add = QStringLiteral("site_to_add");
// Add Site: adds the entry box's text to the additional sites
inline const QString Command4 = QStringLiteral("Command4");
// Remove Site: removes the selected additional site
inline const QString Command5 = QStringLiteral("Command5");
// the crawl depth drop-down, MainForm::spiderLevel
inline const QString spiderLevel = QStringLiteral("spiderLevel");
// the help text under the additional sites
inline const QString helpAdditionalSites = QStringLiteral("helpAdditionalSites");

// --- Newsgroups tab (NewsgroupsTab) ---
// the tab
inline const QString tabNewsgroups = QStringLiteral("tabNewsgroups");
// Search Newsgroups, MainForm::checkNews
inline const QString checkNews = QStringLiteral("checkNews");
// the tab's help text
inline const QString helpNewsgroups = QStringLiteral("helpNewsgroups");

// --- Preferences tab (PreferencesTab) ---
// the tab
inline const QString tabPreferences = QStringLiteral("tabPreferences");
// the frame of the time-out
inline const QString frameTimeout = QStringLiteral("frameTimeout");
// the time-out slider, MainForm::timeOutAdjustSlider
inline const QString timeOutAdjustSlider = QStringLiteral("timeOutAdjustSlider");
// the slider's read-out, MainForm::timeoutLabel
inline const QString timeoutLabel = QStringLiteral("timeoutLabel");
// the time-out's help text
inline const QString helpTimeout = QStringLiteral("helpTimeout");
// the frame of the Ignore Links filter
inline const QString frameFilter = QStringLiteral("frameFilter");
// Ignore Links, MainForm::IgnoreLinks
inline const QString IgnoreLinks = QStringLiteral("IgnoreLinks");
// the filter's help text
inline const QString helpFilter = QStringLiteral("helpFilter");
// the excluded site entry box, MainForm::newexclude
inline const QString newexclude = QStringLiteral("newexclude");
// adds the entry box's text to the excluded sites
inline const QString exclude_add = QStringLiteral("exclude_add");
// Remove Site: removes the selected excluded site
inline const QString exclude_remove = QStringLiteral("exclude_remove");
// the excluded sites' help text
inline const QString helpExclusions = QStringLiteral("helpExclusions");
// the frame of the proxy server and port
inline const QString frameProxy = QStringLiteral("frameProxy");
// the proxy server box, MainForm::ProxyServer
inline const QString ProxyServer = QStringLiteral("ProxyServer");
// the proxy port box, MainForm::ProxyPort
inline const QString ProxyPort = QStringLiteral("ProxyPort");

// --- Search tab (SearchTab) ---
// the tab
inline const QString tabSearch = QStringLiteral("tabSearch");
// Start Search, disabled while a search runs
inline const QString Command1 = QStringLiteral("Command1");
// Stop, shown only while a search runs; it raises MainForm::killProg
inline const QString Command3 = QStringLiteral("Command3");
// the clip that plays while the engines are asked
inline const QString searchAnim = QStringLiteral("searchAnim");
// the clip that plays while the candidate pages are verified
inline const QString Animation2 = QStringLiteral("Animation2");
// the hidden stop flag, MainForm::killProg
inline const QString killProg = QStringLiteral("killProg");
// the progress bar, MainForm::ProgressBar
inline const QString ProgressBar = QStringLiteral("ProgressBar");
// the progress caption, repainted at once at each step
inline const QString ProgressLabel = QStringLiteral("ProgressLabel");

// --- Results tab (ResultsTab; each group's panel and excerpt box are named in core/ResultGroups.cpp) ---
// the tab
inline const QString tabResults = QStringLiteral("tabResults");
// the frame around the result groups
inline const QString frameResults = QStringLiteral("frameResults");
// the strip of the four result groups
inline const QString TabStrip2 = QStringLiteral("TabStrip2");
// the stacked panels, one per group, that the strip switches
inline const QString resultPanels = QStringLiteral("resultPanels");
// View Full Report: opens the report in the browser
inline const QString Command2 = QStringLiteral("Command2");

// --- The splash (SplashWindow) ---
// the splash window shown while the main window is made
inline const QString frmSplash = QStringLiteral("frmSplash");
// its picture
inline const QString imgLogo = QStringLiteral("imgLogo");
// the product's name
inline const QString lblProductName = QStringLiteral("lblProductName");
// the system the program runs on
inline const QString lblPlatform = QStringLiteral("lblPlatform");
// the version, on the splash and in the About box
inline const QString lblVersion = QStringLiteral("lblVersion");
// the maker's name
inline const QString lblCompany = QStringLiteral("lblCompany");
// the copyright line
inline const QString lblCopyright = QStringLiteral("lblCopyright");

// --- The About box (AboutDialog) ---
// the About box
inline const QString frmAbout = QStringLiteral("frmAbout");
// its icon
inline const QString picIcon = QStringLiteral("picIcon");
// its title
inline const QString lblTitle = QStringLiteral("lblTitle");
// the slogan under the version
inline const QString lblSlogan = QStringLiteral("lblSlogan");
// what the program does
inline const QString lblDescription = QStringLiteral("lblDescription");
// the contact line
inline const QString lblContact = QStringLiteral("lblContact");
// the line above the buttons
inline const QString lineSeparator = QStringLiteral("lineSeparator");
// OK: closes the box
inline const QString cmdOK = QStringLiteral("cmdOK");
// System Info: starts the system-information program
inline const QString cmdSysInfo = QStringLiteral("cmdSysInfo");

// --- The save-file dialog (Dialogs) ---
// the file dialog of Save Results Page and Export Results
inline const QString CommDlg = QStringLiteral("CommDlg");

} // namespace objectNames

} // namespace qv
