/*
 * Checks the analog clock, the digital clock and the Clocks widget that holds both. Angles,
 * positions and texts are tested through static functions with fixed times, while painting is
 * tested by injecting a time source and inspecting the rendered pixels. For the background tests a
 * timer has to be armed before the file dialog opens, because the call that opens it blocks until
 * it is answered. The last test runs and ends the application's event loop, so it has to stay
 * behind the others.
 */
#include "OrvTest.h"

#include "core/Factory.h"
#include "core/controls/AnalogClock.h"
#include "core/controls/Clocks.h"
#include "core/controls/DigitalClock.h"

#include <QAction>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

namespace {
// Answers the next file dialog: selects path, or cancels when it is empty.
void answerFileDialog(const QString &path)
{
    // One answer at a time: a new question drops an unanswered old one.
    static QPointer<QTimer> pending;
    // The QPointer turns null once an answered timer has deleted itself, and deleting null does
    // nothing. A timer still waiting is removed here, so it cannot answer a later dialog with the
    // wrong path.
    delete pending.data();
    auto *timer = new QTimer;
    pending = timer;
    // No dialog exists yet when this is called, so the timer looks for one every 20 ms until it
    // finds one it can answer.
    timer->setInterval(20);
    // A dialog answered while exec() is still showing it (showing may process
    // events) hides and never leaves its loop: answer from inside its loop.
    const int callerLoopLevel = QThread::currentThread()->loopLevel();
    QObject::connect(timer, &QTimer::timeout, [timer, path, callerLoopLevel]() {
        // loopLevel() rises by one with each nested event loop. If the caller is at level 0, ticks
        // at level 0 are ignored and the answer is given at 1, inside the dialog's exec().
        if (QThread::currentThread()->loopLevel() <= callerLoopLevel)
            return;
        const auto widgets = QApplication::topLevelWidgets();
        for (QWidget *widget : widgets) {
            auto *dialog = qobject_cast<QFileDialog *>(widget);
            if (!dialog || !dialog->isVisible())
                continue;
            if (!path.isEmpty()) {
                // selectFile() leaves a focused name field alone: type the path.
                auto *nameField = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                if (nameField)
                    nameField->setText(path);
                else
                    dialog->selectFile(path);
                // The dialog may still select what it loads from its folder:
                // answer once it reports our file.
                if (dialog->selectedFiles().value(0) != path)
                    return;
            }
            // Stopped before the dialog is closed, so no further tick can answer twice.
            // deleteLater() is needed because this code runs inside the timer's own signal.
            timer->stop();
            timer->deleteLater();
            // An empty path means cancel. QFileDialog::accept() is protected, so it is called by
            // name through the meta-object system, while reject() is public.
            if (path.isEmpty())
                dialog->reject();
            else
                QMetaObject::invokeMethod(dialog, "accept");
            return;
        }
    });
    timer->start();
}

// What the clock paints, without the round mask (which also shifts render()).
QImage renderClock(AnalogClock &clock)
{
    clock.clearMask();
    QImage image(clock.size(), QImage::Format_ARGB32_Premultiplied);
    // A new image has undefined content. Starting fully transparent means that any alpha above 0
    // later was put there by the clock.
    image.fill(Qt::transparent);
    clock.render(&image);
    return image;
}

// Looks at the pixel and its left and right neighbours, which allows a thin vertical hand to land
// one pixel off. The caller has to keep x at least one pixel away from the image's edges.
bool paintedNear(const QImage &image, int x, int y)
{
    for (int dx = -1; dx <= 1; ++dx) {
        if (qAlpha(image.pixel(x + dx, y)) > 0)
            return true;
    }
    return false;
}

// Finds the action by its shortcut and not by its text or place in the list. Returns null when the
// widget has none.
QAction *quitAction(QWidget &clock)
{
    const auto actions = clock.actions();
    for (QAction *action : actions) {
        if (action->shortcut() == QKeySequence(QStringLiteral("Ctrl+Q")))
            return action;
    }
    return nullptr;
}
} // namespace

