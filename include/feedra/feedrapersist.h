#pragma once
// The series file store: one binary record file (feedra/recordfile.h) per
// series key under a root directory.
//
// Layout under the root (texts as given, numbers in decimal):
//   series file   <root>/<market>/<period / 1000>/<code>.DAT          types 3000, 3001
//                 <root>/<market>/<period / 1000>/<code>_divid.DAT    type 4000
//                 <root>/<market>/<period / 1000>/<code>_<type>.DAT   any other type
//   date file     <root>/<name>/date: 8 bytes, an int64 stamp (little-endian)
// The root and every code are converted from UTF-8 to the local multibyte
// code page (utils::safeUtf82Gbk) before they form a path.
//
// Keys come from outside, so a key that could name a path outside its place
// in the tree is refused: a market "." or "..", or one holding '/' or a NUL
// byte; a code holding '/' or a NUL byte (a code of dots stays harmless, its
// suffix follows it); a date-file name with a ".." component or a NUL byte. A refused
// key behaves as a file that cannot be opened (readData false, writeData
// false, removeData false, needToClear true, updateTime and readKline do
// nothing) and touches nothing on disk. So does every key of a store whose
// root is empty: its paths would start at the filesystem's root.
//
// Failures of the system (a file or directory that cannot be opened, read,
// written or closed) are logged at WARN with the path and the system's
// message, through the shared logger, and reported by the result. A series
// file that does not exist is not a failure: readData answers false and logs
// nothing.
//
// Price factors: bar files of markets "SHO" and "SZO" (and "ED" bars) are
// scaled by 10000.0, other bar files by 1000.0; snapshot files always use
// 1000.0.
//
// The store takes no lock and keeps no state but its root; each operation
// opens and closes its own stream within the call. Calls on different series
// may run in parallel; calls that write one series file, or read it while it
// is written, are not serialised.

#include <memory>
#include <string>
#include <vector>

#include "feedra/bardata.h"
#include "feedra/feedrabase.h"
#include "feedra/tsmeta.h"
#include "utils/types.h"

namespace feedra {

class FeedraPersist {
public:
    // Copies `root` and converts the copy from UTF-8 to the local code page.
    explicit FeedraPersist(const std::string& root);
    // Copies keep the converted root as it is.
    FeedraPersist(const FeedraPersist&) = default;
    FeedraPersist& operator=(const FeedraPersist&) = default;
    ~FeedraPersist() = default;

    // A new default record of the series' type: 3000 FeedraAllData, 1010
    // FeedraDepthData, 3001 KLineData, 4000 DividData, 4002 BuySellData, any
    // other type a plain FeedraBase (whose file operations write and read
    // nothing).
    std::shared_ptr<FeedraBase> getFeedraBase(const TSMetaInfo& meta);

    // True unless the date file of directory `name` holds `stamp`: a missing
    // or short file answers true. Creates the directory when it is missing.
    bool needToClear(const std::string& name, int64 stamp);
    // Stores `stamp` in the date file of `name` (creating the directory);
    // does nothing when the file cannot be opened.
    void updateTime(const std::string& name, int64 stamp);

    // Appends the records of the series file to `out`. False when the file
    // does not open (out unchanged) or a read fails; true otherwise, also for
    // a type without a file form (nothing appended).
    bool readData(const TSMetaInfo& meta, std::vector<std::shared_ptr<FeedraBase>>& out);
    // Reads the series file as a bar file and appends its bars to `out`;
    // nothing happens when the file does not open.
    void readKline(const TSMetaInfo& meta, std::vector<KLineData>& out);
    // Deletes the series file. True when it was deleted, and also when its
    // directory does not exist; false when the directory exists but the file
    // could not be deleted (a missing file included).
    bool removeData(const TSMetaInfo& meta);

    // Writes `records` to the series file, opened with `mode` ("wb" replaces,
    // "ab" appends), creating the directories. Periods other than 0, 2000,
    // 3000, 60000, 300000 and 86400000 ms, and modes that cannot write
    // ("rb"), are refused (false, nothing touched). Only records of the
    // series' type (getFeedraBase) are written: others are skipped with one
    // WARN giving their count, and the call returns false; when no record is
    // of the series' type the file is not touched. Records are ordered by
    // time; of equal times the first in the vector is kept; empty pointers
    // are left out.
    //  * type 4000 with no records: deletes the dividend file (a failure is
    //    logged at WARN) and returns false;
    //  * types 3000 and 1010: each snapshot later than now minus five days is
    //    written by its own writer; snapshots of five days ago or older are
    //    left out (not a failure);
    //  * any other type: the series' writer writes the whole set. Bars are
    //    appended only to a bar file (or an empty one): the magic heads the
    //    file once.
    // True when every record of the set was written whole and the file was
    // flushed and closed; false when the file does not open, a write, the
    // flush or the close fails, or a record does not fit its form (a bar time
    // from 2038 on). Records written before a failure stay in the file.
    bool writeData(const TSMetaInfo& meta, const std::vector<std::shared_ptr<FeedraBase>>& records,
                   const char* mode);
    // Writes plain points as pseudo bars (open = high = low = close = value,
    // amount = value x 1000.0) to the bar series {"ED", code, 3001, period},
    // whatever market and type `meta` names, always replacing the file.
    // Pairs times[i] with values[i] over the shorter of the two. A NaN value
    // before the first bar is dropped, later ones repeat the last bar's value.
    // False when no bar results or the write fails. `mode` is not used.
    bool writeData(const TSMetaInfo& meta, std::vector<int64>& times, std::vector<double>& values,
                   const char* mode);
    // Merges points (as pseudo bars without amount) into the stored bar series
    // {"ED", code, 3001, period}: a new bar replaces the stored bar of the
    // same bucket (time / granularity, toward zero), and the merged series
    // replaces the file. False when no bar results, when `granularity` is not
    // positive, or when the write fails. `mode` is not used.
    bool updateData(const TSMetaInfo& meta, std::vector<int64>& times, std::vector<double>& values,
                    int64 granularity, const char* mode);

private:
    // The series file's path relative to the root; empty for a refused key.
    std::string genKey(const TSMetaInfo& meta) const;
    // The absolute path of the series file; false for a refused key or an
    // empty root.
    bool seriesPath(const TSMetaInfo& meta, std::string& path) const;
    // The path of the date file of directory `name`; false for a refused
    // name or an empty root.
    bool datePath(const std::string& name, std::string& path) const;
    // Whether the file at `path` is missing, empty or a bar file (starts
    // with the magic), so that bars may be appended to it.
    bool barFileOrEmpty(const std::string& path) const;

    std::string root;
};

}  // namespace feedra
