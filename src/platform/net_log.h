#pragma once
// Log lines of the RPC layer, through its logger "feedra.net" with the source
// name "net" and the calling function and line. Internal.

#include <string>

namespace net {
namespace detail {

// WARN / INFO / DEBUG lines; the text is only used when the level is enabled,
// but callers build it first, so keep these off the hot paths.
void logWarn(const std::string& text, const char* function = __builtin_FUNCTION(),
             int line = __builtin_LINE());
void logInfo(const std::string& text, const char* function = __builtin_FUNCTION(),
             int line = __builtin_LINE());
bool debugEnabled();
void logDebug(const std::string& text, const char* function = __builtin_FUNCTION(),
              int line = __builtin_LINE());

}  // namespace detail
}  // namespace net
