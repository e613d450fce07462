// The pure rules of the updater: feed reading, versions, file choice,
// addresses, download names, AppImage paths and the transport rule.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "updater/build_settings.h"
#include "updater/download.h"
#include "updater/feed.h"
#include "updater/http_client.h"
#include "updater/install.h"

namespace korvid::updater {
namespace {

using ::testing::HasSubstr;

// The first argument is the candidate and the second the running version. Parts are compared as
// numbers, not as text: 0.10 beats 0.2.3 because 10 is more than 2. A missing part counts as zero,
// so 0.2.3.0.0 equals 0.2.3 and is not newer.
TEST(UpdateVersions, ComparedByNumberedParts) {
    struct Row {
        const char* candidate;
        bool newer;
    };
    // What follows a dash does not count: 0.2.4-rc1 is newer through its 0.2.4, while 0.2.3-9.9
    // ties with 0.2.3. A part may have leading zeros or a plus sign. A candidate that does not
    // read as numbers is not newer, rather than an error. The two long rows sit on the 64-bit
    // limit: 18446744073709551615 is the largest unsigned value and is taken, one more is refused.
    const Row rows[] = {
        {"0.2.4", true},
        {"1.0", true},
        {"0.2.3.1", true},
        {"0.2.4-rc1", true},
        {"0.10", true},
        {"+0.3", true},
        {"0.2.+4", true},
        {"0.2.3", false},
        {"0.2.3-beta", false},
        {"v1.0", false},
        {"0.2.2", false},
        {"0.2", false},
        {"0.2.3.0.0", false},
        {"", false},
        {"-1", false},
        {"0.2.x9", false},
        {"0.2.3-9.9", false},
        {"0.2.18446744073709551616", false},
        {"0.2.18446744073709551615", true},
        {"0..4", false},
        {"00.002.004", true},
        {"0.2.3 ", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.candidate);
        EXPECT_EQ(is_newer_version(row.candidate, "0.2.3"), row.newer);
    }
    // Longer and shorter own versions pad with zeros too.
    EXPECT_TRUE(is_newer_version("1", "0.9.9.9"));
    EXPECT_FALSE(is_newer_version("1", "1.0.0.0"));
    // This pins the version built into the program, so raising that version means changing this
    // line. The rows above pass their own "0.2.3" and do not depend on it.
    EXPECT_EQ(own_version(), "0.2.3");
}

// The lists are named variables so that they outlive the pointer choose_file hands back.
TEST(UpdateFeedFiles, FirstX64ElseFirst) {
    const FeedFile arm{"a", "s", "arm64"}, x64{"b", "s", "x64"}, upper{"c", "s", "X64"}, none{"d", "s", ""};
    const std::vector<FeedFile> two{arm, x64};
    // The arm64 entry comes first, yet the x64 one is taken: architecture goes before order.
    EXPECT_EQ(choose_file(two)->url, "b");
    const std::vector<FeedFile> others{upper, none, arm};
    // No entry here is spelled "x64", so the first of the list is the answer.
    EXPECT_EQ(choose_file(others)->url, "c");
    const std::vector<FeedFile> twice{none, x64, FeedFile{"e", "s", "x64"}};
    // Of two x64 entries the earlier one wins, so the result is "b" and not "e", and the entry
    // without an architecture ahead of them is passed over.
    EXPECT_EQ(choose_file(twice)->url, "b");
    // An empty list gives a null pointer, which a caller has to check before it reads the url.
    EXPECT_EQ(choose_file({}), nullptr);
}

// All slashes at the end of the base are dropped and exactly one is put back. The second argument
// of feed_address ends up as the value of the t query.
TEST(UpdateAddresses, JoinsAndTrims) {
    EXPECT_EQ(feed_address("https://h/base///", 17), "https://h/base/latest-linux.json?t=17");
    // An empty base, or one of slashes alone, still gives an address, but one without a scheme.
    // The transport test below has such an address refused, so it fails there and not while
    // joining.
    EXPECT_EQ(feed_address("", 5), "/latest-linux.json?t=5");
    EXPECT_EQ(feed_address("///", 5), "/latest-linux.json?t=5");
    struct Row {
        const char* base;
        const char* url;
        const char* joined;
    };
    const Row rows[] = {
        {"https://h/b//", "f.AppImage", "https://h/b/f.AppImage"},
        {"https://h/b", "/f.AppImage", "https://h/b//f.AppImage"},
        {"https://h/b", "dir//f", "https://h/b/dir//f"},
        {"https://h/b", "https://other/f", "https://other/f"},
        {"https://h/b", "http://127.0.0.1/f", "http://127.0.0.1/f"},
        {"https://h/b", "httpfoo", "httpfoo"},  // begins with "http": taken as it is
        {"https://h/b/", "HTTPS://other/f", "https://h/b/HTTPS://other/f"},
        {"", "f", "/f"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.url);
        EXPECT_EQ(file_address(row.base, row.url), row.joined);
    }
}

// A feed, and each file in it, may be an object with named fields or an array with fields by
// position. In an object the order is free and unknown keys such as "extra" and "size" are
// skipped. Notes and arch may be left out and are then empty strings.
TEST(UpdateFeedReader, ObjectAndArrayForms) {
    const std::string sha(88, 'A');
    auto object = parse_feed(R"({"version":"0.2.4","notes":"n","extra":[1,{"x":2}],
        "files":[{"url":"a","sha512":"s","arch":"arm64","size":5},{"sha512":"t","url":"b"}]})");
    ASSERT_TRUE(object.ok()) << object.error().format_chain();
    EXPECT_EQ(*object, (Feed{"0.2.4", "n", {{"a", "s", "arm64"}, {"b", "t", ""}}}));

