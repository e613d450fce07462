// The feed check and the download against a real HTTP server on 127.0.0.1.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QTemporaryDir>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "test_server.h"
#include "updater/download.h"
#include "updater/feed.h"
#include "updater/http_client.h"

namespace korvid::updater {
namespace {

using korvid::testing::read_file;
using korvid::testing::sha512_base64;
using korvid::testing::TestServer;
using ::testing::HasSubstr;
using ::testing::Not;

// The arm64 file comes first, so an offer of korvid.AppImage with sha512 "x" shows that the entry
// was picked by arch and not by position. Its relative url also makes the check put the feed's
// base in front.
const std::string kFeed24 = R"({"version":"0.2.4","notes":"Faster.","files":[
    {"url":"arm.AppImage","sha512":"a","arch":"arm64"},{"url":"korvid.AppImage","sha512":"x","arch":"x64"}]})";

struct CheckCase {
    const char* name;
    std::string body;     // served as feeds/<name>/latest-linux.json
    // {base} stands for the feed address without trailing slashes, which is known only once the
    // server has its port. An outcome that ends in ": " is matched as a part of the text; the
    // others must match in full.
    std::string outcome;  // "none", "error: ...", or the offered "version url sha512 notes"
};

// Turns the three possible results into one comparable string. The error has to be ruled out
// first, because value() holds the optional offer of a successful check; an empty optional means
// nothing newer. Empty notes leave a trailing space, which the expected strings of such offers
// carry too.
std::string describe(const UpdateCheckResult& r) {
    if (!r.ok()) return "error: " + r.error().format_chain();
    if (!r.value()) return "none";
    const UpdateInfo& i = *r.value();
    return i.version + " " + i.url + " " + i.sha512 + " " + i.notes;
}

TEST(UpdateCheck, FeedVariants) {
    TestServer server;
    const std::string base = server.url("/feeds/");
    // The rows place the running version at 0.2.3: that version and its beta offer nothing, while
    // 0.2.4-rc1 does. The file list matters only for a newer version, so an empty one is an error
    // for 0.2.4 but not for 0.2.3. The "rc" row gives the fields by position in arrays instead of
    // by name. In "broken", column 39 is the brace that closes the file object, where the missing
    // sha512 is noticed.
    const std::vector<CheckCase> cases = {
        {"newer", kFeed24, "0.2.4 {base}/korvid.AppImage x Faster."},
        {"same", R"({"version":"0.2.3","files":[{"url":"f","sha512":"s"}]})", "none"},
        {"older", R"({"version":"0.1.9","files":[]})", "none"},
        {"beta", R"({"version":"0.2.3-beta","files":[]})", "none"},
        {"same-no-files", R"({"version":"0.2.3","files":[]})", "none"},
        {"newer-no-files", R"({"version":"0.2.4","files":[]})",
         "error: the update feed has no file for this computer"},
        {"rc", R"(["0.2.4-rc1","",[["/abs/f.AppImage","s"]]])", "0.2.4-rc1 {base}//abs/f.AppImage s "},
        {"absolute", R"({"version":"1.0","files":[{"url":"https://cdn.example/k.AppImage","sha512":"s"}]})",
         "1.0 https://cdn.example/k.AppImage s "},
        {"broken", R"({"version":"0.2.4","files":[{"url":"f"}]})",
         "error: the update feed is not readable: missing field `sha512` at line 1 column 39"},
        {"not-json", "<html>oops</html>", "error: the update feed is not readable: "},
    };
    for (const auto& c : cases) server.put(std::string("feeds/") + c.name + "/latest-linux.json", c.body);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Trailing slashes of the base all go, in the feed address and in relative file addresses.
        const std::string this_base = base + c.name + "///";
        std::string expected = c.outcome;
        // Replaces the 6 characters of "{base}". For "rc" the url "/abs/f.AppImage" is joined with
        // a slash of its own, hence the double slash in the expected "{base}//abs/f.AppImage".
        if (auto at = expected.find("{base}"); at != std::string::npos)
            expected.replace(at, 6, server.url("/feeds/") + c.name);
        const std::string got = describe(check_for_update(this_base));
        // A parser's wording for input that is not JSON is left open here. Offers with empty notes
        // end in a space but not in ": ", so they still get the exact comparison.
        if (expected.ends_with(": "))
            EXPECT_THAT(got, HasSubstr(expected));
        else
            EXPECT_EQ(got, expected);
    }
    // Each check asked for latest-linux.json with the time in seconds, once.
    const auto asked = server.requests();
    // Must stop the test on a mismatch, since the loop below pairs asked[i] with cases[i]. The
    // checks ran one after another, so the log has the order of the table.
    ASSERT_EQ(asked.size(), cases.size());
    const auto now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string prefix = std::string("/feeds/") + cases[i].name + "/latest-linux.json?t=";
        ASSERT_TRUE(asked[i].starts_with(prefix)) << asked[i];
        const long long t = std::stoll(asked[i].substr(prefix.size()));
        // A minute of slack covers a slow run, yet a time in milliseconds would be about a
        // thousand times too large and fail.
        EXPECT_LE(std::llabs(now - t), 60);
    }
}

