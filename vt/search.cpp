// Regular-expression search over logical lines (rows joined across WRAPLINE).
#define PCRE2_CODE_UNIT_WIDTH 32
#include <pcre2.h>

#include "vt/regex_code.h"
#include "vt/term.h"

namespace vt {
namespace {

// Appends one row's characters and their grid points. Trailing blanks of a row
// that does not wrap are left out.
template <typename CharAt>
void append_row(int32_t line, uint32_t length, bool wrapped, uint32_t columns, CharAt&& char_at,
                std::u32string& text, std::vector<Point>& points) {
    uint32_t n = wrapped ? columns : length;
    for (uint32_t c = 0; c < n; ++c) {
        uint16_t f = 0;
        char32_t ch = char_at(c, f);
        if (f & flags::WIDE_CHAR_SPACER) continue;
        if ((f & flags::LEADING_WIDE_CHAR_SPACER) && wrapped && c + 1 == columns) continue;
        text.push_back(ch == 0 ? U' ' : ch);
        points.push_back({line, c});
    }
}

}  // namespace

std::vector<Match> Term::search(const Regex& regex, size_t max_matches) const {
    std::vector<Match> matches;
    const pcre2_code_32* code = regex.code().code;
    pcre2_match_data_32* md = pcre2_match_data_create_from_pattern_32(code, nullptr);
    std::u32string text;
    std::vector<Point> points;
    auto run = [&]() {
        size_t offset = 0;
        while (offset <= text.size() && matches.size() < max_matches) {
            int rc = pcre2_match_32(code, reinterpret_cast<PCRE2_SPTR32>(text.data()), text.size(), offset,
                                    PCRE2_NO_UTF_CHECK, md, nullptr);
            if (rc < 0) break;
            PCRE2_SIZE* ov = pcre2_get_ovector_pointer_32(md);
            size_t s = ov[0], e = ov[1];
            if (e > s) {
                Point end = points[e - 1];
                if (end.column + 1 < cols_ && (cell(end).flags & flags::WIDE_CHAR)) ++end.column;
                matches.push_back({points[s], end});
                offset = e;
            } else {
                offset = e + 1;  // an empty match: step over it
            }
        }
        text.clear();
        points.clear();
    };
    const int32_t top = -history_lines();
    for (int32_t line = top; line < static_cast<int32_t>(rows_) && matches.size() < max_matches; ++line) {
        bool wrapped;
        if (line < 0) {
            const LineView r = history_.at(static_cast<size_t>(-static_cast<int64_t>(line) - 1));
            wrapped = r.wrapped();
            const uint32_t len = std::min(r.size(), cols_);
            const StyleRun* runs = r.runs();
            const uint32_t nruns = r.run_count();
            uint32_t run_index = 0;
            append_row(line, len, wrapped, cols_,
                       [&](uint32_t c, uint16_t& f) -> char32_t {
                           if (c >= len) return U' ';
                           while (run_index + 1 < nruns && runs[run_index + 1].start <= c) ++run_index;
                           f = runs[run_index].flags;
                           return r.ch(c);
                       },
                       text, points);
        } else {
            const Row& r = (*grid_)[static_cast<uint32_t>(line)];
            wrapped = r.wrapped();
            append_row(line, r.occupied(), wrapped, cols_,
                       [&](uint32_t c, uint16_t& f) -> char32_t {
                           f = r.cells[c].flags;
                           return r.cells[c].ch;
                       },
                       text, points);
        }
        if (!wrapped || line + 1 == static_cast<int32_t>(rows_)) run();
    }
    pcre2_match_data_free_32(md);
    return matches;
}

}  // namespace vt
