#include "updater/install.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QString>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

extern char** environ;

namespace korvid::updater {

namespace {

constexpr const char* kNotAnAppImage =
    "korvid is not running as an AppImage, so it cannot update itself: download the new version";

// The relaunch waiter, run by /bin/sh with the process id ($1), the AppImage
// ($2) and the soft limit of open files to start it with ($3, or empty) as
// arguments. Descriptor 3 is the reading end of a pipe whose writing end only
// the korvid that installed the update holds, so the read ends when that
// process has ended, whatever later becomes of its process id.
constexpr const char* kRelaunchScript =
    "while read -r _ <&3; do :; done\n"
    "exec 3<&-\n"
    "[ -z \"$3\" ] || ulimit -S -n \"$3\" 2>/dev/null\n"
    "exec \"$2\"\n";

// The soft limit of open files the relaunched korvid starts with; negative: the current one.
std::atomic<long long> g_relaunch_open_files = -1;

// The writing end of the relaunch pipe: kept open, never written to, until the
// process ends.
std::atomic<int> g_relaunch_pipe = -1;

std::string join_folder(const std::vector<std::string_view>& parts, std::size_t count, bool rooted) {
    std::string out = rooted ? "/" : "";
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) out += '/';
        out += parts[i];
    }
    return out;
}

// Copies all of `from` (from its start, whatever its offset) into `to`.
bool copy_descriptor(int from, int to) {
    loff_t in = 0;
    bool fallback = false;
    for (;;) {
        const ssize_t n = ::copy_file_range(from, &in, to, nullptr, 1 << 30, 0);
        if (n > 0) continue;
        if (n == 0) break;
        if (errno == EINTR) continue;
        // Not possible between these two files: copy through a buffer.
        if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == EPERM) {
            fallback = true;
            break;
        }
        return false;
    }
    if (!fallback) return true;
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t n = ::pread(from, buffer.data(), buffer.size(), in);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return true;
        in += n;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(to, buffer.data() + done, static_cast<std::size_t>(n - done));
            if (w < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            done += w;
        }
    }
}

}  // namespace

AppImagePlace split_appimage_path(std::string_view path) {
    // Components as a path reader sees them: repeated and trailing slashes, and
    // "." anywhere but at the start, drop out.
    const bool rooted = path.starts_with('/');
    std::vector<std::string_view> parts;
    std::size_t pos = 0;
    while (pos <= path.size()) {
        std::size_t slash = path.find('/', pos);
        if (slash == std::string_view::npos) slash = path.size();
        const std::string_view part = path.substr(pos, slash - pos);
        if (!part.empty() && !(part == "." && (rooted || !parts.empty()))) parts.push_back(part);
        pos = slash + 1;
    }
    AppImagePlace place;
    if (parts.empty()) return place;  // "/" (or nothing)
    place.folder = join_folder(parts, parts.size() - 1, rooted);
    const std::string_view last = parts.back();
    if (last != "." && last != "..") place.name = std::string(last);
    return place;
}

std::string staging_name(std::string_view appimage_name) {
    const QString name =
        QString::fromUtf8(appimage_name.data(), static_cast<qsizetype>(appimage_name.size()));
    return "." + name.toStdString() + ".update";
}

void set_relaunch_open_files_limit(std::optional<std::uint64_t> soft_limit) {
    g_relaunch_open_files = soft_limit ? static_cast<long long>(*soft_limit) : -1;
}

