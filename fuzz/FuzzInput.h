#pragma once

#include "web/PageText.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace qv::fuzz {

inline QByteArray bytesOf(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// The bytes as the fetcher reads a page: UTF-8 when they are valid UTF-8,
// else one character per byte.
inline QString pageOf(const uint8_t* data, size_t size)
{
    return pageTextOf(bytesOf(data, size));
}

// The bytes as UTF-16 code units, two bytes each (an odd last byte is
// dropped): any text a QString can hold, unpaired surrogates included, as a
// settings file's escapes or a typed entry may give.
inline QString unitsOf(const uint8_t* data, size_t size)
{
    QString text(static_cast<qsizetype>(size / 2), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        text[i] = QChar(static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8));
    }
    return text;
}

// The text before the first line break (a token, an address, a filter) and
// the text after it (the page); without a line break the head is empty.
struct HeadAndRest
{
    QString head;
    QString rest;
};

inline HeadAndRest splitAtFirstLine(const QString& text)
{
    const qsizetype lineBreak = text.indexOf(u'\n');
    if (lineBreak < 0) {
        return {QString(), text};
    }
    return {text.left(lineBreak), text.mid(lineBreak + 1)};
}

[[noreturn]] inline void failed(const char* condition, const char* file, int line)
{
    std::fprintf(stderr, "%s:%d: property does not hold: %s\n", file, line, condition);
    std::abort();
}

} // namespace qv::fuzz

// Ends the run as a crash, so that the fuzzer keeps the input that broke it.
#define FUZZ_CHECK(condition)                                                                                \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            ::qv::fuzz::failed(#condition, __FILE__, __LINE__);                                              \
        }                                                                                                    \
    } while (false)
