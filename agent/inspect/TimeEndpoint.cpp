/*
 * Answers /time from the system clocks and zone data: local and UTC time to the millisecond, the
 * UTC offset in whole minutes, the zone's long name, whether daylight saving applies, and
 * milliseconds since boot.
 */
#include "TimeEndpoint.h"

#include <QDateTime>
#include <QTimeZone>

#include <cmath>
#include <ctime>

namespace Dorvik {

namespace {

QString TimeText(const QDateTime& ATime) {
    return ATime.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

} // namespace

qint64 MillisecondsSinceBoot() {
    timespec Now{};
    // A failed clock read gives a tick count of 0 rather than an error.
    if (clock_gettime(CLOCK_BOOTTIME, &Now) != 0)
        return 0;
    // Example: 12 s and 345678901 ns give 12000 + 345 = 12345 ms; the nanoseconds are cut, not
    // rounded.
    return qint64(Now.tv_sec) * 1000 + Now.tv_nsec / 1000000;
}

TDorvikResponse HandleTime() {
    const QDateTime Local = QDateTime::currentDateTime();
    const int OffsetSeconds = Local.offsetFromUtc();
    const QDateTime Utc = Local.toUTC(); // the same instant
    const QTimeZone Zone = QTimeZone::systemTimeZone();
    TJson Data = TJson::object();
    Data["local"] = Utf8(TimeText(Local));
    Data["utc"] = Utf8(TimeText(Utc) + u'Z');
    // The offset in seconds becomes the nearest whole minute, e.g. +19800 s gives 330.
    Data["utcOffsetMinutes"] = int(std::lround(OffsetSeconds / 60.0));
    Data["timeZone"] = Utf8(Zone.displayName(Local, QTimeZone::LongName));
    Data["daylightSaving"] = Zone.isDaylightTime(Local);
    Data["tickCount"] = MillisecondsSinceBoot();
    return OkResponse(Data);
}

} // namespace Dorvik
