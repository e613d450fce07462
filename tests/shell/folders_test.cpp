/*
 * Checks how a shell's start folder is chosen and where the candidates come from. The choice falls
 * through remembered, workspace and setting folders to the home folder, while the other tests
 * cover finding the home folder and reading a process's current folder. Temporary folders and
 * links stand for the real ones.
 */
#include "shell/folders.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace korvid;

TEST(StartDir, FirstExistingFolderOfTheChain) {
    QTemporaryDir tmp;
    const QString a = tmp.path() + "/a", b = tmp.path() + "/b", c = tmp.path() + "/c";
    for (const QString& d : {a, b, c}) ASSERT_TRUE(QDir().mkpath(d));
    const QString file = tmp.path() + "/file";
    QFile(file).open(QIODevice::WriteOnly);
    const QString link = tmp.path() + "/link";
    ASSERT_EQ(::symlink(b.toLocal8Bit().constData(), link.toLocal8Bit().constData()), 0);
    const QString gone = tmp.path() + "/gone";
    const std::optional<QString> home = QString("/home/u"), no_home;

    // In the fourth row a plain file, a missing path and the file again are passed over, which
    // leaves /home/u. The test never creates that folder.
    const struct {
        QString remembered, workspace, setting;
        std::optional<QString> home;
        QString expected;
    } cases[] = {
        {a, b, c, home, a},
        {gone, b, c, home, b},
        {"", "", c, home, c},
        {file, gone, file, home, "/home/u"},
        {link, a, c, home, link},  // a link to a folder is a folder
        {"", "", "", no_home, "."},
        {" " + a, "", "", no_home, "."},  // the setting is used as stored, never trimmed
    };
    for (const auto& t : cases) {
        EXPECT_EQ(choose_start_dir(t.remembered, t.workspace, t.setting, t.home), t.expected)
            << t.remembered.toStdString();
    }
    // A pane's folder has only two candidates and no fallback: when neither is a folder the result
    // is empty, not the home folder or ".".
    EXPECT_EQ(choose_pane_folder(gone, b), b);
    EXPECT_EQ(choose_pane_folder(a, b), a);
    EXPECT_EQ(choose_pane_folder(file, ""), std::nullopt);
}

TEST(HomeDir, FromHomeElsePasswordEntry) {
    const QByteArray saved = qgetenv("HOME");
    qputenv("HOME", "/somewhere/else");
    EXPECT_EQ(home_dir(), QString("/somewhere/else"));
    // An empty HOME counts like a missing one, so the password entry has to answer.
    qputenv("HOME", "");
    const auto from_passwd = home_dir();
    ASSERT_TRUE(from_passwd);
    EXPECT_FALSE(from_passwd->isEmpty());
    qputenv("HOME", saved);
}

TEST(ProcCwd, ReadsTheLinkAsBytes) {
    EXPECT_EQ(proc_cwd(::getpid()), QDir::currentPath());
    EXPECT_EQ(proc_cwd(0x7ffffff0), std::nullopt);

    // A fake process table: the link target is not UTF-8.
    QTemporaryDir tmp;
    ASSERT_TRUE(QDir().mkpath(tmp.path() + "/42"));
    // The lone byte e9 is invalid UTF-8 and comes back as U+FFFD, the bytes EF BF BD. The link's
    // target need not exist, because only its text is read.
    ASSERT_EQ(::symlink("/data/caf\xe9", (tmp.path() + "/42/cwd").toLocal8Bit().constData()), 0);
    EXPECT_EQ(proc_cwd(42, tmp.path()), QString::fromUtf8("/data/caf\xEF\xBF\xBD"));
    // 3001 bytes with the slash: a reader that stopped at a full buffer would return a cut path.
    std::string deep = "/" + std::string(3000, 'x');  // longer than the first buffer
    ASSERT_TRUE(QDir().mkpath(tmp.path() + "/43"));
    ASSERT_EQ(::symlink(deep.c_str(), (tmp.path() + "/43/cwd").toLocal8Bit().constData()), 0);
    EXPECT_EQ(proc_cwd(43, tmp.path()), QString::fromStdString(deep));
}
