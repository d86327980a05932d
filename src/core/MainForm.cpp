#include "core/MainForm.h"

namespace qv {

MainForm::MainForm(QObject* parent)
    : QObject(parent)
{
}

} // namespace qv
