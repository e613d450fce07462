#pragma once
// Scrollback history: rows that left the top of the primary screen, packed one
// after another into large blocks (trailing blanks dropped, one style record per
// run of equal style, one byte per character on rows without non-ASCII text).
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

// Read access to one packed history line.
class LineView {
public:
    struct Header {
        uint16_t chars;
        uint16_t runs;
        uint16_t extras;  // bytes of the extras section
        uint8_t bits;     // WRAPPED, NARROW
        uint8_t reserved;
    };
    static constexpr uint8_t WRAPPED = 1;
    static constexpr uint8_t NARROW = 2;  // characters stored as single bytes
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
    const StyleRun* runs() const { return reinterpret_cast<const StyleRun*>(p_ + sizeof(Header)); }
    uint32_t run_count() const { return header().runs; }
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
    const Header& header() const { return *reinterpret_cast<const Header*>(p_); }
    const uint8_t* chars_begin() const { return p_ + sizeof(Header) + header().runs * sizeof(StyleRun); }
    const uint8_t* extras_begin() const {  // 4-byte aligned after the characters
        size_t head = sizeof(Header) + header().runs * sizeof(StyleRun) +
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
