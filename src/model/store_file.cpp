#include "model/store_file.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sys/file.h>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "model/text_limits.h"

namespace korvid {

namespace fs = std::filesystem;

namespace {

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

bool has_file_info(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0;
}

// What kind of file a mode names, for the user: "a folder", "a FIFO", ...
std::string kind_of_file(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "a special file";
}

// Why a store file was not read at all (as opposed to read and found damaged):
// empty when it was read, else the words that follow the file's name ("is a
// FIFO, not a regular file").
using Refusal = std::string;

// Reads a regular file of at most kMaxStoreBytes. Anything else is refused
// without reading: opening never waits (a FIFO without a writer), and a device
// or a file that keeps growing is never read into memory.
Result<std::string> read_file(const fs::path& path, Refusal& refusal) {
    refusal.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errno_error("open " + path.string(), errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        int err = errno;
        ::close(fd);
        return errno_error("stat " + path.string(), err);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        refusal = "is " + kind_of_file(st.st_mode) + ", not a regular file";
        return Error(path.string() + " is not a regular file");
    }
    const auto too_large = [&] {
        refusal = "is larger than " + std::to_string(kMaxStoreBytes >> 20) + " MiB";
        return Error(path.string() + " is larger than " + std::to_string(kMaxStoreBytes >> 20) + " MiB");
    };
    if (st.st_size > static_cast<off_t>(kMaxStoreBytes)) {
        ::close(fd);
        return too_large();
    }
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int err = errno;
            ::close(fd);
            return errno_error("read " + path.string(), err);
        }
        if (n == 0) break;
        // A file that grows while it is read stops at the bound too.
        if (bytes.size() + static_cast<std::size_t>(n) > kMaxStoreBytes) {
            ::close(fd);
            return too_large();
        }
        bytes.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes;
}

// Names and notes longer than typing allows (a hand-edited store) are cut
// to the same limits, so a huge name cannot reach a window title.
void cut_long_texts(StoreData& data) {
    if (!data.workspaces) return;
    for (Workspace& w : data.workspaces->workspaces) {
        if (w.name.size() > kMaxNameChars) w.name = take_chars(w.name, kMaxNameChars);
        for (Pane& p : w.panes) {
            if (p.name.size() > kMaxNameChars) p.name = take_chars(p.name, kMaxNameChars);
            if (p.note.size() > kMaxNoteChars) p.note = take_chars(p.note, kMaxNoteChars);
        }
    }
}

Result<StoreData> read_store_file(const fs::path& path, Refusal& refusal) {
    auto bytes = read_file(path, refusal);
    if (!bytes) return bytes.error();
    auto data = StoreData::from_json(*bytes);
    if (!data) return data.error().context("read " + path.string());
    data->settings = Settings::normalize(std::move(data->settings));
    cut_long_texts(*data);
    return data;
}

// Renames `from` to `to` unless `to` exists; false with errno set otherwise.
bool rename_no_replace(const fs::path& from, const fs::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // The file system cannot rename without replacing: a hard link fails
    // atomically when the name is taken.
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return true;
    }
    if (errno != EPERM && errno != EOPNOTSUPP) return false;
    // No hard links either (e.g. FAT): check, then rename.
    if (has_file_info(to)) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

// Moves a damaged file to its name with ".broken" added, or the first free
// ".broken.N", in its own folder ("korvid-native.json.broken" for the store).
Result<fs::path> move_aside(const fs::path& store) {
    constexpr int kMaxTries = 1000;
    for (int n = 0; n < kMaxTries; ++n) {
        fs::path target = store;
        target += ".broken";
        if (n > 0) target += "." + std::to_string(n);
        if (rename_no_replace(store, target)) return target;
        if (errno != EEXIST) return errno_error("rename " + store.string() + " to " + target.string(), errno);
    }
    return Error("every name for it is taken").context("move " + store.string() + " aside");
}

// The first cause of an error, without the steps that led to it ("Permission denied").
const std::string& innermost(const Error& error) {
    return error.causes().empty() ? error.message() : error.causes().back();
}

std::string unique_suffix() {
    thread_local std::mt19937_64 rng{std::random_device{}()};
    char buf[40];
    std::snprintf(buf, sizeof buf, ".%d.%llx", static_cast<int>(::getpid()),
                  static_cast<unsigned long long>(rng() & 0xffffffffffffULL));
    return buf;
}

Status write_all(int fd, const std::string& text, const fs::path& path) {
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno_error("write " + path.string(), errno);
        done += static_cast<std::size_t>(n);
    }
    return {};
}

