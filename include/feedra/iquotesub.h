#pragma once
// The host's source of trading sections, handed to feedra::CycleConvertor.

#include <string>
#include <utility>
#include <vector>

#include "utils/types.h"

namespace feedra {

// Implemented by the host. The library only asks it for the trading sections
// of an instrument; how the host finds them is its own.
//
// Threads: the converter calls getTradingSections on the thread that calls
// CycleConvertor::convert, during that call. An implementation shared by
// converters used on several threads must be safe to call from all of them.
class IQuoteSub {
public:
    virtual ~IQuoteSub() = default;

    // The trading sections of the instrument (market, code) for one trading
    // day: (open, close) instants in ms since 1970-01-01 UTC, in the order of
    // the trading day, a night section (where the market has one) first. Only
    // the time of day at UTC+8 of each instant is used, so any day will do.
    // An empty list means no sections: minute conversions are then refused.
    virtual std::vector<std::pair<int64, int64>> getTradingSections(const std::string& market,
                                                                    const std::string& code) = 0;
};

}  // namespace feedra
