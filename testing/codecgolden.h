#pragma once
// Golden documents of the record forms, built by the python3-bson oracle
// (tests/python/codec_golden.py), and helpers that set or check a record's
// members from the oracle's values by BSON key.

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <algorithm>

#include "feedra/bardata.h"
#include "feedra/feedrabase.h"
#include "testing/oracle.h"
#include "utils/bson.h"
#include "utils/types.h"

namespace feedra_testing {

struct GoldenField {
    std::string key;
    std::string type;                // i32 i64 f64 str, or arr-<type>
    std::vector<std::string> items;  // one for a scalar; texts in hex
};

struct GoldenForm {
    std::string name;
    std::string bytes;  // the document
    std::vector<GoldenField> fields;
    const GoldenField* find(const std::string& key) const;
};

// Every form the oracle knows, by record name. Empty when the oracle failed
// (callers assert on that: a missing oracle fails the test).
const std::map<std::string, GoldenForm>& goldenForms();

// The oracle's hand-built documents with embedded documents and arrays
// ("documents" mode), by name. Empty when the oracle failed.
const std::map<std::string, std::string>& goldenDocuments();

// Runs the oracle's "describe" on documents: per document "doc N", then one
// line "KEY TYPE VALUE" per element, nested ones under dotted keys.
std::vector<std::string> describeDocuments(const std::vector<std::string>& documents);

// Member <- oracle value.
void setFrom(const GoldenField& f, size_t i, int& m);
void setFrom(const GoldenField& f, size_t i, int64& m);
void setFrom(const GoldenField& f, size_t i, double& m);
void setFrom(const GoldenField& f, size_t i, std::string& m);
template <class T, size_t N>
void setFrom(const GoldenField& f, size_t, T (&m)[N]) {
    ASSERT_EQ(f.items.size(), N) << f.key;
    for (size_t i = 0; i < N; ++i) setFrom(f, i, m[i]);
}
template <class T>
void setFrom(const GoldenField& f, size_t, std::vector<T>& m) {
    m.assign(f.items.size(), T());
    for (size_t i = 0; i < m.size(); ++i) setFrom(f, i, m[i]);
}

// Member == oracle value (doubles bit for bit).
template <class T>
void expectMember(const GoldenField& f, const T& m) {
    T expected{};
    setFrom(f, 0, expected);
    EXPECT_EQ(m, expected) << "key " << f.key;
}
template <class T, size_t N>
void expectMember(const GoldenField& f, const T (&m)[N]) {
    T expected[N] = {};
    setFrom(f, 0, expected);
    for (size_t i = 0; i < N; ++i) EXPECT_EQ(m[i], expected[i]) << "key " << f.key << " level " << i;
}

// The oracle's document of `name` with the value of `badKey` replaced by a
// value of a type its codec refuses (a text for numbers, a number for texts).
std::string goldenWithBadKey(const std::string& name, const std::string& badKey);

// A text of a member's value, for comparing whole records key by key.
inline void reprOf(std::ostream& o, int v) { o << v; }
inline void reprOf(std::ostream& o, int64 v) { o << v; }
inline void reprOf(std::ostream& o, double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    o << buf;
}
inline void reprOf(std::ostream& o, const std::string& v) { o << toHex(v); }
template <class T, size_t N>
void reprOf(std::ostream& o, const T (&v)[N]) {
    for (size_t i = 0; i < N; ++i) reprOf(o << (i ? "," : "["), v[i]);
    o << "]";
}
template <class T>
void reprOf(std::ostream& o, const std::vector<T>& v) {
    o << "[";
    for (size_t i = 0; i < v.size(); ++i) reprOf(o << (i ? "," : ""), v[i]);
    o << "]";
}

// key -> text of the member under that key, for every keyed member that
// `visit(record, f)` hands to f(key, member).
template <class R, class Visit>
std::map<std::string, std::string> reprByKey(R& record, Visit visit) {
    std::map<std::string, std::string> out;
    visit(record, [&](const char* key, auto& member) {
        if (!*key) return;
        std::ostringstream o;
        reprOf(o, member);
        out[key] = o.str();
    });
    return out;
}

// A record whose keyed members hold the oracle's values of `form`.
template <class R, class Visit>
std::shared_ptr<R> recordFromGolden(const GoldenForm& form, Visit visit) {
    auto r = std::make_shared<R>();
    visit(*r, [&](const char* key, auto& member) {
        if (!*key) return;
        const GoldenField* f = form.find(key);
        if (f) setFrom(*f, 0, member);
    });
    return r;
}

inline std::string bytesOf(const bson::BSONObj& o) { return std::string(o.objdata(), o.objsize()); }

typedef void (*RecordWriter)(bson::BSONObjBuilder&, const std::shared_ptr<feedra::FeedraBase>&);

// Both directions against the oracle's document of `name`: the reader fills
// every keyed member with the oracle's value, and the writer given those
// values produces the oracle's bytes (key order, type bytes, values).
template <class R, class Visit>
void checkGoldenForm(const std::string& name, RecordWriter writer,
                     std::shared_ptr<R> (*reader)(const bson::BSONObj), Visit visit) {
    SCOPED_TRACE(name);
    const auto& forms = goldenForms();
    ASSERT_FALSE(forms.empty()) << "the python3-bson oracle is missing";
    auto it = forms.find(name);
    ASSERT_NE(it, forms.end());
    const GoldenForm& form = it->second;

    std::shared_ptr<R> decoded = reader(bson::BSONObj(form.bytes.data()));
    ASSERT_TRUE(decoded);
    size_t keyed = 0;
    visit(*decoded, [&](const char* key, auto& member) {
        if (!*key) return;
        ++keyed;
        const GoldenField* f = form.find(key);
        ASSERT_NE(f, nullptr) << "no oracle field for key " << key;
        expectMember(*f, member);
    });
    EXPECT_EQ(keyed, form.fields.size());

    std::shared_ptr<feedra::FeedraBase> source = recordFromGolden<R>(form, visit);
    bson::BSONObjBuilder b;
    writer(b, source);
    EXPECT_EQ(toHex(bytesOf(b.obj())), toHex(form.bytes));
}

// Helpers and the per-form case of the form tests.
inline bson::BSONObj docOf(const std::string& bytes) { return bson::BSONObj(bytes.data()); }

template <class R>
inline std::string encode(RecordWriter writer, const std::shared_ptr<R>& record) {
    bson::BSONObjBuilder b;
    writer(b, record);
    return bytesOf(b.obj());
}

static const std::string kEmptyDocument("\x05\x00\x00\x00\x00", 5);

// One case per form: both directions, the empty document, the policy on a
// wrongly typed key, and the writer given an empty or foreign record.
struct FormCase {
    const char* name;
    std::function<void()> golden;
    std::function<void()> emptyGivesDefaults;
    // The key made wrongly typed and the keys read before it (reader order);
    // emptyOnFailure: the reader answers an empty pointer instead.
    std::function<void(const char* badKey, const std::vector<std::string>& before, bool emptyOnFailure)> policy;
    std::function<void()> writerRefusesOthers;
};

template <class R, class Visit>
FormCase makeCase(const char* name, RecordWriter writer, std::shared_ptr<R> (*reader)(const bson::BSONObj),
                  Visit visit) {
    FormCase c;
    c.name = name;
    c.golden = [=] { checkGoldenForm<R>(name, writer, reader, visit); };
    c.emptyGivesDefaults = [=] {
        std::shared_ptr<R> r = reader(docOf(kEmptyDocument));
        ASSERT_TRUE(r);
        R fresh;
        EXPECT_EQ(reprByKey(*r, visit), reprByKey(fresh, visit));
    };
    c.policy = [=](const char* badKey, const std::vector<std::string>& before, bool emptyOnFailure) {
        SCOPED_TRACE(std::string(name) + " bad key " + badKey);
        std::string bytes = goldenWithBadKey(name, badKey);
        ASSERT_FALSE(bytes.empty());
        std::shared_ptr<R> r = reader(docOf(bytes));
        if (emptyOnFailure) {
            EXPECT_FALSE(r);
            return;
        }
        ASSERT_TRUE(r);
        R fresh;
        auto got = reprByKey(*r, visit);
        auto defaults = reprByKey(fresh, visit);
        auto golden = reprByKey(*recordFromGolden<R>(goldenForms().at(name), visit), visit);
        for (const auto& kv : got) {
            bool filled = std::find(before.begin(), before.end(), kv.first) != before.end();
            EXPECT_EQ(kv.second, filled ? golden[kv.first] : defaults[kv.first]) << "key " << kv.first;
        }
    };
    c.writerRefusesOthers = [=] {
        EXPECT_EQ(encode(writer, std::shared_ptr<feedra::FeedraBase>()), kEmptyDocument);
        // A record of an unrelated type.
        EXPECT_EQ(encode(writer, std::make_shared<feedra::CustomData>()), kEmptyDocument);
    };
    return c;
}


// The case of form `name` among `cases`; a name without a case is a fault of
// the test table itself and throws.
inline const FormCase& caseOf(const std::vector<FormCase>& cases, const std::string& name) {
    for (const FormCase& c : cases)
        if (name == c.name) return c;
    throw std::runtime_error("no case " + name);
}

// Each check of FormCase over every case of a codec's table, the empty and
// foreign-record checks under the form's name.
inline void checkGoldenBothDirections(const std::vector<FormCase>& cases) {
    for (const FormCase& c : cases) c.golden();
}

inline void checkEmptyGivesDefaults(const std::vector<FormCase>& cases) {
    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.emptyGivesDefaults();
    }
}

inline void checkWritersRefuseOthers(const std::vector<FormCase>& cases) {
    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.writerRefusesOthers();
    }
}

// Visitors for checkGoldenForm and makeCase: hand every member with its
// BSON key to f(key, member), walking the records' own field lists
// (independent of the codec's key tables).
#define VISIT_X(type, name, key, def) f(key, r.name);
#define VISIT_FIELD(type, name, key, rule) f(key, r.name);
#define VISIT_LEVELS(type, name, count, key, rule, n) f(key, r.name);
#define VISIT_LOCAL(type, name)

#define DEFINE_VISIT(Record, LIST)              \
    struct Visit##Record {                      \
        template <class F>                      \
        void operator()(Record& r, F f) const { \
            f("G", r.time);                     \
            LIST(VISIT_X)                       \
        }                                       \
    };

}  // namespace feedra_testing
