#pragma once
// Dates and times in the locale's own formats, written and read back by the
// same formats: a short date, a long time, and both with a blank between.

#include <QDateTime>
#include <QLocale>

namespace Dorvik {

QString LocaleDateTimeText(const QDateTime& AValue, const QLocale& ALocale);
QString LocaleDateText(QDate AValue, const QLocale& ALocale);
QString LocaleTimeText(QTime AValue, const QLocale& ALocale);

// Tries the formats for a date with a time, then for a date, then for a
// time, each also in the locale's other length and without the zone. The result is
// local time: the zone name in such a text is always the local zone's,
// and names are ambiguous (IST) where an offset is not; ISO 8601 carries
// zones. A two-digit year lands within fifty years of this one.
bool TryParseLocaleDateTime(const QString& AText, const QLocale& ALocale, QDateTime& AValue);

} // namespace Dorvik
