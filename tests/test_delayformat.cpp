// Deferred text: formatted only when asked, never throwing.
#include "utils/delayformat.h"

#include <string>

#include <gtest/gtest.h>

namespace {

TEST(DelayFormat, FormatsOnlyWhenAsked) {
    int calls = 0;
    utils::DelayFormat lazy([&calls] { ++calls; return std::string("built"); });
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(lazy.format(), "built");
    EXPECT_EQ(lazy.format(), "built");
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(utils::DelayFormat().empty());
    EXPECT_EQ(utils::DelayFormat().format(), "");
}

TEST(DelayFormat, BoostFormatOfCopiedArguments) {
    std::string market = "SH";
    utils::DelayFormat text = utils::DelayFormat::of(
        "[wholefeedraclient] good feedra on sub, market = %1%, stock = %2%, price = %3$.4f", market,
        std::string("600000"), 10.5);
    market = "changed";  // the arguments were copied
    EXPECT_EQ(text.format(),
              "[wholefeedraclient] good feedra on sub, market = SH, stock = 600000, price = 10.5000");
    EXPECT_EQ(utils::DelayFormat::of("component stock [%s] not found for DRVX [%s]", "A", "B").format(),
              "component stock [A] not found for DRVX [B]");
}

TEST(DelayFormat, MalformedFormatGivesTheFormatItself) {
    EXPECT_EQ(utils::safeFormat("%1% %2%", 1), "%1% %2%");      // too few arguments
    EXPECT_EQ(utils::safeFormat("%1%", 1, 2), "%1%");           // too many
    EXPECT_EQ(utils::safeFormat("broken %", 1), "broken %");    // bad directive
    EXPECT_EQ(utils::DelayFormat::of("%1% and %2%", "x").format(), "%1% and %2%");
}

}  // namespace
