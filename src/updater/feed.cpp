/*
 * Fetches the update feed, turns its JSON into a Feed and decides whether it offers something
 * newer than the running version. check_for_update runs the whole path: feed_address, http_get,
 * parse_feed, is_newer_version, choose_file and file_address. Parsing has two stages: json::parse
 * builds a tree, then read_record walks it using tables of fields. The readers throw FeedError
 * with a byte offset, and parse_feed catches it and converts the offset to a line and column, so
 * the exception stays inside this code.
 */
#include "updater/feed.h"

#include <QString>
#include <charconv>
#include <chrono>
#include <cstdlib>

#include "model/json_tree.h"
#include "updater/build_settings.h"
#include "updater/http_client.h"

namespace korvid::updater {

namespace {

using json::Value;
using Kind = Value::Kind;

// A reading error and the byte offset it points at.
struct FeedError {
    std::string message;
    std::size_t offset;
};

// Words the value that was found for the "invalid type" message, quoting scalars but naming arrays
// and objects only by their kind.
std::string describe(const Value& v) {
    switch (v.kind) {
        case Kind::Null:
            return "null";
        case Kind::Bool:
            return v.boolean ? "boolean `true`" : "boolean `false`";
        case Kind::Unsigned:
            return "integer `" + std::to_string(v.unsigned_value) + "`";
        case Kind::Negative:
            return "integer `" + std::to_string(v.negative_value) + "`";
        case Kind::Float:
            return "floating point `" + v.text + "`";
        case Kind::String:
            return "string \"" + v.text + "\"";
        case Kind::Array:
            return "sequence";
        case Kind::Object:
            return "map";
    }
    return "value";
}

// Never returns, which lets read_text go on to use the value and read_record end without a return
// statement.
[[noreturn]] void invalid_type(const Value& v, const std::string& expected) {
    throw FeedError{"invalid type: " + describe(v) + ", expected " + expected, v.offset};
}

std::string read_text(const Value& v) {
    if (v.kind != Kind::String) invalid_type(v, "a string");
    return v.text;
}

// One field of a record: its key, whether it must be given, and how it is read.
template <class Record>
struct Field {
    const char* key;
    bool required;
    // A plain function pointer, so the lambdas in the tables below cannot capture anything; they
    // get the record to fill as an argument.
    void (*read)(const Value&, Record&);
};

// Reads a record given as an object (keys in any order, unknown ones ignored,
// repeats refused) or as an array of its values in field order, where only
// trailing fields that have defaults may be left off.
template <class Record, std::size_t N>
Record read_record(const Value& v, const char* name, const Field<Record> (&fields)[N]) {
    Record out;
    if (v.kind == Kind::Object) {
        bool seen[N] = {};
        for (const auto& [key, value] : v.members) {
            for (std::size_t i = 0; i < N; ++i) {
                if (key != fields[i].key) continue;
                // The check comes before the read, so each reader runs at most once per record;
                // the "files" reader relies on this, as it appends to the list.
                if (seen[i]) throw FeedError{"duplicate field `" + key + "`", value.offset};
                seen[i] = true;
                fields[i].read(value, out);
            }
        }
        for (std::size_t i = 0; i < N; ++i)
            if (fields[i].required && !seen[i])
                throw FeedError{std::string("missing field `") + fields[i].key + "`", v.end_offset};
        return out;
    }
    if (v.kind == Kind::Array) {
        for (std::size_t i = 0; i < N; ++i) {
            if (i < v.items.size()) {
                fields[i].read(v.items[i], out);
            } else if (fields[i].required) {
                // The length in the message is the index of the missing field: a file given as
                // ["a"] has no sha512 at index 1 and yields "invalid length 1, expected struct
                // FeedFile with 3 elements".
                throw FeedError{"invalid length " + std::to_string(i) + ", expected struct " + name +
                                    " with " + std::to_string(N) + " elements",
                                v.end_offset};
            }
        }
        if (v.items.size() > N) throw FeedError{"trailing characters", v.items[N].offset};
        return out;
    }
    invalid_type(v, std::string("struct ") + name);
}

// The order of the entries is part of the format, because a record given as an array is matched to
// them by position. Moving an entry, or adding one before the end, changes how such feeds are
// read.
const Field<FeedFile> kFeedFileFields[] = {
    {"url", true, [](const Value& v, FeedFile& r) { r.url = read_text(v); }},
    {"sha512", true, [](const Value& v, FeedFile& r) { r.sha512 = read_text(v); }},
    {"arch", false, [](const Value& v, FeedFile& r) { r.arch = read_text(v); }},
};

const Field<Feed> kFeedFields[] = {
    {"version", true, [](const Value& v, Feed& r) { r.version = read_text(v); }},
    {"notes", false, [](const Value& v, Feed& r) { r.notes = read_text(v); }},
    {"files", true,
     [](const Value& v, Feed& r) {
         if (v.kind != Kind::Array) invalid_type(v, "a sequence");
         for (const Value& item : v.items) r.files.push_back(read_record(item, "FeedFile", kFeedFileFields));
     }},
};

Error positioned(std::string_view bytes, const std::string& message, std::size_t offset) {
    auto [line, column] = json::line_column(bytes, offset);
    return Error(message + " at line " + std::to_string(line) + " column " + std::to_string(column));
}

// The numbers of a version: the text before the first "-", split on ".";
// a part that is not a decimal number that fits 64 bits reads as 0.
std::vector<std::uint64_t> version_parts(std::string_view version) {
    // For example "1.10.0-beta.2" gives {1, 10, 0}, "1.x.3" gives {1, 0, 3}, and an empty text
    // gives {0}, so the result always has at least one part.
    version = version.substr(0, version.find('-'));
    std::vector<std::uint64_t> parts;
    for (;;) {
        const std::size_t dot = version.find('.');
        std::string_view part = version.substr(0, dot);
        // from_chars does not accept a leading "+", so one is removed here and "+5" reads as 5.
        if (part.starts_with('+')) part.remove_prefix(1);
        std::uint64_t n = 0;
        const char* end = part.data() + part.size();
        auto [ptr, ec] = std::from_chars(part.data(), end, n);
        // ptr must have reached the end of the part, otherwise "3a" would count as 3. A number too
        // large for 64 bits sets ec and so counts as 0.
        parts.push_back(!part.empty() && ec == std::errc() && ptr == end ? n : 0);
        if (dot == std::string_view::npos) break;
        version.remove_prefix(dot + 1);
    }
    return parts;
}

}  // namespace

Result<Feed> parse_feed(std::string_view bytes) {
    Value root;
    json::ParseError syntax;
    // Syntax errors and the field errors below both go through positioned, so they have the same
    // form.
    if (!json::parse(bytes, root, syntax)) return positioned(bytes, syntax.message, syntax.offset);
    try {
        return read_record(root, "Feed", kFeedFields);
    } catch (const FeedError& e) {
        return positioned(bytes, e.message, e.offset);
    }
}

bool is_newer_version(std::string_view candidate, std::string_view current) {
    std::vector<std::uint64_t> a = version_parts(candidate), b = version_parts(current);
    // The shorter list is padded with zeros, so "1.2" and "1.2.0" are equal. Parts compare as
    // numbers from the left: "0.10.0" is newer than "0.9.5". Equal versions give false, and so
    // does "1.0.0" against "1.0.0-rc1", since the suffix is not counted.
    const std::size_t n = std::max(a.size(), b.size());
    a.resize(n, 0);
    b.resize(n, 0);
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return a[i] > b[i];
    return false;
}

// The result points into the given list, so it is valid only while that list lives and is not
// changed.
const FeedFile* choose_file(const std::vector<FeedFile>& files) {
    for (const FeedFile& f : files)
        if (f.arch == "x64") return &f;
    return files.empty() ? nullptr : &files.front();
}

std::string trim_base(std::string_view base) {
    while (base.ends_with('/')) base.remove_suffix(1);
    return std::string(base);
}

std::string feed_address(std::string_view base, std::int64_t seconds) {
    // The seconds make the address differ from one check to the next, so a cache that goes by the
    // full address has no earlier copy to answer with. A base of "B//" and 7 seconds give
    // "B/latest-linux.json?t=7".
    return trim_base(base) + "/latest-linux.json?t=" + std::to_string(seconds);
}

std::string file_address(std::string_view base, std::string_view url) {
    if (url.starts_with("http")) return std::string(url);
    return trim_base(base) + "/" + std::string(url);
}

std::optional<std::string> given_update_base_url() {
    if (const char* raw = std::getenv("KORVID_UPDATE_URL")) {
        const QByteArray bytes(raw);
        // Decoding replaces invalid bytes, so encoding again gives the same bytes only for valid
        // UTF-8. A variable that is set but empty passes too and hides the built-in address.
        if (QString::fromUtf8(bytes).toUtf8() == bytes) return std::string(raw);  // valid UTF-8
    }
    std::string built_in = built_in_feed_url();
    if (built_in.empty()) return std::nullopt;
    return built_in;
}

std::string update_base_url() {
    // Here "no address" and "an empty address" become the same empty string; a caller that must
    // tell them apart needs given_update_base_url.
    return given_update_base_url().value_or(std::string());
}

Error no_update_address_error() {
    return Error(
               "give one with the KORVID_UPDATE_FEED_URL build setting or the KORVID_UPDATE_URL environment "
               "variable (see the README)")
        .context("this build has no update address");
}

// There are three outcomes: an error, an empty optional when nothing newer is offered, or the
// update to download.
UpdateCheckResult check_for_update(const std::string& base, const CheckOptions& options) {
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    if (since_epoch.count() < 0) return Error("the system clock is set before 1970");
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count();

    HttpOptions http;
    http.total_timeout_ms = options.timeout_ms;
    http.max_body_bytes = options.max_body_bytes;
    http.cancel = options.cancel;
    std::string body;
    auto failure = http_get(
        feed_address(base, seconds), http, [](const HttpResponse&) { return Status(); },
        [&body](std::string_view piece) {
            body.append(piece);
            return Status();
        });
    if (failure) {
        // Only a failure before the final response began is put down to reaching the server; later
        // ones, such as a body over the limit, keep their own text.
        if (failure->stage == HttpFailure::Stage::Request)
            return std::move(failure->error).context("could not reach the update server");
        return std::move(failure->error);
    }

    auto feed = parse_feed(body);
    if (!feed) return feed.error().context("the update feed is not readable");

    const std::string own = options.own_version.empty() ? own_version() : options.own_version;
    // The version is compared before a file is chosen, so a feed without files is an error only
    // when it announces a newer version.
    if (!is_newer_version(feed->version, own)) return std::optional<UpdateInfo>();

    const FeedFile* file = choose_file(feed->files);
    if (!file) return Error("the update feed has no file for this computer");
    return std::optional<UpdateInfo>(
        UpdateInfo{feed->version, feed->notes, file_address(base, file->url), file->sha512});
}

}  // namespace korvid::updater
