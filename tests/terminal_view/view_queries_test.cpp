// Answers to terminal queries go back through the view's PTY writer and speak
// of what the view really shows: its palette and its painted cell size.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "capture_fixture.h"
#include "common/test_util.h"

using namespace korvid;
using korvid::testing::CaptureView;
using korvid::testing::wait_until;

namespace {

// "rgb:rrrr/gggg/bbbb" as xterm writes a colour in its answers.
std::string xterm_rgb(vt::Rgb c) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "rgb:%02x%02x/%02x%02x/%02x%02x", c.r, c.r, c.g, c.g, c.b, c.b);
    return buf;
}

std::string answer_to(CaptureView& cv, std::string_view query) {
    cv.take();
    cv.feed(query);
    std::string out;
    wait_until([&] {
        out += cv.take();
        return !out.empty();
    });
    return out;
}

}  // namespace

TEST(TerminalViewQueries, ColourQueriesAnswerWithTheViewsPalette) {
    TerminalConfig config;
    config.palette[TerminalPalette::BACKGROUND] = rgb_to_hsla(vt::Rgb{0x10, 0x20, 0x30});
    config.palette[TerminalPalette::FOREGROUND] = rgb_to_hsla(vt::Rgb{0xf0, 0xe0, 0xd0});
    config.palette[3] = rgb_to_hsla(vt::Rgb{0x12, 0x34, 0x56});
    CaptureView cv(config);
    const auto bg = hsla_to_rgb(config.palette[TerminalPalette::BACKGROUND]);
    const auto fg = hsla_to_rgb(config.palette[TerminalPalette::FOREGROUND]);
    const auto c3 = hsla_to_rgb(config.palette[3]);
    EXPECT_NE(answer_to(cv, "\x1b]11;?\x07").find("11;" + xterm_rgb(bg)), std::string::npos);
    EXPECT_NE(answer_to(cv, "\x1b]10;?\x07").find("10;" + xterm_rgb(fg)), std::string::npos);
    EXPECT_NE(answer_to(cv, "\x1b]4;3;?\x07").find("4;3;" + xterm_rgb(c3)), std::string::npos);

    // A new configuration's palette answers from then on.
    TerminalConfig next = config;
    next.palette[TerminalPalette::BACKGROUND] = rgb_to_hsla(vt::Rgb{0xff, 0xff, 0xff});
    cv.view().apply_config(next);
    EXPECT_NE(answer_to(cv, "\x1b]11;?\x07").find("11;rgb:ffff/ffff/ffff"), std::string::npos);
}

TEST(TerminalViewQueries, CellSizeQueryAnswersWithThePaintedCell) {
    CaptureView cv;
    cv.view().repaint();
    const QSizeF cell = cv.cell_size();
    const std::string expected = "\x1b[6;" + std::to_string(std::lround(cell.height())) + ";" +
                                 std::to_string(std::lround(cell.width())) + "t";
    EXPECT_EQ(answer_to(cv, "\x1b[16t"), expected);
}
