/*
 * Finds the link under the pointer of a terminal grid and tells whether a click may open it. A
 * lookup starts at the cell: if it carries a hyperlink, that settles the answer, otherwise the
 * wrapped rows around it are flattened into one run of characters and searched for a URL. The text
 * search knows nothing of the grid; it works on indexes, which are mapped back to grid points
 * through a list built along with the characters. Both ways share one test for openable schemes,
 * which rejects a hyperlink outright but merely marks a text URL.
 */
#include "terminal-view/input/links.h"

#include <QChar>
#include <QString>
#include <algorithm>
#include <array>
#include <vector>

namespace korvid {

namespace {

// Entries must be lower-case, since the comparison lowers the text and not the prefix. The list is
// wider than what is_openable_uri accepts: ftp and file URLs are found here but refused there.
constexpr std::array<std::u32string_view, 5> kSchemes = {U"https://", U"http://", U"ftp://", U"file://",
                                                         U"mailto:"};

char32_t ascii_lower(char32_t c) {
    return (c >= U'A' && c <= U'Z') ? c + 32 : c;
}

bool starts_with_ignoring_case(std::u32string_view s, size_t at, std::u32string_view prefix) {
    // `at` must not lie beyond the end of `s`, or the unsigned subtraction wraps round and the
    // length check passes.
    if (s.size() - at < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (ascii_lower(s[at + i]) != prefix[i]) return false;
    }
    return true;
}

bool is_letter_or_digit(char32_t c) {
    if (c < 0x80) return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9');
    return QChar::isLetterOrNumber(c);
}

bool is_stop_char(char32_t c) {
    if (c <= 0x20 || (c >= 0x7f && c <= 0xa0)) return true;  // controls, space, U+0085, U+00A0
    switch (c) {
        case U'"':
        case U'<':
        case U'>':
        case U'`':
        case 0x1680:
        case 0x2028:
        case 0x2029:
        case 0x202f:
        case 0x205f:
        case 0x3000:
            return true;
        default:
            return c >= 0x2000 && c <= 0x200a;
    }
}

bool is_trailing_punctuation(char32_t c) {
    return std::u32string_view(U"!',.:;?").find(c) != std::u32string_view::npos;
}

// Scheme length at `at`, and whether the URL is a bare "www." one; 0 when none starts here.
size_t scheme_length(std::u32string_view s, size_t at, bool& www) {
    www = false;
    for (auto scheme : kSchemes) {
        if (starts_with_ignoring_case(s, at, scheme)) return scheme.size();
    }
    if (starts_with_ignoring_case(s, at, U"www.") && at + 4 < s.size() && is_letter_or_digit(s[at + 4])) {
        www = true;
        return 4;
    }
    return 0;
}

// One past the URL's last character after trailing punctuation and unbalanced closing
// brackets are trimmed; `start + scheme` when nothing is left beyond the scheme.
size_t trim_url_end(std::u32string_view s, size_t start, size_t scheme, size_t end) {
    int open[3] = {0, 0, 0}, close[3] = {0, 0, 0};
    constexpr std::u32string_view kOpen = U"([{", kClose = U")]}";
    for (size_t i = start; i < end; ++i) {
        if (auto k = kOpen.find(s[i]); k != kOpen.npos) ++open[k];
        if (auto k = kClose.find(s[i]); k != kClose.npos) ++close[k];
    }
    while (end > start + scheme) {
        const char32_t c = s[end - 1];
        if (is_trailing_punctuation(c)) {
            --end;
            continue;
        }
        const auto k = kClose.find(c);
        if (k == kClose.npos || open[k] >= close[k]) break;
        --close[k];
        --end;
    }
    return end;
}

}  // namespace

bool is_openable_uri(std::string_view uri) {
    for (std::string_view prefix : {"http://", "https://", "mailto:"}) {
        if (uri.size() < prefix.size()) continue;
        bool same = true;
        for (size_t i = 0; i < prefix.size() && same; ++i) {
            char c = uri[i];
            if (c >= 'A' && c <= 'Z') c = char(c + 32);
            same = c == prefix[i];
        }
        if (same) return true;
    }
    return false;
}

std::optional<TextUrl> find_text_url(std::u32string_view s, size_t pointer) {
    size_t e = 0;
    while (e < s.size()) {
        if (e > 0 && is_letter_or_digit(s[e - 1])) {
            ++e;
            continue;
        }
        bool www = false;
        const size_t k = scheme_length(s, e, www);
        if (k == 0 || e + k >= s.size()) {
            ++e;
            continue;
        }
        size_t end = e + k;
        while (end < s.size() && !is_stop_char(s[end])) ++end;
        end = trim_url_end(s, e, k, end);
        if (end == e + k) {
            ++e;
            continue;
        }
        if (pointer >= e && pointer < end) {
            const std::u32string_view url = s.substr(e, end - e);
            std::string text = www ? "https://" : "";
            text += QString::fromUcs4(url.data(), qsizetype(url.size())).toStdString();
            return TextUrl{std::move(text), e, end - 1};
        }
        e = end;
    }
    return std::nullopt;
}

namespace {

constexpr int32_t kMaxWrappedRows = 8;  // rows looked at above and below the pointer's row

std::optional<std::string_view> hyperlink_uri(const vt::Emulator& grid, int32_t line, uint32_t column) {
    const vt::Cell cell = grid.cell({line, column});
    if (cell.link == 0) return std::nullopt;
    const auto link = grid.hyperlink(cell.link);
    if (!link) return std::nullopt;
    return link->uri;
}

std::optional<LinkAt> hyperlink_at(const vt::Emulator& grid, uint32_t column, int32_t line,
                                   std::string_view uri) {
    // A refusal here ends the lookup: link_at does not fall back to the text search for a cell
    // that has a hyperlink.
    if (!is_openable_uri(uri)) return std::nullopt;
    // The range grows by comparing URIs, not link numbers, so touching links with the same URI
    // become one. Testing `left > 0` first keeps the unsigned column from wrapping.
    uint32_t left = column, right = column;
    while (left > 0 && same_hyperlink_at(grid, line, left - 1, uri)) --left;
    while (right + 1 < grid.columns() && same_hyperlink_at(grid, line, right + 1, uri)) ++right;
    return LinkAt{std::string(uri), {line, left}, {line, right}, true};
}

// Both lists grow in step, so an index found in `chars` is valid in `points`.
struct LineText {
    std::u32string chars;
    std::vector<vt::Point> points;  // grid point of each character
};

// The characters of the logical line around `line`, spacers skipped.
LineText logical_line(const vt::Emulator& grid, int32_t line) {
    // History rows have negative numbers and the screen starts at 0: 100 rows of history and 24 on
    // the screen give -100 to 23.
    const int32_t oldest = -int32_t(grid.history_size());
    const int32_t last = int32_t(grid.screen_lines()) - 1;
    int32_t top = line;
    while (top > oldest && line - top < kMaxWrappedRows && grid.is_wrapped(top - 1)) --top;
    int32_t bottom = line;
    while (bottom < last && bottom - line < kMaxWrappedRows && grid.is_wrapped(bottom)) ++bottom;

    LineText text;
    std::vector<vt::Cell> row;
    for (int32_t l = top; l <= bottom; ++l) {
        grid.read_line(l, row);
        for (uint32_t c = 0; c < row.size(); ++c) {
            if (row[c].flags & (vt::flags::WIDE_CHAR_SPACER | vt::flags::LEADING_WIDE_CHAR_SPACER)) continue;
            // An empty cell becomes a space, which ends a URL; dropping it would join the texts on
            // either side.
            text.chars.push_back(row[c].ch == 0 ? U' ' : row[c].ch);
            text.points.push_back({l, c});
        }
    }
    return text;
}

}  // namespace

bool same_hyperlink_at(const vt::Emulator& grid, int32_t line, uint32_t column, std::string_view uri) {
    const auto other = hyperlink_uri(grid, line, column);
    return other && *other == uri;
}

std::optional<LinkAt> link_at(const vt::Emulator& grid, uint32_t column, int32_t line) {
    if (column >= grid.columns()) return std::nullopt;  // also covers a grid without columns
    if (const auto uri = hyperlink_uri(grid, line, column)) return hyperlink_at(grid, column, line, *uri);

    const LineText text = logical_line(grid, line);
    auto find_index = [&](vt::Point p) -> std::optional<size_t> {
        const auto it = std::find(text.points.begin(), text.points.end(), p);
        if (it == text.points.end()) return std::nullopt;
        return size_t(it - text.points.begin());
    };
    auto index = find_index({line, column});
    if (!index && column > 0) index = find_index({line, column - 1});  // right half of a wide character
    if (!index) return std::nullopt;

    auto url = find_text_url(text.chars, *index);
    if (!url) return std::nullopt;
    // Must be worked out before the next line moves the text away.
    const bool openable = is_openable_uri(url->text);
    return LinkAt{std::move(url->text), text.points[url->first], text.points[url->last], openable};
}

}  // namespace korvid
