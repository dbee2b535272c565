/*
 * Parses INI-like text into named sections of key and value pairs and answers lookups in them. A
 * load reads and parses into local storage without the lock, then swaps the result in under the
 * exclusive lock; lookups take the shared lock and return copies. A failed load swaps in an empty
 * result, so settings from an earlier load are gone afterwards. Missing keys give the caller's
 * default or an empty list.
 */
#include "utils/configuration.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>

#include <boost/algorithm/string/trim.hpp>

#include "utils/logger.h"

FEEDRA_LOG_SOURCE("configuration");

namespace utils {

namespace {

// False when the file cannot be opened or read (a directory included), with
// the system's error number in `error` (0 when there is none).
bool readWholeFile(const std::string& path, std::string& out, int& error) {
    // Cleared so that a stale error number from an earlier call is not reported as the reason for
    // this failure.
    errno = 0;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = errno;
        return false;
    }
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    // fread returns 0 both at the end of the file and on an error, so the stream's error flag has
    // to tell them apart.
    const bool ok = !std::ferror(f);
    // Saved before fclose, which may change errno.
    if (!ok) error = errno;
    std::fclose(f);
    return ok;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Works on the half-open range [from, to); a range of blanks gives an empty string.
std::string trimmed(const std::string& s, size_t from, size_t to) {
    while (from < to && isBlank(s[from])) ++from;
    while (to > from && isBlank(s[to - 1])) --to;
    return s.substr(from, to - from);
}

// The text of a line as an error message shows it: at most 200 bytes.
std::string shown(const std::string& line) {
    const size_t kMax = 200;
    return line.size() <= kMax ? line : line.substr(0, kMax) + "...";
}

}  // namespace

// The file's syntax (see the header). Keys written before the first section
// line and the keys of "[]" sections are one section "", so a key repeated
// across them is a duplicate like any other. A section line that repeats a
// section which already has keys is a duplicate; one that repeats a section
// without keys (yet) continues it. On failure `why`, `lineNo` (from 1) and
// `lineText` tell what is wrong and where.
bool Configuration::parse(const std::string& content, std::vector<Section>& sections, std::string& why,
                          size_t& lineNo, std::string& lineText) {
    std::string data = content;
    // A UTF-8 byte order mark would otherwise make the first line malformed.
    if (data.compare(0, 3, "\xEF\xBB\xBF") == 0) data.erase(0, 3);
    sections.clear();
    // Runs parallel to `sections`: sectionIndex grows both together, so one index serves both.
    std::vector<bool> headedWithKeys;  // per section: keys written under a section line
    size_t current = SIZE_MAX;         // index into sections; SIZE_MAX: none yet
    bool underHeader = false;          // the current keys follow a section line
    auto sectionIndex = [&](const std::string& name) {
        for (size_t i = 0; i < sections.size(); ++i)
            if (sections[i].name == name) return i;
        sections.push_back(Section{name, {}});
        headedWithKeys.push_back(false);
        return sections.size() - 1;
    };
    size_t from = 0;
    // The `<=` gives the last line its turn with or without a final newline. For "a=1" the first
    // pass sets `from` to 4, past the size of 3, and the loop ends; for "a=1\n" one more, empty
    // line is read and skipped.
    for (lineNo = 1; from <= data.size(); ++lineNo) {
        size_t to = data.find('\n', from);
        if (to == std::string::npos) to = data.size();
        const std::string line = trimmed(data, from, to);
        from = to + 1;
        // Comments are recognised at the start of a line only, so "a=1 ; x" gives the value "1 ;
        // x".
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        lineText = shown(line);
        if (line[0] == '[') {
            const size_t close = line.find(']');
            if (close == std::string::npos) {
                why = "unclosed '[' of a section line";
                return false;
            }
            if (close + 1 != line.size()) {
                why = "text after the ']' of a section line";
                return false;
            }
            const std::string name = trimmed(line, 1, close);
            const size_t index = sectionIndex(name);
            // "[a]", "x=1", "[a]" fails at the third line, while "[a]", "[a]", "x=1" is accepted
            // because no key was stored before the repeat.
            if (headedWithKeys[index]) {
                why = "section [" + name + "] given twice";
                return false;
            }
            current = index;
            underHeader = true;
            continue;
        }
        // The first '=' splits the line, so "k=a=b" gives key "k" and value "a=b". An empty value
        // is allowed, an empty key is not.
        const size_t eq = line.find('=');
        if (eq == std::string::npos) {
            why = "neither a comment, a section nor a key line (no '=')";
            return false;
        }
        const std::string key = trimmed(line, 0, eq);
        if (key.empty()) {
            why = "no key before '='";
            return false;
        }
        if (current == SIZE_MAX) current = sectionIndex("");
        // Taken after sectionIndex has run, since its push_back may move the sections and leave an
        // earlier reference dangling.
        Section& section = sections[current];
        for (const auto& kv : section.entries) {
            if (kv.first == key) {
                why = "key \"" + key + "\" given twice in section [" + section.name + "]";
                return false;
            }
        }
        section.entries.emplace_back(key, trimmed(line, eq + 1, line.size()));
        // Keys ahead of the first section line do not mark their section, so "x=1", "[]", "y=2" is
        // accepted and both keys land in section "".
        if (underHeader) headedWithKeys[current] = true;
    }
    // Sections without keys are as absent as sections never written.
    std::vector<Section> kept;
    for (auto& section : sections)
        if (!section.entries.empty()) kept.push_back(std::move(section));
    sections.swap(kept);
    return true;
}

Configuration::Configuration() = default;

Configuration::Configuration(const std::string& path, bool loadNow) : m_strPath(path) {
    // The result is dropped here: after a failed load the object exists but is empty, and the log
    // alone tells why.
    if (loadNow) load(std::string());
}

Configuration::~Configuration() = default;

// An empty `text` selects the file at m_strPath, so empty content cannot be passed in directly; an
// empty file, however, loads successfully with no sections.
bool Configuration::load(const std::string& text) {
    std::string content;
    bool ok = true;
    if (text.empty()) {
        int error = 0;
        ok = !m_strPath.empty() && readWholeFile(m_strPath, content, error);
        if (!ok)
            JXSTD_LOG(g_JXStdLogger, log4cxx::Level::getWarn(),
                      m_strPath.empty()
                          ? std::string("[configuration] no file to load: the configuration has no path")
                          : "[configuration] cannot read " + m_strPath + ": " +
                                (error ? std::strerror(error) : "read error") + "; the configuration is empty");
    } else {
        content = text;
    }

    std::vector<Section> sections;
    if (ok) {
        std::string why;
        size_t lineNo = 0;
        std::string lineText;
        ok = parse(content, sections, why, lineNo, lineText);
        if (!ok)
            JXSTD_LOG(g_JXStdLogger, log4cxx::Level::getError(),
                      "[configuration] " + (text.empty() ? m_strPath : std::string("text")) + ": line " +
                          std::to_string(lineNo) + ": " + why + ": \"" + lineText +
                          "\"; nothing loaded, the configuration is empty");
    }
    if (!ok) sections.clear();

    std::unique_lock<std::shared_mutex> lock(m_mtx);
    // The old sections move into the local variable, which is declared before the lock and
    // therefore freed after the lock is released.
    m_sections.swap(sections);
    return ok;
}

// Takes no lock itself: the caller must hold m_mtx and finish using the returned pointer before
// releasing it, as the next load replaces the strings. Stopping at the first section of that name
// is enough because parse keeps names unique.
const std::string* Configuration::find(const std::string& section, const std::string& key) const {
    for (const auto& s : m_sections) {
        if (s.name != section) continue;
        for (const auto& kv : s.entries)
            if (kv.first == key) return &kv.second;
        return nullptr;
    }
    return nullptr;
}

std::string Configuration::read(const std::string& section, const std::string& key,
                                const std::string& defaultValue) const {
    std::shared_lock<std::shared_mutex> lock(m_mtx);
    const std::string* v = find(section, key);
    return v ? *v : defaultValue;
}

bool Configuration::has(const std::string& section, const std::string& key) const {
    std::shared_lock<std::shared_mutex> lock(m_mtx);
    return find(section, key) != nullptr;
}

int Configuration::readInt(const std::string& section, const std::string& key,
                           int defaultValue) const {
    std::string text;
    {
        std::shared_lock<std::shared_mutex> lock(m_mtx);
        const std::string* v = find(section, key);
        if (!v) return defaultValue;
        // Copied under the lock, so that parsing and logging can run without holding it.
        text = boost::algorithm::trim_copy(*v);
    }
    // strtoll reports overflow through errno but does not clear it on success, so an old value
    // would make a good number look bad.
    errno = 0;
    char* end = nullptr;
    long long n = text.empty() ? 0 : std::strtoll(text.c_str(), &end, 10);
    // The test on `end` demands that the whole text was used: "12x" and, in base 10, "0x10" are
    // refused, while "-5" and "007" pass. The INT_MIN and INT_MAX tests catch values that fit long
    // long but not int.
    if (text.empty() || errno != 0 || end != text.c_str() + text.size() || n < INT_MIN || n > INT_MAX) {
        // The key is there but says nothing usable: the host should hear of it.
        JXSTD_LOG(g_JXStdLogger, log4cxx::Level::getWarn(),
                  "[configuration] [" + section + "] " + key + " = \"" + shown(text) +
                      "\" is not a whole number in the int range; using the default " +
                      std::to_string(defaultValue));
        return defaultValue;
    }
    return static_cast<int>(n);
}

std::vector<std::string> Configuration::readVector(const std::string& section,
                                                   const std::string& key,
                                                   const std::string& separator) const {
    std::vector<std::string> items;
    std::string value;
    {
        std::shared_lock<std::shared_mutex> lock(m_mtx);
        const std::string* v = find(section, key);
        // A key with an empty value gives an empty list, just like a missing key, not a list with
        // one empty item.
        if (!v || v->empty()) return items;
        value = *v;
    }
    // Searching for an empty separator would match at `from` each time without advancing, and the
    // loop below would never end.
    if (separator.empty()) {
        items.push_back(value);
        return items;
    }
    std::string::size_type from = 0;
    for (;;) {
        std::string::size_type at = value.find(separator, from);
        if (at == std::string::npos) {
            // Empty items are kept and blanks are not trimmed: "a,, b," split at "," gives "a",
            // "", " b" and "".
            items.push_back(value.substr(from));
            break;
        }
        items.push_back(value.substr(from, at - from));
        from = at + separator.size();
    }
    return items;
}

std::vector<std::string> Configuration::getProperties(const std::string& section) const {
    std::vector<std::string> keys;
    std::shared_lock<std::shared_mutex> lock(m_mtx);
    for (const auto& s : m_sections) {
        if (s.name != section) continue;
        keys.reserve(s.entries.size());
        // Keys come out in the order in which they were written; an unknown section gives an empty
        // list.
        for (const auto& kv : s.entries) keys.push_back(kv.first);
        break;
    }
    return keys;
}

}  // namespace utils
