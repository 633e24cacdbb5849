#pragma once

#include <QApplication>
#include <QtTest>

namespace vaqtest {

// Process-wide set-up shared by every test executable: offscreen platform,
// German default locale.
void prepareEnvironment();
void prepareApplication();
// Sets the process time zone (TZ) and makes the C library read it again.
void useTimeZone(const char *zone);

} // namespace vaqtest

// Like QTEST_MAIN, with the project's test environment.
#define VAQ_TEST_MAIN(TestObject)                                                                  \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        vaqtest::prepareEnvironment();                                                             \
        QApplication app(argc, argv);                                                              \
        vaqtest::prepareApplication();                                                             \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
