#include "model/json_tree.h"

#include <iterator>
#include <nlohmann/json.hpp>

namespace korvid::json {

namespace {

// A char iterator that publishes how far the lexer has read, so that each SAX
// event can be given a byte offset.
class CountingIterator {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    CountingIterator() = default;
    CountingIterator(const char* p, const char* base, std::size_t* read) : p_(p), base_(base), read_(read) {}

    reference operator*() const { return *p_; }
    CountingIterator& operator++() {
        ++p_;
        if (read_) *read_ = static_cast<std::size_t>(p_ - base_);
        return *this;
    }
    CountingIterator operator++(int) {
        CountingIterator old = *this;
        ++*this;
        return old;
    }
    bool operator==(const CountingIterator& o) const { return p_ == o.p_; }

private:
    const char* p_ = nullptr;
    const char* base_ = nullptr;
    std::size_t* read_ = nullptr;
};

class TreeBuilder : public nlohmann::json_sax<nlohmann::json> {
public:
    TreeBuilder(Value& root, ParseError& error, const std::size_t& read) : root_(root), error_(error), read_(read) {}

    bool null() override { return add(Value{}); }
    bool boolean(bool b) override {
        Value v;
        v.kind = Value::Kind::Bool;
        v.boolean = b;
        return add(std::move(v));
    }
    bool number_integer(number_integer_t n) override {
        Value v;
        v.kind = Value::Kind::Negative;  // the lexer gives signed integers only for a leading '-'
        v.negative_value = n;
        return add(std::move(v));
    }
    bool number_unsigned(number_unsigned_t n) override {
        Value v;
        v.kind = Value::Kind::Unsigned;
        v.unsigned_value = n;
        return add(std::move(v));
    }
    bool number_float(number_float_t f, const string_t& text) override {
        Value v;
        v.kind = Value::Kind::Float;
        v.float_value = f;
        v.text = text;
        return add(std::move(v));
    }
    bool string(string_t& s) override {
        Value v;
        v.kind = Value::Kind::String;
        v.text = std::move(s);
        return add(std::move(v));
    }
    bool binary(binary_t&) override { return fail("binary values are not JSON"); }
    bool start_object(std::size_t) override { return open(Value::Kind::Object); }
    bool key(string_t& k) override {
        pending_key_ = std::move(k);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(Value::Kind::Array); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) override {
        // nlohmann's text reads "[json.exception.kind.N] parse error at line L, column C: reason"
        // or "[json.exception.kind.N] reason"; keep the reason, the caller adds the position.
        std::string reason = ex.what();
        if (auto bracket = reason.find("] "); reason.starts_with('[') && bracket != std::string::npos)
            reason.erase(0, bracket + 2);
        if (reason.starts_with("parse error")) {
            if (auto colon = reason.find(": "); colon != std::string::npos) reason.erase(0, colon + 2);
        }
        // Any error once the root value is whole is text after it. The reader's own
        // words say "unexpected end of input" for a document cut short, which must
        // not be mistaken for its "expected end of input" after the root.
        if (root_complete()) reason = "trailing characters";
        error_.message = reason;
        // nlohmann counts the offending character as read; point at it.
        error_.offset = position > 0 ? position - 1 : 0;
        return false;
    }

private:
    // The root value has been read to its end (a scalar, or a closed container).
    bool root_complete() const { return has_root_ && stack_.empty(); }

    bool fail(std::string message) {
        error_.message = std::move(message);
        error_.offset = read_;
        return false;
    }

    // Places `v` as the root, the next array element or the pending object member.
    Value* place(Value v) {
        v.offset = read_ > 0 ? read_ - 1 : 0;
        if (stack_.empty()) {
            has_root_ = true;
            root_ = std::move(v);
            return &root_;
        }
        Value& parent = *stack_.back();
        if (parent.kind == Value::Kind::Array) {
            parent.items.push_back(std::move(v));
            return &parent.items.back();
        }
        parent.members.emplace_back(std::move(pending_key_), std::move(v));
        return &parent.members.back().second;
    }

    bool add(Value v) {
        place(std::move(v));
        return true;
    }

    bool open(Value::Kind kind) {
        if (stack_.size() >= kMaxDepth) return fail("nesting deeper than " + std::to_string(kMaxDepth) + " levels");
        Value v;
        v.kind = kind;
        // Children are appended to the innermost open container only, so
        // pointers into the tree stay valid while that container grows.
        stack_.push_back(place(std::move(v)));
        return true;
    }

    bool close() {
        stack_.back()->end_offset = read_ > 0 ? read_ - 1 : 0;
        stack_.pop_back();
        return true;
    }

    Value& root_;
    ParseError& error_;
    const std::size_t& read_;
    std::vector<Value*> stack_;
    std::string pending_key_;
    bool has_root_ = false;
};

}  // namespace

bool parse(std::string_view bytes, Value& out, ParseError& error) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        error = {"a byte-order mark is not allowed before the document", 0};
        return false;
    }
    std::size_t read = 0;
    out = Value{};
    TreeBuilder builder(out, error, read);
    const char* base = bytes.data();
    CountingIterator first(base, base, &read), last(base + bytes.size(), base, nullptr);
    const bool whole =
        nlohmann::json::sax_parse(first, last, &builder, nlohmann::json::input_format_t::json, true, false);
    // The JSON reader takes a NUL byte for the end of the input, so "{}" followed by
    // NULs (a file cut short by a crash and padded by the file system) would read
    // as whole. No JSON text holds a raw NUL: it is refused where it stands, unless
    // the reader found a fault before it (the first fault is the one to report).
    if (const std::size_t nul = bytes.find('\0'); nul != std::string_view::npos) {
        if (whole || error.offset >= nul) {
            out = Value{};
            error = {"a NUL byte is not allowed in the document", nul};
        }
        return false;
    }
    return whole;
}

std::pair<std::size_t, std::size_t> line_column(std::string_view bytes, std::size_t offset) {
    offset = std::min(offset, bytes.size());
    std::size_t line = 1, line_start = 0;
    for (std::size_t i = 0; i < offset; ++i) {
        if (bytes[i] == '\n') {
            ++line;
            line_start = i + 1;
        }
    }
    return {line, offset - line_start + 1};
}

}  // namespace korvid::json
