#pragma once
// Runs the Python oracles of tests/python with Debian's interpreter
// (FEEDRA_PYTHON, /usr/bin/python3 by default), which has python3-bson and
// python3-pandas. A test that needs an oracle fails when it is missing.

#include <string>
#include <vector>

namespace feedra_testing {

struct OracleResult {
    int status = -1;      // exit status of the interpreter; -1 when it could not run
    std::string output;   // everything the script wrote to standard output
};

// Runs tests/python/<script> with the given arguments, feeding `input` on
// standard input. Arguments are passed to the interpreter as they are (no shell).
OracleResult runOracle(const std::string& script, const std::vector<std::string>& args = {},
                       const std::string& input = std::string());

// A Python script of tests/python kept running beside the caller, spoken to
// line by line over its standard input and output: for baselines that must
// run interleaved with the code they are compared with. Used by one thread.
class OraclePeer {
public:
    OraclePeer() = default;
    OraclePeer(const OraclePeer&) = delete;
    OraclePeer& operator=(const OraclePeer&) = delete;
    // Closes the script's input and waits for it to end.
    ~OraclePeer();

    // Starts tests/python/<script>; false when it could not be started.
    bool start(const std::string& script, const std::vector<std::string>& args = {});
    // Writes all of `text` to the script; false once the script is gone.
    bool send(const std::string& text);
    // Reads one line (without its newline); false at the end of the output.
    bool readLine(std::string& line);
    // For a peer that times its own jobs (tests/python/timedpeer.py): sends
    // the job name and reads back the job's time in ns by the peer's own
    // clock; -1 when the peer failed or does not know the job.
    double timedJob(const std::string& name);

    // A peer of `script` started and sent `input`, kept for the rest of the
    // process; null when it could not be started.
    static OraclePeer* startResident(const std::string& script, const std::string& input);

private:
    int m_pid = -1;
    int m_in = -1, m_out = -1;
    std::string m_buffer;
};

// The source tree's root, for fixtures and scripts.
std::string sourceDir();

// Hex text of bytes ("0a1f..."), and back; the oracles exchange bytes as hex.
std::string toHex(const std::string& bytes);
std::string fromHex(const std::string& hex);

}  // namespace feedra_testing
