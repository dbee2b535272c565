// The oracle runner itself: every oracle-based test relies on it.
#include <gtest/gtest.h>

#include "testing/oracle.h"

using namespace feedra_testing;

TEST(Oracle, RunsDebianPythonWithItsModules) {
    std::string big(300000, 'x');  // larger than a pipe buffer, both ways
    OracleResult r = runOracle("echo_check.py", {"a b", "c"}, big);
    ASSERT_EQ(r.status, 0) << "the Python oracle (python3-bson, python3-pandas) is missing";
    EXPECT_EQ(r.output, "a b|c\n" + big);
}

TEST(Oracle, HexRoundTrip) {
    std::string bytes("\x00\x01\xff\x80z", 5);
    EXPECT_EQ(toHex(bytes), "0001ff807a");
    EXPECT_EQ(fromHex(toHex(bytes)), bytes);
}
