/*
 * Forks a program onto its own terminal and gathers what it prints in one growing buffer. Input
 * goes straight to the master side, while output is read only during wait_for(), so output() holds
 * no more than the waits so far have taken in. A failed fork shows only through started(), which
 * tests should check first. Destruction kills and reaps the child.
 */
#pragma once
// A program on a real PTY for tests of the shell scripts: start it with a given
// environment, type into it and wait for its output.

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace korvid::testing {

class PtySession {
public:
    PtySession(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
               const std::string& cwd) {
        struct winsize ws {};
        ws.ws_row = 24;
        ws.ws_col = 200;
        pid_ = ::forkpty(&master_, nullptr, nullptr, &ws);
        if (pid_ == 0) {
            // All strings are in place before any pointer to them is taken: a later push_back
            // could move them and leave envp dangling.
            std::vector<std::string> pairs;
            for (const auto& [k, v] : env) pairs.push_back(k + "=" + v);
            std::vector<char*> envp, args;
            for (auto& p : pairs) envp.push_back(p.data());
            envp.push_back(nullptr);
            // execve wants pointers to mutable characters, which the const argv can't give.
            std::vector<std::string> argv_copy = argv;
            for (auto& a : argv_copy) args.push_back(a.data());
            args.push_back(nullptr);
            // The folder changes before the exec, so a relative program path is resolved against
            // cwd. _exit keeps the child from running the exit handlers it inherited from the test
            // process.
            if (::chdir(cwd.c_str()) != 0) ::_exit(126);
            ::execve(args[0], args.data(), envp.data());
            ::_exit(127);
        }
    }
    ~PtySession() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) ::close(master_);
    }

    bool started() const { return pid_ > 0; }

    void type(const std::string& bytes) {
        size_t off = 0;
        while (off < bytes.size()) {
            const ssize_t n = ::write(master_, bytes.data() + off, bytes.size() - off);
            if (n <= 0) return;
            off += size_t(n);
        }
    }

    // Reads until `needle` appears in the output after `from`, or the wait ends.
    // Returns its position or std::string::npos.
    size_t wait_for(const std::string& needle, size_t from = 0, int timeout_ms = 15000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        // The buffer is searched before reading, so text taken in by an earlier wait is found at
        // once. To await a repeat of the same text, pass a `from` beyond the previous match.
        for (;;) {
            const size_t at = output_.find(needle, from);
            if (at != std::string::npos) return at;
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0) return std::string::npos;
            struct pollfd p {
                master_, POLLIN, 0
            };
            // A timeout or an interrupted poll goes back to the top, where the deadline decides.
            if (::poll(&p, 1, int(left.count())) <= 0) continue;
            char buf[4096];
            const ssize_t n = ::read(master_, buf, sizeof buf);
            // On Linux the master reports an error, not end of file, once the program's side is
            // closed; both end the wait early.
            if (n <= 0) return output_.find(needle, from);
            output_.append(buf, size_t(n));
        }
    }

    const std::string& output() const { return output_; }

private:
    pid_t pid_ = -1;
    int master_ = -1;
    std::string output_;
};

}  // namespace korvid::testing
