/*
 * Checks the environment and launch plan built for a new shell from the environment korvid itself
 * runs in. Most tests feed tables of inherited variables and program names to shell_environment()
 * and look at what is dropped, replaced, added or left alone. The zsh settings come from a
 * callback, so the tests decide whether that lookup succeeds and can count its calls. The last
 * test goes through plan_shell_launch(), which joins program, arguments, environment and folder.
 */
#include "shell/shell_env.h"
#include "shell/launch_plan.h"

#include <gtest/gtest.h>

using namespace korvid;

namespace {

const ZshIntegration kZsh{"/opt/k/shell/zsh", "/opt/k/shell", "/home/u/.config/korvid/shell"};

std::optional<ZshIntegration> no_zsh() {
    return std::nullopt;
}
std::optional<ZshIntegration> some_zsh() {
    return kZsh;
}

// With suggestions off and a lookup that finds nothing, no zsh settings get into the results, even
// for a zsh program.
Environment env_for(const Environment& own, const QString& program = "/bin/bash") {
    return shell_environment(own, program, false, no_zsh);
}

}  // namespace

TEST(ShellEnvironment, StripsVariablesOfWhoeverStartedUs) {
    const Environment own = {
        {"npm_config_cache", "/x"},
        {"ELECTRON_RUN_AS_NODE", "1"},
        {"CLAUDE_CODE_SESSION_ID", "s"},
        {"INIT_CWD", "/w"},
        {"CLAUDECODE", "1"},
        {"CLAUDE_PID", "9"},
        {"CLAUDE_EFFORT", "high"},
        {"CLAUDE_CODE_EXECPATH", "/c"},
        {"CLAUDE_CODE_ENTRYPOINT", "cli"},
        {"CLAUDE_CODE_CHILD_SESSION", "1"},
        {"CLAUDE_CODE_MESSAGING_X", "1"},
        {"KORVID_RELAUNCH", "/a/korvid.AppImage"},
        {"APPIMAGE", "/a/korvid.AppImage"},
        {"APPDIR", "/tmp/.mount_korvid"},
        {"ARGV0", "korvid.AppImage"},
        {"OWD", "/a"},
        {"KORVID_UPDATE_URL", "http://127.0.0.1:1/"},
        {"KORVID_UPDATE_AUTOINSTALL", ""},
        {"XDG_ACTIVATION_TOKEN", "t"},
        {"DESKTOP_STARTUP_ID", "id"},
        // These look alike but stay.
        {"NPM_TOKEN_FILE", "/t"},
        {"CLAUDE_CODE_SESSION", "s"},
        {"INIT_CWD_X", "/w"},
        {"npm", "x"},
        {"MY_npm_x", "y"},
        {"KORVID_UPDATE", "u"},
        {"APPIMAGE_EXTRACT_AND_RUN", "1"},
        {"appdir", "d"},
        {"PATH", "/usr/bin"},
    };
    const Environment env = env_for(own);
    for (const auto& [name, value] : own) {
        // The names that survive are repeated here, so a new entry in the table is expected to
        // vanish unless it is added to this list too. The near misses pin down the matching:
        // npm_config_cache goes but npm and MY_npm_x stay, and APPDIR goes but appdir stays.
        const bool kept = name == "NPM_TOKEN_FILE" || name == "CLAUDE_CODE_SESSION" || name == "INIT_CWD_X" ||
                          name == "npm" || name == "MY_npm_x" || name == "PATH" || name == "KORVID_UPDATE" ||
                          name == "APPIMAGE_EXTRACT_AND_RUN" || name == "appdir";
        EXPECT_EQ(env.contains(name), kept) << name;
        if (kept) {
            EXPECT_EQ(env.at(name), value) << name;
        }
    }
}

TEST(ShellEnvironment, NamesTheTerminalReplacingInheritedValues) {
    const Environment env = env_for({{"TERM", "dumb"}, {"TERM_PROGRAM", "vscode"}, {"COLORTERM", "no"}});
    EXPECT_EQ(env.at("TERM"), "xterm-256color");
    EXPECT_EQ(env.at("COLORTERM"), "truecolor");
    EXPECT_EQ(env.at("TERM_PROGRAM"), "korvid");
    EXPECT_EQ(env.at("TERM_PROGRAM_VERSION"), korvid::kVersion);
}

TEST(ShellEnvironment, AddsLangOnlyWhenNeitherLangNorLcAllIsPresent) {
    // Presence counts, not content: an empty LANG stays empty, and an empty LC_ALL still keeps
    // LANG from being added. LC_CTYPE alone does not. The optional tells an absent LANG from an
    // empty one.
    const struct {
        Environment own;
        std::optional<std::string> lang;
    } cases[] = {
        {{}, "en_US.UTF-8"},
        {{{"LANG", ""}}, ""},
        {{{"LANG", "de_DE.UTF-8"}}, "de_DE.UTF-8"},
        {{{"LC_ALL", "C"}}, std::nullopt},
        {{{"LC_ALL", ""}}, std::nullopt},
        {{{"LC_CTYPE", "C.UTF-8"}}, "en_US.UTF-8"},
    };
    for (const auto& c : cases) {
        const Environment env = env_for(c.own);
        EXPECT_EQ(env.contains("LANG") ? std::optional(env.at("LANG")) : std::nullopt, c.lang);
    }
}

