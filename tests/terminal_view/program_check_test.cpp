// What a start that fails says: the thing in the way (a folder, a file that is not
// executable, a script whose interpreter is missing), never the kernel's bare words
// about a file that exists. The same reasons come from looking before a start.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "terminal-view/pty/program_check.h"
#include "terminal-view/pty/pty.h"

using namespace korvid;
namespace fs = std::filesystem;

namespace {

class ProgramCheck : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("korvid-program-check-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "folder");
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string file(const std::string& name, const std::string& content,
                     fs::perms perms = fs::perms::owner_all) {
        const fs::path p = dir / name;
        std::ofstream(p, std::ios::binary) << content;
        fs::permissions(p, perms);
        return p.string();
    }

    // A copy of a dynamically linked program whose loader path names a loader that is
    // not there (one letter changed, so nothing else in the file moves); empty when the
    // system has no such program.
    std::string program_with_missing_loader(std::string& loader) {
        for (const char* candidate : {"/bin/true", "/usr/bin/true", "/bin/sh"}) {
            const std::optional<std::string> found = program_interpreter(candidate);
            if (!found || found->size() < 2) continue;
            std::ifstream in(candidate, std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            const std::size_t at = bytes.find(*found + '\0');
            if (at == std::string::npos) continue;
            loader = *found;
            loader[1] = loader[1] == 'Q' ? 'R' : 'Q';
            bytes.replace(at, loader.size(), loader);
            return file("missing-loader", bytes);
        }
        return {};
    }

    fs::path dir;
};

struct Case {
    const char* what;
    std::string path;
    std::string reason;  // the reason a start gives, after "could not start <path>: "
};

TEST_F(ProgramCheck, AFailedStartNamesWhatIsInTheWay) {
    const std::string d = dir.string();
    const std::string plain =
        file("plain", "#!/bin/sh\necho hi\n", fs::perms::owner_read | fs::perms::owner_write);
    std::vector<Case> cases = {
        {"missing file", d + "/absent", "No such file or directory"},
        {"folder", d + "/folder", "it is a folder"},
        {"device", "/dev/null", "it is not a regular file"},
        {"not executable", plain, "it is not executable"},
        {"missing interpreter", file("nosuch.sh", "#!/bin/korvid-nosuch -e\necho hi\n"),
         "its interpreter /bin/korvid-nosuch was not found"},
        {"blanks before the interpreter", file("blanks.sh", "#! \t/bin/korvid-nosuch\n"),
         "its interpreter /bin/korvid-nosuch was not found"},
        {"Windows line ends", file("crlf.sh", "#!/bin/sh\r\necho hi\r\n"),
         "its interpreter /bin/sh\\r was not found (the file has Windows line ends)"},
        {"interpreter is a folder", file("folder.sh", "#!" + d + "/folder\n"),
         "its interpreter " + d + "/folder is a folder"},
        {"interpreter not executable", file("plain.sh", "#!" + plain + "\n"),
         "its interpreter " + plain + " is not executable"},
    };
    std::string loader;
    if (const std::string program = program_with_missing_loader(loader); !program.empty())
        cases.push_back(
            {"ELF program whose loader is missing", program, "its interpreter " + loader + " was not found"});
    else
        ADD_FAILURE() << "no dynamically linked program found to copy";

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto pty = Pty::open({});
        ASSERT_TRUE(pty);
        auto child = pty->spawn(Command::with_own_environment(c.path));
        ASSERT_FALSE(child) << "started";
        EXPECT_EQ(child.error().format_chain(), "could not start " + c.path + ": " + c.reason);
        EXPECT_EQ(unrunnable_reason(c.path), c.reason);
    }
}

TEST_F(ProgramCheck, RunnableProgramsAndScriptsHaveNoReason) {
    const std::string script = file("fine.sh", "#!/bin/sh\nexit 0\n");
    const std::string with_argument = file("argument.sh", "#!/bin/sh -e\nexit 0\n");
    const std::string no_line = file("no-line.sh", "exit 0\n");  // run by the caller's shell, if any
    for (const std::string& path : {script, with_argument, no_line, std::string("/bin/sh")}) {
        EXPECT_EQ(unrunnable_reason(path), std::nullopt) << path;
    }
    EXPECT_EQ(program_interpreter(script), "/bin/sh");
    EXPECT_EQ(program_interpreter(with_argument), "/bin/sh");
    EXPECT_EQ(program_interpreter(no_line), std::nullopt);
    EXPECT_EQ(program_interpreter(file("empty-line.sh", "#!\n")), std::nullopt);
    EXPECT_EQ(program_interpreter((dir / "absent").string()), std::nullopt);
}

TEST(ProgramNames, ControlCharactersAreWrittenOut) {
    EXPECT_EQ(printable_name("/bin/sh\r"), "/bin/sh\\r");
    EXPECT_EQ(printable_name(std::string("a\tb\nc\x01\x7f", 7)), "a\\tb\\nc\\x01\\x7f");
    EXPECT_EQ(printable_name("/usr/bin/zsh ü"), "/usr/bin/zsh ü");
}

// Only the errors that come from the file are looked into.
TEST(ProgramNames, OtherErrorsKeepTheSystemsWords) {
    EXPECT_EQ(exec_failure_reason("/dev/null", E2BIG), "Argument list too long");
    EXPECT_EQ(exec_failure_reason("/dev/null", EACCES), "it is not a regular file");
    EXPECT_EQ(exec_failure_reason("/bin/sh", EACCES), "Permission denied");  // nothing seen in the way
}

}  // namespace
