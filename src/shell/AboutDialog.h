#pragma once

#include <QDialog>

namespace qv {

// frmAbout: modal, centred on the main window, not in the task bar.
class AboutDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AboutDialog(QWidget* parent);
};

} // namespace qv
