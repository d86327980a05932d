/*
 * Holds the values behind form elements and announces changes by signal. A setter checks its range
 * first, where it has one, then compares, stores and emits, so a refused value leaves the old one
 * in place and a repeated value stays silent.
 */
#include "core/ElementValues.h"

#include "core/StepFailure.h"

namespace qv {

TextValue::TextValue(const QString& initial, QObject* parent)
    : QObject(parent)
    , m_text(initial)
{
}

void TextValue::setText(const QString& text)
{
    // QString counts null and empty as equal, so the isNull test is what makes a move between them
    // a change.
    if (text == m_text && text.isNull() == m_text.isNull()) {
        return;
    }
    m_text = text;
    Q_EMIT changed(m_text);
}

CheckValue::CheckValue(QObject* parent)
    : QObject(parent)
{
}

void CheckValue::setValue(int value)
{
    if (value != 0 && value != 1) {
        throw StepFailure(FailureKind::OutOfRange, QStringLiteral("Invalid check box value %1").arg(value));
    }
    if (value != m_value) {
        m_value = value;
        Q_EMIT changed(value);
    }
}

SliderValue::SliderValue(int minimum, int maximum, int initial, QObject* parent)
    : QObject(parent)
    , m_minimum(minimum)
    , m_maximum(maximum)
    , m_value(initial)
{
}

void SliderValue::setValue(int value)
{
    if (value < m_minimum || value > m_maximum) {
        throw StepFailure(FailureKind::OutOfRange, QStringLiteral("Invalid slider value %1").arg(value));
    }
    if (value != m_value) {
        m_value = value;
        Q_EMIT changed(value);
    }
}

ProgressValue::ProgressValue(QObject* parent)
    : QObject(parent)
{
}

void ProgressValue::setValue(float value)
{
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (!(value >= 0.0f && value <= 100.0f)) {
        throw StepFailure(FailureKind::OutOfRange, QStringLiteral("Invalid progress value %1").arg(value));
    }
    if (value != m_value) {
        m_value = value;
        Q_EMIT changed(value);
    }
}

} // namespace qv