TEST(UpdateCheck, RequestFailures) {
    TestServer server;
    struct Row {
        std::string base;
        std::string error;
    };
    // Covers HTTP error statuses, an empty address, plain http to another host, a scheme other
    // than https and a refused connection. Where a row ends in ": ", the detail that follows is
    // left open. Plain http itself is accepted for the loopback server, as the first two rows get
    // as far as a status.
    const std::vector<Row> rows = {
        {server.url("/missing"), "could not reach the update server: The requested URL returned error: 404"},
        {server.url("/status/500"),
         "could not reach the update server: The requested URL returned error: 500"},
        {"", "could not reach the update server: "},
        {"http://192.0.2.1/feed", "could not reach the update server: plain http"},
        {"ftp://127.0.0.1/feed", "could not reach the update server: the address must use https"},
        {"http://127.0.0.1:1", "could not reach the update server: "},  // nothing listens on port 1
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.base);
        auto r = check_for_update(row.base);
        ASSERT_FALSE(r.ok());
        const std::string text = r.error().format_chain();
        EXPECT_THAT(text, HasSubstr(row.error));
        EXPECT_TRUE(text.starts_with(row.error)) << text;
        // The outer message is context put around a lower error, which must stay available as a
        // cause and not just as text.
        EXPECT_GT(r.error().causes().size(), 0u);
    }
}

TEST(UpdateCheck, BodyCapCountedWhileReading) {
    TestServer server;
    // Spaces after a JSON document are legal, so the 30 bytes of this feed can be padded with
    // 10,485,730 spaces to exactly 10 MiB and still parse. One more space makes the smallest body
    // that has to be refused.
    const std::string doc = R"({"version":"0.2.3","files":[]})";
    std::string exact = doc + std::string(10'485'760 - doc.size(), ' ');
    ASSERT_EQ(exact.size(), 10'485'760u);
    server.put("cap/exact/latest-linux.json", exact);
    server.put("cap/over/latest-linux.json", exact + " ");
    // Each mode gives out the same two files, so the limit has to give the same answer however the
    // server sends the body.
    for (const char* mode : {"", "/chunked", "/nolength"}) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(describe(check_for_update(server.url(std::string(mode) + "/cap/exact"))), "none");
        auto over = check_for_update(server.url(std::string(mode) + "/cap/over"));
        ASSERT_FALSE(over.ok());
        // Compared in full: going over the limit is reported without the "could not reach the
        // update server" context that failed requests get.
        EXPECT_EQ(over.error().format_chain(), "the response is longer than 10485760 bytes");
    }
}

