/*
 * Finds the folder of shell scripts and turns it into the paths zsh needs. The search starts from
 * the executable's location and falls back to the build-time folder, which has to pass an
 * ownership and mode check as well. Failure travels as an empty optional: no executable folder
 * skips the first two candidates, and no script folder ends the preparation.
 */
#include "shell/integration.h"

#include <sys/stat.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace korvid {

namespace {

bool exists(const QString& path) {
    struct stat st {};
    return ::stat(path.toLocal8Bit().constData(), &st) == 0;
}

}  // namespace

QString build_time_integration_dir() {
    return QStringLiteral(KORVID_SHELL_INTEGRATION_DIR);
}

std::optional<QString> executable_dir() {
    QString exe;
    if (QCoreApplication::instance()) exe = QCoreApplication::applicationFilePath();
    // applicationFilePath needs an application object; before one exists, or when it gives
    // nothing, the kernel's link to the running binary is read.
    if (exe.isEmpty()) exe = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    if (exe.isEmpty()) return std::nullopt;
    const QString dir = QFileInfo(exe).absolutePath();
    if (dir.isEmpty()) return std::nullopt;
    return dir;
}

bool is_trusted_dir(const QString& path) {
    struct stat st {};
    if (::stat(path.toLocal8Bit().constData(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode)) return false;
    if (st.st_uid != ::getuid() && st.st_uid != 0) return false;
    // Mode 0755 leaves no bits under this mask and passes; 0775 leaves the group write bit and
    // fails. stat follows links, so owner and mode are those of the target.
    return (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::optional<QString> find_shell_integration_dir(const std::optional<QString>& exe_dir,
                                                  const QString& build_dir) {
    if (exe_dir) {
        const QString parent = QFileInfo(*exe_dir).dir().path();
        // /opt/korvid/bin has the parent /opt/korvid, giving /opt/korvid/Resources/shell. A folder
        // that is its own parent, such as the root, has no level above to search.
        if (!parent.isEmpty() && parent != *exe_dir) {
            const QString bundled = parent + QStringLiteral("/Resources/shell");
            if (exists(bundled)) return bundled;
        }
        const QString beside = *exe_dir + QStringLiteral("/resources/shell");
        if (exists(beside)) return beside;
    }
    // The build-time folder may be anywhere (a shared checkout, a stale prefix): ZDOTDIR
    // pointing into a folder another user can write would run their code in every zsh.
    if (is_trusted_dir(build_dir) && is_trusted_dir(build_dir + QStringLiteral("/zsh"))) return build_dir;
    return std::nullopt;
}

std::optional<ZshIntegration> prepare_zsh_integration(const std::optional<QString>& shell_dir,
                                                      const QString& state_dir) {
    if (!shell_dir) return std::nullopt;
    const QString zsh_dir = *shell_dir + QStringLiteral("/zsh");
    if (!exists(zsh_dir + QStringLiteral("/.zshrc"))) return std::nullopt;
    const QString integration_state = state_dir + QStringLiteral("/shell");
    // mkpath also succeeds when the folder is already there, so later launches pass here too.
    if (!QDir().mkpath(integration_state)) return std::nullopt;
    return ZshIntegration{zsh_dir, *shell_dir, integration_state};
}

}  // namespace korvid
