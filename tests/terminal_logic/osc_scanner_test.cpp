/*
 * Checks how a terminal's working-folder reports are read, first as finished payloads and then
 * inside raw output. parse_cwd_report takes the text of one OSC and gives a folder or nothing.
 * OscScanner finds such payloads in a byte stream and keeps its state between scan calls, so a
 * report may be split over chunks. A scan gives the folder of the last good report that ended in
 * that chunk, not one remembered from earlier chunks.
 */
#include <gtest/gtest.h>

#include "terminal-view/emulator/terminal.h"

namespace korvid {
namespace {

const std::string& host() {
    return local_host_name();
}

TEST(ParseCwdReport, Payloads) {
    struct Case {
        std::string payload;
        std::optional<std::string> want;
    };
    // The two kinds are decoded differently. A 7 report is a file URL whose path is
    // percent-decoded, so %41 becomes A, while a 9;9 report is plain text where %41 stays. An
    // escape without two hex digits is kept (/x%4), and a byte that is not UTF-8 becomes U+FFFD. A
    // drive path loses its first slash and the others turn round.
    const Case cases[] = {
        {"7;file:///home/u", "/home/u"},
        {"7;file://" + host() + "/tmp/a%20b", "/tmp/a b"},
        {"7;file://localhost/srv", "/srv"},
        {"7;file://LOCALHOST/srv", "/srv"},
        {"7;file://" + host(), std::nullopt},
        {"7;file://" + host() + "/100%zz", "/100%zz"},
        {"7;file:///x%4", "/x%4"},
        {"7;file:///x%", "/x%"},
        {"7;file:///%41%62%e2%82%ac", "/Ab€"},
        {"7;file:///bad%ff", "/bad\xef\xbf\xbd"},
        {"7;file://" + host() + "/C:/Users/x", "C:\\Users\\x"},
        {"7;file:///c:", "c:"},
        {"7;file:///", "/"},
        {"7;file://", std::nullopt},
        {"7;http://h/x", std::nullopt},
        {"9;9;  \"C:\\work\"", "C:\\work"},
        {"9;9;/home/u ", "/home/u"},
        {"9;9;\xe2\x80\x83/opt\xe3\x80\x80", "/opt"},
        {"9;9;", std::nullopt},
        {"9;9; \"\" ", std::nullopt},
        {"9;9;/C:/x/y", "C:\\x\\y"},
        {"9;9;%41", "%41"},
        // A folder never holds a control character or DEL, encoded or raw: such a report is
        // dropped whole, not cut or cleaned.
        {"7;file:///tmp/a%00b%0a", std::nullopt},
        {"7;file:///tmp/a%0A", std::nullopt},
        {"7;file:///tmp/%1b[31m", std::nullopt},
        {"7;file:///tmp/%09tab", std::nullopt},
        {"7;file:///tmp/%7f", std::nullopt},
        {"7;file:///tmp/%7F", std::nullopt},
        {"7;file:///tmp/%1f", std::nullopt},
        {"7;file:///tmp/raw\x01", std::nullopt},
        {std::string("7;file:///tmp/a\0b", 17), std::nullopt},
        {"7;file:///tmp/raw\nline", std::nullopt},
        {"9;9;/a\tb", std::nullopt},
        {"9;9;/a\x7f", std::nullopt},
        {"9;9;C:\\a\rb", std::nullopt},
        // The characters next to them are folder characters.
        {"7;file:///tmp/%20%21%7e%7E", "/tmp/ !~~"},
        {"7;file:///tmp/%c2%a0", "/tmp/\xc2\xa0"},
        {"9;9;\t/srv/x\n", "/srv/x"},  // white space around a 9;9 report is trimmed first
        {"0;title", std::nullopt},
        {"8;;http://x", std::nullopt},
        {"7", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_cwd_report(c.payload), c.want) << c.payload;
}

// The second argument takes the place of the local host name. The whole name must match, without
// regard to case, so box.example is not box. An empty host in the URL counts as local even when
// the local name is empty.
TEST(ParseCwdReport, RemoteHostsAreIgnored) {
    EXPECT_EQ(parse_cwd_report("7;file://box/tmp", "box"), "/tmp");
    EXPECT_EQ(parse_cwd_report("7;file://BOX/tmp", "box"), "/tmp");
    EXPECT_EQ(parse_cwd_report("7;file://box/tmp", "other"), std::nullopt);
    EXPECT_EQ(parse_cwd_report("7;file://box.example/tmp", "box"), std::nullopt);
    EXPECT_EQ(parse_cwd_report("7;file://remote-" + host() + "/tmp"), std::nullopt);
    EXPECT_EQ(parse_cwd_report("7;file:///tmp", ""), "/tmp");
}

TEST(OscScanner, SingleChunks) {
    const std::string h = host();
    struct Case {
        const char* what;
        std::string bytes;
        std::optional<std::string> want;
    };
    // Inside a payload, an ESC must be followed by a backslash. Another byte there drops the
    // report and is used up with it, so in ESC ESC ] the second ESC ends the report and the ]
    // after it is plain text. Outside a payload, a repeated ESC can still start an OSC.
    const Case cases[] = {
        {"BEL terminated", "\x1b]7;file:///home/u\x07", "/home/u"},
        {"ST terminated", "\x1b]7;file://" + h + "/tmp/a%20b\x1b\\", "/tmp/a b"},
        {"no slash after host", "\x1b]7;file://" + h + "\x07", std::nullopt},
        {"OSC 9;9", "ls\r\n\x1b]9;9;  \"C:\\work\"\x1b\\$ ", "C:\\work"},
        {"second wins", "\x1b]7;file:///a\x07x\x1b]7;file:///b\x07", "/b"},
        {"title after folder keeps folder", "\x1b]7;file:///a\x07\x1b]0;title\x07", "/a"},
        {"ESC ESC ] still starts", "\x1b\x1b]7;file:///e\x07", "/e"},
        {"ESC then other byte", "\x1bx]7;file:///e\x07", std::nullopt},
        {"ESC not backslash abandons", "\x1b]7;file:///a\x1bq\x07", std::nullopt},
        {"abandoning byte is not re-read", "\x1b]7;file:///a\x1b\x1b]7;file:///b\x07", std::nullopt},
        {"abandoning ] does not restart", "\x1b]0;t\x1b]7;file:///b\x07", std::nullopt},
        {"remote host ignored", "\x1b]7;file://not-" + h + "/srv\x07", std::nullopt},
        {"invalid UTF-8 replaced", "\x1b]9;9;/a\xff\x07", "/a\xef\xbf\xbd"},
        {"CSI is not an OSC", "\x1b[7;file:///x\x07", std::nullopt},
        {"encoded control characters", "\x1b]7;file:///tmp/a%00b%0a\x07", std::nullopt},
        {"a dropped report keeps the one before", "\x1b]7;file:///good\x07\x1b]7;file:///tmp/a%00b%0a\x07",
         "/good"},
    };
    for (const auto& c : cases) {
        OscScanner scanner;
        EXPECT_EQ(scanner.scan(c.bytes), c.want) << c.what;
    }
}

TEST(OscScanner, PayloadCap) {
    const std::string prefix = "7;file:///";
    const std::string exact = prefix + std::string(OscScanner::MAX_PAYLOAD - prefix.size(), 'd');
    OscScanner scanner;
    auto got = scanner.scan("\x1b]" + exact + "\x07");
    ASSERT_TRUE(got);
    EXPECT_EQ(got->size(), OscScanner::MAX_PAYLOAD - 9);
    // One byte over the cap drops the whole report instead of cutting the folder, and by the end
    // of the chunk the scanner is back in Normal.
    EXPECT_EQ(scanner.scan("\x1b]" + exact + "d\x07"), std::nullopt);
    EXPECT_EQ(scanner.state(), OscScanner::Normal);
    // After an abandoned OSC the scanner finds the next report.
    EXPECT_EQ(scanner.scan("\x1b]7;file:///next\x07"), "/next");
}

TEST(OscScanner, ReportsSplitAcrossChunks) {
    const std::vector<std::vector<std::string>> splits = {
        {"\x1b]7;fi", "le:///tmp\x07"},
        {"\x1b", "]7;file:///tmp\x07"},
        {"\x1b]7;file:///tmp\x1b", "\\"},
        {"\x1b]", "7;file:///tmp", "\x07"},
    };
    for (const auto& chunks : splits) {
        OscScanner scanner;
        std::optional<std::string> last;
        for (size_t i = 0; i < chunks.size(); ++i) {
            auto got = scanner.scan(chunks[i]);
            // A chunk that leaves the report open must give nothing. The folder comes with the
            // chunk that holds the final byte, even if that is just the backslash after an ESC.
            if (i + 1 < chunks.size()) {
                EXPECT_EQ(got, std::nullopt) << "chunk " << i;
            }
            last = got;
        }
        EXPECT_EQ(last, "/tmp") << chunks[0];
    }
    // Byte by byte.
    OscScanner scanner;
    std::optional<std::string> found;
    for (char c : std::string("out\x1b]7;file:///a%20b\x1b\\more")) {
        if (auto got = scanner.scan(std::string(1, c))) found = got;
    }
    EXPECT_EQ(found, "/a b");
}

}  // namespace
}  // namespace korvid
