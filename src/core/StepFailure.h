#pragma once

#include <QString>

#include <stdexcept>

namespace qv {

// What went wrong in a step. The failure rule treats them all alike except
// TypeMismatch, which costs the search a pause of its own.
enum class FailureKind {
    TypeMismatch,   // a text that cannot be read as a number
    DivisionByZero, // an average or share over nothing
    OutOfRange,     // a value a control does not take, an index past the end
    ListFull,       // a list already holds its maximum of entries
    Database,       // the results database refused or could not run an operation
    DatabaseLocked, // another program held the results database's lock past the wait
    FileWrite,      // the report could not be created or written
    Network,        // a connection could not be set up
    Busy,           // an operation that is already running was entered again
};

// The one family of failures that the procedures raise. Nothing catches it
// but the FailureRule.
class StepFailure : public std::runtime_error
{
public:
    StepFailure(FailureKind kind, const QString& description);

    FailureKind kind() const { return m_kind; }
    QString description() const;

private:
    FailureKind m_kind;
};

} // namespace qv
