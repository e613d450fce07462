#include "shell/shell_program.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

using namespace korvid;

TEST(ShellKind, TakesTheLowerCasedFileNameWithoutExe) {
    const struct {
        const char* program;
        const char* kind;
    } cases[] = {
        {"/usr/bin/zsh", "zsh"},
        {"C:\\Program Files\\PowerShell\\7\\PWSH.EXE", "pwsh"},
        {"cmd.exe", "cmd"},
        {".exe", ""},
        {"/usr/bin/PowerShell", "powershell"},
        {"fish", "fish"},
        {"/opt/x\\y/Bash", "bash"},  // the last separator of either kind wins
        {"/usr/bin/", ""},
        {"zsh.exe.exe", "zsh.exe"},  // only one final .exe goes
        {"/usr/bin/ÉLAN", "Élan"},   // only ASCII letters are lowered
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shell_kind(QString::fromUtf8(c.program)), QString::fromUtf8(c.kind)) << c.program;
    }
}

TEST(ShellProgram, SettingThenShellThenBash) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString runnable = dir.filePath("fish");
    const QString plain = dir.filePath("notes");
    for (const QString& path : {runnable, plain}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
    }
    QFile::setPermissions(runnable, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const std::optional<QString> unset;
    const struct {
        QString setting;
        std::optional<QString> shell_env;
        QString expected;
    } cases[] = {
        {"  " + runnable + "  ", QString("/bin/sh"), runnable},   // trimmed, existing path
        {dir.filePath("absent"), QString("/bin/sh"), "/bin/sh"},  // absent path falls back to SHELL
        {plain, QString("/bin/sh"), "/bin/sh"},                   // a file we cannot run does too
        {dir.path(), unset, "/bin/bash"},                         // so does a folder
        {"fish", unset, "fish"},                                  // a bare name is taken as it is
        {"C:\\tools\\pwsh.exe", QString("/bin/sh"), "/bin/sh"},   // a path of another system
        {"", unset, "/bin/bash"},
        {"   ", QString("/usr/bin/zsh"), "/usr/bin/zsh"},
        {"", QString(" /bin/zsh "), " /bin/zsh "},  // SHELL is used unchanged
        {"", QString(""), "/bin/bash"},             // an empty SHELL counts as unset
    };
    for (const auto& c : cases) {
        EXPECT_EQ(choose_shell_program(c.setting, c.shell_env), c.expected) << c.setting.toStdString();
    }
}

// A refused path in the setting is said in one line; the settings that are taken, or
// that were never a path, say nothing.
TEST(ShellProgram, RefusedSettingIsSaid) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString plain = dir.filePath("notes");
    {
        QFile f(plain);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QFile::setPermissions(plain, QFile::ReadOwner | QFile::WriteOwner);
    // Executable scripts that cannot run: their interpreter is missing, or is named with
    // the carriage return of a Windows line end.
    const auto script = [&](const QString& name, const QByteArray& content) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return f.fileName();
    };
    const QString missing_interpreter = script("fish", "#!/bin/korvid-nosuch\n");
    const QString crlf = script("crlf", "#!/bin/sh\r\nexec sh\r\n");
    const QString runnable = script("runnable", "#!/bin/sh\nexec sh\n");
    const std::string d = dir.path().toStdString();
    const struct {
        QString setting;
        std::optional<QString> shell_env;
        std::optional<std::string> refusal;
    } cases[] = {
        {dir.filePath("absent"), QString("/bin/sh"),
         "could not use the shell " + d + "/absent: No such file or directory; starting /bin/sh instead"},
        {plain, std::nullopt,
         "could not use the shell " + d + "/notes: it is not executable; starting /bin/bash instead"},
        {missing_interpreter, QString("/bin/sh"),
         "could not use the shell " + d +
             "/fish: its interpreter /bin/korvid-nosuch was not found; starting /bin/sh instead"},
        {crlf, std::nullopt,
         "could not use the shell " + d +
             "/crlf: its interpreter /bin/sh\\r was not found (the file has Windows line ends); starting "
             "/bin/bash instead"},
        {runnable, QString("/bin/zsh"), std::nullopt},
        {" " + dir.path() + " ", QString("/usr/bin/zsh"),
         "could not use the shell " + d + ": it is a folder; starting /usr/bin/zsh instead"},
        {"/bin/sh", QString("/usr/bin/zsh"), std::nullopt},
        {"fish", std::nullopt, std::nullopt},
        {"", QString("/bin/sh"), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting.toStdString());
        const ShellChoice choice = choose_shell(c.setting, c.shell_env);
        EXPECT_EQ(choice.refusal, c.refusal);
        EXPECT_EQ(choice.program, choose_shell_program(c.setting, c.shell_env));
    }
}

namespace {

// Decodes an -EncodedCommand argument back to the script's UTF-8 bytes.
QByteArray decode_powershell_command(const QString& arg) {
    const QByteArray utf16le =
        QByteArray::fromBase64(arg.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    QString text;
    for (qsizetype i = 0; i + 1 < utf16le.size(); i += 2) {
        text += QChar(char16_t(uchar(utf16le[i]) | (uchar(utf16le[i + 1]) << 8)));
    }
    return text.toUtf8();
}

}  // namespace

TEST(ShellArguments, PowerShellGetsTheEncodedPromptWrapper) {
    for (const char* kind : {"pwsh", "powershell"}) {
        for (bool suggestions : {false, true}) {
            const QStringList args = shell_arguments(kind, suggestions);
            ASSERT_EQ(args.size(), 4);
            EXPECT_EQ(args.mid(0, 3), (QStringList{"-NoLogo", "-NoExit", "-EncodedCommand"}));
            EXPECT_FALSE(args[3].contains('\n'));
            const QByteArray script = decode_powershell_command(args[3]);
            EXPECT_EQ(script.size(), suggestions ? 387 : 321) << kind;
            EXPECT_TRUE(script.startsWith("\n$global:__korvid_prompt = $function:prompt\n"));
            EXPECT_TRUE(script.contains(
                "\n        $shown = \"$([char]27)]9;9;`\"$($where.ProviderPath)`\"$([char]27)\\$shown\"\n"));
            EXPECT_EQ(script.endsWith("\n    $shown\n}\n"), !suggestions);
            EXPECT_EQ(
                script.endsWith("}\n\ntry { Set-PSReadLineOption -PredictionSource History } catch { }\n"),
                suggestions);
        }
    }
}

TEST(ShellArguments, EveryOtherShellGetsLogin) {
    for (const char* kind : {"bash", "zsh", "cmd", "fish", "", "pwsh7"}) {
        EXPECT_EQ(shell_arguments(kind, true), QStringList{"-l"}) << kind;
    }
}

TEST(ShellArguments, EncodingUsesUtf16SurrogatePairs) {
    // U+1F600 is two UTF-16 units, four bytes little-endian: 3D D8 00 DE.
    EXPECT_EQ(encode_powershell_command(QString::fromUtf8("a\xF0\x9F\x98\x80")), QByteArray("YQA92ADe"));
}
