#pragma once

#include "settings/EvidenceSettings.h"

#include <QDialog>

class QComboBox;
class QSpinBox;

namespace qv {

class SettingsStore;

// Tools > Evidence...: whether searches keep copies of the pages they find
// (and the timeline of every page), which pages, and how much room the
// copies may take. OK writes them to the settings store, which the next
// Start Search reads.
class EvidenceDialog : public QDialog
{
    Q_OBJECT

public:
    EvidenceDialog(SettingsStore& store, QWidget* parent = nullptr);

    EvidenceSettings chosen() const;
    void accept() override;

private:
    SettingsStore& m_store;
    QComboBox* m_archive = nullptr;
    QComboBox* m_kept = nullptr;
    QSpinBox* m_bound = nullptr;
};

} // namespace qv
