// What the end of a pane's shell does to the pane, from how it ended and what the user
// sent it, and the line a held pane shows in panes of any width.
#include "state/shell_life.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <string>

namespace korvid {
namespace {

// A wait status as waitpid gives it for a process that exited with `code`.
int exited(int code) {
    return code << 8;
}
// ... and for one that a signal ended.
int signalled(int sig) {
    return sig;
}

struct EndRuleCase {
    const char* name;
    std::optional<int> wait_status;
    bool input_sent;
    EndAction expected;
};

const EndRuleCase kEndRule[] = {
    // The only end that closes the pane: asked for (input sent) and clean.
    {"Status0AfterInput", exited(0), true, EndAction::ClosePane},
    {"Status0BeforeAnyInput", exited(0), false, EndAction::Hold},
    {"Status1AfterInput", exited(1), true, EndAction::Hold},
    {"Status1BeforeAnyInput", exited(1), false, EndAction::Hold},
    {"Status255AfterInput", exited(255), true, EndAction::Hold},
    {"Status130AfterInput", exited(130), true, EndAction::Hold},
    {"SigkillAfterInput", signalled(SIGKILL), true, EndAction::Hold},
    {"SigkillBeforeAnyInput", signalled(SIGKILL), false, EndAction::Hold},
    {"SighupAfterInput", signalled(SIGHUP), true, EndAction::Hold},
    {"SigsegvWithCoreAfterInput", signalled(SIGSEGV) | 0x80, true, EndAction::Hold},
    {"UnknownEndAfterInput", std::nullopt, true, EndAction::Hold},
    {"UnknownEndBeforeAnyInput", std::nullopt, false, EndAction::Hold},
};

class EndRule : public ::testing::TestWithParam<EndRuleCase> {};

TEST_P(EndRule, DecidesWhetherThePaneCloses) {
    const EndRuleCase& c = GetParam();
    EXPECT_EQ(decide_shell_end(ShellEnd{c.wait_status, c.input_sent}), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Ends, EndRule, ::testing::ValuesIn(kEndRule),
                         [](const ::testing::TestParamInfo<EndRuleCase>& info) { return info.param.name; });

// The line that stays in sight in a pane of one row and 20 columns says that the shell
// ended and that Enter starts it again; the line above says how it ended and how the
// pane closes.
TEST(EndedLines, SayHowTheShellEndedAndWhatToDo) {
    struct Case {
        std::optional<int> end;
        const char* how;
    };
    const Case cases[] = {
        {exited(0), "The shell ended with status 0."},
        {exited(1), "The shell ended with status 1."},
        {exited(255), "The shell ended with status 255."},
        {signalled(SIGKILL), "The shell was ended by SIGKILL."},
        {signalled(SIGSEGV) | 0x80, "The shell was ended by SIGSEGV."},
        {std::nullopt, "The shell ended."},
    };
    for (const Case& c : cases) {
        const EndedLines lines = ended_shell_lines(c.end);
        EXPECT_EQ(lines.how, std::string(c.how) +
                                 " Enter starts it again; Ctrl+Shift+W or the close button "
                                 "closes the pane.");
        EXPECT_LE(lines.last.size(), kEndedLastLineMax);
        EXPECT_NE(lines.last.find("Ended"), std::string::npos) << lines.last;
        EXPECT_NE(lines.last.find("Enter"), std::string::npos) << lines.last;
        EXPECT_NE(lines.last.find("restart"), std::string::npos) << lines.last;
    }
}

TEST(EndedLine, NamesTheSignal) {
    EXPECT_EQ(signal_name(SIGKILL), "SIGKILL");
    EXPECT_EQ(signal_name(SIGSEGV), "SIGSEGV");
    EXPECT_EQ(signal_name(SIGTERM), "SIGTERM");
    EXPECT_EQ(signal_name(63), "signal 63");
}

}  // namespace
}  // namespace korvid
