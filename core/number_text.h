#pragma once
// Numbers as korvid writes them in its texts: digits with a point before the decimals and
// no grouping, whatever locale the user runs under. The C library's printf family and Qt's
// default QLocale follow LC_NUMERIC and LANG, which would give "12,3" under a German locale.

#include <string>

namespace korvid {

// value with exactly `decimals` digits after the point, rounded to nearest: fixed_text(12.345, 1)
// is "12.3", fixed_text(100, 0) is "100".
std::string fixed_text(double value, int decimals);

}  // namespace korvid
