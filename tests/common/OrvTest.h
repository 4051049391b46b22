#pragma once

// Test entry point: isolates settings and standard paths from the user's,
// gives the program its identity, then runs the QtTest class.

#include "core/AppIdentity.h"

#include <QApplication>
#include <QDialog>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

namespace OrvTest {
// A modal dialog nobody expected would block an offscreen run forever:
// close it and say so, so the test fails on its checks instead of hanging.
inline void closeStrayModalDialogs(QApplication &app)
{
    auto *timer = new QTimer(&app);
    QObject::connect(timer, &QTimer::timeout, &app, []() {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            qWarning("[OrvTest] closing unexpected modal dialog \"%s\"", qPrintable(dialog->windowTitle()));
            dialog->reject();
        }
    });
    timer->start(500);
}
} // namespace OrvTest

#define ORV_TEST_MAIN(TestObject)                                   \
    int main(int argc, char *argv[])                                \
    {                                                               \
        QStandardPaths::setTestModeEnabled(true);                   \
        applyApplicationIdentity();                                 \
        QApplication app(argc, argv);                               \
        app.setAttribute(Qt::AA_Use96Dpi, true);                    \
        OrvTest::closeStrayModalDialogs(app);                       \
        TestObject tc;                                              \
        QTEST_SET_MAIN_SOURCE_PATH                                  \
        return QTest::qExec(&tc, argc, argv);                       \
    }
