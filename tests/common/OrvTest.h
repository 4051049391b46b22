#pragma once

// Test entry point: isolates settings and standard paths from the user's,
// gives the program its identity, then runs the QtTest class.

#include "core/AppIdentity.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTest>

#define ORV_TEST_MAIN(TestObject)                                   \
    int main(int argc, char *argv[])                                \
    {                                                               \
        QStandardPaths::setTestModeEnabled(true);                   \
        applyApplicationIdentity();                                 \
        QApplication app(argc, argv);                               \
        app.setAttribute(Qt::AA_Use96Dpi, true);                    \
        TestObject tc;                                              \
        QTEST_SET_MAIN_SOURCE_PATH                                  \
        return QTest::qExec(&tc, argc, argv);                       \
    }
