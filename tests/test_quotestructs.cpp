// ETF and basket descriptions: defaults, copies and moves, lookups with their
// error lines, component lists and the cash-required test.
#include "jxservice/quotestructs.h"

#include <cfloat>
#include <climits>
#include <utility>

#include <gtest/gtest.h>

#include "jxservice/instruments.h"
#include "jxservice/stocktypecenter.h"
#include "testing/logcapture.h"
#include "utils/singleton.h"
#include "utils/strutil.h"

using namespace jxservice;
using feedra_testing::LogCapture;

namespace {

// Exercises ETF and basket records: field defaults, what a copy shares, what a move leaves behind,
// lookups that return null and log an ERROR line on a miss, and component lists appended in key
// order. ETF components are stored under utils::hash of their code, basket components under the
// code text itself. The final test also depends on the process-wide StockTypeCenter, which it
// fills step by step and resets at its end.
const int kError = 40000;  // log4cxx ERROR

// Sets only the code; the other fields keep their defaults. Returning a shared_ptr lets tests
// check object identity, not just equal contents.
std::shared_ptr<CETFComponentStockInfo> component(const std::string& code) {
    auto c = std::make_shared<CETFComponentStockInfo>();
    c->m_componentCode = code;
    return c;
}

StockTypeCenter& types() { return utils::CSingletonT<StockTypeCenter>::instance(); }

TEST(QuoteStructs, ComponentDefaultsAndMoves) {
    CETFComponentStockInfo c;
    EXPECT_EQ(c.m_eReplaceFlag, 1);
    EXPECT_EQ(c.m_componentVolume, 0);
    EXPECT_EQ(c.m_dReplaceRatio, DBL_MAX);
    EXPECT_EQ(c.m_dReplaceBalance, DBL_MAX);
    EXPECT_EQ(c.m_extra1, 0);
    EXPECT_EQ(c.m_extra4, INT_MAX);
    EXPECT_TRUE(c.m_componentCode.empty() && c.m_componentExchID.empty() && c.m_extra3.empty());

    c.m_componentCode = "600000";
    c.m_extra3 = "x";
    c.m_componentVolume = 300;
    c.m_extra2 = 7;
    // The reads of c after this move are deliberate. The standard leaves a moved-from string valid
    // but unspecified, so the empty texts expected below are a stricter promise of this type.
    CETFComponentStockInfo moved(std::move(c));
    EXPECT_EQ(moved.m_componentCode, "600000");
    EXPECT_EQ(moved.m_componentVolume, 300);
    EXPECT_EQ(c.m_componentVolume, 300);  // numbers stay, texts go
    EXPECT_EQ(c.m_extra2, 7);
    EXPECT_TRUE(c.m_componentCode.empty() && c.m_extra3.empty());
}

TEST(QuoteStructs, EtfLookupAndItsErrorLine) {
    ETFDetail etf;
    etf.code = "510050";
    {
        LogCapture log(log4cxx::Level::getError());
        EXPECT_EQ(etf.getComponentStockInfo(123), nullptr);
        // The largest uint64 shows that the key is logged as unsigned; printed as signed it would
        // read -1.
        EXPECT_EQ(etf.getComponentStockInfo(18446744073709551615ULL), nullptr);
        EXPECT_EQ(log.count("component stock [123] not found for ETF [510050]", kError), 1u);
        EXPECT_EQ(log.count("component stock [18446744073709551615] not found for ETF [510050]", kError), 1u);
        // Must be an ASSERT, because the next line indexes the first entry.
        ASSERT_EQ(log.lines().size(), 2u);
        EXPECT_NE(log.lines()[0].file.find("quotestructs"), std::string::npos);
    }
    {
        // Nothing is written when ERROR is off.
        LogCapture log(log4cxx::Level::getFatal());
        EXPECT_EQ(etf.getComponentStockInfo(1), nullptr);
        EXPECT_TRUE(log.lines().empty());
    }

    auto a = component("600000");
    etf.components[utils::hash("600000")] = a;
    EXPECT_EQ(etf.getComponentStockInfo(utils::hash("600000")), a);

    // A copy hands out the very objects of its source.
    ETFDetail copy = etf;
    // The map is copied but its shared_ptrs point to the same components, so a change made through
    // one ETF shows in the other.
    EXPECT_EQ(copy.getComponentStockInfo(utils::hash("600000")).get(), a.get());

    // A moved-from ETF keeps its numbers and loses its texts and components.
    etf.extra3 = 5;
    etf.extra10 = 9;
    ETFDetail moved(std::move(etf));
    EXPECT_EQ(moved.code, "510050");
    EXPECT_EQ(moved.components.size(), 1u);
    EXPECT_EQ(etf.extra3, 5);
    EXPECT_EQ(etf.extra10, 9);
    EXPECT_TRUE(etf.code.empty());
    EXPECT_TRUE(etf.components.empty());
}

TEST(QuoteStructs, ComponentListsAppendInKeyOrder) {
    ETFDetail etf;
    // The two entries already present prove that the call appends instead of replacing the list.
    std::vector<std::shared_ptr<CETFComponentStockInfo>> out = {component("first"), component("second")};
    etf.getAllComponentStocks(out);
    EXPECT_EQ(out.size(), 2u);  // an empty map appends nothing

    // Inserted out of order, the keys must come back as 5, 77, 900, UINT64_MAX. A signed
    // comparison would put the last one first.
    for (uint64 key : {uint64(900), uint64(5), uint64(UINT64_MAX), uint64(77)})
        etf.components[key] = component(std::to_string(key));
    etf.getAllComponentStocks(out);
    std::vector<std::string> codes;
    for (const auto& c : out) codes.push_back(c->m_componentCode);
    EXPECT_EQ(codes, (std::vector<std::string>{"first", "second", "5", "77", "900",
                                               std::to_string(UINT64_MAX)}));
    // Index 2 is the first appended element, after the two preset ones, and must be the stored
    // object itself.
    EXPECT_EQ(out[2], etf.components.at(5));

    // Basket components are instruments of any class, in byte-wise code order.
    DRVXDetail basket;
    basket.code = "B1";
    basket.components["b"] = std::make_shared<CStockInstrument>();
    basket.components["B"] = std::make_shared<CBondInstrument>();
    // This key starts with byte 0xe6, which sorts last only when bytes compare as unsigned: B
    // (0x42), a (0x61), b (0x62), 0xe6.
    basket.components["\xe6\xb5\xa6"] = std::make_shared<CFutureInstrument>();
    basket.components["a"] = std::make_shared<CInstrumentDetail>();
    // The null placeholder must stay at index 0, so the four basket items land at 1 to 4.
    std::vector<std::shared_ptr<CInstrumentDetail>> items = {nullptr};
    basket.getAllComponentStocks(items);
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[0], nullptr);
    EXPECT_EQ(items[1], basket.components.at("B"));
    EXPECT_EQ(items[2], basket.components.at("a"));
    EXPECT_EQ(items[3], basket.components.at("b"));
    EXPECT_EQ(items[4], basket.components.at("\xe6\xb5\xa6"));
    // The list keeps each object's dynamic type, so callers can still downcast an item.
    EXPECT_NE(dynamic_cast<CFutureInstrument*>(items[4].get()), nullptr);

