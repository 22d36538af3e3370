#pragma once
// What the fuzz targets share: the input as text or as fields, one
// application object without a display for the targets that need widgets,
// and a check that ends the run (so that libFuzzer keeps the input) when
// something that must hold does not.

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace Fuzz {

QByteArray Bytes(const uint8_t* AData, size_t ASize);
// The bytes read as UTF-8 (invalid sequences become U+FFFD).
QString Text(const uint8_t* AData, size_t ASize);
// The input cut at line feeds into at most ACount fields, the last taking the rest.
QList<QByteArray> Fields(const uint8_t* AData, size_t ASize, int ACount);

// Creates the process's application object (offscreen) the first time.
void EnsureApplication();

[[noreturn]] void Fail(const char* ACondition, const QString& ADetail, const char* AFile, int ALine);

} // namespace Fuzz

// Ends the run with the condition, the detail and the place when C is false.
#define FUZZ_CHECK(C, DETAIL)                                                                                \
    do {                                                                                                     \
        if (!(C))                                                                                            \
            Fuzz::Fail(#C, (DETAIL), __FILE__, __LINE__);                                                    \
    } while (false)
