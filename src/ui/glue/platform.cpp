#include "ui/glue/platform.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "core/error.h"
#include "shell/descriptors.h"
#include "shell/shell_env.h"
#include "terminal-view/pty/child_setup.h"
#include "ui/glue/dialogs.h"

namespace korvid {

namespace {

std::shared_ptr<PlatformServices>& services_slot() {
    static std::shared_ptr<PlatformServices> s;
    return s;
}

constexpr int kRevealTimeoutMs = 5000;

// The schemes korvid opens: links (web and mail) and folders.
constexpr const char* kRoutedSchemes[] = {"http", "https", "mailto", "file"};

// The descriptors korvid may have open: all are numbered below its soft limit.
int descriptor_bound() {
    // Beyond the kernel's usual ceiling no descriptor is tried one by one.
    constexpr rlim_t kCeiling = rlim_t(1) << 20;
    struct rlimit own {};
    if (::getrlimit(RLIMIT_NOFILE, &own) != 0 || own.rlim_cur == RLIM_INFINITY) return int(kCeiling);
    return int(std::min(own.rlim_cur, kCeiling));
}

// What the children are handed, all made before the fork: they may not allocate.
struct DetachedStart {
    const char* path;
    char* const* argv;
    char* const* envp;
    const struct rlimit* open_files;
    int descriptor_bound;
    int report;
};

// Runs in the second child: only async-signal-safe calls, korvid has other threads.
[[noreturn]] void exec_detached(const DetachedStart& start) {
    child_setup::reset_signals();
    // Nothing of korvid's (PTY masters, the store's lock) stays open in the program; the
    // report's end goes at the exec, as it was opened.
    child_setup::close_descriptors_from(3, start.descriptor_bound, true);
    if (start.open_files) ::setrlimit(RLIMIT_NOFILE, start.open_files);
    ::execve(start.path, start.argv, start.envp);
    const int report = start.report;
    const int err = errno;
    ssize_t w;
    do {
        w = ::write(report, &err, sizeof err);
    } while (w < 0 && errno == EINTR);
    ::_exit(127);
}

// Starts the program at `path` with `args` and does not wait for it: a first child starts a
// new session and the program in a second one, and ends at once, so the program is nobody's
// child here and never needs reaping (what QProcess::startDetached does, but with the limit).
Status start_detached(const std::string& path, const std::vector<std::string>& args) {
    // Everything the children need is built before fork: they may not allocate.
    std::vector<std::string> texts{path};
    texts.insert(texts.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& t : texts) argv.push_back(t.data());
    argv.push_back(nullptr);
    // The environment a shell starts from: nothing of korvid's own launch (AppImage,
    // start-up tokens) or of the tools that started it reaches the opened program.
    std::vector<std::string> variables;
    for (const auto& [name, value] : cleaned_environment(current_environment()))
        variables.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& v : variables) envp.push_back(v.data());
    envp.push_back(nullptr);
    struct rlimit open_files {};
    const std::optional<std::uint64_t> started = shell_open_files_limit();
    const bool set_open_files = started && ::getrlimit(RLIMIT_NOFILE, &open_files) == 0;
    if (set_open_files) open_files.rlim_cur = std::min<rlim_t>(*started, open_files.rlim_max);

    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return errno_error("could not start " + path, errno);
    const DetachedStart start{path.c_str(),       argv.data(),
                              envp.data(),        set_open_files ? &open_files : nullptr,
                              descriptor_bound(), report[1]};
    const pid_t first = ::fork();
    if (first < 0) {
        const int err = errno;
        ::close(report[0]);
        ::close(report[1]);
        return errno_error("could not start " + path, err);
    }
    if (first == 0) {
        ::setsid();
        // _Fork: fork without the handlers libraries register, which may wait for locks
        // that threads of korvid held when it forked.
        const pid_t second = ::_Fork();
        if (second == 0) exec_detached(start);
        ::_exit(second < 0 ? 1 : 0);
    }
    ::close(report[1]);
    int status = 0;
    while (::waitpid(first, &status, 0) < 0 && errno == EINTR) {
    }
    // The report's end closes when the program starts or its start fails.
    int err = 0;
    ssize_t n;
    do {
        n = ::read(report[0], &err, sizeof err);
    } while (n < 0 && errno == EINTR);
    ::close(report[0]);
    if (n == ssize_t(sizeof err)) return errno_error("could not start " + path, err);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return Error("could not start " + path);
    return {};
}

// The program that opens `url`, found in PATH; empty when there is none.
QString desktop_opener_for(const QUrl& url) {
    QString found = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (found.isEmpty() && !url.isLocalFile()) {
        for (const char* variable : {"DEFAULT_BROWSER", "BROWSER"}) {
            const QString browser = qEnvironmentVariable(variable);
            if (browser.isEmpty()) continue;
            found = QStandardPaths::findExecutable(browser);
            break;
        }
    }
    return found;
}

}  // namespace

