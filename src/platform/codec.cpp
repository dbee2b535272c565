/*
 * Converts single BSON elements into C++ values, with one shared codec instance per target type.
 * Numeric targets accept int32, int64 and double elements, while strings and documents accept just
 * their own type. A wrong type or a number out of range raises an assertion through
 * bson::msgasserted, and the target then keeps its old value because assignment comes last.
 */
#include "utils/codec.h"

#include <cmath>
#include <limits>
#include <sstream>

namespace utils {

void throwCodecTypeError(const char* expected, const bson::BSONElement& element) {
    std::ostringstream msg;
    msg << "expected " << expected << " for field '" << element.fieldName() << "', got BSON type "
        << static_cast<int>(element.type());
    bson::msgasserted(10330, msg.str());
}

namespace {

[[noreturn]] void throwRange(const char* target, const bson::BSONElement& element) {
    std::ostringstream msg;
    msg << "value of field '" << element.fieldName() << "' does not fit " << target;
    bson::msgasserted(10331, msg.str());
}

// Reads a numeric element into an integer type: int32 and int64 must lie in
// range; a double is truncated toward zero and must be finite and in range.
template <typename I>
I readInteger(const bson::BSONElement& element, const char* name) {
    switch (element.type()) {
        case bson::NumberInt: {
            long long v = element._numberInt();
            // Comparing as long long lets one test serve both targets; for int64 it cannot fail.
            if (v < std::numeric_limits<I>::min() || v > std::numeric_limits<I>::max())
                throwRange(name, element);
            return static_cast<I>(v);
        }
        case bson::NumberLong: {
            long long v = element._numberLong();
            if (v < std::numeric_limits<I>::min() || v > std::numeric_limits<I>::max())
                throwRange(name, element);
            return static_cast<I>(v);
        }
        case bson::NumberDouble: {
            // Truncating before the range test lets fractions just past a limit through: for
            // int32, 2147483647.9 becomes 2147483647 and is accepted, while 2147483648.0 is
            // refused.
            double d = std::trunc(element._numberDouble());
            // The bounds are powers of two, exact in double: [-2^(n-1), 2^(n-1)).
            const double lo = static_cast<double>(std::numeric_limits<I>::min());
            // The upper bound is derived from the minimum because the int64 maximum, 2^63-1, has
            // no exact double and would round up to 2^63.
            const double hi = -lo;
            if (!(d >= lo && d < hi)) throwRange(name, element);  // NaN fails too
            // The range test must come before this cast, since converting an out-of-range double
            // to an integer is undefined behaviour.
            return static_cast<I>(d);
        }
        default:
            throwCodecTypeError(name, element);
    }
}

}  // namespace

// int

Codec<int>& Codec<int>::instance() {
    static Codec codec;
    return codec;
}

void Codec<int>::bsonValue(const bson::BSONElement& element, int& value) {
    value = readInteger<int>(element, "int32");
}

// int64

Codec<int64>& Codec<int64>::instance() {
    static Codec codec;
    return codec;
}

void Codec<int64>::bsonValue(const bson::BSONElement& element, int64& value) {
    value = readInteger<int64>(element, "int64");
}

// double

Codec<double>& Codec<double>::instance() {
    static Codec codec;
    return codec;
}

void Codec<double>::bsonValue(const bson::BSONElement& element, double& value) {
    switch (element.type()) {
        case bson::NumberInt: value = element._numberInt(); return;
        // Integers beyond 2^53 may be rounded: 9007199254740993 becomes 9007199254740992.
        case bson::NumberLong: value = static_cast<double>(element._numberLong()); return;
        case bson::NumberDouble: value = element._numberDouble(); return;
        default: throwCodecTypeError("double", element);
    }
}

// std::string

Codec<std::string>& Codec<std::string>::instance() {
    static Codec codec;
    return codec;
}

void Codec<std::string>::bsonValue(const bson::BSONElement& element, std::string& value) {
    if (element.type() != bson::String) throwCodecTypeError("string", element);
    int size = element.valuestrsize();  // includes the terminating NUL
    // Without this test a size of 0 would turn into a huge length in the conversion to size_t
    // below.
    if (size < 1) throwCodecTypeError("string", element);
    // Passing the length keeps NUL bytes inside the string, where a plain C string copy would stop
    // at the first.
    value.assign(element.valuestr(), static_cast<size_t>(size - 1));
}

// bson::BSONObj

Codec<bson::BSONObj>& Codec<bson::BSONObj>::instance() {
    static Codec codec;
    return codec;
}

void Codec<bson::BSONObj>::bsonValue(const bson::BSONElement& element, bson::BSONObj& value) {
    if (element.type() != bson::Object) throwCodecTypeError("embedded document", element);
    // getOwned gives the value its own buffer, so it stays valid after the document that holds the
    // element is gone.
    value = element.embeddedObject().getOwned();
}

}  // namespace utils