// Writes `text` to a new file in `dir` whose name starts with the temporary prefix.
// With `mode` the file gets those permission bits before any text reaches it (the
// mode of the store it is to replace); without, it follows the umask.
Result<fs::path> write_temp(const fs::path& dir, const std::string& text, std::optional<mode_t> mode) {
    constexpr int kMaxTries = 100;
    for (int i = 0; i < kMaxTries; ++i) {
        fs::path tmp = dir / (std::string(kTempFilePrefix) + unique_suffix());
        // A private store's text is never readable by others, not even for a moment.
        int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode ? 0600 : 0666);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return errno_error("create " + tmp.string(), errno);
        Status st;
        if (mode && ::fchmod(fd, *mode) != 0) st = errno_error("set the mode of " + tmp.string(), errno);
        if (st.ok()) st = write_all(fd, text, tmp);
        if (st.ok() && ::fsync(fd) != 0) st = errno_error("sync " + tmp.string(), errno);
        if (::close(fd) != 0 && st.ok()) st = errno_error("close " + tmp.string(), errno);
        if (!st.ok()) {
            ::unlink(tmp.c_str());
            return st.error();
        }
        return tmp;
    }
    return Error("no free temporary file name in " + dir.string());
}

// True for a name write_temp makes: the prefix, ".", the writer's process id, ".", 1 to 16 hex digits.
// Sets `pid` to the writer's process id.
bool is_own_temp_name(const std::string& name, long& pid) {
    std::string prefix(kTempFilePrefix);
    prefix += '.';
    if (name.compare(0, prefix.size(), prefix) != 0) return false;
    std::size_t i = prefix.size();
    std::size_t digits_start = i;
    while (i < name.size() && name[i] >= '0' && name[i] <= '9') ++i;
    if (i == digits_start || i - digits_start > 10 || i >= name.size() || name[i] != '.') return false;
    pid = std::strtol(name.c_str() + digits_start, nullptr, 10);
    std::size_t hex_start = ++i;
    while (i < name.size() && std::isxdigit(static_cast<unsigned char>(name[i]))) ++i;
    return i == name.size() && i > hex_start && i - hex_start <= 16;
}

