// Test entry point for tests that need Qt: a QApplication on the offscreen
// platform (unless QT_QPA_PLATFORM says otherwise) around GoogleTest.
#include <QApplication>
#include <QLocale>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <gmock/gmock.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // X tests without an X display run offscreen and skip themselves.
    if (qgetenv("QT_QPA_PLATFORM") == "xcb" && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication takes the C library's locale from the environment, as korvid does.
    QApplication app(argc, argv);
    // A run under a decimal-comma locale (KORVID_TEST_LOCALE, see korvid_decimal_comma_test)
    // proves nothing when that locale is missing: refuse to pass quietly.
    const QByteArray wanted = qgetenv("KORVID_TEST_LOCALE");
    if (!wanted.isEmpty()) {
        const char* point = std::localeconv()->decimal_point;
        if (std::strcmp(point, ",") != 0 || QLocale().decimalPoint() != QStringLiteral(",")) {
            std::fprintf(stderr,
                         "could not run under the locale %s: it is not installed or has no decimal comma "
                         "(scripts/install-deps.sh generates it)\n",
                         wanted.constData());
            return 1;
        }
    }
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
