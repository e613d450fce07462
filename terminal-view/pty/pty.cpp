#include "terminal-view/pty/pty.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "terminal-view/pty/child_setup.h"
#include "terminal-view/pty/program_check.h"

extern char** environ;

namespace korvid {

namespace {

bool set_nonblocking(int fd) {
    int fl = ::fcntl(fd, F_GETFL);
    return fl >= 0 && ::fcntl(fd, F_SETFL, fl | O_NONBLOCK) == 0;
}

Result<UniqueFd> open_slave(int master) {
    int fd = ::ioctl(master, TIOCGPTPEER, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) return UniqueFd(fd);
    char name[128];
    if (::ptsname_r(master, name, sizeof name) != 0) return errno_error("could not name the PTY", errno);
    fd = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errno_error(std::string("could not open ") + name, errno);
    return UniqueFd(fd);
}

// Descriptors the child closes one by one when neither close_range nor /proc can
// be used: the open-files limit, at most this many (the kernel's usual ceiling).
constexpr int kMaxCloseBound = 1 << 20;

// The steps of a start that can fail, so that the parent can say which one did.
enum class ChildStep : int { None, Session, Terminal, Streams, Exec };

// The child's stack while it shares korvid's memory, until its exec.
constexpr size_t kChildStackSize = 64 * 1024;

// Everything the child needs, made before it starts: until its exec it runs in
// korvid's memory while korvid's other threads run on, so it may not allocate,
// take a lock or touch anything those threads could be changing.
struct ChildStart {
    int slave = -1;
    const char* path = nullptr;
    char* const* argv = nullptr;
    char* const* envp = nullptr;
    const char* cwd = "";
    const char* home = "";
    // The open-files limit to restore; none when null.
    const struct rlimit64* open_files = nullptr;
    int close_bound = kMaxCloseBound;
    // Written by the child when a step fails: the error number and the step; korvid
    // reads them once the child has exec'd or ended, which is when the start returns.
    volatile int error = 0;
    volatile ChildStep failed_step = ChildStep::None;
};

// A system call made directly: no C library wrapper (and no sanitizer in front of
// one). Gives 0 or the error number. errno here is that of korvid's starting
// thread, which sleeps until the child has exec'd or ended.
template <typename T>
KORVID_CHILD_CODE long syscall_arg(T value) {
    if constexpr (std::is_pointer_v<T>)
        return reinterpret_cast<long>(value);
    else
        return static_cast<long>(value);  // every argument register filled, not only its low half
}

template <typename... Args>
KORVID_CHILD_CODE int sys(long number, Args... args) {
    return ::syscall(number, syscall_arg(args)...) < 0 ? errno : 0;
}

// The child, on its own stack in korvid's memory: a new session with the PTY as
// its controlling terminal and standard streams, korvid's descriptors closed, the
// open-files limit given back, the folder, signals reset, the program.
KORVID_CHILD_CODE int run_child(void* arg) {
    ChildStart& s = *static_cast<ChildStart*>(arg);
    ChildStep step = ChildStep::Session;
    int err = sys(SYS_setsid);
    if (err == 0) {
        step = ChildStep::Terminal;
        err = sys(SYS_ioctl, s.slave, TIOCSCTTY, 0);
    }
    if (err == 0) step = ChildStep::Streams;
    for (int target = 0; target < 3 && err == 0; ++target) {
        // A slave that is itself 0, 1 or 2 only has to survive the exec.
        err = s.slave == target ? sys(SYS_fcntl, target, F_SETFD, 0) : sys(SYS_dup3, s.slave, target, 0);
    }
    if (err == 0) {
        step = ChildStep::Exec;
        child_setup::close_descriptors_from(3, s.close_bound);
        if (s.open_files)
            (void)sys(SYS_prlimit64, 0, RLIMIT_NOFILE, s.open_files, static_cast<struct rlimit64*>(nullptr));
        if (s.cwd[0] && sys(SYS_chdir, s.cwd) != 0 && !(s.home[0] && sys(SYS_chdir, s.home) == 0))
            (void)sys(SYS_chdir, "/");
        child_setup::reset_signals();
        err = sys(SYS_execve, s.path, s.argv, s.envp);
    }
    s.error = err;
    s.failed_step = step;
    ::syscall(SYS_exit_group, 127);
    return 127;
}

// Starts the child without copying korvid: it shares korvid's memory, and the
// calling thread waits until the child has exec'd or ended. A fork would copy the
// page tables of all of korvid and its threads, which grows with every pane.
pid_t start_child(ChildStart& start, int& error) {
    alignas(64) char stack[kChildStackSize];
    // No handler of korvid's may run in the child; it resets them before it lets
    // signals in again.
    const child_setup::SignalMask mask = child_setup::block_all_signals();
    const pid_t pid = ::clone(run_child, stack + sizeof stack, CLONE_VM | CLONE_VFORK | SIGCHLD, &start);
    error = pid < 0 ? errno : 0;
    child_setup::restore_signals(mask);
    return pid;
}

}  // namespace

bool is_executable_file(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

Command Command::with_own_environment(std::string program, std::vector<std::string> args) {
    Command c;
    c.program = std::move(program);
    c.args = std::move(args);
    for (char** e = environ; e && *e; ++e) {
        const char* eq = std::strchr(*e, '=');
        if (!eq) continue;
        c.env.emplace_back(std::string(*e, static_cast<size_t>(eq - *e)), std::string(eq + 1));
    }
    return c;
}

void Command::set_env(const std::string& name, std::string value) {
    for (auto& [k, v] : env)
        if (k == name) {
            v = std::move(value);
            return;
        }
    env.emplace_back(name, std::move(value));
}

void Command::remove_env(const std::string& name) {
    std::erase_if(env, [&](const auto& kv) { return kv.first == name; });
}

const std::string* Command::find_env(const std::string& name) const {
    for (const auto& [k, v] : env)
        if (k == name) return &v;
    return nullptr;
}

Result<std::string> find_program(const std::string& program, const std::string& path_list) {
    if (program.empty()) return Error("could not start a program with an empty name");
    if (program.find('/') != std::string::npos) return program;
    size_t start = 0;
    while (start <= path_list.size()) {
        size_t end = path_list.find(':', start);
        if (end == std::string::npos) end = path_list.size();
        std::string candidate = end > start ? path_list.substr(start, end - start) : std::string(".");
        candidate.push_back('/');
        candidate.append(program);
        if (is_executable_file(candidate)) return candidate;
        start = end + 1;
    }
    return Error("could not find " + program + " in PATH");
}

void PtyReadStopper::stop() const {
    if (!event_ || !*event_) return;
    uint64_t one = 1;
    ssize_t w = ::write(event_->get(), &one, sizeof one);
    (void)w;
}

PtyReader::PtyReader(UniqueFd fd, std::shared_ptr<UniqueFd> stop_event)
    : fd_(std::make_shared<const UniqueFd>(std::move(fd))), stop_event_(std::move(stop_event)) {}

PtyReader::PtyReader(std::shared_ptr<const UniqueFd> fd, std::shared_ptr<UniqueFd> stop_event)
    : fd_(std::move(fd)), stop_event_(std::move(stop_event)) {}

PtyReadStopper PtyReader::stopper() const {
    PtyReadStopper s;
    s.event_ = stop_event_;
    return s;
}

ssize_t PtyReader::read(char* buf, size_t size,
                        std::optional<std::chrono::steady_clock::time_point> deadline) {
    for (;;) {
        ssize_t n = ::read(fd_->get(), buf, size);
        if (n >= 0) return n;
        // The slave side closing shows up as EIO on Linux: the end of the output.
        if (errno == EIO) return 0;
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
        timespec wait{};
        if (deadline) {
            const auto left = *deadline - std::chrono::steady_clock::now();
            if (left <= std::chrono::steady_clock::duration::zero()) return timed_out;
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
            wait.tv_sec = time_t(ns / 1000000000);
            wait.tv_nsec = long(ns % 1000000000);
        }
        pollfd fds[2] = {{fd_->get(), POLLIN, 0}, {stop_event_->get(), POLLIN, 0}};
        int r = ::ppoll(fds, 2, deadline ? &wait : nullptr, nullptr);
        if (r < 0 && errno != EINTR) return -1;
        if (fds[1].revents) return 0;
        if (fds[0].revents & POLLNVAL) return -1;
    }
}

ssize_t PtyWriter::write_some(const char* data, size_t size) {
    for (;;) {
        ssize_t n = ::write(fd_->get(), data, size);
        if (n >= 0) return n;
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
        return -1;
    }
}

Result<Pty> Pty::open(PtySize size) {
    UniqueFd master(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (!master) return errno_error("could not open a PTY", errno);
    if (::grantpt(master.get()) != 0 || ::unlockpt(master.get()) != 0)
        return errno_error("could not unlock the PTY", errno);
    auto slave = open_slave(master.get());
    if (!slave) return slave.error();
    termios tio{};
    if (::tcgetattr(slave->get(), &tio) == 0) {
        tio.c_iflag |= IUTF8;  // line editing erases whole UTF-8 characters
        ::tcsetattr(slave->get(), TCSANOW, &tio);
    }
    if (!set_nonblocking(master.get())) return errno_error("could not configure the PTY", errno);
    Pty pty;
    pty.master_ = std::make_shared<const UniqueFd>(std::move(master));
    pty.slave_ = std::move(slave.value());
    if (auto st = pty.resize(size); !st) return st.error();
    return pty;
}

Status Pty::resize(PtySize size) {
    winsize ws{size.rows, size.cols, size.pixel_width, size.pixel_height};
    if (::ioctl(master_->get(), TIOCSWINSZ, &ws) != 0) return errno_error("could not resize the PTY", errno);
    return {};
}

Result<ChildProcess> Pty::spawn(const Command& command) {
    if (!slave_) return Error("could not start " + command.program + ": the PTY has no slave side");
    const std::string* path_env = command.find_env("PATH");
    const char* own_path = ::getenv("PATH");
    std::string path_list = path_env ? *path_env : own_path ? own_path : "/usr/local/bin:/usr/bin:/bin";
    auto path = find_program(command.program, path_list);
    if (!path) return path.error().context("could not start " + command.program);

    // Everything the child needs is built here: it may not allocate.
    std::vector<std::string> env_strings;
    env_strings.reserve(command.env.size());
    for (const auto& [k, v] : command.env) env_strings.push_back(k + "=" + v);
    std::vector<char*> envp, argv;
    for (auto& s : env_strings) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string arg0 = command.program;
    std::vector<std::string> args = command.args;
    argv.push_back(arg0.data());
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string* home_env = command.find_env("HOME");
    std::string home = home_env ? *home_env : "";
    struct rlimit64 own_limit {};
    const bool have_limit = ::getrlimit64(RLIMIT_NOFILE, &own_limit) == 0;
    struct rlimit64 open_files = own_limit;
    if (command.open_files_limit && have_limit)
        open_files.rlim_cur = std::min<rlim64_t>(*command.open_files_limit, own_limit.rlim_max);

    ChildStart start;
    start.slave = slave_.get();
    start.path = path->c_str();
    start.argv = argv.data();
    start.envp = envp.data();
    start.cwd = command.cwd.c_str();
    start.home = home.c_str();
    start.open_files = command.open_files_limit && have_limit ? &open_files : nullptr;
    if (have_limit && own_limit.rlim_cur != RLIM64_INFINITY)
        start.close_bound = int(std::min<rlim64_t>(own_limit.rlim_cur, kMaxCloseBound));

    int start_error = 0;
    const pid_t pid = start_child(start, start_error);
    if (pid < 0) return errno_error("could not start " + command.program, start_error);
    if (const int child_error = start.error; child_error != 0) {
        // The child has ended already; reap it before saying why.
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        const std::string what = "could not start " + command.program;
        switch (start.failed_step) {
            case ChildStep::Exec:
                // The kernel's words name the wrong thing for a folder or a script whose
                // interpreter is missing: look at the file to say what is in the way.
                return Error(exec_failure_reason(*path, child_error)).context(what);
            case ChildStep::Session:
                return errno_error("could not give it a session of its own", child_error).context(what);
            case ChildStep::Terminal:
                return errno_error("could not give it the PTY as its terminal", child_error).context(what);
            default:
                return errno_error("could not give it the PTY as its standard streams", child_error)
                    .context(what);
        }
    }
    return ChildProcess(pid);
}

// The reader thread and the UI thread's writer share the master: reads and writes
// on one descriptor from two threads are independent, its non-blocking flag was
// shared by duplicates anyway, and it stays open until the last holder goes.
Result<PtyReader> Pty::clone_reader() {
    auto event = std::make_shared<UniqueFd>(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!*event) return errno_error("could not clone the PTY reader", errno);
    return PtyReader(master_, std::move(event));
}

Result<PtyWriter> Pty::take_writer() {
    if (writer_taken_) return Error("could not take the PTY writer: it was already taken");
    writer_taken_ = true;
    return PtyWriter(master_);
}

}  // namespace korvid
