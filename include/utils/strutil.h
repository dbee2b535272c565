#pragma once
// Small text helpers shared by the library.

#include <string>

#include "utils/types.h"

namespace utils {

// A key that names one instrument, for maps keyed by market and code. Two keys
// are equal exactly when both the markets and the codes are equal:
// voStockKey("S", "H600000") != voStockKey("SH", "600000"). The text is
// "<length of market>:<market><code>", e.g. "2:SH600000".
std::string voStockKey(const std::string& market, const std::string& code);

// FNV-1a, 64 bits, over the bytes of `text`: start with 14695981039346656037,
// then for each byte h = (h xor byte) * 1099511628211 modulo 2^64.
// hash("") = 0xcbf29ce484222325, hash("a") = 0xaf63dc4c8601ec8c. Hosts that key
// tables for the library compute the same function.
uint64 hash(const std::string& text);

// A copy of `text` with the ASCII letters a-z turned to A-Z; other bytes
// (UTF-8 and GBK sequences included) are kept.
std::string toUpper(const std::string& text);

// Converts `text` in place from UTF-8 to the code set of the calling thread's
// current locale (LC_CTYPE; GBK on a Chinese Windows-style locale). Under a
// UTF-8 locale, and for pure ASCII text, the text is kept as it is. Text that
// is not valid UTF-8 or cannot be represented in the target code set is left
// unchanged. Returns true when `text` now holds the converted (or identical)
// text, false when it was left unchanged for one of those reasons.
bool safeUtf82Gbk(std::string& text);

// The conversion of safeUtf82Gbk to a named code set ("GBK", "GB18030",
// "UTF-8", ...); an unknown code set leaves non-ASCII text unchanged (false).
bool utf8ToCodeset(std::string& text, const std::string& codeset);

}  // namespace utils
