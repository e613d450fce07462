/*
 * Checks the bundled fonts from their bytes to their use: the faces against the source files,
 * their registration in Qt's font database, and the message left by a refusal. register_fonts
 * takes the function that adds the faces as an argument, so the refusal test can pass its own and
 * leave the font database alone.
 */
#include "assets/fonts.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QFontDatabase>
#include <QStringList>

#include <sstream>

using namespace korvid;

TEST(Fonts, BundledFacesAreTheFullFilesInOrder) {
    std::vector<FontFace> faces = bundled_font_faces();
    // Must stop the test on failure, because the loop below indexes three faces.
    ASSERT_EQ(faces.size(), 3u);
    const std::pair<std::string_view, const char*> expected[] = {
        {"Geist Mono Regular", "GeistMono-Regular.ttf"},
        {"Geist Mono Bold", "GeistMono-Bold.ttf"},
        {"Geist Mono Italic", "GeistMono-Italic.ttf"}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(faces[i].name, expected[i].first);
        QFile file(qEnvironmentVariable("KORVID_SOURCE_DIR") + "/assets/fonts/" + expected[i].second);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << expected[i].second;
        // Compared inside EXPECT_TRUE so that a mismatch does not print whole font files.
        EXPECT_TRUE(faces[i].data == file.readAll()) << faces[i].name;
        // The literal starts with a NUL, so without the length of 4 the prefix would be empty and
        // match any data.
        EXPECT_TRUE(faces[i].data.startsWith(QByteArray("\0\1\0\0", 4))) << "not a TrueType file";
    }
}

TEST(Fonts, RegistrationMakesTheFamilyAvailable) {
    std::ostringstream err;
    ASSERT_TRUE(register_fonts(add_application_fonts, err));
    EXPECT_EQ(err.str(), "");
    EXPECT_TRUE(QFontDatabase::families().contains("Geist Mono"));
    const QStringList styles = QFontDatabase::styles("Geist Mono");
    EXPECT_TRUE(styles.contains("Regular")) << styles.join(",").toStdString();
    EXPECT_TRUE(styles.contains("Bold")) << styles.join(",").toStdString();
    EXPECT_TRUE(styles.contains("Italic")) << styles.join(",").toStdString();
}

TEST(Fonts, ARefusalIsOneLineAndStartUpGoesOn) {
    std::vector<std::string_view> offered;
    auto refuse = [&](const std::vector<FontFace>& faces) -> Status {
        for (const auto& f : faces) offered.push_back(f.name);
        return Error("unsupported format");
    };
    std::ostringstream err;
    // A refusal is reported through the return value and the stream, and the error's text ends up
    // after the fixed prefix.
    EXPECT_FALSE(register_fonts(refuse, err));
    EXPECT_EQ(err.str(), "could not load the bundled font: unsupported format\n");
    // All three faces were offered in one call, Regular first.
    EXPECT_EQ(offered,
              (std::vector<std::string_view>{"Geist Mono Regular", "Geist Mono Bold", "Geist Mono Italic"}));
}
