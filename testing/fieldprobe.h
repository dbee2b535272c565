#pragma once
// Walks a record's fields through its field list (feedra/fieldlist.h): fills
// each with a distinct value, reads it back as a number, and changes it in the
// ways that change detection must tell apart. Shared by the record tests.
//
//   std::vector<FieldProbe<KLineData>> probes{FEEDRA_KLINEDATA_FIELDS(FEEDRA_FIELD_PROBE)};
// or FEEDRA_PROBES(KLineData, FEEDRA_KLINEDATA_FIELDS).

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "feedra/bardata.h"
#include "feedra/feedrabase.h"

namespace feedra_testing {

// How a field is changed.
enum class Change {
    Small,       // a double moved by 0.000009
    Large,       // a double moved by 0.00002
    NaN,         // a double set to NaN
    Bump,        // an integer moved by 1; a text, list or map grown by one entry
    SameLength,  // a list or map with one entry changed, its length kept
};

inline const char* changeName(Change c) {
    switch (c) {
        case Change::Small: return "moved by 0.000009";
        case Change::Large: return "moved by 0.00002";
        case Change::NaN: return "set to NaN";
        case Change::Bump: return "bumped";
        case Change::SameLength: return "changed at equal length";
    }
    return "?";
}

// ---- reading a field as one number: scalars converted, containers by size

template <typename T>
double asNumber(const T& v) {
    if constexpr (std::is_arithmetic<T>::value) return static_cast<double>(v);
    else return static_cast<double>(v.size());
}

template <typename T, size_t N>
double asNumber(const T (&v)[N]) {
    double s = 0;
    for (const T& e : v) s += std::fabs(static_cast<double>(e));
    return s;
}

// ---- filling a field with a distinct, non-default value

inline void fillValue(double& v, int seed) { v = 10.0 + seed * 1.25; }
inline void fillValue(std::string& v, int seed) { v = "text" + std::to_string(seed); }

template <typename T>
typename std::enable_if<std::is_integral<T>::value>::type fillValue(T& v, int seed) {
    v = static_cast<T>(100 + seed);
}

template <typename T, size_t N>
void fillValue(T (&v)[N], int seed) {
    for (size_t i = 0; i < N; ++i) fillValue(v[i], seed + static_cast<int>(i));
}

// Lists of records or items: two default entries; lists of numbers: two values.
template <typename T>
void fillValue(std::vector<T>& v, int seed) {
    v.assign(2, T());
    if constexpr (std::is_arithmetic<T>::value) {
        v[0] = static_cast<T>(seed);
        v[1] = static_cast<T>(seed + 1);
    }
}

template <typename K, typename V>
void fillValue(std::map<K, V>& v, int seed) {
    v.clear();
    v[static_cast<K>(seed)] = V();
    v[static_cast<K>(seed + 1)] = V();
}

// ---- changing a field; false when the change does not apply to its type

inline bool change(double& v, Change c) {
    switch (c) {
        case Change::Small: v += 0.000009; return true;
        case Change::Large: v += 0.00002; return true;
        case Change::NaN: v = std::numeric_limits<double>::quiet_NaN(); return true;
        default: return false;
    }
}

template <typename T>
typename std::enable_if<std::is_integral<T>::value, bool>::type change(T& v, Change c) {
    if (c != Change::Bump) return false;
    v += 1;
    return true;
}

inline bool change(std::string& v, Change c) {
    if (c != Change::Bump) return false;
    v += "x";
    return true;
}

// Arrays of fixed length: the last element changes.
template <typename T, size_t N>
bool change(T (&v)[N], Change c) { return change(v[N - 1], c); }

// An element of a list changed in place (numbers by 1, items by their first field).
template <typename T>
void changeElement(T& e) {
    if constexpr (std::is_arithmetic<T>::value) e += 1;
    else e.value2 += 1;
}

template <typename T>
bool change(std::vector<T>& v, Change c) {
    if (c == Change::Bump) {
        v.push_back(T());
        return true;
    }
    if (c == Change::SameLength && !v.empty()) {
        changeElement(v.front());
        return true;
    }
    return false;
}

template <typename K, typename V>
bool change(std::map<K, V>& v, Change c) {
    if (c == Change::Bump) {
        K key = v.empty() ? K() : v.rbegin()->first + 1;
        v[key] = V();
        return true;
    }
    if (c == Change::SameLength && !v.empty()) {
        v.begin()->second.push_back(7);
        return true;
    }
    return false;
}

// One field of record type R.
template <typename R>
struct FieldProbe {
    std::string name;
    std::string type;
    std::string key;
    std::function<bool(R&, Change)> change;
    std::function<void(R&, int)> fill;
    std::function<double(const R&)> number;
};

// Fills every field of r with a distinct value.
template <typename R>
void fillAll(R& r, const std::vector<FieldProbe<R>>& probes) {
    int seed = 1;
    for (const auto& p : probes) p.fill(r, seed++);
}

// How change detection treats a field.
enum class Rule {
    Within,   // numbers within 1e-5 are unchanged (an integer moved by 1 is a change)
    Exact,    // any change of the value counts
    Length,   // lists: only a change of length counts
    Ignored,  // never compared
};

inline bool counts(Rule rule, Change c) {
    switch (rule) {
        case Rule::Within: return c != Change::Small;
        case Rule::Exact: return true;
        case Rule::Length: return c != Change::SameLength;
        case Rule::Ignored: return false;
    }
    return false;
}

// For every field and every change that applies to its type: a filled record
// and a copy with that one field changed compare as `rules` says, both ways
// round. Every field needs a rule, and every rule a field.
template <typename R>
void expectChangeRules(const std::string& record, const std::vector<FieldProbe<R>>& probes,
                       const std::map<std::string, Rule>& rules) {
    EXPECT_EQ(rules.size(), probes.size()) << record << ": a rule names no field";
    R a;
    fillAll(a, probes);
    a.time = 1700000000000LL;
    const Change changes[] = {Change::Small, Change::Large, Change::NaN, Change::Bump,
                              Change::SameLength};
    for (const auto& p : probes) {
        auto rule = rules.find(p.name);
        if (rule == rules.end()) {
            ADD_FAILURE() << record << "." << p.name << " has no rule";
            continue;
        }
        int applied = 0;
        for (Change c : changes) {
            R b(a);
            if (!p.change(b, c)) continue;
            ++applied;
            bool expected = counts(rule->second, c);
            EXPECT_EQ(a.notEqual(std::make_shared<R>(b)), expected)
                << record << "." << p.name << " " << changeName(c);
            EXPECT_EQ(b.notEqual(std::make_shared<R>(a)), expected)
                << record << "." << p.name << " " << changeName(c) << " (other side)";
        }
        EXPECT_GT(applied, 0) << record << "." << p.name;
    }
    R same(a), later(a);
    later.time += 1;
    EXPECT_FALSE(a.notEqual(std::make_shared<R>(same))) << record << " identical copy";
    EXPECT_TRUE(a.notEqual(std::make_shared<R>(later))) << record << " time moved by 1 ms";
}

// A default record has time 0, `fieldCount` fields after it, and every field
// 0 (containers and texts empty) except those of `nonZero`.
template <typename R>
void expectDefaults(const std::string& record, const std::vector<FieldProbe<R>>& probes,
                    size_t fieldCount, const std::map<std::string, double>& nonZero = {}) {
    EXPECT_EQ(probes.size(), fieldCount) << record;
    // Built over garbage bytes, so that a field without a default shows.
    alignas(R) unsigned char storage[sizeof(R)];
    std::memset(storage, 0xA5, sizeof storage);
    R* r = new (storage) R;
    if constexpr (std::is_base_of<feedra::FeedraBase, R>::value) {
        EXPECT_EQ(r->time, 0) << record;
    }
    for (const auto& p : probes) {
        auto it = nonZero.find(p.name);
        EXPECT_EQ(p.number(*r), it == nonZero.end() ? 0.0 : it->second) << record << "." << p.name;
    }
    r->~R();
    for (const auto& e : nonZero) {
        bool found = false;
        for (const auto& p : probes) found = found || p.name == e.first;
        EXPECT_TRUE(found) << record << " has no field " << e.first;
    }
}

// Every field of the list under one rule (the records that keep the base rule).
template <typename R>
std::map<std::string, Rule> allFields(const std::vector<FieldProbe<R>>& probes, Rule rule) {
    std::map<std::string, Rule> out;
    for (const auto& p : probes) out[p.name] = rule;
    return out;
}

// Records that keep the base rule: no field counts for change detection.
template <typename R>
void expectOnlyTimeCounts(const std::string& record, const std::vector<FieldProbe<R>>& probes) {
    expectChangeRules(record, probes, allFields(probes, Rule::Ignored));
}

// The base rule against a record of another type: only the time counts,
// whatever the fields, and no record at all is no change.
template <typename R>
void expectBaseRule(const std::string& record, const std::vector<FieldProbe<R>>& probes) {
    expectOnlyTimeCounts(record, probes);
    R fresh;
    auto other = std::make_shared<feedra::KLineData>();
    EXPECT_FALSE(fresh.notEqual(other)) << record;
    other->time = 1;
    EXPECT_TRUE(fresh.notEqual(other)) << record;
    R a;
    a.time = 5;
    other->time = 5;
    EXPECT_FALSE(a.notEqual(other)) << record;
    other->time = 6;
    EXPECT_TRUE(a.notEqual(other)) << record;
    EXPECT_FALSE(a.notEqual(std::shared_ptr<feedra::FeedraBase>())) << record;
}

// Copies carry every field; moves (where `movesTexts`) take the texts and
// leave the source's numbers as they were; otherwise a move copies.
template <typename R>
void expectCopiesAndMoves(const std::string& record, const std::vector<FieldProbe<R>>& probes,
                          bool movesTexts) {
    SCOPED_TRACE(record);
    R source;
    fillAll(source, probes);
    source.time = 9;
    const R original(source);
    R assignedCopy;
    assignedCopy = original;

    R moved(std::move(source));
    R assigned;
    assigned = std::move(moved);
    EXPECT_EQ(assigned.time, 9);
    EXPECT_EQ(source.time, 9);
    for (const auto& p : probes) {
        EXPECT_NE(p.number(original), 0.0) << p.name;
        EXPECT_EQ(p.number(assignedCopy), p.number(original)) << p.name;
        EXPECT_EQ(p.number(assigned), p.number(original)) << p.name;
        bool emptied = movesTexts && p.type == "std::string";
        EXPECT_EQ(p.number(source), emptied ? 0.0 : p.number(original)) << p.name;
        EXPECT_EQ(p.number(moved), emptied ? 0.0 : p.number(original)) << p.name;
    }
}

// (constructions, destructions) counted under statistics id `id`; (0, 0) for
// an id that was never counted.
inline std::pair<int, int> countOf(int id) {
    auto counts = feedra::CQuoteObjStat::getCounter();
    auto it = counts.find(id);
    return it == counts.end() ? std::make_pair(0, 0) : it->second;
}

// A vector of records moves its elements as it grows only when their moves
// cannot throw; otherwise it copies every text and list.
template <typename R>
constexpr bool movesWithoutThrowing() {
    return std::is_nothrow_move_constructible<R>::value && std::is_nothrow_move_assignable<R>::value;
}

}  // namespace feedra_testing

// One FieldProbe per entry of a field list.
#define FEEDRA_FIELD_PROBE(type, name, key, def)                                              \
    {#name, #type, key,                                                                       \
     [](auto& r, ::feedra_testing::Change c) { return ::feedra_testing::change(r.name, c); }, \
     [](auto& r, int seed) { ::feedra_testing::fillValue(r.name, seed); },                    \
     [](const auto& r) { return ::feedra_testing::asNumber(r.name); }},

#define FEEDRA_PROBES(Record, LIST) \
    std::vector<::feedra_testing::FieldProbe<Record>> { LIST(FEEDRA_FIELD_PROBE) }
