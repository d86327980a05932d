#include "core/MainForm.h"

namespace qv {

MainForm::MainForm(QObject* parent)
    : QObject(parent)
{
    // The read-out shows the slider's value in seconds, in the window and
    // in a headless run alike.
    connect(&timeOutAdjustSlider, &SliderValue::changed, this,
            [this](int seconds) { timeoutLabel.setText(QString::number(seconds)); });
}

} // namespace qv
