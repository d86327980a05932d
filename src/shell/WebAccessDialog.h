#pragma once

#include "settings/WebAccessSettings.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QSpinBox;

namespace qv {

class SettingsStore;

// Tools > Web Access...: the modern web on or off, whether it checks the
// pages found before again, an extra CA certificate file, and how many
// connections a search opens. OK writes them to the
// settings store, which the next Start Search reads.
class WebAccessDialog : public QDialog
{
    Q_OBJECT

public:
    WebAccessDialog(SettingsStore& store, QWidget* parent = nullptr);

    WebAccessSettings chosen() const;
    void accept() override;

private:
    QWidget* buildInputs();
    void browseForCaFile();
    void showDefaultConnections();
    // Why the chosen CA file cannot be trusted, "" when it can or none is chosen.
    QString caFileProblem() const;

    SettingsStore& m_store;
    QCheckBox* m_modernWeb = nullptr;
    QCheckBox* m_pagesFoundBefore = nullptr;
    QLineEdit* m_caFile = nullptr;
    QSpinBox* m_connections = nullptr;
};

} // namespace qv
