/*
 * Picks folders by testing candidates in order and taking the first that stat reports as a
 * directory, and reads a live process's working folder through its cwd link. Both choose functions
 * rest on is_existing_dir and differ at the end: the start folder falls through to home and then
 * ".", while the pane folder may be none.
 */
#include "shell/folders.h"

#include "model/store_file.h"

#include <sys/stat.h>

#include <vector>

namespace korvid {

bool is_existing_dir(const QString& path) {
    if (path.isEmpty()) return false;
    struct stat st {};
    return ::stat(path.toLocal8Bit().constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<QString> home_dir() {
    std::string home = user_home_dir();
    if (home.empty()) return std::nullopt;
    return QString::fromLocal8Bit(home.data(), qsizetype(home.size()));
}

QString choose_start_dir(const QString& remembered, const QString& workspace_folder,
                         const QString& start_directory, const std::optional<QString>& home) {
    for (const QString* candidate : {&remembered, &workspace_folder, &start_directory}) {
        if (is_existing_dir(*candidate)) return *candidate;
    }
    // Unlike the three candidates above, home is returned without a directory check.
    if (home) return *home;
    return QStringLiteral(".");
}

std::optional<QString> choose_pane_folder(const QString& remembered, const QString& workspace_folder) {
    if (is_existing_dir(remembered)) return remembered;
    if (is_existing_dir(workspace_folder)) return workspace_folder;
    return std::nullopt;
}

std::optional<QString> proc_cwd(pid_t pid, const QString& proc_root) {
    const QByteArray link = (proc_root + u'/' + QString::number(pid) + QStringLiteral("/cwd")).toLocal8Bit();
    std::vector<char> buf(256);
    for (;;) {
        const ssize_t n = ::readlink(link.constData(), buf.data(), buf.size());
        if (n < 0) return std::nullopt;
        // readlink cuts silently and adds no NUL, so a full buffer is ambiguous: 256 bytes read
        // into 256 means another try with 512.
        if (size_t(n) < buf.size()) return QString::fromUtf8(buf.data(), n);
        buf.resize(buf.size() * 2);  // the target may have been cut: try again with more room
    }
}

}  // namespace korvid
