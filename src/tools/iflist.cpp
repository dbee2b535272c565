/*
 * Produces the index futures codes tradable on a date, and the daily price limits for a base
 * price. The account day is the third Friday of the month, moved forward past holidays; up to and
 * including that day the month's own contract heads the list, and afterwards the next month's
 * does. A list written in the special file for the date replaces the computed one. No state is
 * kept, so the files are read again on each call.
 */
#include "tools/iflist.h"

#include <cmath>
#include <fstream>
#include <iostream>
#include <limits>

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>
#include <boost/date_time/gregorian/gregorian.hpp>

#include "calendarfiles.h"
#include "tools/futurelist.h"

namespace tools {
namespace IFlist {

namespace {

// The base in whole hundredths, rounded to the nearest: a price such as
// 4096.90 is not exact in binary, and truncating factor * base would lose a
// hundredth. False when the base is not finite or so large that factor times
// its hundredths would leave the 64-bit range.
bool baseHundredths(double base, long long& out) {
    const double v = base * 100.0;
    // The limit keeps the later product in range: 120 * 7.0e16 is 8.4e18, below the 64-bit maximum
    // of about 9.22e18. The test comes before llround, whose result is unspecified for values that
    // don't fit.
    if (!std::isfinite(v) || std::fabs(v) >= 7.0e16) return false;
    out = std::llround(v);
    return true;
}

}  // namespace

bool IFList::isHoliday(int year, int month, int day, const std::vector<int>& holidays) {
    return calendar::isHoliday(year, month, day, holidays);
}

std::vector<int> IFList::loadHolidaysFromFile(std::string path) {
    return FutureList::FutureList::loadHolidaysFromFile(path);
}

int IFList::getAccountday(int year, int month, const std::vector<int>& holidays) {
    // The checked first day also covers the steps that follow: the first Friday is the 7th at the
    // latest and the third is the 21st, so neither leaves the month.
    if (!calendar::isValidDate(year, month, 1)) return 0;
    boost::gregorian::date d(year, month, 1);
    while (d.day_of_week().as_number() != 5) d += boost::gregorian::days(1);
    d += boost::gregorian::days(14);
    // February 2013 starts on a Friday, so its third Friday is the 15th. If 20130215 is a listed
    // holiday, the walk passes the weekend and returns 20130218, provided that Monday isn't listed
    // too.
    for (;;) {
        const boost::gregorian::date::ymd_type ymd = d.year_month_day();
        if (!calendar::isHoliday(ymd.year, ymd.month, ymd.day, holidays)) return calendar::toYmd(d);
        if (!calendar::stepDay(d, 1)) return 0;
    }
}

// Lists four contracts: the given month, the next one, and the two quarter-end months after that.
// From November 2013 they are IF1311, IF1312, IF1403 and IF1406.
std::vector<std::string> IFList::getIFListBeforeAccountDay(int year, int month) {
    std::vector<std::string> codes;
    codes.push_back(calendar::contractCode("IF", year, month));
    int m = month + 1;
    if (m == 13) {
        m = 1;
        ++year;
    }
    codes.push_back(calendar::contractCode("IF", year, m));
    for (int i = 0; i < 2; ++i) {
        // Moves to the next multiple of 3 strictly above m, so a quarter-end month that is already
        // listed isn't repeated: 5 gives 5 / 3 * 3 + 3 = 6, and 6 gives 9. From 12 it gives 15,
        // which the wrap below turns into March of the next year.
        m = m % 3 == 0 ? m + 3 : m / 3 * 3 + 3;
        if (m > 12) {
            m -= 12;
            ++year;
        }
        codes.push_back(calendar::contractCode("IF", year, m));
    }
    return codes;
}

std::vector<std::string> IFList::genIFList(int date, const std::vector<int>& holidays) {
    const int year = date / 10000, month = (date % 10000) / 100, day = date % 100;
    if (isHoliday(year, month, day, holidays)) return std::vector<std::string>();
    const int prevYear = month == 1 ? year - 1 : year;
    const int prevMonth = month == 1 ? 12 : month - 1;
    // Holidays can push last month's account day into this month. Testing for equality is enough:
    // the days between the third Friday and the account day are non-trading days, and those have
    // already returned an empty list above.
    if (date == getAccountday(prevYear, prevMonth, holidays))
        return getIFListBeforeAccountDay(prevYear, prevMonth);
    if (date > getAccountday(year, month, holidays))
        return month == 12 ? getIFListBeforeAccountDay(year + 1, 1)
                           : getIFListBeforeAccountDay(year, month + 1);
    return getIFListBeforeAccountDay(year, month);
}

std::vector<std::string> IFList::genIFList(int date, std::string holidayFile, std::string specialFile) {
    std::map<int, std::vector<std::string>> specials = loadSpecialListFromFile(specialFile);
    auto it = specials.find(date);
    // As in the other lists, a special entry is used before any holiday check.
    if (it != specials.end()) return it->second;
    return genIFList(date, loadHolidaysFromFile(holidayFile));
}

// Limits are 10 percent either way, or 20 percent when wide. A base of 2500.30 gives h = 250030;
// up is 275033, cut to 275020, or 2750.20, and down is 225027, raised to 225040, or 2250.40.
// Rounding inward keeps both limits within the percentage. A base that can't be converted makes
// both NaN.
void IFList::getPriceLimit(double& upLimit, double& downLimit, bool wide, double basePrice) {
    long long h = 0;
    if (!baseHundredths(basePrice, h)) {
        upLimit = downLimit = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    // Both limits in hundredths, truncated toward zero, then moved onto the
    // grid of 0.2: up rounded down, down rounded up.
    const long long a = (wide ? 120 : 110) * h / 100;
    const long long b = (wide ? 80 : 90) * h / 100;
    upLimit = static_cast<double>(a / 20 * 20) / 100.0;
    long long q = b / 20;
    if (b - q * 20 != 0) ++q;
    downLimit = static_cast<double>(q * 20) / 100.0;
}

std::map<int, std::vector<std::string>> IFList::loadSpecialListFromFile(std::string path) {
    std::map<int, std::vector<std::string>> specials;
    std::ifstream in(path.c_str());
    std::string line;
    // Lines have the form date:codes. Lines with another number of fields or a date that reads as
    // 0 are skipped, and a repeated date keeps its last line.
    while (in && std::getline(in, line)) {
        std::vector<std::string> f;
        boost::algorithm::split(f, line, boost::algorithm::is_any_of(":"));
        if (f.size() != 2) continue;
        const int date = calendar::readAtoi(f[0]);
        if (date == 0) continue;
        specials[date] = calendar::splitCodes(f[1]);
    }
    return specials;
}

void IFList::test(std::string holidayFile, std::string specialFile) {
    for (;;) {
        int date = 0;
        if (!(std::cin >> date)) return;
        genIFList(date, holidayFile, specialFile);
    }
}

}  // namespace IFlist
}  // namespace tools
