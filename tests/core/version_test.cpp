// The version the code reads is the project version of the top-level CMakeLists.txt.
#include "core/version.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

TEST(Version, IsTheProjectVersion) {
    const char* source = std::getenv("KORVID_SOURCE_DIR");
    // Must stop the test here, because a std::string cannot be built from a null pointer.
    ASSERT_NE(source, nullptr);
    std::ifstream in(std::string(source) + "/CMakeLists.txt");
    std::stringstream text;
    text << in.rdbuf();
    std::smatch m;
    // The match refers into this string, so it needs a name and must outlive m.
    const std::string cmake = text.str();
    // An unreadable file leaves the text empty and fails here, before the groups are used as
    // numbers.
    ASSERT_TRUE(std::regex_search(cmake, m, std::regex(R"(project\(korvid VERSION (\d+)\.(\d+)\.(\d+))")));
    EXPECT_EQ(korvid::kVersion, m[1].str() + "." + m[2].str() + "." + m[3].str());
    EXPECT_EQ(korvid::kVersionMajor, std::stoi(m[1].str()));
    EXPECT_EQ(korvid::kVersionMinor, std::stoi(m[2].str()));
    EXPECT_EQ(korvid::kVersionPatch, std::stoi(m[3].str()));
}
