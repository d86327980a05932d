#pragma once

#include <QObject>
#include <QString>

namespace qv {

// The value of a text box, a label or a drop-down's text.
class TextValue : public QObject
{
    Q_OBJECT

public:
    explicit TextValue(const QString& initial = {}, QObject* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);

Q_SIGNALS:
    void changed(const QString& text);

private:
    QString m_text;
};

// A check box: 0 = clear, 1 = ticked. Any other value fails as OutOfRange.
class CheckValue : public QObject
{
    Q_OBJECT

public:
    explicit CheckValue(QObject* parent = nullptr);

    int value() const { return m_value; }
    bool isTicked() const { return m_value == 1; }
    void setValue(int value);

Q_SIGNALS:
    void changed(int value);

private:
    int m_value = 0;
};

// A whole number inside a fixed range (a slider). A value outside the range
// fails as OutOfRange and leaves the value as it was.
class SliderValue : public QObject
{
    Q_OBJECT

public:
    SliderValue(int minimum, int maximum, int initial, QObject* parent = nullptr);

    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }
    int value() const { return m_value; }
    void setValue(int value);

Q_SIGNALS:
    void changed(int value);

private:
    int m_minimum;
    int m_maximum;
    int m_value;
};

// A progress bar from 0 to 100 holding a single-precision value. An update
// outside 0 to 100 fails as OutOfRange and the bar keeps its value.
class ProgressValue : public QObject
{
    Q_OBJECT

public:
    explicit ProgressValue(QObject* parent = nullptr);

    float value() const { return m_value; }
    void setValue(float value);

Q_SIGNALS:
    void changed(float value);

private:
    float m_value = 0.0f;
};

} // namespace qv