Status start_relaunch(const std::string& appimage) {
    // A relative path is run as such, never looked up in PATH.
    const std::string program = appimage.starts_with('/') ? appimage : "./" + appimage;

    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return Error(std::strerror(errno));
    // The reading end goes to descriptor 3 in the child; keep it off 3 here so
    // that moving it there clears close-on-exec.
    const int reading = ::fcntl(ends[0], F_DUPFD_CLOEXEC, 10);
    const int dup_errno = errno;
    ::close(ends[0]);
    if (reading < 0) {
        ::close(ends[1]);
        return Error(std::strerror(dup_errno));
    }

    // Standard descriptors on /dev/null, the pipe on 3, nothing else.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, reading, 3);
    posix_spawn_file_actions_addclosefrom_np(&actions, 4);

    // Its own session, default signal handling and no blocked signals, so that
    // neither the terminal korvid ran in nor korvid's own signal set reaches it.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<std::string> env_text;
    for (char** e = environ; e && *e; ++e)
        if (std::strncmp(*e, "KORVID_RELAUNCH=", 16) != 0) env_text.emplace_back(*e);
    env_text.push_back("KORVID_RELAUNCH=" + appimage);
    std::vector<char*> envp;
    for (auto& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);

    const std::string pid = std::to_string(::getpid());
    const long long open_files = g_relaunch_open_files.load();
    const std::string limit = open_files >= 0 ? std::to_string(open_files) : std::string();
    const char* argv[] = {"/bin/sh",     "-c",          kRelaunchScript, "korvid-relaunch", pid.c_str(),
                          program.c_str(), limit.c_str(), nullptr};
    pid_t child = 0;
    const int rc =
        posix_spawn(&child, "/bin/sh", &actions, &attr, const_cast<char* const*>(argv), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(reading);
    if (rc != 0) {
        ::close(ends[1]);
        return Error(std::strerror(rc));
    }
    // Never closed; an end from an earlier install (if any) stays open as well.
    g_relaunch_pipe = ends[1];
    return {};
}

Status install_over_appimage(const DownloadedUpdate& download) {
    const char* env = std::getenv("APPIMAGE");
    if (!env || !*env) return Error(kNotAnAppImage);
    const std::string appimage = env;
    const AppImagePlace place = split_appimage_path(appimage);
    if (!place.folder) return Error("the AppImage has no folder");
    if (!place.name) return Error("the AppImage has no name");

    const std::string& folder = *place.folder;
    const std::string shown = folder.empty() ? "." : folder;
    const auto cannot_write = [&](int err) {
        return Error(std::strerror(err))
            .context("korvid cannot write in " + shown + ": move the AppImage to a folder you own");
    };

    UniqueFd dir(::open(shown.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir) return cannot_write(errno);

    // A leftover from an earlier attempt goes first; then the staging file is
    // made fresh, never through a link, and filled from the very descriptor
    // that was hashed.
    const std::string staging = staging_name(*place.name);
    ::unlinkat(dir.get(), staging.c_str(), 0);
    UniqueFd out(
        ::openat(dir.get(), staging.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!out) return cannot_write(errno);
    const auto drop_staging = [&] {
        out.reset();
        ::unlinkat(dir.get(), staging.c_str(), 0);
    };
    if (!copy_descriptor(download.fd.get(), out.get()) || ::fsync(out.get()) != 0) {
        const int err = errno;
        drop_staging();
        return cannot_write(err);
    }
    if (::fchmod(out.get(), 0755) != 0) {
        const Error e(std::strerror(errno));
        drop_staging();
        return e;
    }
    out.reset();

    if (::renameat(dir.get(), staging.c_str(), dir.get(), place.name->c_str()) != 0) {
        const Error e = Error(std::strerror(errno)).context("could not replace the AppImage");
        drop_staging();
        return e;
    }
    ::fsync(dir.get());  // the rename itself reaches the disk
    return {};
}

Status replace_appimage(const DownloadedUpdate& download) {
    if (Status s = install_over_appimage(download); !s) return s;
    if (Status s = start_relaunch(std::getenv("APPIMAGE")); !s)
        return s.error().context("could not reopen korvid");
    return {};
}

Status download_and_install(const UpdateInfo& info, const ProgressCell& progress,
                            const std::atomic<bool>& cancel) {
    DownloadOptions options;
    options.cancel = &cancel;
    auto downloaded = download_update(info, progress, options);
    if (!downloaded) return downloaded.error();
    // Quitting in the meantime leaves the AppImage alone: nothing is replaced
    // or relaunched behind a program the user has just closed.
    if (cancel.load()) return Error("the update was cancelled");
    return replace_appimage(*downloaded);
}

}  // namespace korvid::updater