TEST(UpdateCheck, RedirectsAreCheckedAtEveryStep) {
    TestServer server;
    server.put("real/latest-linux.json", kFeed24);
    const std::string to_real = server.url("/redirect/1?to=") + server.url("/real/latest-linux.json");
    // The redirect target keeps no query of ours; the feed still reads.
    HttpOptions options;
    std::string body;
    // http_get() hands the response to the first callback and the body, piece by piece, to the
    // second; an empty result means success. The first callback turns down any status but 200, so
    // success here means it was shown the final response and not the redirect.
    auto failure = http_get(
        to_real, options, [](const HttpResponse& r) { return r.status == 200 ? Status() : Error("status"); },
        [&](std::string_view b) {
            body.append(b);
            return Status();
        });
    // GoogleTest evaluates the streamed text only when the expectation fails, so failure is
    // dereferenced only when it holds something.
    EXPECT_FALSE(failure) << failure->error.format_chain();
    EXPECT_EQ(body, kFeed24);

    // A redirect to plain http elsewhere is refused before any connection.
    body.clear();
    failure = http_get(
        server.url("/redirect/1?to=http://192.0.2.1/x"), options,
        [](const HttpResponse&) { return Status(); },
        [&](std::string_view b) {
            body.append(b);
            return Status();
        });
    ASSERT_TRUE(failure);
    // The Request stage and the empty body together show that the refusal came before any content
    // was passed on, although the first server had already answered with the redirect.
    EXPECT_EQ(failure->stage, HttpFailure::Stage::Request);
    EXPECT_THAT(failure->error.format_chain(), HasSubstr("plain http"));
    EXPECT_EQ(body, "");

    // A loop ends.
    failure = http_get(
        server.url("/redirect/loop"), options, [](const HttpResponse&) { return Status(); },
        [](std::string_view) { return Status(); });
    ASSERT_TRUE(failure);
    EXPECT_THAT(failure->error.format_chain(), HasSubstr("redirects"));
}

