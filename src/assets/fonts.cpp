/*
 * Gathers the embedded font faces and hands them to an adder supplied by the caller, with Qt's
 * font database as the default. A list that came out short counts as a failure before the adder
 * runs.
 */
#include "assets/fonts.h"

#include <QFontDatabase>
#include <iostream>
#include <string>

#include "assets/assets.h"

namespace korvid {

std::vector<FontFace> bundled_font_faces() {
    static constexpr std::pair<std::string_view, std::string_view> kFaces[] = {
        {"Geist Mono Regular", "fonts/GeistMono-Regular.ttf"},
        {"Geist Mono Bold", "fonts/GeistMono-Bold.ttf"},
        {"Geist Mono Italic", "fonts/GeistMono-Italic.ttf"},
    };
    std::vector<FontFace> faces;
    for (const auto& [name, path] : kFaces) {
        // A face that can't be found is skipped here without a message; the count check in
        // register_fonts turns the gap into an error.
        if (auto data = embedded_resource(path)) faces.push_back({name, *data});
    }
    return faces;
}

Status add_application_fonts(const std::vector<FontFace>& faces) {
    for (const FontFace& face : faces) {
        // A negative id means refusal. Faces added earlier in the loop stay registered.
        if (QFontDatabase::addApplicationFontFromData(face.data) < 0) {
            return Error("the font database refused " + std::string(face.name));
        }
    }
    return {};
}

bool register_fonts(const FontAdder& add) {
    return register_fonts(add, std::cerr);
}

bool register_fonts(const FontAdder& add, std::ostream& err) {
    std::vector<FontFace> faces = bundled_font_faces();
    Status status = faces.size() == kBundledFaceCount
                        ? add(faces)
                        : Status(Error("the font files are missing from the program"));
    if (status.ok()) return true;
    err << "could not load the bundled font: " << status.error().format_chain() << '\n';
    err.flush();
    return false;
}

}  // namespace korvid
