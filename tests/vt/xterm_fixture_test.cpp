// The screens xterm shows for hand-written byte streams (saved cursors, the pending wrap,
// REP, motion and margins, tabs, reverse wraparound, left/right margins, selective erase)
// and for streams recorded from dialog and whiptail. Each NAME.COLSxROWS.in in
// fixtures/xterm is fed to the engine, whole and one byte at a time, and the screen plus
// the cursor must equal NAME.COLSxROWS.out, which tools/xterm_oracle captured from xterm.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>

#include "vt/dump.h"
#include "vt/emulator.h"
#include "vt/parser.h"

namespace {

namespace fs = std::filesystem;

struct Fixture {
    std::string name;
    uint32_t cols = 0, rows = 0;
};

void PrintTo(const Fixture& f, std::ostream* os) {
    *os << f.name;
}

const fs::path kDir = KORVID_XTERM_FIXTURES;

std::vector<Fixture> fixtures() {
    std::vector<Fixture> out;
    static const std::regex name_re(R"((.+)\.(\d+)x(\d+)\.in)");
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(kDir, ec)) {
        std::smatch m;
        const std::string file = e.path().filename().string();
        if (!std::regex_match(file, m, name_re)) continue;
        out.push_back({file.substr(0, file.size() - 3), static_cast<uint32_t>(std::stoul(m[2])),
                       static_cast<uint32_t>(std::stoul(m[3]))});
    }
    std::sort(out.begin(), out.end(), [](const Fixture& a, const Fixture& b) { return a.name < b.name; });
    return out;
}

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// vtdump --cursor's layout, which the captured screens use.
std::string dump(const vt::Emulator& emu) {
    const vt::CursorState c = emu.cursor();
    return vt::screen_text(emu) + "\ncursor " + std::to_string(c.point.line) + " " +
           std::to_string(c.point.column) + "\n";
}

class XtermScreens : public ::testing::TestWithParam<Fixture> {};

TEST_P(XtermScreens, MatchXterm) {
    const Fixture& f = GetParam();
    const std::string stream = read_file(kDir / (f.name + ".in"));
    const fs::path expected_path = kDir / (f.name + ".out");
    ASSERT_TRUE(fs::exists(expected_path)) << "no capture for " << f.name;
    const std::string expected = read_file(expected_path);

    vt::Emulator whole(f.cols, f.rows);
    vt::Parser p1;
    p1.advance(whole, stream);
    EXPECT_EQ(dump(whole), expected) << "stream fed whole";

    vt::Emulator bytes(f.cols, f.rows);
    vt::Parser p2;
    for (char b : stream) p2.advance(bytes, std::string_view(&b, 1));
    EXPECT_EQ(dump(bytes), expected) << "stream fed one byte at a time";
}

INSTANTIATE_TEST_SUITE_P(Fixtures, XtermScreens, ::testing::ValuesIn(fixtures()),
                         [](const ::testing::TestParamInfo<Fixture>& info) {
                             std::string n = info.param.name;
                             for (char& c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

TEST(XtermScreens, FolderHoldsEveryBehaviour) {
    // A missing folder would otherwise pass with no cases at all.
    const auto all = fixtures();
    for (const char* prefix : {"saved-", "wrap-", "rep-", "motion-", "tabs-", "revwrap-", "lr-", "sel-"}) {
        EXPECT_TRUE(std::any_of(all.begin(), all.end(), [&](const Fixture& f) {
            return f.name.rfind(prefix, 0) == 0;
        })) << prefix;
    }
}

}  // namespace
