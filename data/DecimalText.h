#pragma once
// Exact decimals as text: the form a decimal field holds and stores, so
// that no value passes through a float on its way in or out.

#include <QString>

namespace Db {

enum class TDecimalResult { Ok, NotANumber, OutOfRange };

// Brings a decimal number's text ([sign] digits [. digits] [e [sign] digits])
// to the plain form "-123.45": no exponent, no leading zeros, "0" before a
// leading point, no minus sign on zero. With APrecision > 0 the value is
// rounded half away from zero to AScale decimals, written with exactly
// AScale decimals, and its integer digits must fit in APrecision - AScale;
// without a precision the fraction loses its trailing zeros.
TDecimalResult NormalizeDecimal(QStringView AText, int APrecision, int AScale, QString& AOut);

} // namespace Db
