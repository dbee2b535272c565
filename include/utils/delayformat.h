#pragma once
// Deferred log text: the arguments are kept and the text is only formatted
// when format() is called, so that a line that is not logged costs no
// formatting.

#include <functional>
#include <string>
#include <tuple>
#include <utility>

#include <boost/format.hpp>

namespace utils {

// boost::format(fmt) % args... as text. The library throws no exception of
// its own: a malformed format or a wrong number of arguments gives `fmt`
// itself, unformatted.
template <typename... Args>
std::string safeFormat(const std::string& fmt, const Args&... args) {
    try {
        boost::format f(fmt);
        (void)std::initializer_list<int>{((void)(f % args), 0)...};
        return f.str();
    } catch (const std::exception&) {
        return fmt;
    }
}

class DelayFormat {
public:
    // An empty text.
    DelayFormat() = default;
    // The text that `make` produces, called at each format(). `make` must not
    // throw.
    explicit DelayFormat(std::function<std::string()> make) : m_make(std::move(make)) {}

    // A boost::format text of `fmt` and copies of `args` (see safeFormat).
    template <typename... Args>
    static DelayFormat of(std::string fmt, Args... args) {
        return DelayFormat([fmt = std::move(fmt), tup = std::make_tuple(std::move(args)...)] {
            return std::apply(
                [&fmt](const auto&... a) { return safeFormat(fmt, a...); }, tup);
        });
    }

    // The text (empty for a default DelayFormat).
    std::string format() const { return m_make ? m_make() : std::string(); }
    bool empty() const { return !m_make; }

private:
    std::function<std::string()> m_make;
};

}  // namespace utils
