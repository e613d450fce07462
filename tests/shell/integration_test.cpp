/*
 * Checks where the shell integration scripts are looked for and when zsh can use them. The search
 * tries folders beside the executable before the one known from build time, which must also pass
 * checks on its permissions and owner. The folder found is then combined with a state folder for
 * zsh. Each test builds its own tree under a temporary folder.
 */
#include "shell/integration.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace korvid;

namespace {

// The mode is set with chmod because the umask would filter one given at creation. Only the last
// folder of the path gets it, not parents created on the way.
void make_dir(const QString& path, mode_t mode = 0755) {
    ASSERT_TRUE(QDir().mkpath(path)) << path.toStdString();
    ASSERT_EQ(::chmod(path.toLocal8Bit().constData(), mode), 0);
}

void touch(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
}

}  // namespace

TEST(IntegrationDir, PrefersFoldersBesideTheExecutable) {
    QTemporaryDir tmp;
    const QString root = tmp.path();
    const QString exe = root + "/app/bin";
    const QString build = root + "/build/shell";
    make_dir(exe);
    make_dir(build + "/zsh");

    EXPECT_EQ(find_shell_integration_dir(exe, build), build);
    make_dir(exe + "/resources/shell");
    EXPECT_EQ(find_shell_integration_dir(exe, build), exe + "/resources/shell");
    touch(root + "/app/Resources");  // any kind of file counts as found
    ::unlink((root + "/app/Resources").toLocal8Bit().constData());
    make_dir(root + "/app/Resources/shell");
    // Both folders beside the executable exist now, and app/Resources/shell wins over
    // bin/resources/shell. Without an executable folder neither is considered, so the next call
    // gives the build folder.
    EXPECT_EQ(find_shell_integration_dir(exe, build), root + "/app/Resources/shell");
    EXPECT_EQ(find_shell_integration_dir(std::nullopt, build), build);
}

TEST(IntegrationDir, BuildTimeFolderMustBeSafe) {
    QTemporaryDir tmp;
    const QString build = tmp.path() + "/shell";
    const QString exe = tmp.path() + "/bin";  // nothing beside it
    make_dir(exe);

    EXPECT_EQ(find_shell_integration_dir(exe, build), std::nullopt);  // missing
    make_dir(build + "/zsh");
    EXPECT_EQ(find_shell_integration_dir(exe, build), build);

    // Write permission for group or others, on the folder or its zsh subfolder, is enough to
    // refuse it: 0775 adds group write to 0755, 0757 adds it for others. The mode goes back to
    // 0755 after each case, so only one folder is at fault at a time.
    const struct {
        const char* where;
        mode_t mode;
    } unsafe[] = {{"", 0775}, {"", 0757}, {"/zsh", 0777}, {"/zsh", 0775}};
    for (const auto& u : unsafe) {
        const QString path = build + u.where;
        ASSERT_EQ(::chmod(path.toLocal8Bit().constData(), u.mode), 0);
        EXPECT_EQ(find_shell_integration_dir(exe, build), std::nullopt) << u.where << " " << u.mode;
        ASSERT_EQ(::chmod(path.toLocal8Bit().constData(), 0755), 0);
    }

    // A folder that belongs to somebody else (only root can set that up).
    if (::getuid() == 0) {
        ASSERT_EQ(::chown(build.toLocal8Bit().constData(), 65534, 65534), 0);
        EXPECT_EQ(find_shell_integration_dir(exe, build), std::nullopt);
    }
}

TEST(ZshIntegration, NeedsZshrcAndAStateFolder) {
    QTemporaryDir tmp;
    const QString shell = tmp.path() + "/shell";
    const QString state = tmp.path() + "/config/korvid";
    make_dir(shell + "/zsh");

    EXPECT_EQ(prepare_zsh_integration(std::nullopt, state), std::nullopt);
    EXPECT_EQ(prepare_zsh_integration(shell, state), std::nullopt);  // no .zshrc
    // A refusal must leave nothing behind: the state folder is created only once .zshrc is found.
    EXPECT_FALSE(QFileInfo::exists(state + "/shell"));

    touch(shell + "/zsh/.zshrc");
    const auto zsh = prepare_zsh_integration(shell, state);
    ASSERT_TRUE(zsh);
    EXPECT_EQ(zsh->zsh_dir, shell + "/zsh");
    EXPECT_EQ(zsh->shell_dir, shell);
    EXPECT_EQ(zsh->state_dir, state + "/shell");
    EXPECT_TRUE(QFileInfo(state + "/shell").isDir());

    touch(tmp.path() + "/plainfile");  // a state folder below a file cannot be created
    EXPECT_EQ(prepare_zsh_integration(shell, tmp.path() + "/plainfile/korvid"), std::nullopt);
}