class TestClocks : public QObject
{
    Q_OBJECT
private slots:
    void handAngles_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<qreal>("hour");
        QTest::addColumn<qreal>("minute");
        QTest::addColumn<qreal>("second");
        QTest::newRow("midnight") << QTime(0, 0, 0) << 0.0 << 0.0 << 0.0;
        // Hour: 10 * 30 + 15 * 0.5 = 307.5, with the seconds left out. Minute: 15 * 6 + 30 * 0.1 =
        // 93. Second: 30 * 6 = 180.
        QTest::newRow("10:15:30") << QTime(10, 15, 30) << 307.5 << 93.0 << 180.0;
        // The hour is not reduced to a 12-hour turn: 23 * 30 + 59 * 0.5 = 719.5, which points the
        // same way as 359.5.
        QTest::newRow("23:59:59") << QTime(23, 59, 59) << 719.5 << 359.9 << 354.0;
    }
    void handAngles()
    {
        QFETCH(QTime, time);
        QFETCH(qreal, hour);
        QFETCH(qreal, minute);
        QFETCH(qreal, second);
        QCOMPARE(AnalogClock::hourHandAngle(time), hour);
        QCOMPARE(AnalogClock::minuteHandAngle(time), minute);
        QCOMPARE(AnalogClock::secondHandAngle(time), second);
    }

    void numbersStandOnTheirHours()
    {
        // Offsets are from the centre with y growing downwards, as in Qt's painting, so 6 has a
        // positive y and 12 a negative one.
        QCOMPARE(AnalogClock::numberPosition(3), QPoint(75, 0));
        QCOMPARE(AnalogClock::numberPosition(6), QPoint(0, 75));
        QCOMPARE(AnalogClock::numberPosition(9), QPoint(-75, 0));
        QCOMPARE(AnalogClock::numberPosition(12), QPoint(0, -75));
        // 75 * sin 30° is 37.5 and 75 * cos 30° is about 64.95. The expected 37 and -64 show that
        // fractions are cut off towards zero; rounding would give 38 and -65.
        QCOMPARE(AnalogClock::numberPosition(1), QPoint(37, -64));
    }

    void analogDefaults()
    {
        AnalogClock clock;
        QCOMPARE(clock.sizeHint(), QSize(200, 200));
        QCOMPARE(clock.hourColor(), QColor(44, 85, 252));
        QCOMPARE(clock.minuteColor(), QColor(70, 170, 73));
        QCOMPARE(clock.secondColor(), QColor(Qt::black));
        QCOMPARE(clock.numberFont().pixelSize(), 16);
        QVERIFY(clock.hasScaledContents());
        QVERIFY(clock.testAttribute(Qt::WA_TranslucentBackground));
        QCOMPARE(clock.contextMenuPolicy(), Qt::NoContextMenu);
        QVERIFY(quitAction(clock));
    }

    void wideClockDrawsInCentredSquareAndIsRound()
    {
        AnalogClock clock;
        clock.setTimeSource([] { return QTime(10, 15, 30); });
        clock.resize(300, 100);
        clock.show();
        QVERIFY(QTest::qWaitForWindowExposed(&clock));
        // The square takes the shorter side, 100, and is centred along the longer one: (300 - 100)
        // / 2 = 100. The mask then stays 4 pixels inside it on each side, which leaves 92.
        QCOMPARE(AnalogClock::faceSquare(clock.size()), QRect(100, 0, 100, 100));
        QCOMPARE(clock.mask().boundingRect(), QRect(104, 4, 92, 92));

        const QImage image = renderClock(clock);
        // Without this flag a clock that painted nothing at all would pass, because the loop
        // otherwise checks only that the outside is empty.
        bool inside = false;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const bool painted = qAlpha(image.pixel(x, y)) > 0;
                if (x >= 100 && x < 200)
                    inside = inside || painted;
                else
                    QVERIFY2(!painted, qPrintable(QStringLiteral("painted at %1,%2").arg(x).arg(y)));
            }
        }
        QVERIFY(inside);
    }

    void secondHandFollowsTheTimeSource()
    {
        // The second hand reaches 80 units from the centre; at 30 s it points
        // down, at 0 s up. The point 50 units below the centre is touched by
        // nothing else.
        AnalogClock clock;
        // At 200 by 200 the centre is at (100, 100) and one unit is one pixel, so the point 50
        // units below it is (100, 150).
        clock.resize(200, 200);
        QTime now(0, 0, 0);
        // The source holds a reference to now, so assigning a new time is enough for the next
        // render to show it.
        clock.setTimeSource([&now] { return now; });
        QVERIFY(!paintedNear(renderClock(clock), 100, 150));
        now = QTime(0, 0, 30);
        QVERIFY(paintedNear(renderClock(clock), 100, 150));
    }

    void digitalText_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("text");
        // 30 is even, so a blank takes the colon's place, and 31 brings the colon back. The text
        // keeps its five characters and the digits do not shift.
        QTest::newRow("even second blanks the colon") << QTime(10, 15, 30) << "10 15";
        QTest::newRow("odd second shows it") << QTime(10, 15, 31) << "10:15";
        QTest::newRow("midnight") << QTime(0, 0, 0) << "00 00";
        QTest::newRow("last minute") << QTime(23, 59, 59) << "23:59";
    }
    void digitalText()
    {
        QFETCH(QTime, time);
        QFETCH(QString, text);
        QCOMPARE(DigitalClock::timeText(time), text);

        DigitalClock clock;
        clock.setTimeSource([time] { return time; });
        // Called directly, so the display is updated at once and the test does not depend on a
        // timer tick.
        clock.showTime();
        QCOMPARE(clock.text(), text);
    }

    void digitalDefaults()
    {
        DigitalClock clock;
        QCOMPARE(clock.size(), QSize(150, 60));
        QCOMPARE(clock.segmentStyle(), QLCDNumber::Filled);
        QCOMPARE(clock.contextMenuPolicy(), Qt::NoContextMenu);
        QVERIFY(!clock.hasScaledContents());
        QCOMPARE(clock.text().size(), 5);
    }

    void newClocksShowsDigital()
    {
        Clocks clocks;
        QCOMPARE(clocks.objectName(), QStringLiteral("AllClocks"));
        QVERIFY(!clocks.isAnalog());
        // The parent has not been shown, so isVisible() would be false for both clocks. isHidden()
        // tells which one was explicitly hidden.
        QVERIFY(clocks.analogClock()->isHidden());
        QVERIFY(!clocks.digitalClock()->isHidden());
        QCOMPARE(clocks.digitalClock()->segmentStyle(), QLCDNumber::Flat);
        QCOMPARE(clocks.contextMenuPolicy(), Qt::ActionsContextMenu);

        const auto actions = clocks.actions();
        QCOMPARE(actions.size(), 4);
        QCOMPARE(actions.at(0), clocks.switchAction());
        QVERIFY(actions.at(0)->isCheckable() && !actions.at(0)->isChecked());
        QVERIFY(actions.at(1)->isSeparator());
        QCOMPARE(actions.at(2)->text(), QStringLiteral("Change Analog Background"));
        QCOMPARE(actions.at(3)->text(), QStringLiteral("Change Digital Background"));
        QCOMPARE(actions.at(0)->text(), QStringLiteral("analog/digital"));
        QCOMPARE(actions.at(0)->statusTip(), QStringLiteral("Switch between the analog and digital view"));
    }

    void switchActionAndAnalogStayInStep()
    {
        Clocks clocks;
        QSignalSpy changed(&clocks, &Clocks::analogChanged);
        clocks.switchAction()->setChecked(true);
        // The action and the property update each other, yet one change gives one signal. The
        // later setAnalog(false) also unchecks the action and adds just one more, so the echo is
        // not announced.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toBool(), true);
        QVERIFY(clocks.isAnalog());
        QVERIFY(!clocks.analogClock()->isHidden());
        QVERIFY(clocks.digitalClock()->isHidden());

        clocks.setAnalog(false);
        QVERIFY(!clocks.switchAction()->isChecked());
        QVERIFY(clocks.analogClock()->isHidden());
        QVERIFY(!clocks.digitalClock()->isHidden());
        QCOMPARE(changed.count(), 2);
    }

    void appearanceIsTheAnalogClocks()
    {
        Clocks clocks;
        // setProperty() returns true only for a property declared on the class, so this checks
        // that Clocks offers the name as well as passing the colour on.
        QVERIFY(clocks.setProperty("hourColor", QColor(Qt::red)));
        QVERIFY(clocks.setProperty("secondColor", QColor(Qt::green)));
        QFont font;
        font.setPixelSize(30);
        QVERIFY(clocks.setProperty("numberFont", font));
        QCOMPARE(clocks.analogClock()->hourColor(), QColor(Qt::red));
        QCOMPARE(clocks.analogClock()->secondColor(), QColor(Qt::green));
        QCOMPARE(clocks.analogClock()->numberFont().pixelSize(), 30);
        QCOMPARE(clocks.property("minuteColor").value<QColor>(), QColor(70, 170, 73));

        clocks.setScaledDigitalContents(true);
        QVERIFY(clocks.digitalClock()->hasScaledContents());
        clocks.setScaledAnalogContents(false);
        QVERIFY(!clocks.analogClock()->hasScaledContents());
    }

    void backgroundsReachTheClocks()
    {
        Clocks clocks;
        QPixmap picture(8, 4);
        picture.fill(Qt::blue);
        clocks.setAnalogBackground(picture);
        clocks.setDigitalBackground(picture);
        QCOMPARE(clocks.analogClock()->background().size(), QSize(8, 4));
        QCOMPARE(clocks.digitalClock()->background().size(), QSize(8, 4));
        QCOMPARE(clocks.property("analogBackground").value<QPixmap>().size(), QSize(8, 4));
    }

    void jsonFormLeavesPicturesOut()
    {
        Clocks clocks;
        clocks.setAnalog(true);
        QPixmap picture(8, 8);
        picture.fill(Qt::blue);
        clocks.setAnalogBackground(picture);
        // An expected message that does not arrive fails the test, so each of the two pictures has
        // to be reported as left out. The expectations must be set before save() runs.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("property <analogBackground>")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("property <digitalBackground>")));
        // The object already holds a key, and the check further down wants it gone: save()
        // replaces the content instead of adding to it.
        QJsonObject json{{"stale", 1}};
        QVERIFY(clocks.save(json).isEmpty());
        QCOMPARE(json.value("className").toString(), QStringLiteral("Clocks"));
        QCOMPARE(json.value("objectName").toString(), QStringLiteral("AllClocks"));
        QCOMPARE(json.value("analog").toBool(), true);
        QCOMPARE(json.value("scaledAnalogContents").toBool(), false);
        // The default hour colour (44, 85, 252) in hexadecimal: 44 is 2c, 85 is 55 and 252 is fc.
        QCOMPARE(json.value("hourColor").toString(), QStringLiteral("#2c55fc"));
        QCOMPARE(json.value("analogBackground").toString(), QString());
        QVERIFY(json.value("numberFont").isString());
        QVERIFY(!json.contains("stale"));
        QVERIFY(clocks.getControlableParameters().isEmpty());
    }

    void createdByName()
    {
        // The names have to be registered before CreateObject() can find them.
        Factory::registerClass<Clocks>(QStringLiteral("Clocks"));
        Factory::registerClass<AnalogClock>(QStringLiteral("AnalogClock"));
        Factory::registerClass<DigitalClock>(QStringLiteral("DigitalClock"));
        QWidget parent;
        Factory factory;
        QVERIFY(qobject_cast<Clocks *>(factory.CreateObject(QStringLiteral("Clocks"), &parent)));
        QVERIFY(qobject_cast<AnalogClock *>(factory.CreateObject(QStringLiteral("AnalogClock"), &parent)));
        QVERIFY(qobject_cast<DigitalClock *>(factory.CreateObject(QStringLiteral("DigitalClock"), &parent)));
    }

    void backgroundFromFile()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString imagePath = dir.filePath(QStringLiteral("stage.png"));
        QImage image(16, 9, QImage::Format_RGB32);
        image.fill(Qt::darkRed);
        QVERIFY(image.save(imagePath));
        const QString textPath = dir.filePath(QStringLiteral("notes.png"));
        {
            // The inner block closes the file at its end, which writes the text out before the
            // clock tries to read it. The name ends in .png, so only the content shows that it is
            // no picture.
            QFile file(textPath);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not a picture");
        }

        Clocks clocks;
        // Has to come first: the next call stays in the dialog's event loop until this timer
        // answers.
        answerFileDialog(imagePath);
        clocks.openFileSearchAnalog();
        QCOMPARE(clocks.analogBackground().size(), QSize(16, 9));
        QCOMPARE(clocks.analogClock()->background().size(), QSize(16, 9));
        QVERIFY(clocks.digitalBackground().isNull());

        // Cancelling, or a file that holds no picture, keeps the background.
        answerFileDialog(QString());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Failed to open")));
        clocks.openFileSearchAnalog();
        QCOMPARE(clocks.analogBackground().size(), QSize(16, 9));

        answerFileDialog(textPath);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no picture could be read")));
        clocks.openFileSearchAnalog();
        QCOMPARE(clocks.analogBackground().size(), QSize(16, 9));

        answerFileDialog(imagePath);
        clocks.openFileSearchDigital();
        QCOMPARE(clocks.digitalClock()->background().size(), QSize(16, 9));
    }

    void hiddenClockIgnoresCtrlQ()
    {
        QWidget window;
        auto *clock = new AnalogClock(&window);
        window.resize(200, 200);
        window.show();
        clock->hide();
        // A shortcut fires only in the active window. Without activating it the count of 0 below
        // would prove nothing about the hidden clock.
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QAction *action = quitAction(*clock);
        QVERIFY(action);
        QSignalSpy triggered(action, &QAction::triggered);
        QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(triggered.count(), 0);
    }

    // Last: it ends an event loop of the application.
    void visibleClockQuitsOnCtrlQ()
    {
        AnalogClock clock;
        clock.resize(200, 200);
        clock.show();
        clock.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&clock));
        QSignalSpy triggered(quitAction(clock), &QAction::triggered);
        // The key press is queued so that it arrives once exec() is running. Sent earlier, its
        // quit request would come before the loop it is meant to end.
        QTimer::singleShot(0, &clock, [&clock] { QTest::keyClick(&clock, Qt::Key_Q, Qt::ControlModifier); });
        // If the shortcut does not work, the loop ends after five seconds with code 1, so the
        // check on exec() fails instead of hanging.
        QTimer::singleShot(5000, [] { QCoreApplication::exit(1); });
        QCOMPARE(QCoreApplication::exec(), 0);
        QCOMPARE(triggered.count(), 1);
    }
};

ORV_TEST_MAIN(TestClocks)
#include "tst_clocks.moc"
