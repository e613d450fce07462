// Regular-expression search over logical lines (rows joined across WRAPLINE).
// Each logical line becomes one UTF-32 text (spacers skipped, never-written
// cells as spaces, trailing blanks of the last row left out); matches are mapped
// back to grid points through the rows' segments.
#define PCRE2_CODE_UNIT_WIDTH 32
#include <pcre2.h>

#include "vt/regex_code.h"
#include "vt/term.h"

namespace vt {
namespace {

// Where one row's characters sit in the logical line's text.
struct Segment {
    size_t text_start;
    int32_t line;
    int64_t points_start;  // -1: character k is column k - text_start (no wide characters or skipped cells)
};

class LineText {
public:
    std::u32string text;
    std::vector<Segment> segments;
    std::vector<uint32_t> columns;  // per character, for rows with skipped cells

    void clear() {
        text.clear();
        segments.clear();
        columns.clear();
    }
    // A row of single-byte characters (`stored` of them, then blanks up to `length`).
    void add_ascii(int32_t line, const uint8_t* chars, uint32_t stored, uint32_t length) {
        segments.push_back({text.size(), line, -1});
        size_t at = text.size();
        text.resize(at + length, U' ');
        char32_t* out = text.data() + at;
        for (uint32_t c = 0; c < stored; ++c) out[c] = chars[c] == 0 ? U' ' : chars[c];
    }
    // A row with wide characters: spacers are skipped.
    template <typename CellAt>
    void add_cells(int32_t line, uint32_t length, bool wrapped, uint32_t columns_total, CellAt&& cell_at) {
        segments.push_back({text.size(), line, static_cast<int64_t>(columns.size())});
        for (uint32_t c = 0; c < length; ++c) {
            uint16_t f = 0;
            char32_t ch = cell_at(c, f);
            if (f & flags::WIDE_CHAR_SPACER) continue;
            if ((f & flags::LEADING_WIDE_CHAR_SPACER) && wrapped && c + 1 == columns_total) continue;
            text.push_back(ch == 0 ? U' ' : ch);
            columns.push_back(c);
        }
    }
    Point point(size_t k) const {
        size_t s = segments.size() - 1;
        while (s > 0 && segments[s].text_start > k) --s;
        const Segment& seg = segments[s];
        size_t i = k - seg.text_start;
        if (seg.points_start < 0) return {seg.line, static_cast<uint32_t>(i)};
        return {seg.line, columns[static_cast<size_t>(seg.points_start) + i]};
    }
};

}  // namespace

std::vector<Match> Term::search(const Regex& regex, size_t max_matches) const {
    std::vector<Match> matches;
    const pcre2_code_32* code = regex.code().code;
    size_t jit_size = 0;
    pcre2_pattern_info_32(code, PCRE2_INFO_JITSIZE, &jit_size);
    pcre2_match_data_32* md = pcre2_match_data_create_from_pattern_32(code, nullptr);
    LineText lt;
    auto run = [&]() {
        const std::u32string& text = lt.text;
        size_t offset = 0;
        while (offset <= text.size() && matches.size() < max_matches) {
            auto subject = reinterpret_cast<PCRE2_SPTR32>(text.data());
            int rc = jit_size > 0 ? pcre2_jit_match_32(code, subject, text.size(), offset, 0, md, nullptr)
                                  : pcre2_match_32(code, subject, text.size(), offset, PCRE2_NO_UTF_CHECK, md,
                                                   nullptr);
            if (rc < 0) break;
            PCRE2_SIZE* ov = pcre2_get_ovector_pointer_32(md);
            size_t s = ov[0], e = ov[1];
            if (e > s) {
                Point end = lt.point(e - 1);
                if (end.column + 1 < cols_ && (cell(end).flags & flags::WIDE_CHAR)) ++end.column;
                matches.push_back({lt.point(s), end});
                offset = e;
            } else {
                offset = e + 1;  // an empty match: step over it
            }
        }
        lt.clear();
    };
    const int32_t top = -history_lines();
    for (int32_t line = top; line < static_cast<int32_t>(rows_) && matches.size() < max_matches; ++line) {
        bool wrapped;
        if (line < 0) {
            const LineView r = history_.at(static_cast<size_t>(-static_cast<int64_t>(line) - 1));
            wrapped = r.wrapped();
            const uint32_t stored = std::min(r.size(), cols_);
            const uint32_t len = wrapped ? cols_ : stored;
            if (r.narrow()) {
                // ASCII only: no wide characters, every cell is one character.
                lt.add_ascii(line, r.narrow_chars(), stored, len);
            } else {
                const uint32_t nruns = r.run_count();
                uint32_t run_index = 0;
                lt.add_cells(line, len, wrapped, cols_, [&](uint32_t c, uint16_t& f) -> char32_t {
                    if (c >= stored) return U' ';
                    while (run_index + 1 < nruns && r.run_start(run_index + 1) <= c) ++run_index;
                    f = r.run_flags(run_index) | r.wide_flags(c);
                    return r.ch(c);
                });
            }
        } else {
            const Row& r = (*grid_)[static_cast<uint32_t>(line)];
            wrapped = r.wrapped();
            lt.add_cells(line, wrapped ? cols_ : r.occupied(), wrapped, cols_, [&](uint32_t c, uint16_t& f) {
                f = r.cells[c].flags;
                return r.cells[c].ch;
            });
        }
        if (!wrapped || line + 1 == static_cast<int32_t>(rows_)) run();
    }
    pcre2_match_data_free_32(md);
    return matches;
}

}  // namespace vt
