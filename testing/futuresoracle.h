#pragma once
// Shared by the futures-list tests: fixture paths and the pandas calendar
// oracle (tests/python/futures_oracle.py).

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "testing/oracle.h"

namespace feedra_testing {

// A fixture file of tests/data/.
inline std::string testData(const std::string& name) { return sourceDir() + "/tests/data/" + name; }

// The oracle's answers, one line per query; the first input line lists the holidays.
inline std::vector<std::string> askFuturesOracle(const std::vector<int>& holidays,
                                                 const std::vector<std::string>& queries) {
    std::ostringstream in;
    for (int h : holidays) in << h << ' ';
    in << '\n';
    for (const std::string& q : queries) in << q << '\n';
    OracleResult r = runOracle("futures_oracle.py", {}, in.str());
    EXPECT_EQ(r.status, 0) << r.output;
    std::vector<std::string> lines;
    std::istringstream out(r.output);
    for (std::string line; std::getline(out, line);) lines.push_back(line);
    EXPECT_EQ(lines.size(), queries.size());
    lines.resize(queries.size());
    return lines;
}

// Codes joined by single spaces.
inline std::string joinCodes(const std::vector<std::string>& codes) {
    std::string s;
    for (const std::string& c : codes) s += (s.empty() ? "" : " ") + c;
    return s;
}

}  // namespace feedra_testing
