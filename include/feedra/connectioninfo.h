#pragma once
// A connection description of the host's and its BSON form.
//
// The library interprets none of the fields: the codec carries each one
// unchanged, texts byte for byte. The password is carried like any other text
// and is never logged or rendered by the library.
//
// Document form, in this order: "type", "pid" (int32), "name", "name_zh",
// "brokerId", "investorId", "password" (texts), "addrs" (array of texts),
// "wholefeedra" (int32). extraText1 and extraText2 are not carried.

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "utils/bson.h"
#include "utils/codec.h"
#include "utils/types.h"

namespace feedra {

struct ConnectionInfo {
    int32 type = 0;
    int32 pid = 0;
    std::string name;
    std::string name_zh;
    std::string brokerId;
    std::string investorId;
    std::string password;
    std::vector<std::string> addrs;
    std::string extraText1;  // never encoded or decoded
    std::string extraText2;  // never encoded or decoded
    int32 wholefeedra = 1;
};

}  // namespace feedra

namespace utils {

// Appends the nine encoded fields to `builder` in the document order; does not
// open or finish a document. Exceptions of the scalar codecs and the BSON
// library's size check pass to the caller.
void appendElements(bson::BSONObjBuilder& builder, const feedra::ConnectionInfo& info);

// Sets the fields of `info` from the document's keys, in the document order;
// a key the document lacks leaves its field as it was ("addrs" items are
// appended after the entries already held). A document that fails the BSON
// library's validation changes nothing. An exception of a scalar codec passes
// to the caller; fields read before it keep their new values.
void bsonValueFromObj(bson::BSONObj document, feedra::ConnectionInfo& info);

// Value form. bsonValue reads only an embedded document; any other element,
// the absent one included, leaves the target untouched, and keys the document
// lacks keep the target's current values.
template <>
class Codec<feedra::ConnectionInfo> {
public:
    static Codec& instance();
    void appendToBuilder(bson::BSONObjBuilder& builder, const char* key,
                         const feedra::ConnectionInfo& value) const;
    void appendToBuilderV2(bson::BSONObjBuilder& builder, const char* key,
                           const feedra::ConnectionInfo& value) const;
    void appendToArrayBuilder(bson::BSONArrayBuilder& builder, const feedra::ConnectionInfo& value) const;
    void appendToArrayBuilderV2(bson::BSONArrayBuilder& builder, const feedra::ConnectionInfo& value) const;
    void bsonValue(const bson::BSONElement& element, feedra::ConnectionInfo& value) const;

private:
    Codec() = default;
};

// Raw-pointer form. Writing a null pointer gives an empty embedded document.
// bsonValue given an embedded document allocates a new description (with
// new, defaults set), deletes the object the target pointed to, stores the
// new address and fills it; the caller owns the result and releases it with
// delete. The target must therefore be null or own an object made with new.
// Any other element leaves the pointer as it was and makes no object.
template <>
class Codec<feedra::ConnectionInfo*> {
public:
    static Codec& instance();
    void appendToBuilder(bson::BSONObjBuilder& builder, const char* key,
                         const feedra::ConnectionInfo* const& value) const;
    void appendToBuilderV2(bson::BSONObjBuilder& builder, const char* key,
                           const feedra::ConnectionInfo* const& value) const;
    void appendToArrayBuilder(bson::BSONArrayBuilder& builder, const feedra::ConnectionInfo* const& value) const;
    void appendToArrayBuilderV2(bson::BSONArrayBuilder& builder,
                                const feedra::ConnectionInfo* const& value) const;
    void bsonValue(const bson::BSONElement& element, feedra::ConnectionInfo*& value) const;

private:
    Codec() = default;
};

// Shared-pointer form. Writing an empty pointer gives an empty embedded
// document. bsonValue given an embedded document makes a new description with
// its defaults, assigns it to the target (dropping the target's reference to
// its previous object) and fills it.
template <>
class Codec<boost::shared_ptr<feedra::ConnectionInfo>> {
public:
    static Codec& instance();
    void appendToBuilder(bson::BSONObjBuilder& builder, const char* key,
                         const boost::shared_ptr<feedra::ConnectionInfo>& value) const;
    void appendToBuilderV2(bson::BSONObjBuilder& builder, const char* key,
                           const boost::shared_ptr<feedra::ConnectionInfo>& value) const;
    void appendToArrayBuilder(bson::BSONArrayBuilder& builder,
                              const boost::shared_ptr<feedra::ConnectionInfo>& value) const;
    void appendToArrayBuilderV2(bson::BSONArrayBuilder& builder,
                                const boost::shared_ptr<feedra::ConnectionInfo>& value) const;
    void bsonValue(const bson::BSONElement& element, boost::shared_ptr<feedra::ConnectionInfo>& value) const;

private:
    Codec() = default;
};

}  // namespace utils
