/*
 * Small helpers for reading calendar data: lenient number parsing, date checks and day steps
 * within the years 1400 to 9999, and splitting and building of codes. Dates travel either as date
 * objects or as integers of the form year * 10000 + month * 100 + day, and holiday lists must use
 * that integer form.
 */
#include "calendarfiles.h"

#include <algorithm>
#include <climits>

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>
#include <boost/date_time/gregorian/gregorian.hpp>

#include "utils/delayformat.h"

namespace tools {
namespace calendar {

namespace {
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
const boost::gregorian::date& firstDay() {
    static const boost::gregorian::date d(1400, 1, 1);
    return d;
}
const boost::gregorian::date& lastDay() {
    static const boost::gregorian::date d(9999, 12, 31);
    return d;
}
}  // namespace

// Reading stops at the first character that is no digit, so "12ab" gives 12 and text without a
// leading number gives 0.
int readAtoi(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Holding the value one above INT_MAX keeps long digit runs from overflowing and still
        // lets "-2147483648" come out exactly.
        if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    return static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, value)));
}

// The ranges are tested before the casts, which could otherwise wrap a bad year or month into a
// valid one.
bool isValidDate(int year, int month, int day) {
    if (year < 1400 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
    return day <= boost::gregorian::gregorian_calendar::end_of_month_day(
                      static_cast<unsigned short>(year), static_cast<unsigned short>(month));
}

int toYmd(const boost::gregorian::date& d) {
    const boost::gregorian::date::ymd_type ymd = d.year_month_day();
    return ymd.year * 10000 + ymd.month * 100 + ymd.day;
}

// At either end of the range d stays unchanged and the answer is false. A direction of 0 steps
// back.
bool stepDay(boost::gregorian::date& d, int direction) {
    if (direction > 0 ? d >= lastDay() : d <= firstDay()) return false;
    d += boost::gregorian::days(direction > 0 ? 1 : -1);
    return true;
}

bool isHoliday(int year, int month, int day, const std::vector<int>& holidays) {
    // An impossible date counts as a holiday; constructing it below would throw.
    if (!isValidDate(year, month, day)) return true;
    const boost::gregorian::date d(year, month, day);
    const int weekday = d.day_of_week().as_number();  // 0 Sunday .. 6 Saturday
    if (weekday == 0 || weekday == 6) return true;
    return std::find(holidays.begin(), holidays.end(), year * 10000 + month * 100 + day) !=
           holidays.end();
}

std::unique_ptr<utils::Configuration> openConfiguration(const std::string& path) {
    std::unique_ptr<utils::Configuration> config(new utils::Configuration(path, false));
    config->load("");
    return config;
}

// Empty items are kept: "a, b,,c" gives "a", "b", "" and "c", and an empty field gives one empty
// item.
std::vector<std::string> splitCodes(const std::string& field) {
    std::vector<std::string> items;
    boost::algorithm::split(items, field, boost::algorithm::is_any_of(","));
    for (std::string& item : items) {
        size_t b = 0, e = item.size();
        while (b < e && isBlank(item[b])) ++b;
        while (e > b && isBlank(item[e - 1])) --e;
        item = item.substr(b, e - b);
    }
    return items;
}

std::string contractCode(const std::string& product, int year, int month) {
    // The width of 2 pads with blanks, which then become zeros: "ab", 2005 and 3 give "ab 5 3",
    // then "ab0503". Blanks inside product are replaced too.
    std::string code = utils::safeFormat("%s%2d%2d", product, year % 100, month);
    std::replace(code.begin(), code.end(), ' ', '0');
    return code;
}

}  // namespace calendar
}  // namespace tools