void open_with_desktop_opener(const QUrl& url) {
    Status started = Error("it is not a valid address");
    if (url.isValid()) {
        const QString opener = desktop_opener_for(url);
        started = opener.isEmpty() ? Status(Error("xdg-open was not found in PATH"))
                                   : start_detached(opener.toStdString(), {url.toEncoded().toStdString()});
    }
    if (started.ok()) return;
    std::fprintf(stderr, "could not open %s: %s\n", url.toDisplayString().toUtf8().constData(),
                 started.error().format_chain().c_str());
    std::fflush(stderr);
}

DesktopUrlRoute::DesktopUrlRoute(QObject* parent) : QObject(parent) {
    for (const char* scheme : kRoutedSchemes) QDesktopServices::setUrlHandler(scheme, this, "open");
}

DesktopUrlRoute::~DesktopUrlRoute() {
    for (const char* scheme : kRoutedSchemes) QDesktopServices::unsetUrlHandler(scheme);
}

void DesktopUrlRoute::open(const QUrl& url) {
    platform_services().open_url(url);
}

PlatformServices& platform_services() {
    auto& s = services_slot();
    if (!s) s = std::make_shared<DesktopServices>();
    return *s;
}

void set_platform_services(std::shared_ptr<PlatformServices> services) {
    services_slot() = std::move(services);
}

DesktopServices::DesktopServices(QDBusConnection bus, UrlOpener open)
    : bus_(std::move(bus)), open_(std::move(open)) {
    if (!open_) open_ = open_with_desktop_opener;
}

void DesktopServices::open_url(const QUrl& url) {
    open_(url);
}

QUrl DesktopServices::fallback_folder(const QString& path) {
    const QFileInfo info(path);
    const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    return QUrl::fromLocalFile(folder);
}

void DesktopServices::reveal_path(const QString& path) {
    if (path.isEmpty()) return;
    // The path travels as one file URI: spaces, a leading "-" and any letters stay data.
    const QString uri = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded);
    auto fallback = [open = open_, folder = fallback_folder(path)] { open(folder); };
    if (!bus_.isConnected()) {
        fallback();
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{uri} << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, kRevealTimeoutMs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [fallback](QDBusPendingCallWatcher* w) {
                         if (w->isError()) fallback();
                         w->deleteLater();
                     });
}

void DesktopServices::prompt_folder(QWidget* parent, const QString& title,
                                    std::function<void(QString)> on_chosen) {
    // Asynchronous on purpose: a static dialog runs a nested loop in which timers fire.
    auto* dialog = new QFileDialog(parent, title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setObjectName(QStringLiteral("folder-prompt"));
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                     [fn = std::move(on_chosen)](const QString& folder) {
                         if (fn && !folder.isEmpty()) fn(folder);
                     });
    keep_above_own_windows(*dialog);
    dialog->open();
    bring_to_front(*dialog);
}

}  // namespace korvid
