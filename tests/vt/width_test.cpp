/*
 * Holds vt::char_width to glibc's wcwidth over the whole Unicode range, including the -1 for
 * unprintable code points.
 */
#include <clocale>
#include <cwchar>

#include <gtest/gtest.h>

#include "vt/width.h"

TEST(Width, EveryCodePointMatchesGlibcWcwidth) {
    // wcwidth depends on the locale, so the comparison needs a UTF-8 one.
    ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
    int mismatches = 0;
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        int expected = ::wcwidth(static_cast<wchar_t>(c));
        int got = vt::char_width(c);
        if (got != expected && ++mismatches <= 10)
            ADD_FAILURE() << std::hex << "U+" << static_cast<uint32_t>(c) << " got " << got << " wcwidth "
                          << expected;
    }
    EXPECT_EQ(mismatches, 0);
}
