#pragma once

#include <QWidget>

class QListView;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTabBar;

namespace qv {

class ClipPlayer;
class MainForm;

// The six tabs of the main window, each a view of the elements it shows.
// Add, remove and the result clicks are handled by the tab itself; what
// needs the rest of the program (Start Search, Stop, View Full Report) is
// left to the window through the widgets each tab hands out.

class SignInTab : public QWidget
{
    Q_OBJECT
public:
    explicit SignInTab(MainForm& form, QWidget* parent = nullptr);
};

class SetupTab : public QWidget
{
    Q_OBJECT
public:
    explicit SetupTab(MainForm& form, QWidget* parent = nullptr);
};

class NewsgroupsTab : public QWidget
{
    Q_OBJECT
public:
    explicit NewsgroupsTab(MainForm& form, QWidget* parent = nullptr);
};

class PreferencesTab : public QWidget
{
    Q_OBJECT
public:
    explicit PreferencesTab(MainForm& form, QWidget* parent = nullptr);
};

class SearchTab : public QWidget
{
    Q_OBJECT
public:
    explicit SearchTab(MainForm& form, QWidget* parent = nullptr);

    QListView* results = nullptr;
    // The widgets a search changes (shell/ObjectNames.h says what each is).
    QPushButton* Command1 = nullptr;
    QPushButton* Command3 = nullptr;
    QLabel* ProgressLabel = nullptr;
    ClipPlayer* searchAnim = nullptr;
    ClipPlayer* Animation2 = nullptr;
};

class ResultsTab : public QWidget
{
    Q_OBJECT
public:
    explicit ResultsTab(MainForm& form, QWidget* parent = nullptr);

    // Brings the panel of the tab strip's selected tab to the front.
    void showSelectedPanel();

    QTabBar* TabStrip2 = nullptr;
    QStackedWidget* panels = nullptr; // resultPanels
    QPushButton* Command2 = nullptr;
};

} // namespace qv
