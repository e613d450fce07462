// The store reader fed random and mutated documents: every input gives a store
// or an error that says where, never a crash or a hang; a store it accepts is
// written back and read again unchanged.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "model/store_data.h"

namespace korvid {
namespace {

namespace fs = std::filesystem;

// Feeds generated text to StoreData::from_json and judges each result in check, which needs a line
// and column in a rejection and an equal store after a write and a second read. The fuzz test
// draws its inputs from raw bytes, joined tokens and mutated seed documents, all taken from one
// generator whose seed is put in failure messages. The seeds are the fixture files, found under
// KORVID_SOURCE_DIR or else the working directory, plus one document that StoreData wrote. A
// second test sends a fixed list of extreme shapes through the same check.
std::vector<std::string> golden_documents() {
    std::vector<std::string> docs;
    const char* src = std::getenv("KORVID_SOURCE_DIR");
    const fs::path dir = fs::path(src ? src : ".") / "tests" / "model" / "fixtures";
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.path().extension() != ".json") continue;
        // Binary mode keeps line endings and odd bytes exactly as they are on disk.
        std::ifstream in(e.path(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        docs.push_back(ss.str());
    }
    return docs;
}

// A rich document written by korvid itself, so the mutations reach every record.
std::string written_document() {
    // The two workspaces take different shapes, one an object with named keys and the other a
    // positional array.
    const char* text = R"({
      "settings": {"appearance": {"theme": "light"}, "terminal": {"fontSize": 14}},
      "workspaces": {"workspaces": [
          {"id": "w1", "name": "Build ü", "branch": "main", "layout": "grid",
           "panes": [{"id": "p1", "name": "Terminal 1"}, {"id": "p2", "name": "Terminal 2"}],
           "activePaneId": "p2"},
          ["w2", "Park", "", true, "", "grid", null, [["p3"]], "p3"]],
        "activeByWindow": {"main": "w1"}},
      "paneCwds": {"p1": "/home/u/a b", "p2": "/tmp"},
      "windowBounds": {"main": {"x": 10, "y": 20, "width": 800, "height": 600}}
    })";
    // Going through the reader and writer turns the literal into the writer's own form. If the
    // reader rejects it, the literal itself becomes the seed, so the caller still gets a document.
    auto data = StoreData::from_json(text);
    return data.ok() ? StoreData::to_json(*data) : std::string(text);
}

// Order matters here: mutate picks its replacement numbers by index from entries 10 to 13, which
// are 0, -1, 1e309 and -0.0. A token added or removed before them shifts that range. Among the
// rest are numbers beyond a double's range, unpaired surrogate escapes, and bytes that are invalid
// or cut short as UTF-8.
const std::vector<std::string> kTokens = {"{",
                                          "}",
                                          "[",
                                          "]",
                                          ",",
                                          ":",
                                          "\"",
                                          "null",
                                          "true",
                                          "false",
                                          "0",
                                          "-1",
                                          "1e309",
                                          "-0.0",
                                          "1.5",
                                          "\"id\"",
                                          "\"name\"",
                                          "\"workspaces\"",
                                          "\"panes\"",
                                          "\"settings\"",
                                          "\"paneCwds\"",
                                          "\"windowBounds\"",
                                          "\"\\u0000\"",
                                          "\"\\ud800\"",
                                          "\"\\uDC00\\uD800\"",
                                          "\\",
                                          "\xff",
                                          "\xc3",
                                          "\xe2\x82",
                                          " ",
                                          "\n",
                                          "\t",
                                          "/*",
                                          "NaN",
                                          "Infinity",
                                          "\"grid\"",
                                          "\"dark\"",
                                          "{\"dark\": null}",
                                          "[[\"p1\"]]",
                                          "1e-400",
                                          "123456789012345678901234567890"};

// Takes the document by value, so the seed it came from stays intact. The edits stack, each
// working on the result of the one before, and the string may become empty on the way; every case
// has to cope with that.
std::string mutate(std::string s, std::mt19937& rng) {
    auto pick = [&](std::size_t n) {
        // Gives an index from 0 to n - 1. Without the zero case, n - 1 would wrap round to the
        // largest size_t.
        return n == 0 ? std::size_t(0) : std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
    };
    const int edits = 1 + int(pick(8));
    for (int e = 0; e < edits; ++e) {
        switch (pick(7)) {
            case 0:  // flip a byte
                if (!s.empty()) s[pick(s.size())] = char(pick(256));
                break;
            case 1:  // delete a run
                if (!s.empty()) {
                    std::size_t at = pick(s.size());
                    // erase stops at the end of the string: with 10 bytes, at = 7 and a length of
                    // 16, just the last 3 go.
                    s.erase(at, 1 + pick(16));
                }
                break;
            case 2:  // insert a token
                // The + 1 lets the position equal the size, which appends the token.
                s.insert(pick(s.size() + 1), kTokens[pick(kTokens.size())]);
                break;
            case 3:  // truncate
                s.resize(pick(s.size() + 1));
                break;
            case 4: {  // duplicate a run somewhere else
                if (s.empty()) break;
                std::size_t at = pick(s.size());
                // The run is copied out before the insert, so it may land inside its own source.
                // substr clips it at the end of the string.
                std::string run = s.substr(at, 1 + pick(64));
                s.insert(pick(s.size() + 1), run);
                break;
            }
            case 5:  // swap a digit for another number
                // Scans from a random start to the first digit and replaces that one character, so
                // 14 can become 1e3094. If no digit follows the start, nothing changes.
                for (std::size_t i = pick(s.size() + 1); i < s.size(); ++i)
                    if (s[i] >= '0' && s[i] <= '9') {
                        s.replace(i, 1, kTokens[10 + pick(4)]);
                        break;
                    }
                break;
            default:  // drop or add a quote, bracket or comma
                if (!s.empty()) {
                    static const char kPunct[] = "{}[]\",:";
                    // sizeof counts the closing NUL, so 8 - 1 leaves the seven punctuation
                    // characters.
                    s.insert(pick(s.size() + 1), 1, kPunct[pick(sizeof kPunct - 1)]);
                }
                break;
        }
    }
    return s;
}

