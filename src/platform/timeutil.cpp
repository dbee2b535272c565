/*
 * Converts between epoch milliseconds and decimal date and time numbers such as 20240102 and
 * 93000, always at UTC+8 and independent of the process time zone. Milliseconds are split into a
 * local day number and the time within it, and the day number is turned into a calendar date; the
 * way back builds a day number from the fields. Floor division keeps instants before 1970 on the
 * right day.
 */
#include "utils/timeutil.h"

#include <limits>

namespace utils {

namespace {

constexpr int64 kDayMs = 86400000LL;

// Quotient and remainder rounded toward minus infinity; never overflows.
inline void floorDivMod(int64 a, int64 b, int64& q, int64& r) {
    q = a / b;
    r = a % b;
    if (r < 0) {
        q -= 1;
        r += b;
    }
}

// Days since 1970-01-01 of a proleptic Gregorian date (month 1..12).
int64 daysFromCivil(int64 y, int64 m, int64 d) {
    // Counts years from March, so that a leap day falls at the end of its year: January 1970
    // becomes month 10 of year 1969.
    y -= m <= 2;
    const int64 era = (y >= 0 ? y : y - 399) / 400;
    const int64 yoe = y - era * 400;                                  // [0, 399]
    const int64 doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;  // [0, 365]
    const int64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;          // [0, 146096]
    return era * 146097 + doe - 719468;
}

// The inverse of daysFromCivil. Day 0 gives era 4, yoe 369, doy 306 and mp 10, which is
// 1970-01-01.
void civilFromDays(int64 z, int64& y, int64& m, int64& d) {
    z += 719468;
    const int64 era = (z >= 0 ? z : z - 146096) / 146097;
    const int64 doe = z - era * 146097;
    const int64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64 mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = yoe + era * 400 + (m <= 2);
}

// Local day number (days since 1970-01-01 at UTC+8) and ms within that day.
void localDay(int64 ms, int64& day, int64& msOfDay) {
    // Splitting before adding the offset avoids overflow near the int64 bounds. The sum stays
    // below two days, so one carry is enough.
    floorDivMod(ms, kDayMs, day, msOfDay);
    msOfDay += kUtc8OffsetMs;
    if (msOfDay >= kDayMs) {
        day += 1;
        msOfDay -= kDayMs;
    }
}

int packDate(int64 day) {
    int64 y, m, d;
    civilFromDays(day, y, m, d);
    // Years beyond +-214747 do not fit the YYYYMMDD int; they wrap.
    return static_cast<int>(static_cast<uint64>(y * 10000 + m * 100 + d) & 0xFFFFFFFFULL);
}

int64 saturate(__int128 v) {
    if (v > std::numeric_limits<int64>::max()) return std::numeric_limits<int64>::max();
    if (v < std::numeric_limits<int64>::min()) return std::numeric_limits<int64>::min();
    return static_cast<int64>(v);
}

// Out-of-range fields carry over instead of failing: month 13 of 2024 is January 2025, 20240230 is
// 1 March 2024, and hour 25 is 01:00 of the next day.
int64 fieldsToMilliseconds(int64 date, int64 time) {
    int64 y = date / 10000;
    int64 m = (date % 10000) / 100;
    const int64 d = date % 100;
    // Normalise the month into 1..12, carrying whole years.
    int64 carry, m0;
    floorDivMod(m - 1, 12, carry, m0);
    y += carry;
    m = m0 + 1;
    // |y| < 10^9 here, so the day count stays far inside int64.
    const int64 days = daysFromCivil(y, m, 1) + (d - 1);
    const int64 hh = time / 10000, mi = (time % 10000) / 100, ss = time % 100;
    // Needs 128 bits, as the largest dates exceed int64 once in milliseconds; saturate() then
    // clamps them.
    __int128 sec = static_cast<__int128>(days) * 86400 + hh * 3600 + mi * 60 + ss;
    return saturate(sec * 1000 - kUtc8OffsetMs);
}

}  // namespace

int millisecondsToDate(int64 ms) {
    int64 day, msOfDay;
    localDay(ms, day, msOfDay);
    return packDate(day);
}

// Milliseconds are dropped: ms = 0 gives date 19700101 and time 80000.
void millisecondsToTime(int64 ms, int& date, int& time) {
    int64 day, msOfDay;
    localDay(ms, day, msOfDay);
    date = packDate(day);
    const int64 sec = msOfDay / 1000;
    time = static_cast<int>((sec / 3600) * 10000 + (sec / 60 % 60) * 100 + sec % 60);
}

int64 timeToMilliseconds(int date, int time) { return fieldsToMilliseconds(date, time); }

// Splits one number: 20240102093000 gives date 20240102 and time 93000.
int64 timeToMilliseconds(int64 dateTime) {
    return fieldsToMilliseconds(dateTime / 1000000, dateTime % 1000000);
}

int64 d8_datetimeToSecond(int date, int time) { return timeToMilliseconds(date, time) / 1000; }

// 0 is Sunday and 6 is Saturday.
int weekdayOf(int64 ms) {
    int64 day, msOfDay;
    localDay(ms, day, msOfDay);
    int64 q, r;
    floorDivMod(day + 4, 7, q, r);  // 1970-01-01 was a Thursday
    return static_cast<int>(r);
}

}  // namespace utils
