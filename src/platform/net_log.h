#pragma once
// Log lines of the RPC layer (through the shared logger). Internal.

#include <string>

namespace net {
namespace detail {

// WARN / INFO / DEBUG lines; the text is only used when the level is enabled,
// but callers build it first, so keep these off the hot paths.
void logWarn(const std::string& text);
void logInfo(const std::string& text);
bool debugEnabled();
void logDebug(const std::string& text);

}  // namespace detail
}  // namespace net
