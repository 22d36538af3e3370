/*
 * Parses decimal text by hand into a string of digits, the count of digits before the point and a
 * bounded exponent. It then moves the point, rounds or trims the fraction and rebuilds the plain
 * form. No step converts to a binary number, so every digit given survives unless rounding to a
 * scale drops it.
 */
#include "DecimalText.h"

#include <cstdlib>

namespace Db {

namespace {

// Exponents beyond this give numbers no field holds; refusing them keeps a
// text like "1e999999999" from filling memory with zeros.
constexpr int MaxExponent = 4000;

bool IsDigit(QChar C) {
    return C >= u'0' && C <= u'9';
}

// Adds one to a string of decimal digits; true when it carried past the front.
bool Increment(QString& ADigits) {
    // Works from the last digit: a 9 becomes 0 and the carry moves left, and the first other digit
    // goes up by one and ends the loop. An empty string carries at once, so the caller ends up
    // with "1".
    for (qsizetype I = ADigits.size() - 1; I >= 0; --I) {
        if (ADigits[I] != u'9') {
            ADigits[I] = QChar(ADigits[I].unicode() + 1);
            return false;
        }
        ADigits[I] = u'0';
    }
    return true;
}

} // namespace

TDecimalResult NormalizeDecimal(QStringView AText, int APrecision, int AScale, QString& AOut) {
    const QStringView Text = AText.trimmed();
    qsizetype I = 0;
    bool Negative = false;
    if (I < Text.size() && (Text[I] == u'-' || Text[I] == u'+'))
        Negative = Text[I++] == u'-';
    QString Digits;
    qsizetype IntegerDigits = 0;
    while (I < Text.size() && IsDigit(Text[I])) {
        Digits += Text[I++];
        ++IntegerDigits;
    }
    // A point may have digits on one side only, so "5." and ".5" both parse. With digits on
    // neither side, Digits stays empty and the text is NotANumber.
    if (I < Text.size() && Text[I] == u'.') {
        ++I;
        while (I < Text.size() && IsDigit(Text[I]))
            Digits += Text[I++];
    }
    if (Digits.isEmpty())
        return TDecimalResult::NotANumber;
    long Exponent = 0;
    if (I < Text.size() && (Text[I] == u'e' || Text[I] == u'E')) {
        ++I;
        bool ExponentNegative = false;
        if (I < Text.size() && (Text[I] == u'-' || Text[I] == u'+'))
            ExponentNegative = Text[I++] == u'-';
        const qsizetype Start = I;
        while (I < Text.size() && IsDigit(Text[I])) {
            // Accumulation stops once the exponent passes MaxExponent, so any run of exponent
            // digits cannot overflow the long; the range check below still refuses it.
            if (Exponent <= MaxExponent)
                Exponent = Exponent * 10 + (Text[I].unicode() - u'0');
            ++I;
        }
        if (I == Start)
            return TDecimalResult::NotANumber;
        if (ExponentNegative)
            Exponent = -Exponent;
    }
    if (I != Text.size())
        return TDecimalResult::NotANumber;

    // All-zero digits make zero whatever the exponent, so "0e999999" is Ok rather than OutOfRange.
    const bool Zero = Digits.count(u'0') == Digits.size();
    if (Zero)
        Exponent = 0;
    else if (std::labs(Exponent) > MaxExponent)
        return TDecimalResult::OutOfRange;

    // Split at the point after the exponent has moved it.
    const qsizetype Point = IntegerDigits + Exponent;
    // For "1.5e-3", Digits is "15", IntegerDigits is 1 and Point is -2, so Fraction becomes
    // "0015". For "12.345e1", Point is 3, giving Integer "123" and Fraction "45".
    QString Integer, Fraction;
    if (Point <= 0) {
        Fraction = QString(-Point, u'0') + Digits;
    } else if (Point >= Digits.size()) {
        Integer = Digits + QString(Point - Digits.size(), u'0');
    } else {
        Integer = Digits.left(Point);
        Fraction = Digits.mid(Point);
    }

    if (APrecision > 0) {
        const qsizetype Scale = std::max(AScale, 0);
        if (Fraction.size() > Scale) {
            // Only the first dropped digit decides, and the work is on the magnitude with the sign
            // added back later. At scale 2, "9.995" keeps "99" and rounds up; Whole "999" carries
            // to "1000", which splits into "10" and "00".
            const bool RoundUp = Fraction[Scale] >= u'5';
            Fraction.truncate(Scale);
            if (RoundUp) {
                QString Whole = Integer + Fraction;
                if (Increment(Whole))
                    Whole.prepend(u'1');
                Integer = Whole.left(Whole.size() - Scale);
                Fraction = Whole.right(Scale);
            }
        }
        Fraction += QString(Scale - Fraction.size(), u'0');
    } else {
        while (!Fraction.isEmpty() && Fraction.back() == u'0')
            Fraction.chop(1);
    }

    qsizetype Lead = 0;
    while (Lead < Integer.size() && Integer[Lead] == u'0')
        ++Lead;
    Integer = Integer.mid(Lead);
    // Checked after leading zeros are gone. With precision 5 and scale 2, "1234.5" has four
    // integer digits where three fit, so it is OutOfRange.
    if (APrecision > 0 && Integer.size() > APrecision - std::max(AScale, 0))
        return TDecimalResult::OutOfRange;
    if (Integer.isEmpty())
        Integer = QStringLiteral("0");
    // A value that rounds to zero, such as "-0.004" at scale 2, loses its minus sign.
    const bool ZeroResult = Integer == u"0" && Fraction.count(u'0') == Fraction.size();
    AOut = (Negative && !ZeroResult ? QStringLiteral("-") : QString()) + Integer;
    if (!Fraction.isEmpty())
        AOut += u'.' + Fraction;
    return TDecimalResult::Ok;
}

} // namespace Db
