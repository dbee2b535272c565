#pragma once
// Futures contract lists of the markets "SF", "DF" and "ZF", their calendars
// (trading days, account days, contract months) and the files behind them.
//
// Dates are int YYYYMMDD (year = date / 10000, month = (date % 10000) / 100,
// day = date % 100), on the proleptic Gregorian calendar of years 1400..9999.
// A contract code is the product followed by two year and two month digits
// ("CU1505"); a request code is the trading side's form of it; a display name
// the product's name followed by the contract's digits.
//
// Files, all read anew by every call (nothing is cached):
//  * the futures configuration file (utils::Configuration syntax), sections
//      "normal_months", "desc_months"  key "<market>:<product>:<day rule>",
//                                      value the contract months "1,3,5"
//      "special_month"                 key "<market>:<product>", value account
//                                      days YYYYMMDD that override the rule
//      "spring_festival"               key the year, value an int whose / 100
//                                      is the festival's month
//      "SF_futures", "DF_futures", "ZF_futures"
//                                      key the product as it begins the codes,
//                                      value "<request prefix>,<display name>"
//  * the holiday file: one date per line, read like atoi up to the first ':'
//    (lines reading as 0 are skipped);
//  * the special-list file: lines "<market>:<product>:<date>:<code>,<code>..."
//    that give a date's list outright.
//
// Errors. Nothing here throws. A date that does not exist is no trading day
// (isHoliday true, so a list for it is empty) and has no account day
// (getAccountday 0); a list that needs an account day that does not exist is
// empty. Codes too short for a conversion give the empty string. Files that
// cannot be read give empty results.
//
// Threads: no shared state; every call may run on any thread at once.

#include <map>
#include <string>
#include <vector>

namespace tools {
namespace FutureList {

class FutureList {
public:
    // ---- calendars and files ----

    // True for a Saturday, a Sunday, a date listed in `holidays`, or a date
    // that does not exist.
    static bool isHoliday(int year, int month, int day, const std::vector<int>& holidays);
    // The holiday dates of the file in file order (duplicates kept); empty
    // when the file cannot be opened.
    static std::vector<int> loadHolidaysFromFile(std::string path);
    // The special lists of `market` and `product`: date -> codes (items
    // trimmed, empty items kept; a later line of a date replaces an earlier
    // one). Empty when the file cannot be opened.
    static std::map<int, std::vector<std::string>> loadSpecialListFromFile(std::string market,
                                                                          std::string product,
                                                                          std::string path);
    // The contract months (1..12, in value order) of every key of
    // "normal_months" then "desc_months" that names this market and product,
    // each key's months followed by its day rule. With one matching key: the
    // months, then the day rule last. Empty when no key matches.
    static std::vector<int> getFutureMonth(std::string market, std::string product,
                                           std::string configFile);
    // The account day YYYYMMDD of contract (year, month): a "special_month"
    // day of that month if any; else "SF": day `dayRule` of the month or the
    // next trading day after it; "DF": the dayRule-th trading day of the month
    // (counting on into the next month when needed); "ZF": the same, counted
    // from the month's last day backward for products of "desc_months"; any
    // other market: year * 10000 + month * 100 + dayRule. 0 when that day
    // does not exist (or the count leaves the calendar).
    static int getAccountday(int year, int month, int dayRule, std::string market,
                             std::string product, const std::vector<int>& holidays,
                             std::string configFile);

    // ---- names ----

    // "SHFE" -> "SF", "DCE" -> "DF", "CZCE" -> "ZF", "CFFEX" -> "IF",
    // "INE" -> "INE"; other texts unchanged.
    static std::string getMarketNameByTraderName(std::string traderName);
    // "SFO" -> "SHFE", "DFO" -> "DCE", "ZFO" -> "CZCE", "IFO" -> "CFFEX",
    // "INE" -> "INE"; other texts unchanged.
    static std::string getTraderNameByOptionMarketName(std::string optionMarket);
    // The contract code of a request code: "SF" upper-cases the first two
    // characters, "DF" the first, "ZF" inserts "1" after the first two.
    // Empty for other markets and for a request code too short for the rule.
    static std::string getCodeByRequestCode(std::string market, std::string requestCode);
    // The request code of a contract code from "<market>_futures" (product key
    // of two characters, one for "DF"): the request prefix followed by the
    // code's digits. Empty when the value is not exactly two items, for other
    // markets and for a code too short for the rule.
    static std::string getRequestCodeByCode(std::string market, std::string code,
                                            std::string configFile);
    // The display name of a contract code ("SF", "ZF", "DF" as above): the
    // name followed by the code's digits; empty as above.
    static std::string getNameByCode(std::string market, std::string code, std::string configFile);

    // ---- lists ----

    // The codes of `months` from (year, month) on over twelve months; the
    // products "A", "SR", "WS" and "QM" over two years less the last
    // months.size() / 2 codes; then the product cut-offs ("WT" before WT1301,
    // "WS" before WS1307, "QM" from QM1307, "PM" from PM1301, "ME" from ME1203).
    static std::vector<std::string> getNormalList(int year, int month, std::string product,
                                                  const std::vector<int>& months);
    // The list on `date` by the product's month list and account days: from
    // the first contract month whose account day is not past the date. Empty
    // without a month list (fewer than two elements).
    static std::vector<std::string> genNormalFutureList(int date, std::string market,
                                                        std::string product,
                                                        const std::vector<int>& holidays,
                                                        std::string configFile);
    // The "FU" list: the twelve months after the date's month, without the
    // month of the Spring Festival ("spring_festival" of the year and of the
    // next year; empty when either is missing or 0).
    static std::vector<std::string> genSFFUFutureList(int date, std::string market,
                                                      std::string product,
                                                      const std::vector<int>& holidays,
                                                      std::string configFile);
    // Empty on a holiday; "SF" "FU" by genSFFUFutureList; else genNormalFutureList.
    static std::vector<std::string> genFutureList(int date, std::string market, std::string product,
                                                  const std::vector<int>& holidays,
                                                  std::string configFile);
    // A special list of the date as it stands (even on a holiday); else the
    // list above with the holidays of the holiday file.
    static std::vector<std::string> genFutureList(int date, std::string market, std::string product,
                                                  std::string holidayFile, std::string specialFile,
                                                  std::string configFile);
    // One list per key of "<market>_futures" in file order ("SF", "DF", "ZF";
    // empty outer list for any other market).
    static std::vector<std::vector<std::string>> getAllFutureListByMarket(int date,
                                                                          std::string market,
                                                                          std::string holidayFile,
                                                                          std::string specialFile,
                                                                          std::string configFile);
};

}  // namespace FutureList
}  // namespace tools
