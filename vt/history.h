#pragma once
// Scrollback history: rows that left the top of the primary screen, packed one
// after another into large blocks (trailing blanks dropped, one 12-byte style
// record per run of equal style, one byte per character on rows without non-ASCII
// text).
// Blocks are freed as their oldest lines drop out.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "vt/grid.h"

namespace vt {

struct StyleRun {
    uint16_t start;  // first column of the run
    uint16_t flags;  // cell flags without WRAPLINE and the wide-character halves
    ColorRef fg;
    ColorRef bg;
    uint32_t link;
};

// A colour reference in one 32-bit word, as packed style runs store it: the kind
// in bits 24..25, below it the named or indexed number or the RGB bytes.
inline uint32_t pack_color(const ColorRef& c) {
    const uint32_t kind = static_cast<uint32_t>(c.kind);
    // Both forms computed and one kept by a mask: the kind varies from run to run.
    const uint32_t rgb = uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b;
    const uint32_t is_rgb = 0u - static_cast<uint32_t>(c.kind == ColorRef::Kind::Rgb);
    return kind << 24 | (rgb & is_rgb) | (c.index & ~is_rgb);
}
inline ColorRef unpack_color(uint32_t v) {
    const auto kind = static_cast<ColorRef::Kind>(v >> 24);
    if (kind == ColorRef::Kind::Rgb)
        return ColorRef::make_rgb(static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v));
    return {kind, 0, 0, 0, static_cast<uint16_t>(v)};
}

// Read access to one packed history line.
class LineView {
public:
    struct Header {
        uint16_t chars;
        uint16_t runs;
        uint16_t extras;  // bytes of the extras section
        uint8_t bits;     // WRAPPED, NARROW, LINKS
        uint8_t reserved;
    };
    static constexpr uint8_t WRAPPED = 1;
    static constexpr uint8_t NARROW = 2;  // characters stored as single bytes
    static constexpr uint8_t LINKS = 4;   // runs carry a hyperlink id (16 bytes each instead of 12)
    // A stored run: start and flags (2 bytes each), packed fg and bg (4 bytes each), then
    // the hyperlink id (4 bytes) on lines with LINKS.
    static constexpr size_t RUN_BYTES = 12;
    static constexpr size_t LINK_RUN_BYTES = 16;
    // A 4-byte character also marks the halves of a wide character.
    static constexpr char32_t CHAR_MASK = 0x1FFFFF;
    static constexpr char32_t WIDE_BIT = 1u << 30;
    static constexpr char32_t SPACER_BIT = 1u << 29;

    explicit LineView(const uint8_t* data) : p_(data) {}

    bool wrapped() const { return header().bits & WRAPPED; }
    bool narrow() const { return header().bits & NARROW; }
    // The characters of a narrow line, one byte each.
    const uint8_t* narrow_chars() const { return chars_begin(); }
    uint32_t size() const { return header().chars; }  // stored cells; the rest are blank
    char32_t ch(uint32_t i) const;
    uint16_t wide_flags(uint32_t i) const;  // WIDE_CHAR / WIDE_CHAR_SPACER of stored cell i
    uint32_t run_count() const { return header().runs; }
    uint16_t run_start(uint32_t k) const { return read16(run_at(k)); }
    uint16_t run_flags(uint32_t k) const { return read16(run_at(k) + 2); }
    StyleRun run(uint32_t k) const;
    Cell cell(uint32_t column, uint32_t columns) const;
    // Expands into `out` with `columns` cells (blank padding, WRAPLINE on the last cell).
    void expand(uint32_t columns, Row& out) const;

private:
    // Calls f(column, UTF-32 bytes, length) for each cell's stored marks.
    template <typename F>
    void for_each_extra(F&& f) const {
        const uint8_t* e = extras_begin();
        const uint8_t* end = e + header().extras;
        while (e < end) {
            uint16_t col, len;
            std::memcpy(&col, e, 2);
            std::memcpy(&len, e + 2, 2);
            f(col, e + 4, len);
            e += 4 + len * 4;
        }
    }
    static uint16_t read16(const uint8_t* p) {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    const Header& header() const { return *reinterpret_cast<const Header*>(p_); }
    size_t run_bytes() const { return (header().bits & LINKS) ? LINK_RUN_BYTES : RUN_BYTES; }
    const uint8_t* run_at(uint32_t k) const { return p_ + sizeof(Header) + k * run_bytes(); }
    const uint8_t* chars_begin() const { return p_ + sizeof(Header) + header().runs * run_bytes(); }
    const uint8_t* extras_begin() const {  // 4-byte aligned after the characters
        size_t head = sizeof(Header) + header().runs * run_bytes() +
                      header().chars * ((header().bits & NARROW) ? 1u : 4u);
        return p_ + ((head + 3) & ~size_t{3});
    }
    const uint8_t* p_;
};

class History {
public:
    explicit History(size_t limit) : limit_(limit) {}

    size_t size() const { return lines_.size(); }
    size_t limit() const { return limit_; }
    // Returns how many lines were dropped at the old end (0 or 1).
    size_t push(const Row& row);
    // index 0 is the newest line (grid line -1).
    LineView at(size_t index) const {
        const LineRef& r = lines_[lines_.size() - 1 - index];
        return LineView(blocks_[r.block - first_block_].data.get() + r.offset);
    }
    // Removes the newest line, expanded into `out`.
    void pop_newest(uint32_t columns, Row& out);
    void set_limit(size_t limit);
    void clear();
    size_t bytes() const;  // bytes of packed lines plus the line index

private:
    struct Block {
        std::unique_ptr<uint8_t[]> data;
        size_t capacity = 0;
        size_t used = 0;
    };
    struct LineRef {
        uint32_t block;  // sequence number of the block
        uint32_t offset;
    };
    void drop_oldest();
    uint8_t* reserve(size_t bytes, LineRef& ref);

    size_t limit_;
    std::deque<Block> blocks_;
    Block spare_;  // a freed block kept for the next one needed
    uint32_t first_block_ = 0;  // sequence number of blocks_.front()
    std::deque<LineRef> lines_;
};

}  // namespace vt