    DRVXDetail copy = basket;
    EXPECT_EQ(copy.getComponentStockInfo("a").get(), basket.components.at("a").get());

    LogCapture log(log4cxx::Level::getError());
    EXPECT_EQ(basket.getComponentStockInfo("600000"), nullptr);
    EXPECT_EQ(basket.getComponentStockInfo("%1% %s"), nullptr);  // a code is data, not a format
    EXPECT_EQ(log.count("component stock [600000] not found for DRVX [B1]", kError), 1u);
    EXPECT_EQ(log.count("component stock [%1% %s] not found for DRVX [B1]", kError), 1u);
}

TEST(QuoteStructs, SZCashRequiredOnlyForTypedEtfsHoldingTheComponent) {
    // An ETF lookup knows just the numeric key, so the expected line carries the hash, not the
    // readable code.
    const std::string missingLine =
        "component stock [" + std::to_string(utils::hash("SZ159900")) + "] not found for ETF [159901]";
    ETFDetail etf;
    etf.market = "SZ";
    etf.code = "159901";
    etf.components[utils::hash("SZ159900")] = component("SZ159900");
    {
        // Not of type 10008: false at once, even with the component held.
        LogCapture log(log4cxx::Level::getTrace());
        // Two near misses: the right stock under another type, then the right type and code in
        // another market. Neither may count.
        types().addTypedStock(10007, "SZ", "159901");
        types().addTypedStock(10008, "SH", "159901");
        EXPECT_FALSE(etf.isSZCashRequiredETF());
        EXPECT_TRUE(log.lines().empty());
    }
    types().addTypedStock(10008, "SZ", "159901");
    EXPECT_TRUE(etf.isSZCashRequiredETF());

    // The ETF still holds a component, but not SZ159900, so the type alone is not enough and the
    // failed lookup leaves exactly one line.
    etf.components.erase(utils::hash("SZ159900"));
    etf.components[utils::hash("SZ159901")] = component("SZ159901");
    {
        LogCapture log(log4cxx::Level::getError());
        EXPECT_FALSE(etf.isSZCashRequiredETF());
        EXPECT_EQ(log.count(missingLine, kError), 1u);
        EXPECT_EQ(log.lines().size(), 1u);
    }
    // Clears the shared types so they can't affect later tests. The checks above are all EXPECTs,
    // which don't return on failure, so a failed one doesn't skip this line.
    types().reset();
}

}  // namespace
