#pragma once

#include "sources/SearchSource.h"

#include <QDialog>
#include <memory>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace qv {

class MainForm;
class SettingsStore;
class SourceTrial;

// Tools > Search Sources...: the places a modern search asks, in their
// order, each ticked on or off, with its name, kind, address, the keyword
// it serves and what its kind reads. Add Ready Row adds one of the ready
// rows, turned off. Try asks the selected row once and lists the first
// links that came back. OK checks every row, then writes them to
// the settings store, which the next Start Search reads.
class SearchSourcesDialog : public QDialog
{
    Q_OBJECT

public:
    // The form gives Try its time-out and proxy.
    SearchSourcesDialog(SettingsStore& store, MainForm& form, QWidget* parent = nullptr);
    ~SearchSourcesDialog() override;

    SearchSources rows() const;
    void accept() override;
    void reject() override;

private:
    QWidget* buildTable();
    QWidget* buildRowButtons();
    QWidget* buildReadyButton();
    QWidget* buildTryRow();
    void showRows(const SearchSources& sources);
    void setRow(int row, const SearchSource& source);
    SearchSource rowAt(int row) const;

    void showRowHint();
    void addRow();
    void appendRow(const SearchSource& source);
    void removeRow();
    void moveRow(int step);
    void trySelected();
    void setTrying(bool trying);
    // The first row that cannot be asked, said as a message; false when all can.
    bool sayFirstProblem();

    SettingsStore& m_store;
    MainForm& m_form;
    QTableWidget* m_table = nullptr;
    QLineEdit* m_query = nullptr;
    QPushButton* m_try = nullptr;
    QLabel* m_tryResult = nullptr;
    QLabel* m_rowHint = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
    std::unique_ptr<SourceTrial> m_trial;
    bool m_rejectAfterTry = false;
};

} // namespace qv
