#pragma once
// Private helpers of the futures lists and the index futures list: calendar
// dates, the C atoi reading of file fields, and the futures configuration.

#include <memory>
#include <string>
#include <vector>

#include <boost/date_time/gregorian/gregorian_types.hpp>

#include "utils/configuration.h"
#include "utils/types.h"

namespace tools {
namespace calendar {

// The reading of C's atoi (leading white space, optional sign, decimal digits
// up to the first other byte; 0 when there are none), saturated at the int
// range instead of overflowing.
int readAtoi(const std::string& text);

// True when (year, month, day) is a date of the calendar (years 1400..9999).
bool isValidDate(int year, int month, int day);
// Year * 10000 + month * 100 + day.
int toYmd(const boost::gregorian::date& d);

// Steps `d` by one day forward (+1) or backward (-1); false when that leaves
// the calendar's range (then `d` is unchanged).
bool stepDay(boost::gregorian::date& d, int direction);

// Saturday, Sunday, or listed; an invalid date counts as no trading day.
bool isHoliday(int year, int month, int day, const std::vector<int>& holidays);

// A futures configuration file opened the one way the library opens it.
std::unique_ptr<utils::Configuration> openConfiguration(const std::string& path);

// The items of a codes field: split at every ',', each trimmed of white space.
std::vector<std::string> splitCodes(const std::string& field);

// A contract code: `product` followed by two year digits and two month digits.
std::string contractCode(const std::string& product, int year, int month);

}  // namespace calendar
}  // namespace tools
