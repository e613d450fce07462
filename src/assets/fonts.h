#pragma once
// The Geist Mono faces embedded in the executable and their registration with
// Qt's font database at start-up.

#include <QByteArray>
#include <functional>
#include <iosfwd>
#include <string_view>
#include <vector>

#include "core/error.h"

namespace korvid {

struct FontFace {
    std::string_view name;  // "Geist Mono Regular", ...
    QByteArray data;        // the TrueType file, pointing into the executable (no copy)
};

// The family name the terminal asks for when the bundled font is chosen.
inline constexpr std::string_view kBundledFontFamily = "Geist Mono";

inline constexpr std::size_t kBundledFaceCount = 3;

// The three faces in the order Regular, Bold, Italic. A face missing from the
// embedded data (a broken build) is left out.
std::vector<FontFace> bundled_font_faces();

// Adds the faces to the text system in one go; fails on the first face it refuses.
using FontAdder = std::function<Status(const std::vector<FontFace>&)>;

// The default adder: QFontDatabase::addApplicationFontFromData, face by face.
Status add_application_fonts(const std::vector<FontFace>& faces);

// Hands the bundled faces to `add`. A refusal is reported as one line on `err`
// ("could not load the bundled font: ...") and start-up goes on without the font.
// Returns whether the fonts were accepted.
bool register_fonts(const FontAdder& add = add_application_fonts);
bool register_fonts(const FontAdder& add, std::ostream& err);

}  // namespace korvid
