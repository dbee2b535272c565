#pragma once
// Calendar conversions of instants at UTC+8 (China Standard Time, no daylight
// saving). Instants are int64 milliseconds since 1970-01-01 00:00:00 UTC;
// dates are int YYYYMMDD, times of day int HHMMSS. Instants before 1970 are
// handled like any other (days are counted by floor division, so
// -1 ms is 1970-01-01 07:59:59.999 at UTC+8). The proleptic Gregorian calendar
// is used for every year.
//
// The inverse functions do not validate their fields; like timegm they
// normalise: a month outside 1..12 moves into the neighbouring years, day 0 is
// the last day of the previous month, and hours, minutes and seconds add up as
// plain counts. Results that do not fit int64 saturate at its limits.
// All functions are pure and thread-safe.

#include "utils/types.h"

namespace utils {

// The offset of UTC+8 in milliseconds.
constexpr int64 kUtc8OffsetMs = 8LL * 3600 * 1000;

// The date YYYYMMDD at UTC+8 of the instant `ms`.
int millisecondsToDate(int64 ms);

// The date YYYYMMDD and the time of day HHMMSS at UTC+8 of the instant `ms`
// (the milliseconds within the second are dropped).
void millisecondsToTime(int64 ms, int& date, int& time);

// The instant of date YYYYMMDD at time of day HHMMSS, UTC+8.
int64 timeToMilliseconds(int date, int time);

// The instant of YYYYMMDDhhmmss at UTC+8 (date = value / 1000000,
// time = value % 1000000). Build the argument in 64 bits (date * 1000000LL):
// a YYYYMMDD int times 1000000 overflows int.
int64 timeToMilliseconds(int64 dateTime);

// Seconds since 1970-01-01 00:00:00 UTC of date YYYYMMDD at time HHMMSS,
// UTC+8: timeToMilliseconds(date, time) / 1000. Grows with the date.
int64 d8_datetimeToSecond(int date, int time);

// The weekday of the instant at UTC+8: 0 Sunday, 1 Monday ... 6 Saturday.
int weekdayOf(int64 ms);

}  // namespace utils
