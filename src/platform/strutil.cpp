#include "utils/strutil.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <iconv.h>
#include <langinfo.h>

namespace utils {

std::string voStockKey(const std::string& market, const std::string& code) {
    std::string key = std::to_string(market.size());
    key.reserve(key.size() + 1 + market.size() + code.size());
    key += ':';
    key += market;
    key += code;
    return key;
}

uint64 hash(const std::string& text) {
    uint64 h = 14695981039346656037ULL;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    return h;
}

std::string toUpper(const std::string& text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

namespace {

bool isUtf8Codeset(const char* codeset) {
    std::string cs;
    for (const char* p = codeset; *p; ++p)
        if (*p != '-' && *p != '_') cs += static_cast<char>(*p >= 'a' && *p <= 'z' ? *p - 32 : *p);
    return cs == "UTF8";
}

}  // namespace

bool safeUtf82Gbk(std::string& text) {
    // nl_langinfo follows the thread's locale (uselocale) or the global one.
    const char* codeset = nl_langinfo(CODESET);
    return utf8ToCodeset(text, codeset ? codeset : "");
}

bool utf8ToCodeset(std::string& text, const std::string& codeset) {
    bool ascii = true;
    for (unsigned char c : text)
        if (c >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii) return true;  // ASCII reads the same in every supported code set
    if (codeset.empty()) return false;
    if (isUtf8Codeset(codeset.c_str())) return true;

    iconv_t cd = iconv_open(codeset.c_str(), "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    std::string out;
    // Any code set needs at most 4 bytes per UTF-8 byte here (GB18030 needs 4
    // per 4-byte sequence); grow on E2BIG all the same.
    out.resize(text.size() * 2 + 16);
    char* in = &text[0];
    size_t inLeft = text.size();
    char* to = &out[0];
    size_t toLeft = out.size();
    bool ok = true;
    while (inLeft > 0) {
        size_t r = iconv(cd, &in, &inLeft, &to, &toLeft);
        if (r != static_cast<size_t>(-1)) {
            // glibc counts irreversible (approximated) conversions in r: such a
            // text is not represented faithfully.
            if (r > 0) ok = false;
            break;
        }
        if (errno == E2BIG) {
            size_t used = static_cast<size_t>(to - &out[0]);
            out.resize(out.size() * 2);
            to = &out[0] + used;
            toLeft = out.size() - used;
            continue;
        }
        ok = false;  // EILSEQ (unconvertible or invalid), EINVAL (truncated sequence)
        break;
    }
    if (ok) {
        // Flush any shift state (stateful code sets).
        size_t r = iconv(cd, nullptr, nullptr, &to, &toLeft);
        if (r == static_cast<size_t>(-1)) ok = false;
    }
    iconv_close(cd);
    if (!ok) return false;
    out.resize(static_cast<size_t>(to - &out[0]));
    text.swap(out);
    return true;
}

}  // namespace utils
