// The series file store.
#include "feedra/feedrapersist.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <set>

#include <sys/stat.h>
#include <unistd.h>

#include <boost/filesystem.hpp>
#include <boost/system/error_code.hpp>

#include "feedra/recordfile.h"
#include "feedra/snapshot.h"
#include "serieswrite.h"
#include "utils/clock.h"
#include "utils/delayformat.h"
#include "utils/logger.h"
#include "utils/strutil.h"

FEEDRA_LOG_SOURCE("feedrapersist");

namespace feedra {

namespace fs = boost::filesystem;

namespace {

const int32 kTypeSnapshot = 3000;
const int32 kTypeBar = 3001;
const int32 kTypeDepth = 1010;
const int32 kTypeDivid = 4000;
const int32 kTypeBuySell = 4002;
const int64 kSnapshotHorizonMs = 432000LL * 1000;  // five days
const char* const kPointMarket = "ED";

// The stdio buffer of a series file: large writes and reads cost one system
// call per buffer.
const size_t kStreamBuffer = 1 << 16;

// Closes the stream when the scope ends, unless close() took it first.
struct FileCloser {
    FILE* file;
    ~FileCloser() {
        if (file) fclose(file);
    }
    // Closes now; false when a write of the stream failed or its buffered
    // bytes could not be written out.
    bool close() {
        FILE* f = file;
        file = nullptr;
        bool failed = ferror(f) != 0;
        return fclose(f) == 0 && !failed;
    }
};

// Whether a stream opened with `mode` can write.
bool writingMode(const char* mode) {
    return mode && (mode[0] == 'w' || mode[0] == 'a' || std::strchr(mode, '+'));
}

// Whether a stream opened with `mode` keeps what the file holds.
bool appendingMode(const char* mode) { return mode[0] != 'w'; }

// The system's message for an errno value.
std::string errorText(int error) {
    return boost::system::error_code(error, boost::system::system_category()).message();
}

// Whether `record` is of the record type of series type `type`, the only
// records its file holds. A type without a file form takes none.
bool ofSeriesType(int32 type, const FeedraBase& record) {
    switch (type) {
        case kTypeSnapshot: return recordAs<FeedraAllData>(&record) != nullptr;
        case kTypeDepth: return recordAs<FeedraDepthData>(&record) != nullptr;
        case kTypeBar: return recordAs<KLineData>(&record) != nullptr;
        case kTypeDivid: return recordAs<DividData>(&record) != nullptr;
        case kTypeBuySell: return recordAs<BuySellData>(&record) != nullptr;
        default: return false;
    }
}

bool holdsSlashOrNul(const std::string& text) {
    return text.find('/') != std::string::npos || text.find('\0') != std::string::npos;
}

// A market is one directory of the tree.
bool safeMarket(const std::string& market) {
    return market != "." && market != ".." && !holdsSlashOrNul(market);
}

// A code is the start of a file name; its suffix keeps "." and ".." harmless.
bool safeCode(const std::string& code) { return !holdsSlashOrNul(code); }

// A date-file name may name nested directories, but never climb out of the
// root.
bool safeDirectoryName(const std::string& name) {
    if (name.find('\0') != std::string::npos) return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

// Creates the parent directory of `path` with its missing parents when it
// does not exist or its state cannot be read; errors are ignored (the
// following open then fails).
void makeParentDirectory(const std::string& path) {
    fs::path parent = fs::path(path).parent_path();
    if (parent.empty()) return;
    boost::system::error_code ec;
    if (fs::exists(parent, ec) && !ec) return;
    fs::create_directories(parent, ec);
}

bool acceptedPeriod(int64 period) {
    static const int64 kPeriods[] = {0, 2000, 3000, 60000, 300000, 86400000};
    return std::find(std::begin(kPeriods), std::end(kPeriods), period) != std::end(kPeriods);
}

double readFactor(const TSMetaInfo& meta) {
    if (meta.market == "SHO" || meta.market == "SZO" || (meta.market == "ED" && meta.type == kTypeBar))
        return 10000.0;
    return 1000.0;
}

double writeFactor(const TSMetaInfo& meta) {
    if (meta.market == "SHO" || meta.market == "SZO" || meta.market == "ED") return 10000.0;
    return 1000.0;
}

std::string dateFilePath(const std::string& root, const std::string& name) {
    return root + "/" + name + "/date";
}

// Pseudo bars of the points, sorted by time: a NaN value before the first
// bar is dropped, a later one takes the last bar's value.
std::vector<std::shared_ptr<FeedraBase>> pseudoBars(const std::vector<int64>& times,
                                                    const std::vector<double>& values,
                                                    bool withAmount) {
    std::vector<std::shared_ptr<FeedraBase>> bars;
    size_t n = std::min(times.size(), values.size());
    bars.reserve(n);
    double last = 0;
    for (size_t i = 0; i < n; ++i) {
        double value = values[i];
        if (std::isnan(value)) {
            if (bars.empty()) continue;
            value = last;
        }
        auto bar = std::make_shared<KLineData>();
        bar->time = times[i];
        bar->openPrice = bar->highPrice = bar->lowPrice = bar->closePrice = value;
        if (withAmount) bar->amount = value * 1000.0;
        bars.push_back(bar);
        last = value;
    }
    std::stable_sort(bars.begin(), bars.end(), lessByTime);
    return bars;
}

// The series types written by detail::writeSeries, and their form.
bool seriesForm(int32 type, detail::SeriesForm& form) {
    switch (type) {
        case kTypeBar: form = detail::SeriesForm::bars; return true;
        case kTypeSnapshot: form = detail::SeriesForm::snapshots; return true;
        case kTypeDepth: form = detail::SeriesForm::depth; return true;
        default: return false;
    }
}

// Sets `kept` to the records of series type `type` ordered by time, of
// equal times the first in the vector; returns the number of records of
// another type.
size_t ofSeriesTypeInOrder(int32 type, const std::vector<std::shared_ptr<FeedraBase>>& records,
                           detail::RecordRefs& kept) {
    kept.clear();
    kept.reserve(records.size());
    size_t foreign = 0;
    bool ordered = true;
    for (const auto& r : records) {
        if (!r) continue;
        if (!ofSeriesType(type, *r)) {
            ++foreign;
            continue;
        }
        if (!kept.empty() && (*kept.back())->time >= r->time) ordered = false;
        kept.push_back(&r);
    }
    if (ordered) return foreign;
    auto earlier = [](const std::shared_ptr<FeedraBase>* a, const std::shared_ptr<FeedraBase>* b) {
        return (*a)->time < (*b)->time;
    };
    std::stable_sort(kept.begin(), kept.end(), earlier);
    auto sameTime = [](const std::shared_ptr<FeedraBase>* a, const std::shared_ptr<FeedraBase>* b) {
        return (*a)->time == (*b)->time;
    };
    kept.erase(std::unique(kept.begin(), kept.end(), sameTime), kept.end());
    return foreign;
}

TSMetaInfo pointKey(const TSMetaInfo& meta) {
    return TSMetaInfo(kPointMarket, meta.code, kTypeBar, meta.period);
}

}  // namespace

// "[<store address>] [feedra::FeedraPersist::<operation>] " and the text
// of `format` filled with the arguments, logged at WARN with the caller's
// source location.
#define FEEDRA_PERSIST_WARN(operation, format, ...)                                        \
    JXSTD_LOG(g_JXStdLogger, log4cxx::Level::getWarn(),                                     \
              "[" + std::to_string(reinterpret_cast<uintptr_t>(this)) + "] [" +             \
                  "feedra::FeedraPersist::" operation "] " +                                \
                  utils::safeFormat(format, __VA_ARGS__))

// The warning of a series file that did not open; one that does not exist is
// an answer (no records), not a failure. Right after the fopen: reads errno.
#define FEEDRA_PERSIST_WARN_OPEN(operation, path)                                           \
    do {                                                                                    \
        if (errno != ENOENT)                                                                \
            FEEDRA_PERSIST_WARN(operation, "open file error, path:%1%, error:%2%", path,      \
                                errorText(errno));                                          \
    } while (0)

FeedraPersist::FeedraPersist(const std::string& r) : root(r) { utils::safeUtf82Gbk(root); }

std::string FeedraPersist::genKey(const TSMetaInfo& meta) const {
    std::string code = meta.code;
    utils::safeUtf82Gbk(code);
    if (!safeMarket(meta.market) || !safeCode(code)) return std::string();
    std::string seconds = std::to_string(meta.period / 1000);
    std::string key = meta.market + "/" + seconds + "/" + code;
    if (meta.type == kTypeSnapshot || meta.type == kTypeBar) key += ".DAT";
    else if (meta.type == kTypeDivid) key += "_divid.DAT";
    else key += "_" + std::to_string(meta.type) + ".DAT";
    return key;
}

bool FeedraPersist::seriesPath(const TSMetaInfo& meta, std::string& path) const {
    // Without a root every path would start at the filesystem's root.
    if (root.empty()) return false;
    std::string key = genKey(meta);
    if (key.empty()) return false;
    path = root + "/" + key;
    return true;
}

bool FeedraPersist::datePath(const std::string& name, std::string& path) const {
    if (root.empty() || !safeDirectoryName(name)) return false;
    path = dateFilePath(root, name);
    return true;
}

std::shared_ptr<FeedraBase> FeedraPersist::getFeedraBase(const TSMetaInfo& meta) {
    switch (meta.type) {
        case kTypeSnapshot: return std::make_shared<FeedraAllData>();
        case kTypeDepth: return std::make_shared<FeedraDepthData>();
        case kTypeBar: return std::make_shared<KLineData>();
        case kTypeDivid: return std::make_shared<DividData>();
        case kTypeBuySell: return std::make_shared<BuySellData>();
        default: return std::make_shared<FeedraBase>();
    }
}

bool FeedraPersist::needToClear(const std::string& name, int64 stamp) {
    std::string path;
    if (!datePath(name, path)) return true;
    makeParentDirectory(path);
    FileCloser f{fopen(path.c_str(), "rb")};
    if (!f.file) {
        // A missing date file is the usual answer "clear", not a failure.
        FEEDRA_PERSIST_WARN_OPEN("needToClear", path);
        return true;
    }
    int64 stored = 0;
    if (fread(&stored, sizeof stored, 1, f.file) != 1) return true;
    return stored != stamp;
}

void FeedraPersist::updateTime(const std::string& name, int64 stamp) {
    std::string path;
    if (!datePath(name, path)) return;
    makeParentDirectory(path);
    FileCloser f{fopen(path.c_str(), "wb")};
    if (!f.file) {
        FEEDRA_PERSIST_WARN("updateTime", "open file error, path:%1%, error:%2%", path,
                            errorText(errno));
        return;
    }
    bool written = fwrite(&stamp, sizeof stamp, 1, f.file) == 1;
    if (!f.close() || !written)
        FEEDRA_PERSIST_WARN("updateTime", "write file error, path:%1%, error:%2%", path,
                            errorText(errno));
}

bool FeedraPersist::readData(const TSMetaInfo& meta, std::vector<std::shared_ptr<FeedraBase>>& out) {
    std::string path;
    if (!seriesPath(meta, path)) return false;
    FileCloser f{fopen(path.c_str(), "rb")};
    if (!f.file) {
        // A series never written has no file: an answer, not a failure.
        FEEDRA_PERSIST_WARN_OPEN("readData", path);
        return false;
    }
    // The series' own readers read whole chunks: their stream needs no
    // buffer.
    detail::SeriesForm form;
    if (seriesForm(meta.type, form)) setvbuf(f.file, nullptr, _IONBF, 0);
    else setvbuf(f.file, nullptr, _IOFBF, kStreamBuffer);
    getFeedraBase(meta)->readFromFile(f.file, out, readFactor(meta));
    if (ferror(f.file)) {
        // For example a directory at the path: it opens, but reads fail.
        FEEDRA_PERSIST_WARN("readData", "read file error, path:%1%, error:%2%", path,
                            errorText(errno));
        return false;
    }
    return true;
}

void FeedraPersist::readKline(const TSMetaInfo& meta, std::vector<KLineData>& out) {
    std::string path;
    if (!seriesPath(meta, path)) return;
    FileCloser f{fopen(path.c_str(), "rb")};
    if (!f.file) {
        FEEDRA_PERSIST_WARN_OPEN("readKline", path);
        return;
    }
    setvbuf(f.file, nullptr, _IONBF, 0);
    KLineData().readFromFile(f.file, out, readFactor(meta));
    if (ferror(f.file))
        FEEDRA_PERSIST_WARN("readKline", "read file error, path:%1%, error:%2%", path,
                            errorText(errno));
}

bool FeedraPersist::removeData(const TSMetaInfo& meta) {
    std::string path;
    if (!seriesPath(meta, path)) return false;
    boost::system::error_code ec;
    fs::path parent = fs::path(path).parent_path();
    if (!fs::exists(parent, ec) || ec) return true;
    return fs::remove(path, ec) && !ec;
}

bool FeedraPersist::writeData(const TSMetaInfo& meta,
                              const std::vector<std::shared_ptr<FeedraBase>>& records,
                              const char* mode) {
    if (!acceptedPeriod(meta.period)) return false;
    std::string path;
    if (!seriesPath(meta, path) || !writingMode(mode)) return false;

    if (records.empty() && meta.type == kTypeDivid) {
        // An emptied dividend series: its file goes.
        boost::system::error_code ec;
        if (fs::exists(path, ec) && !ec) {
            fs::remove(path, ec);
            if (ec)
                FEEDRA_PERSIST_WARN("writeData", "remove file error, path:%1%, error:%2%", path,
                                    ec.message());
        }
        return false;
    }

    // Only records of the series' type belong in its file, in time order;
    // of equal times the first in the vector stays.
    auto warnForeign = [this, &path, &meta](size_t count) {
        FEEDRA_PERSIST_WARN("writeData",
                            "skip records of another type, path:%1%, type:%2%, count:%3%", path,
                            meta.type, count);
    };
    detail::SeriesForm form = detail::SeriesForm::bars;
    const bool ownWriter = seriesForm(meta.type, form);
    size_t foreign = 0;
    detail::RecordRefs kept;
    if (ownWriter) {
        // Records of the series are packed as they are read, in one pass, when
        // they come in time order, as series mostly do. The file opens only
        // for a series that has a record of its type.
        size_t first = 0;
        for (; first < records.size(); ++first) {
            const FeedraBase* r = records[first].get();
            if (!r) continue;
            if (ofSeriesType(meta.type, *r)) break;
            ++foreign;
        }
        if (first == records.size() && foreign) {
            warnForeign(foreign);
            return false;
        }
        foreign = 0;
    } else {
        foreign = ofSeriesTypeInOrder(meta.type, records, kept);
        if (foreign) {
            warnForeign(foreign);
            // Nothing of the series' type: the file stays as it is.
            if (kept.empty()) return false;
        }
    }

    if (meta.type == kTypeBar && appendingMode(mode) && !barFileOrEmpty(path)) {
        FEEDRA_PERSIST_WARN("writeData", "not a bar file, path:%1%, error:%2%", path,
                            "bars are not appended to it");
        return false;
    }

    makeParentDirectory(path);
    FileCloser f{fopen(path.c_str(), mode)};
    if (!f.file) {
        FEEDRA_PERSIST_WARN("writeData", "open file error, path:%1%, error:%2%", path,
                            errorText(errno));
        return false;
    }

    size_t wanted = 0, written = 0;
    int error = 0;
    if (ownWriter) {
        // The series' writer writes whole chunks: the stream needs no buffer.
        setvbuf(f.file, nullptr, _IONBF, 0);
        // Snapshot series keep five days.
        const int64 horizon = utils::nowMilliseconds() - kSnapshotHorizonMs;
        const double factor = writeFactor(meta);
        // Where the series' bytes start, to take a pass back: a regular file
        // opened to replace or to append.
        struct stat st;
        const bool rewindable = (mode[0] == 'w' || mode[0] == 'a') &&
                                fstat(fileno(f.file), &st) == 0 && S_ISREG(st.st_mode);
        const off_t start = rewindable && mode[0] == 'a' ? st.st_size : 0;
        detail::SeriesPass pass;
        if (rewindable) pass = detail::writeSeries(f.file, form, records, factor, horizon);
        if (!rewindable || !pass.ordered) {
            if (!pass.ordered && (fflush(f.file) != 0 || ftruncate(fileno(f.file), start) != 0 ||
                                  fseeko(f.file, start, SEEK_SET) != 0))
                error = errno;
            if (!error) {
                size_t skipped = ofSeriesTypeInOrder(meta.type, records, kept);
                pass = detail::writeSeries(f.file, form, kept, factor, horizon);
                pass.foreign = skipped;
            }
        }
        foreign = pass.foreign;
        wanted = pass.wanted;
        written = pass.written;
        if (foreign) warnForeign(foreign);
    } else {
        setvbuf(f.file, nullptr, _IOFBF, kStreamBuffer);
        FeedraBaseSet set;
        for (const auto* r : kept) set.insert(set.end(), *r);
        // A type without a file form answers -1: it had nothing to write.
        int n = getFeedraBase(meta)->writeToFile(f.file, set, writeFactor(meta));
        written = n < 0 ? 0 : static_cast<size_t>(n);
        wanted = kept.size();
    }
    if (!error && ferror(f.file)) error = errno;
    bool closed = f.close();
    if (!closed && !error) error = errno;
    if (error) {
        FEEDRA_PERSIST_WARN("writeData", "write file error, path:%1%, error:%2%", path,
                            errorText(error));
        return false;
    }
    if (written != wanted) {
        // Records the form cannot hold (a bar time from 2038 on).
        FEEDRA_PERSIST_WARN("writeData", "write file error, path:%1%, error:%2%", path,
                            utils::safeFormat("%1% of %2% records not written", wanted - written,
                                              wanted));
        return false;
    }
    return foreign == 0;
}

bool FeedraPersist::barFileOrEmpty(const std::string& path) const {
    FileCloser f{fopen(path.c_str(), "rb")};
    if (!f.file) return true;  // the open for writing reports its own failure
    int64 head = 0;
    size_t got = fread(&head, 1, sizeof head, f.file);
    return got == 0 || (got == sizeof head && head == kBarFileMagic);
}
bool FeedraPersist::writeData(const TSMetaInfo& meta, std::vector<int64>& times,
                              std::vector<double>& values, const char*) {
    std::vector<std::shared_ptr<FeedraBase>> bars = pseudoBars(times, values, true);
    if (bars.empty()) return false;
    return writeData(pointKey(meta), bars, "wb");
}

bool FeedraPersist::updateData(const TSMetaInfo& meta, std::vector<int64>& times,
                               std::vector<double>& values, int64 granularity, const char*) {
    // A bucket needs a positive width (also keeps time / granularity defined).
    if (granularity <= 0) return false;
    std::vector<std::shared_ptr<FeedraBase>> bars = pseudoBars(times, values, false);
    if (bars.empty()) return false;
    TSMetaInfo key = pointKey(meta);
    std::vector<std::shared_ptr<FeedraBase>> stored;
    readData(key, stored);
    if (stored.empty()) return writeData(key, bars, "wb");

    std::vector<std::shared_ptr<FeedraBase>> merged;
    merged.reserve(bars.size() + stored.size());
    size_t n = 0, s = 0;
    while (n < bars.size()) {
        if (s == stored.size()) {
            merged.insert(merged.end(), bars.begin() + n, bars.end());
            n = bars.size();
            break;
        }
        int64 newBucket = bars[n]->time / granularity;
        int64 storedBucket = stored[s]->time / granularity;
        if (newBucket == storedBucket) {
            merged.push_back(bars[n++]);  // the new bar replaces the stored one
            ++s;
        } else if (storedBucket < newBucket) {
            merged.push_back(stored[s++]);
        } else {
            merged.push_back(bars[n++]);
        }
    }
    merged.insert(merged.end(), stored.begin() + s, stored.end());
    return writeData(key, merged, "wb");
}

}  // namespace feedra
