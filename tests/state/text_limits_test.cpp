/*
 * Checks that text is trimmed and cut by Unicode characters, not bytes, so a multi-byte character
 * is neither split nor counted more than once.
 */
#include <gtest/gtest.h>

#include "model/text_limits.h"

namespace korvid {
namespace {

TEST(TextLimits, TrimRemovesUnicodeWhiteSpace) {
    struct Case {
        std::string in, out;
    };
    // Only the ends are trimmed: the blank inside "a b" stays. U+FEFF is kept too, like the
    // zero-width space.
    for (const auto& c : std::vector<Case>{
             {"", ""},
             {"   ", ""},
             {" a b ", "a b"},
             {"\t\n\v\f\r x \r\n", "x"},
             {"\u00a0\u1680\u2000\u200a\u2028\u2029\u202f\u205f\u3000\u0085x\u3000", "x"},
             {"\u200bx\u200b", "\u200bx\u200b"},  // zero-width space is not white space
             {"\ufeffx", "\ufeffx"},
             {"  \u00e9t\u00e9  ", "\u00e9t\u00e9"},
         })
        EXPECT_EQ(trim_unicode(c.in), c.out) << c.in;
}

TEST(TextLimits, TakeCountsCharactersNotBytes) {
    struct Case {
        std::string in;
        std::size_t n;
        std::string out;
    };
    // A limit beyond the length gives the whole text back, and a limit of 0 gives an empty one.
    for (const auto& c : std::vector<Case>{
             {"abc", 2, "ab"},
             {"abc", 5, "abc"},
             {"\u00e9\u00e9\u00e9", 2, "\u00e9\u00e9"},
             {"\u6f22\u5b57x", 2, "\u6f22\u5b57"},
             {"\U0001F600\U0001F600", 1, "\U0001F600"},
             {"a\U0001F600b", 0, ""},
         }) {
        EXPECT_EQ(take_chars(c.in, c.n), c.out) << c.in;
        EXPECT_LE(count_chars(take_chars(c.in, c.n)), c.n);
    }
    // One character each of 1, 2, 3 and 4 bytes: 10 bytes, counted as 4.
    EXPECT_EQ(count_chars("a\u00e9\u6f22\U0001F600"), 4u);
}

}  // namespace
}  // namespace korvid
