#pragma once
// A JSON document read through nlohmann/json's SAX interface into a plain tree
// that keeps what nlohmann's own DOM loses: repeated object keys (in order),
// the kind of every number as written (unsigned, negative, with fraction or
// exponent) and the byte offset of every value, for error positions.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvid::json {

struct Value {
    enum class Kind : std::uint8_t { Null, Bool, Unsigned, Negative, Float, String, Array, Object };

    Kind kind = Kind::Null;
    bool boolean = false;
    std::uint64_t unsigned_value = 0;
    std::int64_t negative_value = 0;
    double float_value = 0;
    std::string text;  // a string's value, or a float's text as written
    std::vector<Value> items;
    std::vector<std::pair<std::string, Value>> members;  // in document order, repeats kept
    std::size_t offset = 0;      // where the value was read (for objects and arrays: their start)
    std::size_t end_offset = 0;  // objects and arrays: where they ended
};

struct ParseError {
    std::string message;
    std::size_t offset = 0;
};

// Deeper documents are refused: nothing korvid writes nests beyond a few
// levels, and the limit keeps a hostile file from exhausting the stack.
inline constexpr std::size_t kMaxDepth = 512;

// Parses `bytes` as exactly one JSON value followed only by white space.
// A byte-order mark is refused. On failure `error` is set and false returned.
bool parse(std::string_view bytes, Value& out, ParseError& error);

// 1-based line and column of a byte offset.
std::pair<std::size_t, std::size_t> line_column(std::string_view bytes, std::size_t offset);

}  // namespace korvid::json