void sync_dir(const fs::path& dir) {
    // Makes the rename durable; file systems that cannot sync a folder are fine.
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

std::string user_home_dir() {
    std::string home = env("HOME");
    if (!home.empty()) return home;
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buf(size > 0 ? size_t(size) : 16384);
    passwd pw{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return {};
}

fs::path config_dir() {
    std::string xdg = env("XDG_CONFIG_HOME");
    if (!xdg.empty() && xdg.front() == '/') return xdg;
    std::string home = user_home_dir();
    if (home.empty()) return {};
    return fs::path(home) / ".config";
}

fs::path state_dir() {
    fs::path config = config_dir();
    return config.empty() ? fs::path("korvid") : config / "korvid";
}

Result<StoreData> read_store(const fs::path& path) {
    Refusal refusal;
    return read_store_file(path, refusal);
}

Result<fs::path> resolve_store_path(const fs::path& path) {
    // Links are followed one by one, so that a link whose target does not
    // exist yet still names where the store goes.
    constexpr int kMaxLinks = 40;
    fs::path p = path;
    for (int i = 0; i <= kMaxLinks; ++i) {
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
        std::error_code ec;
        const fs::path target = fs::read_symlink(p, ec);
        if (ec) return Error(ec.message()).context("read the link " + p.string());
        p = target.is_absolute() ? target : p.parent_path() / target;
    }
    return errno_error("follow the links of " + path.string(), ELOOP);
}

int remove_stale_temp_files(const fs::path& dir) {
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) return 0;
    int removed = 0;
    for (const auto& entry : it) {
        const std::string name = entry.path().filename().string();
        long pid = 0;
        if (!is_own_temp_name(name, pid)) continue;
        // A file whose writer still runs (another korvid saving right now) is left alone.
        if (pid > 0 && pid != ::getpid() && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM))
            continue;
        struct stat st {};
        if (::lstat(entry.path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (::unlink(entry.path().c_str()) == 0) ++removed;
    }
    return removed;
}

namespace {

// No store (or it was just moved aside): the older edition's file, else the defaults.
LoadedStore load_without_store(const fs::path& dir) {
    const fs::path legacy = dir / kLegacyStoreFileName;
    if (has_file_info(legacy)) {
        if (auto data = read_store(legacy)) return {std::move(*data), std::nullopt};
    }
    return {StoreData{}, std::nullopt};
}

}  // namespace

LoadedStore load_store_in(const fs::path& dir) {
    remove_stale_temp_files(dir);
    const fs::path store = dir / kStoreFileName;
    // A linked store is saved beside its target: clear what killed saves left there too.
    if (auto target = resolve_store_path(store); target && target->parent_path() != dir)
        remove_stale_temp_files(target->parent_path());
    if (has_file_info(store)) {
        Refusal refusal;
        auto data = read_store_file(store, refusal);
        if (data) return {std::move(*data), std::nullopt};
        // Behind a link the file is the link's target: the words name it.
        const auto target = resolve_store_path(store);
        const std::string through_link =
            target && *target != store ? "is a link to " + target->string() + ", which " : "";
        if (!refusal.empty()) {
            // Not a store korvid can read at all: neither moved nor ever written over.
            std::fprintf(
                stderr,
                "could not read the store: %s; korvid starts with the defaults and leaves it untouched\n",
                data.error().format_chain().c_str());
            return {
                StoreData{},
                SaveBlock{store, through_link + refusal, {}, data.error().context("the store was not read")},
                true};
        }
        // Behind a link the damaged file is the link's target: that is moved aside
        // beside itself, and the link stays to take the next save.
        struct stat damaged {};
        const unsigned mode = ::stat(store.c_str(), &damaged) == 0 ? unsigned(damaged.st_mode & 07777) : 0;
        auto moved = move_aside(target ? *target : store);
        if (!moved) {
            // Leave the file where it is and never write over it this run.
            Error why =
                Error("the store " + store.string() + " could not be read (" + data.error().format_chain() +
                      ") nor moved aside (" + moved.error().format_chain() + "), so it is left untouched");
            std::string reason =
                through_link + "is damaged and could not be moved aside (" + innermost(moved.error()) + ")";
            return {StoreData{},
                    SaveBlock{store, std::move(reason), innermost(data.error()), std::move(why)}};
        }
        std::fprintf(stderr, "could not read the store, moved it to %s: %s\n", moved->c_str(),
                     data.error().format_chain().c_str());
        LoadedStore out = load_without_store(dir);
        out.moved_aside = MovedAside{store, *moved, innermost(data.error()), mode};
        return out;
    }
    return load_without_store(dir);
}

Status write_store(const fs::path& dir, const StoreData& data, std::optional<unsigned> first_mode) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return Error(ec.message()).context("create " + dir.string());
    const std::string text = StoreData::to_json(data);
    // Through a link, the file the link ends at is replaced and the link stays.
    auto store = resolve_store_path(dir / kStoreFileName);
    if (!store) return store.error();
    const fs::path folder = store->parent_path();
    // The new store keeps the permissions of the one it replaces (a store made
    // private stays private); a first store follows the umask.
    std::optional<mode_t> mode;
    struct stat old {};
    if (::stat(store->c_str(), &old) == 0 && S_ISREG(old.st_mode))
        mode = old.st_mode & 0777;
    else if (first_mode)
        // korvid must be able to read what it writes, whatever kept it from reading the old file.
        mode = (*first_mode & 0777) | S_IRUSR;
    auto tmp = write_temp(folder, text, mode);
    if (!tmp) return tmp.error();
    if (::rename(tmp->c_str(), store->c_str()) != 0) {
        int err = errno;
        ::unlink(tmp->c_str());
        return errno_error("rename " + tmp->string() + " to " + store->string(), err);
    }
    sync_dir(folder);
    return {};
}

StoreSaver::StoreSaver(fs::path dir, std::optional<SaveBlock> blocked, bool blocked_reported)
    : dir_(std::move(dir)), blocked_(std::move(blocked)), blocked_reported_(blocked_reported) {}

bool StoreSaver::save_now(const StoreData& data) {
    if (blocked_) {
        if (!blocked_reported_)
            std::fprintf(stderr, "could not save: %s\n", blocked_->error.format_chain().c_str());
        blocked_reported_ = true;
        return false;
    }
    Status st = write_store(dir_, data, first_mode_);
    if (st) {
        failure_.reset();
        return true;
    }
    std::fprintf(stderr, "could not save: %s\n", st.error().format_chain().c_str());
    const fs::path store = dir_ / kStoreFileName;
    std::optional<fs::path> target;
    if (auto end = resolve_store_path(store); end && *end != store) target = *end;
    failure_ = SaveFailure{store, std::move(target), innermost(st.error()), st.error()};
    return false;
}

StoreLock::~StoreLock() {
    if (fd_ >= 0) ::close(fd_);
}

StoreLock::StoreLock(StoreLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

StoreLock& StoreLock::operator=(StoreLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

StoreLock::Outcome StoreLock::acquire(const fs::path& dir, int wait_ms) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    // The lock is taken on the state folder itself, so no file is left beside
    // the store. Close-on-exec: a shell (or anything it leaves running) must
    // never hold it.
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return {Outcome::Unavailable, errno_error("open " + dir.string(), errno), {}};
    constexpr int kStepMs = 50;
    for (int waited = 0;; waited += kStepMs) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            Outcome out{Outcome::Held, {}, {}};
            out.lock.fd_ = fd;
            return out;
        }
        const int err = errno;
        if (err == EINTR) continue;
        if (err != EWOULDBLOCK) {
            ::close(fd);
            return {Outcome::Unavailable, errno_error("lock " + dir.string(), err), {}};
        }
        if (waited >= wait_ms) break;
        ::usleep(kStepMs * 1000);
    }
    ::close(fd);
    return {Outcome::Busy, Error("another korvid holds " + dir.string()), {}};
}

Task debounced_save(QObject* context, std::function<void()> save) {
    return Task::after(kSaveDelayMs, context, std::move(save));
}

}  // namespace korvid
