#include "utils/configuration.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <locale>
#include <mutex>
#include <sstream>

#include <boost/algorithm/string/trim.hpp>
#include <boost/property_tree/ini_parser.hpp>
#include <boost/property_tree/ptree.hpp>

namespace utils {

namespace {

// False when the file cannot be opened or read (a directory included).
bool readWholeFile(const std::string& path, std::string& out) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

}  // namespace

Configuration::Configuration() = default;

Configuration::Configuration(const std::string& path, bool loadNow) : m_strPath(path) {
    if (loadNow) load(std::string());
}

Configuration::~Configuration() = default;

bool Configuration::load(const std::string& text) {
    std::string content;
    bool ok = true;
    if (text.empty()) {
        ok = !m_strPath.empty() && readWholeFile(m_strPath, content);
    } else {
        content = text;
    }

    std::vector<Section> sections;
    if (ok) {
        // A UTF-8 byte order mark would otherwise make the first line malformed.
        if (content.compare(0, 3, "\xEF\xBB\xBF") == 0) content.erase(0, 3);
        // Boost's INI reader keeps children in file order and looks keys up as
        // plain names (never as dotted paths), so ':' and '.' in keys are safe.
        boost::property_tree::ptree tree;
        try {
            std::istringstream in(content);
            // Trim only ASCII white space, whatever the host's global locale.
            in.imbue(std::locale::classic());
            boost::property_tree::ini_parser::read_ini(in, tree);
        } catch (const std::exception&) {
            ok = false;
        }
        if (ok) {
            Section top;  // keys before the first section line
            for (const auto& child : tree) {
                if (child.second.empty()) {
                    top.entries.emplace_back(child.first, child.second.data());
                    continue;
                }
                Section s;
                s.name = child.first;
                for (const auto& kv : child.second) s.entries.emplace_back(kv.first, kv.second.data());
                sections.push_back(std::move(s));
            }
            if (!top.entries.empty()) {
                bool merged = false;
                for (auto& s : sections) {
                    if (s.name.empty()) {  // "[]" also names the section ""
                        s.entries.insert(s.entries.begin(), top.entries.begin(), top.entries.end());
                        merged = true;
                        break;
                    }
                }
                if (!merged) sections.insert(sections.begin(), std::move(top));
            }
        }
    }
    if (!ok) sections.clear();

    std::unique_lock<std::shared_mutex> lock(m_mtx);
    m_sections.swap(sections);
    return ok;
}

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
        text = boost::algorithm::trim_copy(*v);
    }
    if (text.empty()) return defaultValue;
    errno = 0;
    char* end = nullptr;
    long long n = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || end != text.c_str() + text.size() || n < INT_MIN || n > INT_MAX)
        return defaultValue;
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
        if (!v || v->empty()) return items;
        value = *v;
    }
    if (separator.empty()) {
        items.push_back(value);
        return items;
    }
    std::string::size_type from = 0;
    for (;;) {
        std::string::size_type at = value.find(separator, from);
        if (at == std::string::npos) {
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
        for (const auto& kv : s.entries) keys.push_back(kv.first);
        break;
    }
    return keys;
}

}  // namespace utils