    // The forms may be mixed: the outer array holds two files as arrays and one as an object. An
    // array of two is enough for a file, since arch comes last and is optional.
    auto array = parse_feed(R"(["0.2.4", "", [["u", "s"], ["v", "t", "x64"], {"url":"w","sha512":"z"}]])");
    ASSERT_TRUE(array.ok()) << array.error().format_chain();
    EXPECT_EQ(*array, (Feed{"0.2.4", "", {{"u", "s", ""}, {"v", "t", "x64"}, {"w", "z", ""}}}));

    auto no_notes = parse_feed(R"({"files":[],"version":"1"})");
    ASSERT_TRUE(no_notes.ok());
    EXPECT_EQ(*no_notes, (Feed{"1", "", {}}));
}

TEST(UpdateFeedReader, ErrorsWithPositions) {
    struct Row {
        const char* text;
        const char* error;
    };
    // A repeated field is reported at the end of its second value: "2" ends in column 28. The
    // invalid length is the index of the first required element not found, not the array's size:
    // ["1"] has one element, but notes may be absent, so files at index 2 is what is missing. A
    // value of the wrong type is placed at its end, a map at its opening brace, and a number one
    // column further when a character follows it: the 1 in column 12 is reported at 13.
    const Row rows[] = {
        {R"({"notes":"x","files":[]})", "missing field `version` at line 1 column 24"},
        {"{\n  \"files\": []\n}", "missing field `version` at line 3 column 1"},
        {R"({"version":"1"})", "missing field `files` at line 1 column 15"},
        {R"({"version":"1","files":[{"sha512":"a"}]})", "missing field `url` at line 1 column 38"},
        {R"({"version":"1","files":[{"url":"a"}]})", "missing field `sha512` at line 1 column 35"},
        {R"({"version":"1","version":"2","files":[]})", "duplicate field `version` at line 1 column 28"},
        {R"({"version":"1","files":[{"url":"a","sha512":"b","url":"c"}]})",
         "duplicate field `url` at line 1 column 57"},
        {R"(["1"])", "invalid length 2, expected struct Feed with 3 elements at line 1 column 5"},
        {R"([])", "invalid length 0, expected struct Feed with 3 elements at line 1 column 2"},
        {R"(["1","",[["u"]]])",
         "invalid length 1, expected struct FeedFile with 3 elements at line 1 column 14"},
        {R"(["1","",[],4])", "trailing characters at line 1 column 13"},
        {"5", "invalid type: integer `5`, expected struct Feed at line 1 column 1"},
        {R"("feed")", "invalid type: string \"feed\", expected struct Feed at line 1 column 6"},
        {R"({"version":"1","files":[true]})",
         "invalid type: boolean `true`, expected struct FeedFile at line 1 column 28"},
        {R"({"version":1,"files":[]})", "invalid type: integer `1`, expected a string at line 1 column 13"},
        {R"({"version":"1","files":{}})", "invalid type: map, expected a sequence at line 1 column 24"},
        {R"({"version":"1","notes":null,"files":[]})",
         "invalid type: null, expected a string at line 1 column 27"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        auto feed = parse_feed(row.text);
        ASSERT_FALSE(feed.ok());
        EXPECT_EQ(feed.error().format_chain(), row.error);
    }
    // JSON syntax errors and text after the document are the reader's own, with a position.
    for (const char* bad : {R"({"version":"1")", R"({"version":"1","files":[]} x)", "", "{,}"}) {
        SCOPED_TRACE(bad);
        auto feed = parse_feed(bad);
        ASSERT_FALSE(feed.ok());
        // MatchesRegex has to match the whole message, so the position must close it while the
        // wording before it stays free.
        EXPECT_THAT(feed.error().format_chain(), ::testing::MatchesRegex(".* at line [0-9]+ column [0-9]+"));
    }
}

// A NUL byte is no JSON; but where the reader fails before it (a web page served in
// place of the feed), that first fault is the one said, not the NUL further on.
TEST(UpdateFeedReader, FirstFaultBeforeOrAtANulByte) {
    using namespace std::string_literals;
    // The texts are std::string made with the s suffix, which keeps the literal's full length. A
    // plain C string would end at the first NUL and the cases would lose their point.
    struct Row {
        std::string text;
        std::string error;  // how it starts; the position follows
        std::string where;
    };
    // The order of the faults decides: in the third row x is in column 13 and the NUL comes after
    // it, so x is reported. With nothing wrong before it the NUL's own place is given, and of two
    // NULs the first, in column 27 after a document of 26 characters.
    const Row rows[] = {
        // The reader reads "th" as the start of "true": its fault is the "h".
        {"this is <html> not json at all\0"s, "syntax error while parsing value", "line 1 column 2"},
        {"<!DOCTYPE html>\n<p>\0</p>"s, "syntax error while parsing value", "line 1 column 1"},
        {"{\"version\": x\0"s, "syntax error while parsing value", "line 1 column 13"},
        {"{\"version\":\"1\",\"files\":[]} x\0"s, "trailing characters", "line 1 column 28"},
        // Nothing wrong before it: the NUL is the fault.
        {"\0"s, "a NUL byte is not allowed", "line 1 column 1"},
        {"{\"version\":\0"s, "a NUL byte is not allowed", "line 1 column 12"},
        {"{\"version\":\"1\0\"}"s, "a NUL byte is not allowed", "line 1 column 14"},
        {"{\"version\":\"1\",\"files\":[]}\0\0"s, "a NUL byte is not allowed", "line 1 column 27"},
        {"{\"version\":\"1\",\"files\":[]}\n\0garbage"s, "a NUL byte is not allowed", "line 2 column 1"},
    };
    for (const Row& row : rows) {
        // PrintToString escapes the NUL bytes, so a failure shows the whole text.
        SCOPED_TRACE(::testing::PrintToString(row.text));
        auto feed = parse_feed(row.text);
        ASSERT_FALSE(feed.ok());
        const std::string error = feed.error().format_chain();
        // Only the start and the end are compared, because the JSON reader may put its own details
        // between them.
        EXPECT_TRUE(error.starts_with(row.error)) << error;
        EXPECT_TRUE(error.ends_with(" at " + row.where)) << error;
    }
}

TEST(UpdateBaseUrl, EnvironmentFirstWhenUtf8) {
    const char* saved = std::getenv("KORVID_UPDATE_URL");
    // The value is copied because setenv and unsetenv may invalidate what getenv returned. After
    // that the old pointer serves only to tell whether the variable was set.
    const std::string keep = saved ? saved : "";
    setenv("KORVID_UPDATE_URL", "https://mirror.example/x/", 1);
    EXPECT_EQ(update_base_url(), "https://mirror.example/x/");
    // An empty variable counts as given and does not fall back to the built-in address.
    setenv("KORVID_UPDATE_URL", "", 1);
    EXPECT_EQ(update_base_url(), "");
    // The bytes ff and fe never occur in UTF-8, so this value is passed over for the built-in
    // address.
    setenv("KORVID_UPDATE_URL", "https://h/\xff\xfe", 1);
    EXPECT_EQ(update_base_url(), built_in_feed_url());
    unsetenv("KORVID_UPDATE_URL");
    EXPECT_EQ(update_base_url(), built_in_feed_url());
    // Only a build without a built-in address and without the variable has none at all; an empty
    // variable is an address (a bad one, which the request turns down).
    EXPECT_EQ(given_update_base_url(),
              built_in_feed_url().empty() ? std::nullopt : std::optional(built_in_feed_url()));
    setenv("KORVID_UPDATE_URL", "", 1);
    EXPECT_EQ(given_update_base_url(), std::optional<std::string>(""));
    unsetenv("KORVID_UPDATE_URL");
    EXPECT_EQ(no_update_address_error().format_chain(),
              "this build has no update address: give one with the KORVID_UPDATE_FEED_URL build setting or "
              "the KORVID_UPDATE_URL environment variable (see the README)");
    // The checks above are EXPECTs, which do not leave the test, so this line is reached even when
    // one fails. If the variable was absent at the start, the unsetenv above has already left it
    // so.
    if (saved) setenv("KORVID_UPDATE_URL", keep.c_str(), 1);
}

TEST(UpdateDownloadName, ExtensionFromTheLastSegment) {
    struct Row {
        const char* url;
        const char* ext;
    };
    // The query and the fragment are cut off first, then the text after the last dot of the last
    // segment is taken. It must be 1 to 12 ASCII letters or digits, otherwise "bin" is used:
    // twelve letters pass, thirteen do not, nor does a dash. A dot in a folder name does not
    // count, but with no path at all the host is the last segment, hence "com".
    const Row rows[] = {
        {"https://h/d/new.AppImage", "AppImage"},
        {"https://h/d/new.AppImage?x=1.zip", "AppImage"},
        {"https://h/d/new.AppImage#frag.zip", "AppImage"},
        {"https://h/d/new", "bin"},
        {"https://h/d/new.", "bin"},
        {"https://h/d/new.abcdefghijkl", "abcdefghijkl"},
        {"https://h/d/new.abcdefghijklm", "bin"},
        {"https://h/d/new.app-image", "bin"},
        {"https://h/d/pkg.tar.gz", "gz"},
        {"https://h/d.x/file", "bin"},
        {"https://host.example.com", "com"},
        {"https://h/d/", "bin"},
        {"https://h/d/n.\xc3\xa9", "bin"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.url);
        EXPECT_EQ(download_extension(row.url), row.ext);
    }
}

TEST(UpdateInstallPaths, FolderAndName) {
    struct Row {
        const char* path;
        // An empty folder and no folder differ: "" means a bare name in the current folder,
        // nullopt means the path has none. The install tests turn a missing folder or name into an
        // error of its own.
        std::optional<std::string> folder;
        std::optional<std::string> name;
    };
    // Doubled slashes, inner dots and a slash at the end vanish, but a leading dot stays as the
    // folder. A path ending in ".." has no name, since that names no file.
    const Row rows[] = {
        {"/opt/apps/korvid.AppImage", "/opt/apps", "korvid.AppImage"},
        {"/opt//apps/./korvid.AppImage/", "/opt/apps", "korvid.AppImage"},
        {"korvid.AppImage", "", "korvid.AppImage"},
        {"./korvid.AppImage", ".", "korvid.AppImage"},
        {"/korvid", "/", "korvid"},
        {"/", std::nullopt, std::nullopt},
        {"/opt/..", "/opt", std::nullopt},
        {"..", "", std::nullopt},
        {".", "", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        const AppImagePlace place = split_appimage_path(row.path);
        EXPECT_EQ(place.folder, row.folder);
        EXPECT_EQ(place.name, row.name);
    }
    EXPECT_EQ(staging_name("korvid.AppImage"), ".korvid.AppImage.update");
    // The byte ff is not valid UTF-8 and becomes the replacement character U+FFFD, which is ef bf
    // bd in UTF-8.
    EXPECT_EQ(staging_name("k\xffv"), ".k\xef\xbf\xbdv.update");
}

TEST(UpdateTransport, HttpsEverywhereHttpOnlyToLoopback) {
    struct Row {
        const char* url;
        bool allowed;
    };
    const Row rows[] = {
        {"https://updates.example.com/f", true},
        {"https://192.0.2.7/f", true},
        {"http://127.0.0.1:8080/f", true},
        {"http://127.9.9.9/f", true},
        {"http://localhost/f", true},
        {"http://LOCALHOST:1/f", true},
        {"http://[::1]:9/f", true},
        {"HTTP://127.0.0.1/f", true},
        {"http://192.0.2.7/f", false},
        {"http://updates.example.com/f", false},
        {"http://128.0.0.1/f", false},
        {"http://[::2]/f", false},
        {"http://localhost.example.com/f", false},
        {"http://127.0.0.1.example.com/f", false},
        {"ftp://127.0.0.1/f", false},
        {"file:///etc/passwd", false},
        {"/latest-linux.json?t=1", false},
        {"", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.url);
        Status s = check_transport(row.url);
        EXPECT_EQ(s.ok(), row.allowed) << (s.ok() ? "" : s.error().format_chain());
    }
    EXPECT_THAT(check_transport("http://192.0.2.7/f").error().format_chain(), HasSubstr("https"));
}

}  // namespace
}  // namespace korvid::updater
