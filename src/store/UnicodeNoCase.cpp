#include "store/UnicodeNoCase.h"

#ifdef QUORVANE_UNICODE_NOCASE

#include <QSqlDriver>
#include <QString>
#include <QVariant>
#include <sqlite3.h>

namespace qv {

namespace {

unsigned char asciiLower(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// Compares two UTF-8 texts with letter case folded. Runs of ASCII are folded
// in place; from the first non-ASCII character on, both remainders are
// compared as Unicode text. ASCII characters are whole UTF-8 characters, so
// the remainders start on character boundaries.
int compareFolded(void*, int leftLength, const void* leftData, int rightLength, const void* rightData)
{
    const auto* left = static_cast<const unsigned char*>(leftData);
    const auto* right = static_cast<const unsigned char*>(rightData);
    int i = 0;
    for (; i < leftLength && i < rightLength; ++i) {
        if (left[i] >= 0x80 || right[i] >= 0x80) {
            const QString leftRest =
                QString::fromUtf8(reinterpret_cast<const char*>(left + i), leftLength - i);
            const QString rightRest =
                QString::fromUtf8(reinterpret_cast<const char*>(right + i), rightLength - i);
            return QString::compare(leftRest, rightRest, Qt::CaseInsensitive);
        }
        const unsigned char l = asciiLower(left[i]);
        const unsigned char r = asciiLower(right[i]);
        if (l != r) {
            return l < r ? -1 : 1;
        }
    }
    return leftLength < rightLength ? -1 : (leftLength > rightLength ? 1 : 0);
}

} // namespace

bool installUnicodeNoCase(QSqlDatabase& database)
{
    const QVariant handle = database.driver() ? database.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) {
        return false;
    }
    sqlite3* connection = *static_cast<sqlite3* const*>(handle.constData());
    if (connection == nullptr) {
        return false;
    }
    return sqlite3_create_collation(connection, "NOCASE", SQLITE_UTF8, nullptr, compareFolded) == SQLITE_OK;
}

} // namespace qv

#else

namespace qv {

bool installUnicodeNoCase(QSqlDatabase&)
{
    return false;
}

} // namespace qv

#endif
