// Numbers in korvid's texts keep their decimal point under a locale that writes a comma.
#include <QLocale>
#include <clocale>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "core/number_text.h"

namespace {

// The locale a German user runs korvid under: the C library's (which QApplication takes from
// the environment) and Qt's default one. Restores both when it goes.
class DecimalCommaLocale {
public:
    DecimalCommaLocale() : saved_c_(std::setlocale(LC_ALL, nullptr)), saved_qt_(QLocale()) {
        active_ = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    ~DecimalCommaLocale() {
        std::setlocale(LC_ALL, saved_c_.c_str());
        QLocale::setDefault(saved_qt_);
    }
    bool active() const { return active_; }

private:
    std::string saved_c_;
    QLocale saved_qt_;
    bool active_ = false;
};

struct FixedCase {
    double value;
    int decimals;
    const char* text;
};

TEST(FixedText, WritesAPointUnderADecimalCommaLocale) {
    DecimalCommaLocale german;
    ASSERT_TRUE(german.active()) << "the locale de_DE.UTF-8 is missing (scripts/install-deps.sh generates it)";
    // The locale is in force: the C library and Qt write a comma now.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", 12.34);
    ASSERT_STREQ(buf, "12,3");
    ASSERT_EQ(QLocale().toString(12.34, 'f', 1), QStringLiteral("12,3"));

    const FixedCase cases[] = {
        {12.34, 1, "12.3"},   {0.0, 1, "0.0"},     {250.04, 1, "250.0"}, {1.25, 2, "1.25"},
        {99.96, 1, "100.0"},  {16.0, 1, "16.0"},   {2.0, 2, "2.00"},     {123.456, 0, "123"},
        {1234567.0, 0, "1234567"},  // no grouping
    };
    for (const FixedCase& c : cases)
        EXPECT_EQ(korvid::fixed_text(c.value, c.decimals), c.text) << c.value << " with " << c.decimals;
}

}  // namespace
