// Search: smart case, regex, wrapped lines, wide characters, the match cap.
#include <gtest/gtest.h>

#include "vt_test_util.h"

using vt::Match;
using vt::Regex;
using vt::testing::Term;

namespace {

std::vector<Match> find(Term& t, std::string_view pattern, size_t max = vt::Emulator::MAX_SEARCH_MATCHES) {
    auto re = Regex::compile(pattern);
    EXPECT_TRUE(re) << pattern;
    if (!re) return {};
    return t.emu.search(*re, max);
}

TEST(Search, TableOfPatterns) {
    // 10 x 3 with one history line: "Foo bar" / "foo-bar-fo" + "o end" (wrapped) / "x中y" / ""
    struct Case {
        const char* pattern;
        std::vector<Match> matches;
    };
    const Case cases[] = {
        {"foo", {{{-1, 0}, {-1, 2}}, {{0, 0}, {0, 2}}, {{0, 8}, {1, 0}}}},  // smart case: insensitive
        {"Foo", {{{-1, 0}, {-1, 2}}}},                                      // upper case: sensitive
        {"ba.", {{{-1, 4}, {-1, 6}}, {{0, 4}, {0, 6}}}},
        {"o en", {{{1, 0}, {1, 3}}}},
        {"fo o", {}},                                       // the wrap joins "fo" and "o" directly
        {"bar fo", {}},                                     // never across an unwrapped line end
        {"\xe4\xb8\xad", {{{2, 1}, {2, 2}}}},               // a wide match ends on its spacer
        {"x\xe4\xb8\xady", {{{2, 0}, {2, 3}}}},             // the spacer is not part of the text
        {"^o", {}},
        {"end$", {{{1, 2}, {1, 4}}}},
        {"\\w+", {{{-1, 0}, {-1, 2}}, {{-1, 4}, {-1, 6}}, {{0, 0}, {0, 2}}, {{0, 4}, {0, 6}}, {{0, 8}, {1, 0}},
                  {{1, 2}, {1, 4}}, {{2, 0}, {2, 3}}}},
        {"z*", {}},                                         // empty matches are skipped
    };
    for (const auto& c : cases) {
        Term t(10, 4);
        t.feed("Foo bar\r\nfoo-bar-foo end\r\nx\xe4\xb8\xady\r\n");
        ASSERT_EQ(t.emu.history_size(), 1u);
        EXPECT_EQ(find(t, c.pattern), c.matches) << c.pattern;
    }
}

TEST(Search, CapKeepsTheFirstMatchesFromTheTop) {
    vt::Config config;
    config.scrollback = 10000;
    Term t(20, 5, config);
    std::string out;
    for (int i = 0; i < 3000; ++i) out += "ab ab\r\n";  // 6000 matches
    t.feed(out);
    auto m = find(t, "ab");
    ASSERT_EQ(m.size(), 5000u);
    int32_t oldest = -static_cast<int32_t>(t.emu.history_size());
    EXPECT_EQ(m.front().start, (vt::Point{oldest, 0}));
    EXPECT_EQ(m[1].start, (vt::Point{oldest, 3}));
    EXPECT_EQ(m.back().start, (vt::Point{oldest + 2499, 3}));
}

TEST(Search, BadPatternDoesNotCompile) {
    std::string error;
    EXPECT_FALSE(Regex::compile("(unclosed", vt::CaseMode::Smart, &error));
    EXPECT_FALSE(error.empty());
}

TEST(Search, SmartCaseUsesUnicodeUpperCase) {
    struct Case {
        const char* pattern;
        bool insensitive;
    };
    const Case cases[] = {{"abc", true}, {"aBc", false}, {"\xc3\xa9t\xc3\xa9", true}, {"\xc3\x89t\xc3\xa9", false},
                          {"\\d+", true}, {"\xd0\x96", false}};
    for (const auto& c : cases) {
        auto re = Regex::compile(c.pattern);
        ASSERT_TRUE(re);
        EXPECT_EQ(re->case_insensitive(), c.insensitive) << c.pattern;
    }
    Term t;
    t.feed("\xc3\x89T\xc3\x89");
    EXPECT_EQ(find(t, "\xc3\xa9t\xc3\xa9").size(), 1u);
}

}  // namespace
