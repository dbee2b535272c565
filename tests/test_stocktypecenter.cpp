// The security-type table: defaults and what the host enters.
#include "jxservice/stocktypecenter.h"

#include <gtest/gtest.h>

#include "utils/singleton.h"

namespace {

// Drives the process-wide table through one long sequence of defaults, typed entries, market edits
// and reset. The object is a singleton, so each block builds on the state the one before it left,
// and the closing reset puts the defaults back for later tests.
TEST(StockTypeCenter, DefaultsAndHostEntries) {
    jxservice::StockTypeCenter& center = utils::CSingletonT<jxservice::StockTypeCenter>::instance();
    for (const char* m : {"CME", "CBOT", "NYMEX", "COMEX", "LME", "SGX", "ICE", "EUREX", "TOCOM"})
        EXPECT_TRUE(center.isWPMarket(m)) << m;
    // Matching is exact: lower case and a longer name with the same start both miss.
    for (const char* m : {"SH", "SZ", "BJ", "SF", "HK", "cme", "CMEO", ""})
        EXPECT_FALSE(center.isWPMarket(m)) << m;
    EXPECT_FALSE(center.isTypedStock(10008, "SZ", "159901"));

    center.addTypedStock(10008, "SZ", "159901");
    center.addTypedStock(10001, "SZ", "159901");
    EXPECT_TRUE(center.isTypedStock(10008, "SZ", "159901"));
    EXPECT_FALSE(center.isTypedStock(10008, "SH", "159901"));
    EXPECT_FALSE(center.isTypedStock(10009, "SZ", "159901"));
    // Clearing one type must leave the same instrument listed under 10001.
    center.clearType(10008);
    EXPECT_FALSE(center.isTypedStock(10008, "SZ", "159901"));
    EXPECT_TRUE(center.isTypedStock(10001, "SZ", "159901"));
    center.removeTypedStock(10001, "SZ", "159901");
    EXPECT_FALSE(center.isTypedStock(10001, "SZ", "159901"));

    // This replaces the whole list, so CME is out until it is added again.
    center.setWPMarkets({"HKFE"});
    EXPECT_TRUE(center.isWPMarket("HKFE"));
    EXPECT_FALSE(center.isWPMarket("CME"));
    center.addWPMarket("CME");
    center.removeWPMarket("HKFE");
    EXPECT_TRUE(center.isWPMarket("CME"));
    EXPECT_FALSE(center.isWPMarket("HKFE"));

    center.addTypedStock(10008, "SZ", "1");
    center.reset();
    EXPECT_TRUE(center.isWPMarket("LME"));
    EXPECT_FALSE(center.isTypedStock(10008, "SZ", "1"));
}

}  // namespace
