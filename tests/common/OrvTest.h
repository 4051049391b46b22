#pragma once

// Test entry point: isolates settings and standard paths from the user's,
// gives the program its identity, then runs the QtTest class.

#include "core/AppIdentity.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

namespace OrvTest {
// A modal dialog nobody expected would block an offscreen run forever:
// close it and say so, so the test fails on its checks instead of hanging.
inline void closeStrayModalDialogs(QApplication &app)
{
    // Only a dialog left open for several seconds counts: on a loaded
    // machine a test may take a while to answer its own dialog.
    auto *timer = new QTimer(&app);
    QObject::connect(timer, &QTimer::timeout, &app, [seen = QPointer<QDialog>(), ticks = 0]() mutable {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || dialog != seen.data()) {
            seen = dialog;
            ticks = 0;
            return;
        }
        if (++ticks < 10)
            return;
        qWarning("[OrvTest] closing unexpected modal dialog \"%s\"", qPrintable(dialog->windowTitle()));
        ticks = 0;
        dialog->reject();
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
