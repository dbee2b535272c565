#pragma once
// Writers of whole series for the file store (private to the library): one
// pass over the caller's records that picks the records of the series,
// packs their file records by chunks and writes each chunk with one fwrite.
// They write what the records' own writers would write.

#include <cstddef>
#include <cstdio>
#include <memory>
#include <typeinfo>
#include <vector>

#include "feedra/feedrabase.h"
#include "recordas.h"

namespace feedra {
namespace detail {

typedef std::vector<std::shared_ptr<FeedraBase>> Records;
// The store's references to records of a caller's vector.
typedef std::vector<const std::shared_ptr<FeedraBase>*> RecordRefs;

// The series with a writer of their own here.
enum class SeriesForm {
    bars,       // KLineData, as KLineData::writeToFile writes the set
    snapshots,  // FeedraAllData, each as its own writeToFile writes it
    depth,      // FeedraDepthData, likewise
};

// What one pass did.
struct SeriesPass {
    size_t foreign = 0;  // records of another type, left out
    size_t wanted = 0;   // records of the series to be written
    size_t written = 0;  // of them, written whole
    bool ordered = true; // false: a record of the series was not later than
                         // the one before it, and the pass stopped there
};

// Writes the records of the form, in the order given, each later than the
// one before it: empty pointers and records of another type are left out,
// snapshots not later than `horizon` too (bars ignore it); bars of a time
// that does not fit the file are wanted but not written. Bars start with the
// magic when the stream writes at the start of its file. The pass stops at
// the first short write, and at the first record out of order (nothing is
// taken back: the caller rewinds).
SeriesPass writeSeries(FILE* file, SeriesForm form, const Records& records, double priceFactor,
                       int64 horizon);
// The same over records already chosen and ordered by the store.
SeriesPass writeSeries(FILE* file, SeriesForm form, const RecordRefs& records, double priceFactor,
                       int64 horizon);

}  // namespace detail
}  // namespace feedra
