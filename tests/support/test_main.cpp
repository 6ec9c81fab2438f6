// Shared main() of every test program: a headless QApplication with a pinned
// time zone and locale, so tests never depend on the machine's settings.
#include <QApplication>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <ctime>

int main(int argc, char **argv)
{
    // gtest_discover_tests runs the program at build time, outside ctest's environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("TZ", "Asia/Shanghai", 1);
    setenv("LANG", "C.UTF-8", 1);
    tzset();
    std::setlocale(LC_ALL, "C.UTF-8");

    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
