/*
 * Builds the environment for a child process from a snapshot of this one's. The snapshot is copied
 * and stripped of names that belong to korvid's launcher or launch, then the terminal's identity,
 * a default locale and, for zsh, the integration are laid over it. Tests for what the user has set
 * look at the original map while writes go to the copy, so the caller's map stays unchanged.
 */
#include "shell/shell_env.h"

#include "shell/shell_program.h"

#include <array>
#include <string_view>

extern char** environ;

namespace korvid {

namespace {

constexpr std::array<std::string_view, 14> kStrippedNames = {
    "INIT_CWD",
    "CLAUDECODE",
    "CLAUDE_PID",
    "CLAUDE_EFFORT",
    "CLAUDE_CODE_EXECPATH",
    "CLAUDE_CODE_ENTRYPOINT",
    "CLAUDE_CODE_CHILD_SESSION",
    // korvid's own launch: its AppImage runtime, the self-update's relaunch and the
    // desktop's start-up token belong to korvid, not to what runs in its shells.
    "KORVID_RELAUNCH",
    "APPIMAGE",
    "APPDIR",
    "ARGV0",
    "OWD",
    "XDG_ACTIVATION_TOKEN",
    "DESKTOP_STARTUP_ID",
};
// Compared with the start of the name, case included: npm_config_cache is dropped, NPM_TOKEN
// stays.
constexpr std::array<std::string_view, 5> kStrippedPrefixes = {
    "npm_", "ELECTRON_", "CLAUDE_CODE_SESSION_", "CLAUDE_CODE_MESSAGING_", "KORVID_UPDATE_"};

// cmd's prompt with the working-folder report in front: ESC ]9;9;<drive and folder> ESC \.
constexpr const char* kCmdPrompt = "$E]9;9;$P$E\\$P$G";

std::string to_bytes(const QString& s) {
    return s.toLocal8Bit().toStdString();
}

}  // namespace

Environment current_environment() {
    Environment env;
    for (char** p = environ; p && *p; ++p) {
        std::string_view entry(*p);
        const size_t eq = entry.find('=');
        // An entry with no "=" or nothing before it has no usable name. Only the first "=" splits,
        // so A=b=c gives A the value b=c.
        if (eq == std::string_view::npos || eq == 0) continue;
        // emplace leaves an existing key alone, so the first of two entries with the same name
        // counts.
        env.emplace(std::string(entry.substr(0, eq)), std::string(entry.substr(eq + 1)));
    }
    return env;
}

std::optional<QString> utf8_variable(const Environment& env, const std::string& name) {
    auto it = env.find(name);
    if (it == env.end()) return std::nullopt;
    const QByteArray raw = QByteArray::fromStdString(it->second);
    QString text = QString::fromUtf8(raw);
    if (text.toUtf8() != raw) return std::nullopt;  // invalid sequences were replaced
    return text;
}

bool is_stripped_variable(const std::string& name) {
    for (auto exact : kStrippedNames) {
        if (name == exact) return true;
    }
    for (auto prefix : kStrippedPrefixes) {
        if (std::string_view(name).starts_with(prefix)) return true;
    }
    return false;
}

Environment cleaned_environment(const Environment& own) {
    Environment env = own;
    std::erase_if(env, [](const auto& variable) { return is_stripped_variable(variable.first); });
    return env;
}

bool wants_zsh_integration(const QString& program, bool suggestions) {
    if (!suggestions) return false;
    // Without a slash lastIndexOf gives -1 and mid(0) keeps the whole string, so both zsh and
    // /bin/zsh match, while zsh-5.9 does not.
    const qsizetype slash = program.lastIndexOf(u'/');
    return program.mid(slash + 1) == u"zsh";
}

Environment shell_environment(const Environment& own, const QString& program, bool suggestions,
                              const std::function<std::optional<ZshIntegration>()>& find_zsh) {
    Environment env = cleaned_environment(own);
    // shell_kind lowercases the name and drops ".exe", so CMD.EXE counts as cmd. A PROMPT that is
    // already set is kept, even an empty one, and then carries no added folder report.
    if (shell_kind(program) == u"cmd" && !own.contains("PROMPT")) env["PROMPT"] = kCmdPrompt;
    env["TERM"] = "xterm-256color";
    env["COLORTERM"] = "truecolor";
    env["TERM_PROGRAM"] = "korvid";
    env["TERM_PROGRAM_VERSION"] = kTermProgramVersion;
    // A present LANG or LC_ALL counts whatever its value: an empty one is the user's choice.
    if (!own.contains("LANG") && !own.contains("LC_ALL")) env["LANG"] = "en_US.UTF-8";

    // An empty std::function would throw when called, so a caller may pass none and simply gets no
    // integration.
    if (wants_zsh_integration(program, suggestions) && find_zsh) {
        if (std::optional<ZshIntegration> zsh = find_zsh()) {
            // Unset, empty and non-UTF-8 values all end up as an empty string here, so
            // KORVID_ZDOTDIR_ORIG is present whenever ZDOTDIR has been replaced.
            const std::string previous = utf8_variable(own, "ZDOTDIR").value_or(QString()).toStdString();
            env["ZDOTDIR"] = to_bytes(zsh->zsh_dir);
            env["KORVID_ZDOTDIR_ORIG"] = previous;
            env["KORVID_SHELL_DIR"] = to_bytes(zsh->shell_dir);
            env["KORVID_STATE_DIR"] = to_bytes(zsh->state_dir);
            env["KORVID_SUGGESTIONS"] = "1";
        }
    }
    return env;
}

}  // namespace korvid
