#pragma once

// Every test file is built into the test program of its kind (vornelo_test in
// cmake/Vornelo.cmake), whose one main (TestMain.cpp) runs the test class its first argument
// names: `logic_tests ReloadTest -o -,txt`. A test file registers its class with one of the
// macros below in place of QTest's QTEST_*MAIN, and keeps what that macro does besides:
//   VORNELO_TEST_MAIN(Class)          QTEST_MAIN with Qt Widgets: a QApplication
//   VORNELO_TEST_GUI_MAIN(Class)      QTEST_MAIN with Qt Gui only: a QGuiApplication
//   VORNELO_TEST_GUILESS_MAIN(Class)  QTEST_GUILESS_MAIN: a QCoreApplication
//   VORNELO_TEST_MAIN_FUNCTION(Class, function)
//                                     a test with a main of its own: `int function(int, char**)`
//                                     runs under the class's name
// The program hands the test the arguments after the class's name, as if it were a program of
// its own. Which application a test makes is written out, since the program links the Qt
// libraries of all its tests and QTEST_MAIN would pick the widest.

#include <QCoreApplication>
#include <QTest>

#if defined(QT_WIDGETS_LIB)
#include <QApplication>
#endif
#if defined(QT_GUI_LIB)
#include <QGuiApplication>
#endif

namespace TestMain {

using Run = int (*)(int argc, char** argv);

// Adds a test class to the program's list, under its name.
class Registration
{
public:
    Registration(const char* name, Run run);
};

} // namespace TestMain

#define VORNELO_TEST_MAIN_FUNCTION(TestObject, function)                                                     \
    namespace {                                                                                              \
    const TestMain::Registration TestObject##Registration(#TestObject, function);                            \
    }

// What QTEST_MAIN_WRAPPER does, in a function the program runs.
#define VORNELO_TEST_MAIN_WRAPPER(TestObject, ...)                                                           \
    namespace {                                                                                              \
    int TestObject##Main(int argc, char** argv)                                                              \
    {                                                                                                        \
        TESTLIB_SELFCOVERAGE_START(#TestObject)                                                              \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                                   \
        __VA_ARGS__                                                                                          \
        TestObject tc;                                                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&tc, argc, argv);                                                                \
    }                                                                                                        \
    }                                                                                                        \
    VORNELO_TEST_MAIN_FUNCTION(TestObject, TestObject##Main)

#define VORNELO_TEST_APPLICATION(Application)                                                                \
    Application app(argc, argv);                                                                             \
    app.setAttribute(Qt::AA_Use96Dpi, true);

#define VORNELO_TEST_MAIN(TestObject)                                                                        \
    VORNELO_TEST_MAIN_WRAPPER(TestObject,                                                                    \
                              VORNELO_TEST_APPLICATION(QApplication) QTEST_DISABLE_KEYPAD_NAVIGATION)
#define VORNELO_TEST_GUI_MAIN(TestObject)                                                                    \
    VORNELO_TEST_MAIN_WRAPPER(TestObject, VORNELO_TEST_APPLICATION(QGuiApplication))
#define VORNELO_TEST_GUILESS_MAIN(TestObject)                                                                \
    VORNELO_TEST_MAIN_WRAPPER(TestObject, VORNELO_TEST_APPLICATION(QCoreApplication))
