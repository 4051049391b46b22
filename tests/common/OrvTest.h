#pragma once

// Test entry point: isolates settings and standard paths from the user's,
// gives the program its identity, then runs the QtTest class.

#include "core/AppIdentity.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryDir>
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

// Gives the offscreen platform the screens of a layout ("screens" of the
// platform's configuration file); call before the application is made.
inline void useScreenLayout(const QByteArray &screens)
{
    static QTemporaryDir dir; // removed at exit
    const QString path = dir.filePath(QStringLiteral("screens.json"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write the screen layout");
    file.write(R"({"windowFrameMargins": false, "screens": )" + screens + "}");
    file.close();
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QFile::encodeName(path));
}

// Two screens, 1920x1080 at (0, 0) and 800x600 at (1920, 0).
inline void useTwoScreenLayout()
{
    useScreenLayout(R"([
        {"name": "First", "x": 0, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96, "dpr": 1},
        {"name": "Second", "x": 1920, "y": 0, "width": 800, "height": 600, "logicalDpi": 96, "dpr": 1}])");
}

// One screen of that size at (0, 0).
inline void useOneScreen(int width, int height)
{
    useScreenLayout(QStringLiteral(R"([{"name": "Only", "x": 0, "y": 0, "width": %1, "height": %2, )"
                                   R"("logicalDpi": 96, "dpr": 1}])")
                        .arg(width)
                        .arg(height)
                        .toUtf8());
}
} // namespace OrvTest

#define ORV_TEST_MAIN(TestObject) ORV_TEST_MAIN_WITH(TestObject, )

// The same on the two-screen offscreen layout.
#define ORV_TEST_MAIN_TWO_SCREENS(TestObject) ORV_TEST_MAIN_WITH(TestObject, OrvTest::useTwoScreenLayout();)

#define ORV_TEST_MAIN_WITH(TestObject, setUp)                       \
    int main(int argc, char *argv[])                                \
    {                                                               \
        setUp                                                       \
        QStandardPaths::setTestModeEnabled(true);                   \
        applyApplicationIdentity();                                 \
        QApplication app(argc, argv);                               \
        app.setAttribute(Qt::AA_Use96Dpi, true);                    \
        OrvTest::closeStrayModalDialogs(app);                       \
        TestObject tc;                                              \
        QTEST_SET_MAIN_SOURCE_PATH                                  \
        return QTest::qExec(&tc, argc, argv);                       \
    }