TEST(ShellEnvironment, CmdGetsAFolderReportingPromptUnlessOneIsSet) {
    // cmd expands $E to the escape character, $P to the current folder and $G to >. The first part
    // thus reports the folder in an OSC 9;9 sequence closed by escape and backslash, and the rest
    // is the visible prompt, such as C:\work>.
    const std::string kPrompt = "$E]9;9;$P$E\\$P$G";
    // The doubled backslash in the source is a single character: 2 + 5 + 2 + 2 + 1 + 2 + 2 = 16.
    EXPECT_EQ(kPrompt.size(), 16u);
    // The program is recognised by its last path component, with either case and with or without
    // .exe. An existing PROMPT wins even when empty, and other shells neither gain nor lose one.
    const struct {
        QString program;
        Environment own;
        std::optional<std::string> prompt;
    } cases[] = {
        {"C:\\Windows\\System32\\cmd.exe", {}, kPrompt},
        {"CMD", {}, kPrompt},
        {"cmd.exe", {{"PROMPT", "$P>"}}, "$P>"},
        {"cmd.exe", {{"PROMPT", ""}}, ""},
        {"/bin/bash", {}, std::nullopt},
        {"/usr/bin/zsh", {{"PROMPT", "%~ %# "}}, "%~ %# "},
    };
    for (const auto& c : cases) {
        const Environment env = env_for(c.own, c.program);
        EXPECT_EQ(env.contains("PROMPT") ? std::optional(env.at("PROMPT")) : std::nullopt, c.prompt)
            << c.program.toStdString();
    }
}

TEST(ShellEnvironment, ZshIntegrationIsAllOrNothing) {
    const char* const kVars[] = {"ZDOTDIR", "KORVID_ZDOTDIR_ORIG", "KORVID_SHELL_DIR", "KORVID_STATE_DIR",
                                 "KORVID_SUGGESTIONS"};
    // Unlike cmd, zsh is matched exactly: ZSH and zsh.exe get no integration.
    const struct {
        QString program;
        bool suggestions;
        bool integration_found;
        bool expect_all;
    } cases[] = {
        {"/usr/bin/zsh", true, true, true},   {"zsh", true, true, true},
        {"/usr/bin/zsh", false, true, false}, {"/bin/bash", true, true, false},
        {"/usr/bin/ZSH", true, true, false},  {"/usr/bin/zsh.exe", true, true, false},
        {"/usr/bin/zsh", true, false, false},  // no .zshrc or no state folder
    };
    for (const auto& c : cases) {
        // The lookup must run once when integration is wanted, even if it then finds nothing, and
        // not at all otherwise.
        int asked = 0;
        const Environment env =
            shell_environment({{"ZDOTDIR", "/home/u/zdot"}}, c.program, c.suggestions, [&] {
                ++asked;
                return c.integration_found ? some_zsh() : no_zsh();
            });
        const bool wanted = wants_zsh_integration(c.program, c.suggestions);
        EXPECT_EQ(asked, wanted ? 1 : 0) << c.program.toStdString();
        for (const char* var : kVars) {
            // ZDOTDIR is in the input, so its presence proves nothing here; without integration
            // its value must be the inherited one.
            if (std::string(var) == "ZDOTDIR" && !c.expect_all) {
                EXPECT_EQ(env.at("ZDOTDIR"), "/home/u/zdot");  // the inherited value stays
                continue;
            }
            EXPECT_EQ(env.contains(var), c.expect_all) << c.program.toStdString() << " " << var;
        }
        if (c.expect_all) {
            EXPECT_EQ(env.at("ZDOTDIR"), "/opt/k/shell/zsh");
            EXPECT_EQ(env.at("KORVID_ZDOTDIR_ORIG"), "/home/u/zdot");
            EXPECT_EQ(env.at("KORVID_SHELL_DIR"), "/opt/k/shell");
            EXPECT_EQ(env.at("KORVID_STATE_DIR"), "/home/u/.config/korvid/shell");
            EXPECT_EQ(env.at("KORVID_SUGGESTIONS"), "1");
        }
    }
}

TEST(ShellEnvironment, PreviousZdotdirIsEmptyWhenUnsetOrNotUtf8) {
    // The byte 0xff never occurs in valid UTF-8. In both cases the variable must exist and be
    // empty, not be left out.
    for (const Environment& own : {Environment{}, Environment{{"ZDOTDIR", "/home/\xff"}}}) {
        const Environment env = shell_environment(own, "/bin/zsh", true, some_zsh);
        ASSERT_TRUE(env.contains("KORVID_ZDOTDIR_ORIG"));
        EXPECT_EQ(env.at("KORVID_ZDOTDIR_ORIG"), "");
    }
}

TEST(ShellLaunchPlan, CombinesProgramArgumentsEnvironmentAndFolder) {
    // An empty program setting falls back to SHELL, and as that is empty too, to /bin/bash.
    const Environment own = {{"SHELL", ""}, {"npm_x", "1"}};
    const ShellLaunch bash = plan_shell_launch("", false, own, "/tmp", no_zsh);
    EXPECT_EQ(bash.program, "/bin/bash");
    EXPECT_EQ(bash.args, QStringList{"-l"});
    EXPECT_EQ(bash.cwd, "/tmp");
    EXPECT_FALSE(bash.env.contains("npm_x"));
    EXPECT_EQ(bash.env.at("SHELL"), "");  // the variable itself is passed on as it was

    // SHELL that is not UTF-8 is not used as the program.
    const ShellLaunch odd = plan_shell_launch("", false, {{"SHELL", "/bin/\xfe"}}, "/", no_zsh);
    EXPECT_EQ(odd.program, "/bin/bash");

    // A bare program name is enough for the integration, and the suggestions flag and lookup must
    // reach the environment through the plan.
    const ShellLaunch zsh = plan_shell_launch("zsh", true, {}, "/", some_zsh);
    EXPECT_EQ(zsh.env.at("ZDOTDIR"), "/opt/k/shell/zsh");
}