TEST(UpdateCheck, CancelEndsAStalledTransfer) {
    TestServer server;
    server.put("big", std::string(100'000, 'x'));
    // begun tells the stopper that data has arrived. finished frees it when http_get() returns
    // without having delivered any; otherwise it would loop forever and join() would hang.
    std::atomic<bool> cancel = false, begun = false, finished = false;
    // Cancelled once the body has begun and then stalled.
    std::thread stopper([&] {
        while (!begun && !finished) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Gives the transfer time to go quiet, so the cancel flag has to be noticed while no data
        // is coming in.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        cancel = true;
    });
    HttpOptions options;
    // The options hold just a pointer, so the flag has to outlive the http_get() call.
    options.cancel = &cancel;
    auto failure = http_get(
        server.url("/stall/big"), options, [](const HttpResponse&) { return Status(); },
        [&](std::string_view) {
            begun = true;
            return Status();
        });
    finished = true;
    stopper.join();
    ASSERT_TRUE(failure);
    // The response had been accepted and the first bytes delivered, so the failure belongs to the
    // body and not to the request.
    EXPECT_EQ(failure->stage, HttpFailure::Stage::Body);
    EXPECT_EQ(failure->error.format_chain(), "the transfer was cancelled");
}

// ---- download ----

class UpdateDownload : public ::testing::Test {
protected:
    // Points TMPDIR at a nested path that does not exist yet, so a download has to create it. The
    // old value is copied into a string because the pointer from getenv() may not survive the
    // setenv() call.
    void SetUp() override {
        const char* old = std::getenv("TMPDIR");
        saved_tmpdir_ = old ? std::optional<std::string>(old) : std::nullopt;
        setenv("TMPDIR", (tmp_.path() + "/t/nested").toStdString().c_str(), 1);
    }
    // Unset and empty are different states of a variable, so one that was absent is removed again
    // rather than set to "".
    void TearDown() override {
        if (saved_tmpdir_)
            setenv("TMPDIR", saved_tmpdir_->c_str(), 1);
        else
            unsetenv("TMPDIR");
    }
    std::string tmp() const { return (tmp_.path() + "/t/nested").toStdString(); }
    // Lists what the downloads left under TMPDIR. The existence test is needed because
    // directory_iterator throws on a missing path, and the path is missing as long as no download
    // has made a folder.
    std::vector<std::filesystem::path> folders() const {
        std::vector<std::filesystem::path> out;
        if (!std::filesystem::exists(tmp())) return out;
        for (const auto& e : std::filesystem::directory_iterator(tmp())) out.push_back(e.path());
        return out;
    }

    QTemporaryDir tmp_;
    std::optional<std::string> saved_tmpdir_;
};

TEST_F(UpdateDownload, ProgressWithAndWithoutLength) {
    TestServer server;
    std::string body(3'000'000, '\0');
    // The pattern repeats every 251 bytes, a prime, so a block lost, doubled or moved at a
    // power-of-two buffer size changes the content instead of matching by chance.
    for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 7 % 251);
    server.put("dl/new.AppImage", body);
    struct Row {
        const char* path;
        int final_percent;
    };
    // The query in the first path must not end up in the file name, which is expected to be plain
    // update.AppImage. The other two transfers succeed as well, but their percent stays at 0 to
    // the end.
    const Row rows[] = {
        {"/dl/new.AppImage?v=2", 100}, {"/chunked/dl/new.AppImage", 0}, {"/nolength/dl/new.AppImage", 0}};
    std::set<std::filesystem::path> seen;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        auto progress = std::make_shared<std::atomic<std::uint8_t>>(0);
        // Watch the cell while the download runs: it only rises and never passes 100.
        std::atomic<bool> done = false, fell = false, over = false;
        // Polls without sleeping so that short-lived values are seen too. Equal readings are fine;
        // a reading below the one before sets fell for good.
        std::thread watch([&] {
            std::uint8_t last = 0;
            while (!done) {
                const std::uint8_t now = progress->load();
                fell = fell || now < last;
                over = over || now > 100;
                last = now;
            }
        });
        auto result =
            download_update(UpdateInfo{"0.2.4", "", server.url(row.path), sha512_base64(body)}, progress);
        done = true;
        // The thread has to be joined before the assertion below, which returns from the test on
        // failure: destroying a joinable std::thread ends the program.
        watch.join();
        ASSERT_TRUE(result.ok()) << result.error().format_chain();
        EXPECT_FALSE(fell);
        EXPECT_FALSE(over);
        EXPECT_EQ(progress->load(), row.final_percent);
        EXPECT_EQ(result->path.filename(), "update.AppImage");
        EXPECT_EQ(read_file(result->path), body);
        EXPECT_TRUE(result->fd.valid());
        // Close-on-exec keeps the open descriptor from leaking into a program that is started
        // later.
        EXPECT_TRUE(fcntl(result->fd.get(), F_GETFD) & FD_CLOEXEC);
        // A fresh private folder per download, under TMPDIR (created with its parents).
        const auto folder = result->path.parent_path();
        EXPECT_EQ(folder.parent_path(), tmp());
        EXPECT_TRUE(
            folder.filename().string().starts_with("korvid-update-" + std::to_string(getpid()) + "-"));
        struct stat st {};
        ASSERT_EQ(stat(folder.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        // insert() reports false for a path already in the set, so a folder name used by an
        // earlier row fails here.
        EXPECT_TRUE(seen.insert(folder).second);
    }
}

TEST_F(UpdateDownload, EmptyBodyAndChecksumRules) {
    TestServer server;
    server.put("empty.bin", "");
    server.put("file", "new version");
    auto progress = std::make_shared<std::atomic<std::uint8_t>>(0);
    // An empty body is a valid download as long as the checksum is that of zero bytes.
    auto empty = download_update(UpdateInfo{"1", "", server.url("/empty.bin"), sha512_base64("")}, progress);
    ASSERT_TRUE(empty.ok()) << empty.error().format_chain();
    EXPECT_EQ(read_file(empty->path), "");
    EXPECT_EQ(empty->path.filename(), "update.bin");

    // The right digest in forms that must still be refused. 64 bytes give 88 Base64 characters,
    // the last two being "=", so the unpadded form has 86; hex has 128. Lowercasing changes the
    // value, because Base64 tells case apart.
    const std::string hex =
        QCryptographicHash::hash("new version", QCryptographicHash::Sha512).toHex().toStdString();
    std::string unpadded = sha512_base64("new version");
    while (unpadded.ends_with('=')) unpadded.pop_back();
    std::string lower = sha512_base64("new version");
    for (char& c : lower) c = static_cast<char>(std::tolower(c));
    for (const std::string& wrong : {hex, unpadded, lower, std::string(), sha512_base64("other")}) {
        auto r = download_update(UpdateInfo{"1", "", server.url("/file"), wrong}, progress);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().format_chain(),
                  "the downloaded update does not match its checksum, so it was not installed");
    }
    // Every mismatch left its folder behind, empty.
    int empty_folders = 0;
    for (const auto& f : folders())
        if (std::filesystem::is_empty(f)) ++empty_folders;
    // One for each of the five wrong checksums. The folder of the first download holds update.bin
    // and is not counted.
    EXPECT_EQ(empty_folders, 5);
}

TEST_F(UpdateDownload, Failures) {
    TestServer server;
    auto progress = std::make_shared<std::atomic<std::uint8_t>>(0);
    struct Row {
        std::string url;
        std::string error;
    };
    const std::vector<Row> rows = {
        {server.url("/nothing.AppImage"),
         "could not download the update: The requested URL returned error: 404"},
        {server.url("/status/503"), "could not download the update: The requested URL returned error: 503"},
        {"http://192.0.2.1/k.AppImage", "could not download the update: plain http"},
        {"", "could not download the update: "},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.url);
        auto r = download_update(UpdateInfo{"1", "", row.url, "x"}, progress);
        ASSERT_FALSE(r.ok());
        EXPECT_TRUE(r.error().format_chain().starts_with(row.error)) << r.error().format_chain();
    }
    // A refused request makes no folder.
    EXPECT_TRUE(folders().empty());

    // A folder that cannot be made is named.
    server.put("f.AppImage", "bytes");
    // A folder cannot be created below a plain file, whatever rights the user running the test
    // has.
    korvid::testing::write_file(tmp_.path().toStdString() + "/plain-file", "x");
    setenv("TMPDIR", (tmp_.path() + "/plain-file/sub").toStdString().c_str(), 1);
    auto r =
        download_update(UpdateInfo{"1", "", server.url("/f.AppImage"), sha512_base64("bytes")}, progress);
    ASSERT_FALSE(r.ok());
    EXPECT_THAT(r.error().format_chain(), HasSubstr(tmp_.path().toStdString() + "/plain-file/sub"));
}

TEST_F(UpdateDownload, AStallTimesOut) {
    TestServer server;
    // The checksum "x" can match nothing, but it does not come into play: the transfer has to end
    // first, through the low-speed limits, which are set small to keep the test short. The bytes
    // that arrive are half a percent of the body, which counts as 0.
    server.put("slow.AppImage", std::string(200'000, 's'));
    auto progress = std::make_shared<std::atomic<std::uint8_t>>(0);
    DownloadOptions options;
    options.low_speed_bytes = 1000;
    options.low_speed_seconds = 1;
    auto r = download_update(UpdateInfo{"1", "", server.url("/stall/slow.AppImage"), "x"}, progress, options);
    ASSERT_FALSE(r.ok());
    EXPECT_THAT(r.error().format_chain(), ::testing::StartsWith("could not download the update: "));
    EXPECT_EQ(progress->load(), 0);  // 1000 of 200000 bytes
}

}  // namespace
}  // namespace korvid::updater
