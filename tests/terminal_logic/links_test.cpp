/*
 * Checks how a URL is found under the pointer in a line of text, and which URIs count as openable.
 * The two questions are separate: find_text_url also reports file and ftp URLs, which
 * is_openable_uri then turns down. Most lookups go through url_at, which turns a marker substring
 * into a pointer index; the last two tests pass indexes themselves to check the reported range and
 * the rules that hold for random lines.
 */
#include "terminal-view/input/links.h"

#include <gtest/gtest.h>
#include <QString>

#include <random>

namespace korvid {
namespace {

// Indexes into the result count code points and not UTF-8 bytes, so "é" takes one place although
// it is two bytes long.
std::u32string u32(const std::string& s) {
    return QString::fromStdString(s).toStdU32String();
}

// Finds the URL around the first occurrence of `at` in `line` (or at index 0 when `at` is empty).
std::optional<TextUrl> url_at(const std::string& line, const std::string& at) {
    const std::u32string text = u32(line);
    const size_t p = at.empty() ? 0 : text.find(u32(at));
    // A marker that is not in the line is a mistake in the table. EXPECT is used because ASSERT
    // returns without a value, which a function with a result cannot do.
    EXPECT_NE(p, std::u32string::npos) << at;
    return find_text_url(text, p);
}

TEST(IsOpenableUri, Schemes) {
    // Case is ignored, but the prefix must be complete and at the very start: one slash after
    // "http:" or a leading space is enough to fail.
    const std::pair<const char*, bool> cases[] = {
        {"http://a", true},     {"https://a", true},   {"HTTPS://A", true},   {"MailTo:x@y", true},
        {"file:///etc", false}, {"ftp://host", false}, {"ssh://h", false},    {"javascript:x", false},
        {"http:/a", false},     {"", false},           {" https://a", false},
    };
    for (auto [uri, want] : cases) EXPECT_EQ(is_openable_uri(uri), want) << uri;
}

TEST(FindTextUrl, Cases) {
    struct Case {
        const char* what;
        std::string line;
        std::string pointer_at;  // a substring whose first character the pointer is on
        std::optional<std::string> want;
    };
    const Case cases[] = {
        {"plain", "see https://example.com/x now", "example", "https://example.com/x"},
        {"pointer on scheme", "see https://example.com/x now", "https", "https://example.com/x"},
        {"pointer before", "see https://example.com/x now", "see", std::nullopt},
        {"pointer after", "see https://example.com/x now", "now", std::nullopt},
        {"full stop trimmed", "go to http://a.org/b.", "a.org", "http://a.org/b"},
        {"several trailing trimmed", "http://a.org/b?!.,;:'", "a.org", "http://a.org/b"},
        {"comma", "http://a.org, http://b.org", "a.org", "http://a.org"},
        {"in parentheses", "(see http://a.org/x)", "a.org", "http://a.org/x"},
        {"balanced pair kept", "http://en.wiki/Foo_(bar)", "wiki", "http://en.wiki/Foo_(bar)"},
        {"balanced then extra", "(http://en.wiki/Foo_(bar))", "wiki", "http://en.wiki/Foo_(bar)"},
        {"brackets", "[http://a.org/x]", "a.org", "http://a.org/x"},
        {"braces", "{http://a.org/{y}}", "a.org", "http://a.org/{y}"},
        {"after a letter", "xhttp://a.org", "a.org", std::nullopt},
        {"after a digit", "1http://a.org", "a.org", std::nullopt},
        {"after a unicode letter", "éhttp://a.org", "a.org", std::nullopt},
        {"after a bracket", "(http://a.org", "a.org", "http://a.org"},
        {"scheme alone", "http://", "", std::nullopt},
        {"scheme then space", "http:// x", "", std::nullopt},
        {"scheme then punctuation only", "http://.,", "", std::nullopt},
        {"www upper case", "visit WWW.Example.com", "Example", "https://WWW.Example.com"},
        {"www needs a letter after", "www.-x", "", std::nullopt},
        {"www alone", "www.", "", std::nullopt},
        {"ends at double quote", "\"http://a.org/x\"y", "a.org", "http://a.org/x"},
        {"ends at space", "http://a.org/x y", "a.org", "http://a.org/x"},
        {"ends at <", "<http://a.org/x>", "a.org", "http://a.org/x"},
        {"ends at backquote", "`http://a.org/x`", "a.org", "http://a.org/x"},
        {"ends at NBSP", "http://a.org/x\xc2\xa0y", "a.org", "http://a.org/x"},
        {"ends at ideographic space", "http://a.org/x\u3000y", "a.org", "http://a.org/x"},
        {"ends at tab", "http://a.org/x\ty", "a.org", "http://a.org/x"},
        {"second of two", "http://a.org http://b.org", "b.org", "http://b.org"},
        {"first of two", "http://a.org http://b.org", "a.org", "http://a.org"},
        {"file scheme detected", "cat file:///etc/passwd", "etc", "file:///etc/passwd"},
        {"ftp scheme detected", "ftp://h/x", "h/", "ftp://h/x"},
        {"mailto", "write mailto:me@x.org.", "me@", "mailto:me@x.org"},
        {"case-insensitive scheme", "HTTPS://A.ORG", "A.ORG", "HTTPS://A.ORG"},
        {"unicode path", "https://例え.jp/パス", "パス", "https://例え.jp/パス"},
        {"apostrophe trimmed", "'http://a.org'", "a.org", "http://a.org"},
    };
    for (const auto& c : cases) {
        const auto got = url_at(c.line, c.pointer_at);
        // Only the text is compared here; a missing URL becomes a missing string so that it can
        // equal an absent want.
        EXPECT_EQ(got ? std::optional<std::string>(got->text) : std::nullopt, c.want) << c.what;
    }
}

TEST(FindTextUrl, ReportsIndexRange) {
    // "(", "é" and the space take indexes 0 to 2, so the URL starts at 3 and its 14 characters end
    // at 16.
    const std::u32string line = u32("(é http://a.org/x).");
    const auto got = find_text_url(line, 5);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->first, 3u);
    EXPECT_EQ(got->last, 3u + std::u32string(U"http://a.org/x").size() - 1);
    const auto www = find_text_url(u32("a www.b.c"), 2);
    ASSERT_TRUE(www);
    EXPECT_EQ(www->text, "https://www.b.c");
    EXPECT_EQ(www->first, 2u);
    EXPECT_EQ(www->last, 8u);
    // The pointer on the last character and one past it.
    EXPECT_TRUE(find_text_url(line, got->last));
    // last is inclusive, so index 17, the closing parenthesis, is already outside.
    EXPECT_FALSE(find_text_url(line, got->last + 1));
}

// Random lines built from URL-ish pieces: every URL found covers the pointer, starts with a
// scheme or "www.", and ends on no trimmed character.
TEST(FindTextUrl, RandomLinesKeepTheInvariants) {
    const std::u32string pieces[] = {U"http://", U"https://", U"www.",    U"a", U"é",   U"1",
                                     U".",       U",",        U"(",       U")", U"[",   U"]",
                                     U" ",       U"\"",       U"mailto:", U"?", U"x/y", U"\u3000"};
    // The fixed seed gives the same lines on every run, so a failure can be repeated.
    std::mt19937 rng(7);
    for (int round = 0; round < 3000; ++round) {
        std::u32string line;
        const int n = int(rng() % 12);
        for (int i = 0; i < n; ++i) line += pieces[rng() % std::size(pieces)];
        // p also takes the value line.size(), one past the end, which must be accepted. No URL may
        // be found there, since last would have to be both at least p and below the size. An empty
        // line is tried this way too.
        for (size_t p = 0; p <= line.size(); ++p) {
            const auto url = find_text_url(line, p);
            if (!url) continue;
            ASSERT_LE(url->first, p);
            ASSERT_GE(url->last, p);
            ASSERT_LT(url->last, line.size());
            const char32_t tail = line[url->last];
            // Closing brackets are missing from this set because a balanced one may end a URL.
            ASSERT_EQ(std::u32string_view(U"!',.:;?").find(tail), std::u32string_view::npos);
            const auto text = QString::fromStdString(url->text).toLower();
            ASSERT_TRUE(text.startsWith("http://") || text.startsWith("https://") ||
                        text.startsWith("mailto:"))
                << url->text;
        }
    }
}

}  // namespace
}  // namespace korvid
