/*
 * Writes a date and time with the locale's short date and long time, and reads text back by trying
 * locale formats in turn. The order is date-and-time formats, then date-only, then time-only, and
 * the first format that reads the text decides the result. Each format is also tried with its zone
 * field removed, and a two-digit year is moved into the century nearest today.
 */
#include "DateTimeText.h"

namespace Dorvik {

namespace {

// The format without its time-zone field, for a text typed without one.
QString WithoutZone(const QString& AFormat) {
    // Drops every unquoted 't', the zone field, while quoted literal text stays as it is.
    // simplified() then trims the blank the field leaves behind, so "dd.MM.yy HH:mm:ss t" becomes
    // "dd.MM.yy HH:mm:ss".
    QString Result;
    bool Quoted = false;
    for (const QChar C : AFormat) {
        if (C == u'\'')
            Quoted = !Quoted;
        if (Quoted || C != u't')
            Result.append(C);
    }
    return Result.simplified();
}

bool HasTwoDigitYear(const QString& AFormat) {
    return AFormat.contains(QStringLiteral("yy")) && !AFormat.contains(QStringLiteral("yyyy"));
}

// Qt reads "26" as 1926; the nearer century is meant.
QDate InNearCentury(QDate ADay) {
    // With Earliest set to this year minus 50, a year read 74 years back gets 100 added and lands
    // 26 years ahead. Years from Earliest onward are kept as read.
    const int Earliest = QDate::currentDate().year() - 50;
    while (ADay.isValid() && ADay.year() < Earliest)
        ADay = ADay.addYears(100);
    return ADay;
}

enum class TReading { DateAndTime, Date, Time };

bool TryFormats(const QString& AText, const QLocale& ALocale, const QStringList& AFormats, TReading AReading,
                QDateTime& AValue) {
    // The first format that reads the text ends the search, even if combining its parts gives an
    // invalid value. A time-only reading takes today's date, and a date-only reading takes the
    // start of that day.
    for (const QString& Format : AFormats) {
        QStringList Tried{Format};
        if (const QString Bare = WithoutZone(Format); Bare != Format)
            Tried.append(Bare);
        for (const QString& Form : Tried) {
            const QDateTime Read = ALocale.toDateTime(AText, Form);
            if (!Read.isValid())
                continue;
            const QDate Day = AReading == TReading::Time ? QDate::currentDate()
                              : HasTwoDigitYear(Form)    ? InNearCentury(Read.date())
                                                         : Read.date();
            AValue = AReading == TReading::Date ? Day.startOfDay() : QDateTime(Day, Read.time());
            return AValue.isValid();
        }
    }
    return false;
}

} // namespace

QString LocaleDateTimeText(const QDateTime& AValue, const QLocale& ALocale) {
    return LocaleDateText(AValue.date(), ALocale) + u' ' + LocaleTimeText(AValue.time(), ALocale);
}

QString LocaleDateText(QDate AValue, const QLocale& ALocale) {
    return ALocale.toString(AValue, QLocale::ShortFormat);
}

QString LocaleTimeText(QTime AValue, const QLocale& ALocale) {
    return ALocale.toString(AValue, QLocale::LongFormat);
}

bool TryParseLocaleDateTime(const QString& AText, const QLocale& ALocale, QDateTime& AValue) {
    const QString Text = AText.trimmed();
    if (Text.isEmpty())
        return false;
    const QString ShortDate = ALocale.dateFormat(QLocale::ShortFormat);
    const QString LongDate = ALocale.dateFormat(QLocale::LongFormat);
    const QString LongTime = ALocale.timeFormat(QLocale::LongFormat);
    const QString ShortTime = ALocale.timeFormat(QLocale::ShortFormat);
    // ShortDate plus LongTime, the form LocaleDateTimeText writes, is tried first, so a text this
    // module produced reads back by that same format.
    return TryFormats(Text, ALocale,
                      {ShortDate + u' ' + LongTime, ShortDate + u' ' + ShortTime,
                       ALocale.dateTimeFormat(QLocale::ShortFormat),
                       ALocale.dateTimeFormat(QLocale::LongFormat)},
                      TReading::DateAndTime, AValue) ||
           TryFormats(Text, ALocale, {ShortDate, LongDate}, TReading::Date, AValue) ||
           TryFormats(Text, ALocale, {LongTime, ShortTime}, TReading::Time, AValue);
}

} // namespace Dorvik
