/*
 * Checks the text rules between the user and the terminal: what a paste sends, how a find query is
 * built and edited, which characters are stripped and how paths are quoted. The functions work on
 * plain strings, so most tests compare tables of input and expected output. The last test goes
 * further and hands quoted names to the installed shells, which must print back the exact bytes.
 */
#include "terminal-view/input/text_rules.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace korvid {
namespace {

TEST(Paste, NewlinesAndBrackets) {
    struct Case {
        const char* what;
        std::string text;
        bool bracketed;
        std::string want;
    };
    // Bracketed text loses each ESC, not the end marker as a whole. Cutting out the inner marker
    // in the rebuilt case would join the pieces around it, ESC[20 and 1~, into a new end marker
    // and close the paste early.
    const Case cases[] = {
        {"empty sends nothing", "", false, ""},
        {"empty sends nothing, bracketed", "", true, ""},
        {"CR LF and lone LF become CR", "a\r\nb\nc", false, "a\rb\rc"},
        {"a CR LF LF", "a\r\n\n", false, "a\r\r"},
        {"lone CR kept", "a\rb", false, "a\rb"},
        {"wrapped", "a\r\nb\nc", true, "\x1b[200~a\rb\rc\x1b[201~"},
        {"end marker removed", "x\x1b[201~y", true, "\x1b[200~x[201~y\x1b[201~"},
        {"rebuilt end marker cannot survive", "ls\x1b[20\x1b[201~1~; rm -rf ~\n", true,
         "\x1b[200~ls[20[201~1~; rm -rf ~\r\x1b[201~"},
        {"no ESC left inside", "\x1b\x1b[201~\x1b", true, "\x1b[200~[201~\x1b[201~"},
        {"unbracketed keeps ESC", "x\x1b[201~y", false, "x\x1b[201~y"},
    };
    for (const auto& c : cases) {
        const std::string got = paste_bytes(c.text, c.bracketed);
        EXPECT_EQ(got, c.want) << c.what;
        if (c.bracketed && !got.empty()) {
            // The start and end markers are 6 bytes each, so 12 bytes come off the length.
            const std::string body = got.substr(6, got.size() - 12);
            EXPECT_EQ(body.find('\x1b'), std::string::npos) << c.what;
        }
    }
    EXPECT_EQ(newlines_to_cr("a\r\nb\nc\r"), "a\rb\rc\r");
}

TEST(FindQuery, EscapingAndSmartCase) {
    struct Case {
        std::string query, pattern;
        bool ignore_case;
    };
    // A capital letter makes the search case-sensitive, also beyond ASCII: ÉCOLE is exact and été
    // is not. Regex signs get a backslash, while a slash and a space do not.
    const Case cases[] = {
        {"abc", "abc", true},
        {"Abc", "Abc", false},
        {"a.b", "a\\.b", true},
        {"\\.+*?()|[]{}^$#&-~", "\\\\\\.\\+\\*\\?\\(\\)\\|\\[\\]\\{\\}\\^\\$\\#\\&\\-\\~", true},
        {"x/y z", "x/y z", true},
        {"straße", "straße", true},
        {"ÉCOLE", "ÉCOLE", false},
        {"été", "été", true},
        {"123", "123", true},
    };
    for (const auto& c : cases) {
        const FindPattern got = find_pattern(c.query);
        EXPECT_EQ(got.pattern, c.pattern) << c.query;
        EXPECT_EQ(got.ignore_case, c.ignore_case) << c.query;
    }
}

TEST(FindQuery, SeedsAndEdits) {
    // A seed may have 100 characters, whatever their size in bytes. A longer selection gives
    // nothing instead of a shortened seed, and so does one with a line break.
    const std::string hundred(100, 'x');
    EXPECT_EQ(find_seed_from_selection(hundred), hundred);
    EXPECT_EQ(find_seed_from_selection(std::string(101, 'x')), std::nullopt);
    std::string wide;
    for (int i = 0; i < 100; ++i) wide += "é";  // 200 bytes, 100 characters
    EXPECT_EQ(find_seed_from_selection(wide), wide);
    EXPECT_EQ(find_seed_from_selection(std::string("a\nb")), std::nullopt);
    EXPECT_EQ(find_seed_from_selection(std::string()), std::nullopt);
    EXPECT_EQ(find_seed_from_selection(std::nullopt), std::nullopt);

    EXPECT_EQ(clipboard_line_for_find("first\r\nsecond"), "first");
    EXPECT_EQ(clipboard_line_for_find("a\tb\x1b[1m\nrest"), "ab[1m");
    EXPECT_EQ(clipboard_line_for_find("only\r"), "only");  // strip_controls drops the lone CR
    EXPECT_EQ(clipboard_line_for_find("\nrest"), "");

    // The characters take 1, 2, 3 and 4 bytes, so removing single bytes would leave broken UTF-8.
    // An empty string stays empty.
    std::string q = "aé€😀";
    remove_last_char(q);
    EXPECT_EQ(q, "aé€");
    remove_last_char(q);
    EXPECT_EQ(q, "aé");
    remove_last_char(q);
    EXPECT_EQ(q, "a");
    remove_last_char(q);
    EXPECT_EQ(q, "");
    remove_last_char(q);
    EXPECT_EQ(q, "");
}

TEST(StripControls, DropsC0AndC1Only) {
    struct Case {
        std::string in, want;
    };
    // C1 controls are matched as characters, not bytes: U+0085 is c2 85 and goes, while U+00A0, c2
    // a0, comes right after that range and stays.
    const Case cases[] = {
        {"plain", "plain"},     {"a\tb\r\nc", "abc"},           {std::string("a\0b", 3), "ab"},
        {"x\x7fy", "xy"},       {"c1\xc2\x85\xc2\x9b!", "c1!"}, {"nbsp\xc2\xa0ok", "nbsp\xc2\xa0ok"},
        {"émoji 😀", "émoji 😀"},
    };
    for (const auto& c : cases) EXPECT_EQ(strip_controls(c.in), c.want) << c.in;
}

TEST(QuotePath, Forms) {
    struct Case {
        std::string path, want;
    };
    // Plain names stay bare, names with spaces or shell signs get single quotes, and control
    // characters or invalid UTF-8 need the $'...' form. A quote inside single quotes closes them,
    // adds an escaped quote and opens them again. Hex escapes have two digits, so \x01ab means
    // byte 1 and then ab.
    const Case cases[] = {
        {"/tmp/c.txt", "/tmp/c.txt"},
        {"a-b_c.d:e@f%g+h=i,j", "a-b_c.d:e@f%g+h=i,j"},
        {"/tmp/a b.txt", "'/tmp/a b.txt'"},
        {"it's", "'it'\\''s'"},
        {"", "''"},
        {"$(reboot)", "'$(reboot)'"},
        {"naïve", "'naïve'"},
        {"a\nb", "$'a\\x0ab'"},
        {"x\x1b[31my", "$'x\\x1b[31my'"},
        {"bad\xff", "$'bad\\xff'"},
        {"q'\\\x01", "$'q\\'\\\\\\x01'"},
        {"c1\xc2\x9b", "$'c1\\xc2\\x9b'"},
        {"\x01"
         "ab",
         "$'\\x01ab'"},
    };
    for (const auto& c : cases) EXPECT_EQ(quote_path(c.path), c.want) << c.path;
}

TEST(QuotePath, DropText) {
    EXPECT_EQ(drop_text({"/tmp/a b.txt", "/tmp/c.txt"}), "'/tmp/a b.txt' /tmp/c.txt ");
    EXPECT_EQ(drop_text({}), "");
    EXPECT_EQ(quote_paths({"a", "b c"}), (std::vector<std::string>{"a", "'b c'"}));
}

// Runs `printf '%s\0' <word>` in the shell and returns what it printed.
std::string shell_prints(const std::string& shell, const std::string& word) {
    char out_path[] = "/tmp/korvid_quote_XXXXXX";
    const int fd = mkstemp(out_path);
    if (fd < 0) return "<mkstemp failed>";
    close(fd);
    // The word goes into a script file, so the shell that std::system starts does not parse it
    // before the tested shell does.
    const std::string script_path = std::string(out_path) + ".sh";
    // The temporary stream closes at the end of this statement, so the script is written out
    // before the shell reads it. printf repeats its format for each argument, so a name split into
    // two words would print an extra NUL and fail the comparison.
    std::ofstream(script_path, std::ios::binary) << "printf '%s\\0' " << word << " > " << out_path << "\n";
    const int rc = std::system((shell + " " + script_path).c_str());
    std::ifstream in(out_path, std::ios::binary);
    std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(out_path);
    std::remove(script_path.c_str());
    return rc == 0 ? got : "<shell failed>";
}

// The quoted names must reach a real POSIX shell as exactly the original bytes, one word each.
TEST(QuotePath, ShellReadsBackTheExactName) {
    std::vector<std::string> shells;
    for (std::string shell : {"bash", "zsh"}) {
        if (std::system(("command -v " + shell + " >/dev/null 2>&1").c_str()) == 0) shells.push_back(shell);
    }
    if (shells.empty()) GTEST_SKIP() << "neither bash nor zsh is installed";
    const std::vector<std::string> names = {
        "/tmp/a b.txt",
        "it's",
        "",
        "a\nb",
        "x\x1b[31my",
        "bad\xff\xfe",
        "q'\\\x01",
        "c1\xc2\x9b",
        "tab\there",
        "$(echo pwned)",
        "`x` ; y",
        "*?[ab]",
        "-n",
        "trailing\\",
        "\x7f",
        "hex\x01"
        "ff",
        "naïve €",
    };
    for (const std::string& shell : shells) {
        for (const std::string& name : names) {
            EXPECT_EQ(shell_prints(shell, quote_path(name)), name + std::string(1, '\0'))
                << shell << ": " << quote_path(name);
        }
    }
}

}  // namespace
}  // namespace korvid
