#include "terminal-view/pty/pty.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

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

// Marks every descriptor from 3 up as close-on-exec. Async-signal-safe.
void cloexec_from_3() {
    if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
    struct rlimit rl {};
    int max_fd = 65536;
    if (::getrlimit(RLIMIT_NOFILE, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY)
        max_fd = static_cast<int>(std::min<rlim_t>(rl.rlim_cur, 65536));
    for (int fd = 3; fd < max_fd; ++fd) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
}

// Runs in the forked child: only async-signal-safe calls from here on.
[[noreturn]] void exec_child(int slave, int error_pipe, const char* path, char* const* argv,
                             char* const* envp, const char* cwd, const char* home,
                             const struct rlimit* open_files) {
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; ++sig) ::sigaction(sig, &dfl, nullptr);

    int err = 0;
    if (::setsid() < 0 || ::ioctl(slave, TIOCSCTTY, 0) < 0) err = errno;
    for (int target = 0; target < 3 && err == 0; ++target)
        if (::dup2(slave, target) < 0) err = errno;
    if (err == 0) {
        cloexec_from_3();  // before the limit goes down: descriptors above it are marked too
        if (open_files) (void)::setrlimit(RLIMIT_NOFILE, open_files);
        if (cwd[0] && ::chdir(cwd) != 0 && !(home[0] && ::chdir(home) == 0)) (void)::chdir("/");
        ::execve(path, argv, envp);
        err = errno;
    }
    ssize_t w;
    do {
        w = ::write(error_pipe, &err, sizeof err);
    } while (w < 0 && errno == EINTR);
    ::_exit(127);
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

    // Everything the child needs is built before fork: it may not allocate.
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
    struct rlimit open_files {};
    const bool set_open_files = command.open_files_limit && ::getrlimit(RLIMIT_NOFILE, &open_files) == 0;
    if (set_open_files) open_files.rlim_cur = std::min<rlim_t>(*command.open_files_limit, open_files.rlim_max);

    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return errno_error("could not start " + command.program, errno);
    UniqueFd err_read(pipe_fds[0]), err_write(pipe_fds[1]);

    pid_t pid = ::fork();
    if (pid < 0) return errno_error("could not start " + command.program, errno);
    if (pid == 0)
        exec_child(slave_.get(), err_write.get(), path->c_str(), argv.data(), envp.data(), command.cwd.c_str(),
                   home.c_str(), set_open_files ? &open_files : nullptr);
    err_write.reset();

    int child_errno = 0;
    ssize_t n;
    do {
        n = ::read(err_read.get(), &child_errno, sizeof child_errno);
    } while (n < 0 && errno == EINTR);
    if (n == static_cast<ssize_t>(sizeof child_errno)) {
        ChildProcess failed(pid);
        while (!failed.try_wait()) ::usleep(1000);
        return errno_error("could not start " + command.program, child_errno);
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
