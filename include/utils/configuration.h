#pragma once
// Configuration files of the host: INI-style text.
//
//   ; a comment line (also "# ...")
//   [section]
//   key = value
//
// Lines are trimmed of white space at both ends. Keys may hold any character
// but '=' (':' and '.' included: "SF:CU:15" and "a.b" are plain keys); a value
// is everything after the first '='. Keys keep the order of the file. Keys
// written before the first section line belong to the section "", and so do
// the keys of a "[]" section: they are one section. A section without keys is
// as absent as one never written.
// The file is rejected whole when a line is neither a comment, a section nor
// a key (no '='), has no key before its '=', opens a section without closing
// it ("[s"), has text after the ']' ("[s] x", "[s]]"), repeats a key in one
// section, or repeats a section that already has keys: load() returns false,
// logs one ERROR naming the file, the line number, what is wrong and the
// line's text, and the configuration stays empty, so every read gives its
// "absent" result. A file that cannot be read is logged at WARN with the
// system's reason.
//
// Thread safety: all reads may run on any threads at once; load() takes the
// object's lock exclusively, so a reader sees either the old or the new content.

#include <memory>
#include <shared_mutex>
#include <string>
#include <utility>
#include <vector>

namespace utils {

class Configuration {
public:
    // An empty configuration (no file); fill it with load(text).
    Configuration();
    // A configuration of the file at `path`. With `loadNow` false nothing is
    // read until load(""); with true the file is loaded here (failure leaves
    // the configuration empty, as load would).
    Configuration(const std::string& path, bool loadNow);
    ~Configuration();

    Configuration(const Configuration&) = delete;
    Configuration& operator=(const Configuration&) = delete;

    // Replaces the content. With an empty `text` the file given at
    // construction is read; otherwise `text` itself is parsed as the file's
    // content. Returns true on success; on failure (file missing or
    // unreadable, malformed text) the configuration is empty and false is
    // returned. Never throws.
    bool load(const std::string& text);

    // The value text of `key` in `section`; `defaultValue` when absent.
    std::string read(const std::string& section, const std::string& key,
                     const std::string& defaultValue = std::string()) const;
    // The value as a decimal int (optional sign, surrounding blanks allowed);
    // `defaultValue` when the key is absent, and also when the value is empty,
    // not a whole integer or outside the int range, which logs a WARN naming
    // the section, the key, the value and the default used.
    int readInt(const std::string& section, const std::string& key, int defaultValue) const;
    // The value split at every occurrence of `separator` (items are not
    // trimmed; adjacent separators give empty items). An absent key or an
    // empty value gives an empty list; an empty separator gives the value as
    // one item.
    std::vector<std::string> readVector(const std::string& section, const std::string& key,
                                        const std::string& separator) const;
    // The key names of `section` in file order; empty when the section is absent.
    std::vector<std::string> getProperties(const std::string& section) const;
    // True when the section holds the key.
    bool has(const std::string& section, const std::string& key) const;

    // The path given at construction (empty for the default constructor).
    const std::string& path() const { return m_strPath; }

private:
    struct Section {
        std::string name;
        std::vector<std::pair<std::string, std::string>> entries;  // file order
    };

    const std::string* find(const std::string& section, const std::string& key) const;
    static bool parse(const std::string& content, std::vector<Section>& sections, std::string& why,
                      size_t& lineNo, std::string& lineText);

    std::string m_strPath;
    mutable std::shared_mutex m_mtx;
    std::vector<Section> m_sections;  // file order; guarded by m_mtx
};

}  // namespace utils