std::string random_bytes(std::mt19937& rng) {
    std::string s(std::uniform_int_distribution<int>(0, 300)(rng), '\0');
    // Draws an int and narrows it, because uniform_int_distribution is not defined for char types.
    for (char& c : s) c = char(std::uniform_int_distribution<int>(0, 255)(rng));
    return s;
}

// Tokens are joined with no separator, so neighbours can merge: 1.5 followed by 0 reads as 1.50.
std::string random_tokens(std::mt19937& rng) {
    std::string s;
    const int n = std::uniform_int_distribution<int>(0, 120)(rng);
    for (int i = 0; i < n; ++i)
        s += kTokens[std::uniform_int_distribution<std::size_t>(0, kTokens.size() - 1)(rng)];
    return s;
}

// Checks one input; returns whether it was accepted.
bool check(const std::string& input, std::size_t case_no) {
    // Static, so the pattern is compiled once and not for each of the many inputs.
    static const std::regex kPosition(R"(at line [0-9]+ column [0-9]+)");
    auto data = StoreData::from_json(input);
    if (!data.ok()) {
        // EXPECT is used throughout because the ASSERT macros need a function that returns void.
        // The pattern may match anywhere in the error chain.
        EXPECT_TRUE(std::regex_search(data.error().format_chain(), kPosition))
            << "case " << case_no << ": error without a position: " << data.error().format_chain();
        return false;
    }
    const std::string again = StoreData::to_json(*data);
    auto reread = StoreData::from_json(again);
    EXPECT_TRUE(reread.ok()) << "case " << case_no << ": korvid's own text does not read back: " << again;
    // The second result is dereferenced only once it is known to hold a store. A failed comparison
    // still returns true, since the return value reports acceptance alone.
    if (reread.ok()) {
        EXPECT_TRUE(*reread == *data) << "case " << case_no << ": changed on the way back: " << again;
    }
    return true;
}

TEST(StoreFuzz, RandomAndMutatedDocumentsGiveAStoreOrAPositionedError) {
    std::vector<std::string> seeds = golden_documents();
    // Must come before the written document is added, or the list could never be empty here.
    ASSERT_FALSE(seeds.empty()) << "no golden documents found";
    seeds.push_back(written_document());
    const unsigned seed = std::random_device{}();
    // Each run uses a new seed, so a failure has to print it to be repeatable.
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::size_t bytes = 0, accepted = 0, cases = 0;
    // The budget is 4 MiB of input, not a number of cases. The first failure ends the loop, so one
    // bad input does not bury its message under others.
    while (bytes < 4u * 1024 * 1024 && !::testing::Test::HasFailure()) {
        std::string input;
        // Out of four cases, one is raw bytes, one is tokens and two are mutated seeds.
        switch (cases % 4) {
            case 0:
                input = random_bytes(rng);
                break;
            case 1:
                input = random_tokens(rng);
                break;
            default:
                input = mutate(seeds[cases % seeds.size()], rng);
                break;
        }
        bytes += input.size();
        if (check(input, cases)) ++accepted;
        ++cases;
    }
    // The mutations must also have produced documents that read, or the decoding was never reached.
    EXPECT_GT(accepted, 0u);
}

TEST(StoreFuzz, HostileShapesGiveAPositionedError) {
    // The NUL entry passes its length of 25 explicitly, 16 for the object, 1 for the NUL and 8 for
    // the word after it; otherwise the string would end at the NUL.
    const std::vector<std::string> cases = {
        std::string(200000, '['),
        std::string(200000, '{'),
        "{\"workspaces\": " + std::string(100000, '[') + std::string(100000, ']') + "}",
        std::string(1 << 20, ' '),
        "{\"paneCwds\": {\"p\": \"" + std::string(1 << 20, 'a'),
        std::string("{\"settings\": {}}\0trailing", 25),
        "\xef\xbb\xbf{}",
        "",
    };
    // The list position serves as the case number, so case 5 in a failure is the entry with the
    // NUL.
    for (std::size_t i = 0; i < cases.size(); ++i) check(cases[i], i);
}

}  // namespace
}  // namespace korvid
