/*
 * Builds the lists of futures contract codes tradable on a date, and converts codes between
 * request, display and internal forms. A list request first looks for the date in the special
 * file, then rejects non-trading days, and only then computes: contract months and a day rule come
 * from the configuration, the account day decides whether the current month still counts, and the
 * list runs on from the first live month. Nothing is kept between calls, so files are read again
 * on each request. An empty string, an empty list or 0 stands for no answer.
 */
#include "tools/futurelist.h"

#include <algorithm>
#include <climits>
#include <fstream>

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>
#include <boost/date_time/gregorian/gregorian.hpp>

#include "calendarfiles.h"
#include "utils/strutil.h"

namespace tools {
namespace FutureList {

namespace {

using calendar::contractCode;
using calendar::openConfiguration;
using calendar::readAtoi;

// Adjacent separators are not merged, so "ZF::5" gives three fields with an empty one in the
// middle, and an empty text gives one empty field. Callers depend on this when they test for an
// exact field count.
std::vector<std::string> splitAt(const std::string& text, const char* separators) {
    std::vector<std::string> fields;
    boost::algorithm::split(fields, text, boost::algorithm::is_any_of(separators));
    return fields;
}

// The products of market "ZF" named by the keys of `section`.
std::vector<std::string> zfProducts(const utils::Configuration& config, const char* section) {
    // Keys have the form market:product:day rule. Keys with another number of fields are passed
    // over.
    std::vector<std::string> products;
    for (const std::string& key : config.getProperties(section)) {
        std::vector<std::string> f = splitAt(key, ":");
        if (f.size() == 3 && f[0] == "ZF") products.push_back(f[1]);
    }
    return products;
}

// The n-th trading day (n <= 1: the first) walking from `d` in `direction`;
// 0 when the walk leaves the calendar.
int nthTradingDay(boost::gregorian::date d, int n, int direction, const std::vector<int>& holidays) {
    // The start day itself counts when it is a trading day. For n = 3 the first two trading days
    // raise count to 1 and 2, and the third meets count >= 2 and is returned; for n of 1 or less
    // the first trading day returns at once.
    int count = 0;
    for (;;) {
        const boost::gregorian::date::ymd_type ymd = d.year_month_day();
        const bool holiday = calendar::isHoliday(ymd.year, ymd.month, ymd.day, holidays);
        if (!holiday && count >= n - 1) return calendar::toYmd(d);
        if (!holiday) ++count;
        if (!calendar::stepDay(d, direction)) return 0;
    }
}

// The request prefix (item 0) or display name (item 1) of a product key.
bool productItems(const std::string& configFile, const std::string& section, const std::string& key,
                  std::vector<std::string>& items) {
    // The configuration value must split into exactly two items. Callers index items[0] and
    // items[1] without a check of their own, so they may do so only after a true result.
    items = openConfiguration(configFile)->readVector(section, key, ",");
    return items.size() == 2;
}

}  // namespace

bool FutureList::isHoliday(int year, int month, int day, const std::vector<int>& holidays) {
    return calendar::isHoliday(year, month, day, holidays);
}

// Reads one date per line, taking the text before the first ':', or the whole line when there is
// none; "20130101:x" gives 20130101. Lines whose date reads as 0, such as blank ones, are skipped.
// A file that can't be opened gives an empty list, which leaves weekends as the only holidays.
std::vector<int> FutureList::loadHolidaysFromFile(std::string path) {
    std::vector<int> holidays;
    std::ifstream in(path.c_str());
    std::string line;
    while (in && std::getline(in, line)) {
        const int date = readAtoi(line.substr(0, line.find(':')));
        if (date != 0) holidays.push_back(date);
    }
    return holidays;
}

// Lines have the form market:product:date:codes, and only those of the given market and product
// are kept. When a date occurs twice, the later line replaces the earlier one.
std::map<int, std::vector<std::string>> FutureList::loadSpecialListFromFile(std::string market,
                                                                           std::string product,
                                                                           std::string path) {
    std::map<int, std::vector<std::string>> specials;
    std::ifstream in(path.c_str());
    std::string line;
    while (in && std::getline(in, line)) {
        std::vector<std::string> f = splitAt(line, ":");
        if (f.size() != 4 || f[0] != market || f[1] != product) continue;
        const int date = readAtoi(f[2]);
        if (date == 0) continue;
        specials[date] = calendar::splitCodes(f[3]);
    }
    return specials;
}

// Returns the contract months followed by the day rule as the last element, so a key "DF:A:10"
// with the value "1,5,9" gives 1, 5, 9, 10. The caller has to take the rule off the end before it
// uses the rest as months. Items outside 1..12 are dropped, and no matching key gives an empty
// vector.
std::vector<int> FutureList::getFutureMonth(std::string market, std::string product,
                                            std::string configFile) {
    std::unique_ptr<utils::Configuration> config = openConfiguration(configFile);
    std::vector<int> result;
    for (const char* section : {"normal_months", "desc_months"}) {
        for (const std::string& key : config->getProperties(section)) {
            std::vector<std::string> f = splitAt(key, ":");
            if (f.size() != 3 || f[0] != market || f[1] != product) continue;
            for (const std::string& item : config->readVector(section, key, ",")) {
                const int m = readAtoi(item);  // atoi skips leading blanks, stops at trailing ones
                if (m >= 1 && m <= 12) result.push_back(m);
            }
            result.push_back(readAtoi(f[2]));
        }
    }
    return result;
}

// Returns the account day of a contract month as yyyymmdd, or 0 when there is none. What dayRule
// means depends on the market: a calendar day for "SF", a count of trading days for "DF" and "ZF",
// and a day simply put into the date for other markets.
int FutureList::getAccountday(int year, int month, int dayRule, std::string market,
                              std::string product, const std::vector<int>& holidays,
                              std::string configFile) {
    std::unique_ptr<utils::Configuration> config = openConfiguration(configFile);
    // Widened to 64 bits so that an extreme year can't overflow here or in the last step, where
    // the result is checked against the int range.
    const long long yearMonth = static_cast<long long>(year) * 100 + month;
    // Explicit dates from the configuration win over the market rules. An entry 20130116 divided
    // by 100 is 201301, so it answers for January 2013 and is returned as it stands, without a
    // holiday check.
    for (const std::string& item : config->readVector("special_month", market + ":" + product, ",")) {
        const int v = readAtoi(item);
        if (v / 100 == yearMonth) return v;
    }
    if (market == "SF") {
        // The rule must be a real day of this month: 31 in a month of 30 days gives 0, not the
        // first of the next month.
        if (!calendar::isValidDate(year, month, dayRule)) return 0;
        boost::gregorian::date d(year, month, dayRule);
        // With n = 1 this returns the rule's day itself, or the next trading day after it when
        // that day is a holiday. The result can therefore fall in the following month.
        return nthTradingDay(d, 1, 1, holidays);
    }
    if (market == "DF" || market == "ZF") {
        if (!calendar::isValidDate(year, month, 1)) return 0;
        int direction = 1;
        boost::gregorian::date d(year, month, 1);
        // Products listed under "desc_months" count backward from the last day of the month; the
        // others count forward from the first. With a rule of 3 that is the third-last or the
        // third trading day.
        if (market == "ZF") {
            std::vector<std::string> desc = zfProducts(*config, "desc_months");
            if (std::find(desc.begin(), desc.end(), product) != desc.end()) {
                direction = -1;
                d = d.end_of_month();
            }
        }
        return nthTradingDay(d, dayRule, direction, holidays);
    }
    const long long v = yearMonth * 100 + dayRule;
    return v >= INT_MIN && v <= INT_MAX ? static_cast<int>(v) : 0;
}

std::string FutureList::getMarketNameByTraderName(std::string traderName) {
    if (traderName == "SHFE") return "SF";
    if (traderName == "DCE") return "DF";
    if (traderName == "CZCE") return "ZF";
    if (traderName == "CFFEX") return "IF";
    return traderName;  // "INE" and unknown names
}

std::string FutureList::getTraderNameByOptionMarketName(std::string optionMarket) {
    if (optionMarket == "SFO") return "SHFE";
    if (optionMarket == "DFO") return "DCE";
    if (optionMarket == "ZFO") return "CZCE";
    if (optionMarket == "IFO") return "CFFEX";
    return optionMarket;  // "INE" and unknown names
}

// Turns an exchange request code into the internal code: "cu1305" becomes "CU1305" for "SF", and
// "a1305" becomes "A1305" for "DF". For "ZF" the digit 1 goes in after the two product letters, so
// "SR305" becomes "SR1305" and the case is left alone. Other markets and codes too short for their
// product letters give an empty string.
std::string FutureList::getCodeByRequestCode(std::string market, std::string requestCode) {
    if (market == "SF") {
        if (requestCode.size() < 2) return std::string();
        return utils::toUpper(requestCode.substr(0, 2)) + requestCode.substr(2);
    }
    if (market == "DF") {
        if (requestCode.empty()) return std::string();
        return utils::toUpper(requestCode.substr(0, 1)) + requestCode.substr(1);
    }
    if (market == "ZF") {
        if (requestCode.size() < 2) return std::string();
        return requestCode.substr(0, 2) + "1" + requestCode.substr(2);
    }
    return std::string();
}

// Goes the opposite way to getCodeByRequestCode, but takes the prefix from the configuration
// instead of changing the case. For "ZF" the contract digits start at index 3, which drops the
// digit that was put in: "SR1305" gives the prefix followed by "305".
std::string FutureList::getRequestCodeByCode(std::string market, std::string code,
                                             std::string configFile) {
    // Product key length and where the contract digits start.
    size_t keyLength = 0, rest = 0;
    if (market == "SF") keyLength = 2, rest = 2;
    else if (market == "DF") keyLength = 1, rest = 1;
    else if (market == "ZF") keyLength = 2, rest = 3;
    else return std::string();
    std::vector<std::string> items;
    if (!productItems(configFile, market + "_futures", code.substr(0, keyLength), items))
        return std::string();
    // substr throws when its start lies beyond the end of the string, so the length is tested
    // first. The key lookup above starts at 0 and can take a short code.
    if (code.size() < rest) return std::string();
    return items[0] + code.substr(rest);
}

// The digits are taken right after the product key for each market, so a "ZF" name keeps all four
// of them, unlike its request code.
std::string FutureList::getNameByCode(std::string market, std::string code, std::string configFile) {
    size_t keyLength = 0;
    if (market == "SF" || market == "ZF") keyLength = 2;
    else if (market == "DF") keyLength = 1;
    else return std::string();
    std::vector<std::string> items;
    if (!productItems(configFile, market + "_futures", code.substr(0, keyLength), items))
        return std::string();
    if (code.size() < keyLength) return std::string();
    return items[1] + code.substr(keyLength);
}

// Lists the contracts of one year starting at the given month. With months 1, 5, 9 and a start of
// May 2013 for product "CF" the codes are CF1305, CF1309, CF1401. The months must be ascending:
// the second loop of yearFrom stops at the first month that isn't below the start, and the
// cut-offs further down need codes in date order.
std::vector<std::string> FutureList::getNormalList(int year, int month, std::string product,
                                                   const std::vector<int>& months) {
    std::vector<std::string> codes;
    // One year of contracts from (y, month) on.
    auto yearFrom = [&](int y) {
        for (int m : months)
            if (m >= month) codes.push_back(contractCode(product, y, m));
        for (int m : months) {
            if (m >= month) break;
            codes.push_back(contractCode(product, y + 1, m));
        }
    };
    yearFrom(year);
    // These products are listed further ahead: a second year is added and half a year is cut from
    // its end. Six months a year give 12 codes, less 6 / 2 = 3, which leaves 9. The std::min keeps
    // the unsigned subtraction from wrapping.
    if (product == "A" || product == "SR" || product == "WS" || product == "QM") {
        yearFrom(year + 1);
        if (months.size() >= 2) codes.resize(codes.size() - std::min(codes.size(), months.size() / 2));
    }

    std::vector<std::string> kept;
    // The codes of one product have equal length, so comparing them as text compares their dates.
    // An upper bound may break, since the codes after it are later still, while a lower bound has
    // to continue to reach the later ones.
    for (const std::string& c : codes) {
        if (product == "WT" && c >= "WT1301") break;
        if (product == "WS" && c >= "WS1307") break;
        if (product == "QM" && c < "QM1307") continue;
        if (product == "PM" && c < "PM1301") continue;
        if (product == "ME" && c < "ME1203") continue;
        kept.push_back(c);
    }
    return kept;
}

// Finds the first contract month that is still live on the date and lists from there. With months
// 1, 5, 9, a date in September up to the account day starts at September; a later one starts at
// January of the next year.
std::vector<std::string> FutureList::genNormalFutureList(int date, std::string market,
                                                         std::string product,
                                                         const std::vector<int>& holidays,
                                                         std::string configFile) {
    const int year = date / 10000, month = (date % 10000) / 100;
    std::vector<int> months = getFutureMonth(market, product, configFile);
    // At least one month and the rule are needed. This also ensures that months.front() at the end
    // has an element to return.
    if (months.size() < 2) return std::vector<std::string>();
    const int dayRule = months.back();
    months.pop_back();
    auto listed = [&](int m) { return std::find(months.begin(), months.end(), m) != months.end(); };

    const int prevYear = month == 1 ? year - 1 : year;
    const int prevMonth = month == 1 ? 12 : month - 1;
    // The previous month comes first because holidays can push its account day into the current
    // month. Until that day has passed, its contract still heads the list.
    if (listed(prevMonth)) {
        const int day = getAccountday(prevYear, prevMonth, dayRule, market, product, holidays, configFile);
        if (day == 0) return std::vector<std::string>();
        if (date <= day) return getNormalList(prevYear, prevMonth, product, months);
    }
    if (listed(month)) {
        const int day = getAccountday(year, month, dayRule, market, product, holidays, configFile);
        if (day == 0) return std::vector<std::string>();
        if (date <= day) return getNormalList(year, month, product, months);
    }
    // Relies on ascending months: the first one above the current month is the nearest. When there
    // is none, the list starts with the first month of the next year.
    for (int m : months)
        if (m > month) return getNormalList(year, m, product, months);
    return getNormalList(year + 1, months.front(), product, months);
}

// Lists the twelve months after the date's month, leaving out the month of each year's spring
// festival. The entries are month * 100 + day, so 210 / 100 = 2 drops February. Both years must be
// configured, since the window normally reaches into the next one.
std::vector<std::string> FutureList::genSFFUFutureList(int date, std::string /*market*/,
                                                       std::string product,
                                                       const std::vector<int>& /*holidays*/,
                                                       std::string configFile) {
    const int year = date / 10000, month = (date % 10000) / 100;
    std::unique_ptr<utils::Configuration> config = openConfiguration(configFile);
    const int f1 = config->readInt("spring_festival", std::to_string(year), 0);
    const int f2 = config->readInt("spring_festival", std::to_string(year + 1), 0);
    if (f1 == 0 || f2 == 0) return std::vector<std::string>();
    std::vector<std::string> codes;
    int m = month, y = year, f = f1;
    for (int i = 0; i < 12; ++i) {
        // Twelve steps cross at most one year end, so two festival values are enough; f moves to
        // the next year's value together with y. Depending on where the festivals fall, none, one
        // or two months drop out.
        if (++m > 12) {
            m -= 12;
            ++y;
            f = f2;
        }
        if (f / 100 != m) codes.push_back(contractCode(product, y, m));
    }
    return codes;
}

// Gives an empty list for a holiday, a weekend or an invalid date, so the generators below it work
// only with trading days. "SF" product "FU" follows the spring festival rule instead of the
// configured months.
std::vector<std::string> FutureList::genFutureList(int date, std::string market, std::string product,
                                                   const std::vector<int>& holidays,
                                                   std::string configFile) {
    if (isHoliday(date / 10000, (date % 10000) / 100, date % 100, holidays))
        return std::vector<std::string>();
    if (market == "SF" && product == "FU")
        return genSFFUFutureList(date, market, product, holidays, configFile);
    return genNormalFutureList(date, market, product, holidays, configFile);
}

std::vector<std::string> FutureList::genFutureList(int date, std::string market, std::string product,
                                                   std::string holidayFile, std::string specialFile,
                                                   std::string configFile) {
    std::map<int, std::vector<std::string>> specials =
        loadSpecialListFromFile(market, product, specialFile);
    // A special entry is returned before the holiday check, so it applies even to a date that is a
    // weekend or a listed holiday. The holiday file isn't read in that case.
    auto it = specials.find(date);
    if (it != specials.end()) return it->second;
    return genFutureList(date, market, product, loadHolidaysFromFile(holidayFile), configFile);
}

// Gives one list per configured product, in the order getProperties returns them. A product
// without contracts keeps its place as an empty list, so positions still match the products.
std::vector<std::vector<std::string>> FutureList::getAllFutureListByMarket(int date,
                                                                           std::string market,
                                                                           std::string holidayFile,
                                                                           std::string specialFile,
                                                                           std::string configFile) {
    std::vector<std::vector<std::string>> lists;
    if (market != "SF" && market != "DF" && market != "ZF") return lists;
    for (const std::string& product : openConfiguration(configFile)->getProperties(market + "_futures"))
        lists.push_back(genFutureList(date, market, product, holidayFile, specialFile, configFile));
    return lists;
}

}  // namespace FutureList
}  // namespace tools
