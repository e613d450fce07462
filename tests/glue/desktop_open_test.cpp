// What korvid opens through the desktop (an address, the folder of a reveal, a
// terminal's link, anything opened through Qt while korvid runs) starts with the
// open-files limit korvid was started with, never its raised one. A stand-in opener
// first in PATH writes down its soft limit and its arguments.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>

#include "shell/descriptors.h"
#include "state/live_terminals.h"
#include "terminal-view/widgets/view.h"
#include "ui/glue/platform.h"
#include "vt/dump.h"
#include "windows/app_fixture.h"

namespace korvid::testing {
namespace {

// Writes down "<soft limit> <arguments>", one line per start.
constexpr char kOpenerScript[] =
    "#!/bin/sh\nprintf '%s %s\\n' \"$(ulimit -S -n)\" \"$*\" >> \"$KORVID_TEST_OPENED\"\n";

class DesktopOpen : public AppFixture {
protected:
    // As korvid starts: its soft limit below the hard one, then raised to it. The limit it
    // was started with is what every program it starts must get.
    static void SetUpTestSuite() {
        if (shell_open_files_limit()) return;
        struct rlimit rl {};
        ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &rl), 0);
        rl.rlim_cur = std::min<rlim_t>(256, rl.rlim_max / 2);
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &rl), 0);
        raise_open_files_limit();
    }

    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_TRUE(shell_open_files_limit()) << "the limit was not raised";
        struct rlimit rl {};
        ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &rl), 0);
        ASSERT_GT(rl.rlim_cur, *shell_open_files_limit()) << "korvid's own limit must be the raised one";

        saved_path = qgetenv("PATH");
        saved_browser = qgetenv("BROWSER");
        qunsetenv("BROWSER");
        qunsetenv("DEFAULT_BROWSER");
        opened_file = tmp.filePath("opened");
        qputenv("KORVID_TEST_OPENED", opened_file.toUtf8());
        write_program("bin/xdg-open");
        qputenv("PATH", tmp.filePath("bin").toUtf8() + ":" + saved_path);
        set_platform_services(nullptr);  // the desktop's
    }

    void TearDown() override {
        AppFixture::TearDown();
        qputenv("PATH", saved_path);
        if (saved_browser.isNull())
            qunsetenv("BROWSER");
        else
            qputenv("BROWSER", saved_browser);
        set_platform_services(nullptr);
    }

    void write_program(const QString& relative) {
        const QString path = tmp.filePath(relative);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kOpenerScript);
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // The lines the opener wrote, once there are `count` of them.
    std::vector<std::string> opened(std::size_t count = 1) {
        std::vector<std::string> lines;
        wait_until([&] {
            QFile f(opened_file);
            if (!f.open(QIODevice::ReadOnly)) return false;
            lines.clear();
            for (const QString& line : QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts))
                lines.push_back(line.toStdString());
            return lines.size() >= count;
        });
        return lines;
    }
    // What the opener writes for `arguments` when it gets the limit korvid was started with.
    std::vector<std::string> started_with(std::initializer_list<QString> arguments) const {
        std::vector<std::string> lines;
        for (const QString& a : arguments)
            lines.push_back(std::to_string(*shell_open_files_limit()) + " " + a.toStdString());
        return lines;
    }

    QString opened_file;
    QByteArray saved_path, saved_browser;
};

DesktopServices without_file_manager() {
    return DesktopServices(QDBusConnection::connectToBus(QString("unix:path=/nonexistent/bus"), "no-bus"));
}

TEST_F(DesktopOpen, AnAddressOpensWithTheLimitKorvidWasStartedWith) {
    without_file_manager().open_url(QUrl(QString::fromUtf8("https://example.com/a b?q=\xC3\xBC")));
    EXPECT_EQ(opened(), started_with({"https://example.com/a%20b?q=%C3%BC"}));
}

TEST_F(DesktopOpen, ARevealWithoutAFileManagerOpensTheFolderWithThatLimit) {
    const QString folder = tmp.filePath("my folder");
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile(folder + "/notes.txt").open(QIODevice::WriteOnly);
    without_file_manager().reveal_path(folder + "/notes.txt");
    EXPECT_EQ(opened(), started_with({QUrl::fromLocalFile(folder).toEncoded()}));
}

TEST_F(DesktopOpen, WithoutXdgOpenTheBrowserVariableOpensWebAddressesWithThatLimit) {
    write_program("browser-bin/my-browser");
    qputenv("PATH", tmp.filePath("browser-bin").toUtf8());
    qputenv("BROWSER", "my-browser");
    without_file_manager().open_url(QUrl("https://example.com/"));
    EXPECT_EQ(opened(), started_with({"https://example.com/"}));
}

TEST_F(DesktopOpen, WhatIsOpenedThroughQtGoesTheSameWay) {
    // The product page outside an AppImage, and any other address opened through Qt.
    DesktopUrlRoute route;
    QDesktopServices::openUrl(QUrl("https://example.com/product"));
    QDesktopServices::openUrl(QUrl("mailto:someone@example.com"));
    EXPECT_EQ(opened(2), started_with({"https://example.com/product", "mailto:someone@example.com"}));
}

