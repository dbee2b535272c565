/*
 * Runs Python scripts as child processes and talks to them through pipes on their standard input
 * and output. spawnPython() does the fork and exec for both users: runOracle() feeds one input,
 * collects the output until it ends and reaps the child, while OraclePeer keeps the child and its
 * pipe ends as members between calls. An OraclePeer must be started before send() or readLine()
 * can succeed, and its destructor reaps the child. The hex helpers turn bytes into text that fits
 * a line, and back.
 */
#include "testing/oracle.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace feedra_testing {

std::string sourceDir() { return FEEDRA_SOURCE_DIR; }

namespace {

// Starts FEEDRA_PYTHON on tests/python/<script> with `args`, its stdin and
// stdout on pipes: sets `pid`, the write end `toChild` and the read end
// `fromChild`. False when a pipe or the fork fails (nothing left open).
bool spawnPython(const std::string& script, const std::vector<std::string>& args, pid_t& pid, int& toChild,
                 int& fromChild) {
    std::string path = sourceDir() + "/tests/python/" + script;
    std::vector<std::string> argv_s{FEEDRA_PYTHON, path};
    argv_s.insert(argv_s.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers refer into argv_s, so it must not change from here until execv() has used them.
    for (auto& a : argv_s) argv.push_back(&a[0]);
    argv.push_back(nullptr);

    int in[2], out[2];
    if (pipe(in) != 0) return false;
    if (pipe(out) != 0) { close(in[0]); close(in[1]); return false; }
    pid = fork();
    if (pid < 0) {
        close(in[0]); close(in[1]); close(out[0]); close(out[1]);
        return false;
    }
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        close(in[0]); close(in[1]); close(out[0]); close(out[1]);
        execv(argv[0], argv.data());
        // Reached only when execv() fails. _exit() skips the exit handlers and stdio buffers
        // copied from the parent, and the parent sees status 127.
        _exit(127);
    }
    // The parent drops the child's ends; a write end of `out` left open here would keep reads of
    // fromChild from ever reaching end of file.
    close(in[0]);
    close(out[1]);
    // Makes a write to an ended script fail with EPIPE instead of killing the process. The setting
    // holds for the whole process.
    signal(SIGPIPE, SIG_IGN);
    toChild = in[1];
    fromChild = out[0];
    return true;
}

}  // namespace

OracleResult runOracle(const std::string& script, const std::vector<std::string>& args,
                       const std::string& input) {
    OracleResult result;
    pid_t pid;
    int inFd, outFd;
    if (!spawnPython(script, args, pid, inFd, outFd)) return result;
    // Feed the input and drain the output together so neither pipe can fill up.
    size_t written = 0;
    // With nothing to send, closing at once gives the script its end of input.
    if (input.empty()) { close(inFd); inFd = -1; }
    char buf[65536];
    for (;;) {
        pollfd fds[2];
        int n = 0;
        fds[n++] = {outFd, POLLIN, 0};
        if (inFd >= 0) fds[n++] = {inFd, POLLOUT, 0};
        if (poll(fds, n, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (inFd >= 0 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
            ssize_t w = write(inFd, input.data() + written, input.size() - written);
            if (w > 0) written += static_cast<size_t>(w);
            // Closing after the last byte signals end of input; after a failed write the rest is
            // dropped, but output is still collected.
            if (w < 0 || written == input.size()) { close(inFd); inFd = -1; }
        }
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            ssize_t r = read(outFd, buf, sizeof buf);
            if (r > 0) result.output.append(buf, static_cast<size_t>(r));
            else if (r == 0 || errno != EINTR) break;
        }
    }
    if (inFd >= 0) close(inFd);
    close(outFd);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    // A script ended by a signal has no exit status and is reported as -1.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

bool OraclePeer::start(const std::string& script, const std::vector<std::string>& args) {
    // One object runs at most one script; a second start would lose the first pid and its pipes.
    if (m_pid > 0) return false;
    pid_t pid;
    int toChild, fromChild;
    if (!spawnPython(script, args, pid, toChild, fromChild)) return false;
    m_pid = pid;
    m_in = toChild;
    m_out = fromChild;
    return true;
}

bool OraclePeer::send(const std::string& text) {
    size_t written = 0;
    while (m_in >= 0 && written < text.size()) {
        ssize_t w = write(m_in, text.data() + written, text.size() - written);
        if (w > 0) written += static_cast<size_t>(w);
        else if (w < 0 && errno != EINTR) return false;
    }
    return m_in >= 0;
}

bool OraclePeer::readLine(std::string& line) {
    for (;;) {
        // Looks in the buffer first, because one read may bring several lines: after "a\nb\n" the
        // next call returns "b" without reading. A last line without a newline is not returned and
        // stays in m_buffer.
        size_t eol = m_buffer.find('\n');
        if (eol != std::string::npos) {
            line.assign(m_buffer, 0, eol);
            m_buffer.erase(0, eol + 1);
            return true;
        }
        if (m_out < 0) return false;
        char buf[4096];
        ssize_t r = read(m_out, buf, sizeof buf);
        if (r > 0) m_buffer.append(buf, static_cast<size_t>(r));
        else if (r == 0 || errno != EINTR) return false;
    }
}

double OraclePeer::timedJob(const std::string& name) {
    std::string line;
    if (!send(name + "\n") || !readLine(line)) return -1;
    return std::strtod(line.c_str(), nullptr);
}

OraclePeer* OraclePeer::startResident(const std::string& script, const std::string& input) {
    auto* peer = new OraclePeer();
    // The destructor copes with every stage of failure, since members not yet set are still -1.
    if (!peer->start(script) || !peer->send(input)) {
        delete peer;
        return nullptr;
    }
    return peer;
}

OraclePeer::~OraclePeer() {
    // Input is closed before the wait, so that a script reading to the end of its input can
    // finish.
    if (m_in >= 0) close(m_in);
    if (m_out >= 0) close(m_out);
    if (m_pid > 0) {
        int status = 0;
        while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {}
    }
}

std::string toHex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    // Unsigned, so the shift gives 0 to 15 for high bytes too: 0xAF becomes "af".
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

std::string fromHex(const std::string& hex) {
    auto val = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    int hi = -1;
    for (char c : hex) {
        int v = val(c);
        // Characters that are not hex digits are skipped, even inside a pair, so "0a 1f" gives two
        // bytes. An odd digit at the end is dropped.
        if (v < 0) continue;
        if (hi < 0) hi = v;
        else { out.push_back(static_cast<char>(hi * 16 + v)); hi = -1; }
    }
    return out;
}

}  // namespace feedra_testing
