#pragma once
// The index futures "IF": listed contracts of a trading date, account days
// (the third Friday of the contract month, moved past holidays) and daily
// price limits.
//
// Dates are int YYYYMMDD as in tools/futurelist.h; codes are "IF" followed by
// two year and two month digits ("IF1503").
//
// The special-list file holds lines "<date>:<code>,<code>..." that give a
// date's list outright (the date read like atoi; lines reading as 0 and lines
// without exactly one ':' are skipped; items trimmed, empty items kept; a
// later line of a date replaces an earlier one).
//
// Errors. Nothing here throws: a date that does not exist is no trading day
// (isHoliday true, genIFList empty) and has no account day (getAccountday 0).
// Files that cannot be read give empty results.
//
// Threads: no shared state; every call may run on any thread at once.

#include <map>
#include <string>
#include <vector>

namespace tools {
namespace IFlist {

class IFList {
public:
    // The four contracts listed on `date`: empty on a holiday; else from the
    // earliest of the previous, this and the next month whose account day is
    // not past the date.
    static std::vector<std::string> genIFList(int date, const std::vector<int>& holidays);
    // The special list of the date as it stands (even on a holiday); else the
    // list above with the holidays of the holiday file.
    static std::vector<std::string> genIFList(int date, std::string holidayFile,
                                              std::string specialFile);
    // The third Friday of (year, month), or the next trading day after it;
    // 0 when the month does not exist.
    static int getAccountday(int year, int month, const std::vector<int>& holidays);
    // (year, month), the next month, and the two quarter months (3, 6, 9, 12)
    // after the next month.
    static std::vector<std::string> getIFListBeforeAccountDay(int year, int month);
    // Daily limits around `basePrice`: up = base + 10 % (wide: 20 %) rounded
    // down, down = base - 10 % (20 %) rounded up, both to a multiple of 0.2
    // reckoned in hundredths of the base rounded to the nearest hundredth.
    // Both are NaN when the base is not finite or its size is 7e14 or more.
    static void getPriceLimit(double& upLimit, double& downLimit, bool wide, double basePrice);
    static std::map<int, std::vector<std::string>> loadSpecialListFromFile(std::string path);

    // As tools::FutureList::FutureList::isHoliday and loadHolidaysFromFile.
    static bool isHoliday(int year, int month, int day, const std::vector<int>& holidays);
    static std::vector<int> loadHolidaysFromFile(std::string path);

    // A console aid: reads dates from standard input and lists each, until
    // input ends or is not a number.
    static void test(std::string holidayFile, std::string specialFile);
};

}  // namespace IFlist
}  // namespace tools