TEST_F(DesktopOpen, ALinkClickedInAPaneOpensWithThatLimit) {
    use_shell_script("link-shell.sh", "#!/bin/sh\nprintf 'https://example.com/from-a-pane'\nexec sleep 60\n");
    write_workspaces({workspace("wa", "Work", "main", {pane("pa")})});
    start();
    TerminalView* view = nullptr;
    ASSERT_TRUE(wait_until([&] {
        view = live_terminals_of(state())->view("pa");
        if (!view || !view->isVisible()) return false;
        auto& shared = *view->terminal().term();
        std::lock_guard lock(shared.mutex);
        return vt::line_text(shared.emulator, 0).starts_with("https://example.com/from-a-pane");
    }));
    // A point over the link's fourth cell.
    QPoint on_link(-1, -1);
    for (int y = 0; y < view->height() && on_link.x() < 0; ++y)
        for (int x = 0; x < view->width() && on_link.x() < 0; ++x) {
            const CellHit hit = view->pixel_to_cell(QPointF(x, y));
            if (hit.point.line == 0 && hit.point.column == 3) on_link = QPoint(x, y);
        }
    ASSERT_GE(on_link.x(), 0);
    QTest::mouseClick(view, Qt::LeftButton, Qt::ControlModifier, on_link);
    EXPECT_EQ(opened(), started_with({"https://example.com/from-a-pane"}));
}

// What the opened program gets besides its limit: the environment a shell starts from
// (nothing of korvid's own launch, of the tools that started it or of a shell's own
// additions) and no descriptor of korvid's. Run once more with close_range refused by
// the kernel (tests/terminal_view/refuse_close_range).
TEST_F(DesktopOpen, TheOpenerGetsTheCleanedEnvironmentAndNoDescriptorOfKorvids) {
    // Writes down its environment and waits, so that its descriptors can be read from outside.
    const QString program = tmp.filePath("recording-bin/xdg-open");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(program).path()));
    {
        QFile f(program);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(
            "#!/bin/sh\nenv > \"$KORVID_TEST_OPENED.env\"\n"
            "echo $$ > \"$KORVID_TEST_OPENED.tmp\" && mv \"$KORVID_TEST_OPENED.tmp\" "
            "\"$KORVID_TEST_OPENED\"\n"
            "exec sleep 30\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    qputenv("PATH", QFileInfo(program).path().toUtf8() + ":" + saved_path);
    const std::map<QByteArray, QByteArray> launch = {
        {"APPIMAGE", "/opt/korvid.AppImage"},
        {"APPDIR", "/tmp/.mount_korvid"},
        {"DESKTOP_STARTUP_ID", "korvid-1"},
        {"XDG_ACTIVATION_TOKEN", "token-1"},
        {"KORVID_RELAUNCH", "1"},
        {"KORVID_UPDATE_URL", "https://example.com"},
        {"npm_config_cache", "/tmp/npm"},
        {"CLAUDECODE", "1"},
    };
    for (const auto& [name, value] : launch) qputenv(name.constData(), value);
    for (const char* name : {"TERM_PROGRAM", "TERM_PROGRAM_VERSION", "COLORTERM", "ZDOTDIR"}) qunsetenv(name);
    qputenv("KORVID_TEST_KEPT", "kept value");
    // Descriptors of korvid's left open without close-on-exec, low and high.
    const int low = ::open("/dev/null", O_RDONLY);
    const int high = ::fcntl(low, F_DUPFD, 200);
    ASSERT_GE(low, 3);
    ASSERT_GE(high, 200);

    without_file_manager().open_url(QUrl("https://example.com/"));
    std::vector<std::string> pid_line = opened();
    ::close(low);
    ::close(high);
    for (const auto& [name, value] : launch) qunsetenv(name.constData());
    qunsetenv("KORVID_TEST_KEPT");
    ASSERT_EQ(pid_line.size(), 1u);
    const pid_t pid = pid_t(std::stoi(pid_line[0]));

    QFile env_file(opened_file + ".env");
    ASSERT_TRUE(env_file.open(QIODevice::ReadOnly));
    std::map<QByteArray, QByteArray> got;
    for (const QByteArray& line : env_file.readAll().split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (eq > 0) got[line.left(eq)] = line.mid(eq + 1);
    }
    for (const auto& [name, value] : launch) EXPECT_FALSE(got.contains(name)) << name.constData();
    for (const char* name :
         {"TERM_PROGRAM", "TERM_PROGRAM_VERSION", "COLORTERM", "ZDOTDIR", "KORVID_SUGGESTIONS"})
        EXPECT_FALSE(got.contains(name)) << name;
    EXPECT_EQ(got["KORVID_TEST_KEPT"], "kept value");
    EXPECT_EQ(got["HOME"], qgetenv("HOME"));

    // Once it sleeps: the standard streams it was started with, nothing else.
    std::set<int> descriptors;
    EXPECT_TRUE(wait_until([&] {
        descriptors.clear();
        std::error_code ec;
        for (const auto& entry :
             std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec))
            descriptors.insert(std::stoi(entry.path().filename().string()));
        return QFile::symLinkTarget(QString("/proc/%1/exe").arg(pid)).endsWith("/sleep") &&
               descriptors == std::set<int>{0, 1, 2};
    })) << ::testing::PrintToString(descriptors);
    ::kill(pid, SIGKILL);
}

}  // namespace
}  // namespace korvid::testing
