/*
 * Runs the Python oracle script and parses its line-based text output into golden forms and
 * documents, which the codec tests compare against. The two getters run the oracle on first use
 * and cache the result for the rest of the process, a failed run included, which stays an empty
 * map. goldenWithBadKey builds on the cached forms, while describeDocuments starts the oracle on
 * each call.
 */
#include "testing/codecgolden.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "testing/oracle.h"

namespace feedra_testing {

namespace {

// An empty text gives no items, so an empty array has size 0 instead of holding one empty item.
std::vector<std::string> splitComma(const std::string& s) {
    std::vector<std::string> out;
    if (s.empty()) return out;
    std::string item;
    std::istringstream in(s);
    while (std::getline(in, item, ',')) out.push_back(item);
    return out;
}

std::map<std::string, GoldenForm> load() {
    std::map<std::string, GoldenForm> forms;
    OracleResult r = runOracle("codec_golden.py", {"forms"});
    if (r.status != 0) return forms;
    std::istringstream in(r.output);
    std::string line;
    // Points into the map; std::map never moves its nodes, so it stays valid as later forms are
    // inserted.
    GoldenForm* current = nullptr;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string what;
        words >> what;
        if (what == "form") {
            std::string name, hex;
            words >> name >> hex;
            current = &forms[name];
            current->name = name;
            current->bytes = fromHex(hex);
        } else if (what == "field" && current) {
            GoldenField f;
            std::string value;
            words >> f.key >> f.type;
            std::getline(words, value);
            // The extraction of the type stops before the separating space, so "field K i32 5"
            // leaves " 5" here and becomes "5".
            if (!value.empty() && value[0] == ' ') value.erase(0, 1);
            if (f.type.compare(0, 4, "arr-") == 0) {
                f.items = splitComma(value);
            } else {
                // Pushed even when empty, so that an empty text still has an item 0 for setFrom to
                // read.
                f.items.push_back(value);
            }
            current->fields.push_back(f);
        }
    }
    return forms;
}

}  // namespace

const GoldenField* GoldenForm::find(const std::string& key) const {
    for (const GoldenField& f : fields)
        if (f.key == key) return &f;
    return nullptr;
}

const std::map<std::string, GoldenForm>& goldenForms() {
    static const std::map<std::string, GoldenForm> forms = load();
    return forms;
}

const std::map<std::string, std::string>& goldenDocuments() {
    static const std::map<std::string, std::string> documents = [] {
        std::map<std::string, std::string> out;
        OracleResult r = runOracle("codec_golden.py", {"documents"});
        if (r.status != 0) return out;
        std::istringstream in(r.output);
        std::string what, name, hex;
        while (in >> what >> name >> hex)
            if (what == "document") out[name] = fromHex(hex);
        return out;
    }();
    return documents;
}

std::vector<std::string> describeDocuments(const std::vector<std::string>& documents) {
    std::string input;
    // Hex keeps each document on one line, whatever bytes it holds.
    for (const std::string& d : documents) input += toHex(d) + "\n";
    OracleResult r = runOracle("codec_golden.py", {"describe"}, input);
    std::vector<std::string> lines;
    if (r.status != 0) {
        lines.push_back("oracle failed");
        return lines;
    }
    std::istringstream in(r.output);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// at() throws when the oracle gave fewer items than the member needs.
void setFrom(const GoldenField& f, size_t i, int& m) { m = std::stoi(f.items.at(i)); }
void setFrom(const GoldenField& f, size_t i, int64& m) { m = std::stoll(f.items.at(i)); }
// Unlike std::stod, strtod does not throw on a result out of range, such as a subnormal.
void setFrom(const GoldenField& f, size_t i, double& m) { m = std::strtod(f.items.at(i).c_str(), nullptr); }
void setFrom(const GoldenField& f, size_t i, std::string& m) { m = fromHex(f.items.at(i)); }

// Copies the document element by element, so the key order stays; an unknown form gives an empty
// string, an absent key an unchanged document.
std::string goldenWithBadKey(const std::string& name, const std::string& badKey) {
    const auto& forms = goldenForms();
    auto it = forms.find(name);
    if (it == forms.end()) return std::string();
    bson::BSONObj doc(it->second.bytes.data());
    bson::BSONObjBuilder b;
    bson::BSONObjIterator i(doc);
    while (i.more()) {
        bson::BSONElement e = i.next();
        if (badKey == e.fieldName()) {
            if (e.type() == bson::String) {
                b.append(e.fieldName(), 7);
            } else if (e.type() == bson::Array) {
                // Still an array, so the wrong type sits in its element and not in the field
                // itself.
                bson::BSONArrayBuilder a(b.subarrayStart(e.fieldName()));
                a.append("not a number");
                a.done();
            } else {
                b.append(e.fieldName(), "not a number");
            }
        } else {
            b.append(e);
        }
    }
    return bytesOf(b.obj());
}

}  // namespace feedra_testing
