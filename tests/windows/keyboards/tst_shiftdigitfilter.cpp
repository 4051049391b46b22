/*
 * Tests ShiftDigitShortcutFilter, an application-wide event filter that decides whether Shift with
 * a digit fires a digit action or goes to the focused widget. Rig builds a window with the focus
 * targets and actions and installs the filter for its own lifetime; a test then focuses one
 * target, sends a key and looks at the action, the widget and its text. The logging test needs a
 * fresh process for each value of an environment variable, so this program starts itself again
 * with a special argument, and runKeyLogChild runs in place of the tests.
 */
#include "OrvTest.h"

#include "windows/keyboards/ShiftDigitShortcutFilter.h"

#include <QAction>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTextEdit>

#include <memory>

namespace {

// First argument that turns this program into the logging child.
constexpr char ChildMode[] = "--key-log-child";
// Printed by the child between its two key clicks, so the parent can split the output into before
// and after the change.
constexpr char ChildMarker[] = "-- variable changed --";

// Counts the key presses that reach a widget.
class KeyPressCounter : public QObject
{
public:
    int count = 0;

protected:
    // Application filters run ahead of filters on the widget, so a key press the tested filter
    // swallows is not counted. QtTest sends separate presses for held modifiers, and these are
    // left out because they would count even when the digit itself is stopped. Returning false
    // lets the event go on to the widget.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key != Qt::Key_Shift && key != Qt::Key_Control && key != Qt::Key_Alt)
                ++count;
        }
        return false;
    }
};

// A window with every kind of focus target and the ten digit actions as
// the main window makes them: shortcuts Shift+0 to Shift+9, application wide.
struct Rig
{
    QWidget window;
    QList<QAction *> digits;
    // Declared after the window, so it is destroyed before it.
    ShiftDigitShortcutFilter filter{nullptr, &window};
    // Whether addAction also attaches the actions to the window. If not, Qt's own shortcut
    // handling does not know them.
    bool shortcuts = true;

    explicit Rig(bool shortcuts = true)
        : shortcuts(shortcuts)
    {
        auto *layout = new QGridLayout(&window);
        auto add = [&](QWidget *widget, const char *name) {
            widget->setObjectName(QString::fromLatin1(name));
            // Fills the grid three to a row: the fifth widget comes when the count is 4 and lands
            // in row 1, column 1.
            layout->addWidget(widget, layout->count() / 3, layout->count() % 3);
        };
        add(new QLineEdit(&window), "lineEdit");
        auto *readOnly = new QLineEdit(&window);
        readOnly->setReadOnly(true);
        add(readOnly, "readOnlyLineEdit");
        add(new QTextEdit(&window), "textEdit");
        auto *readOnlyText = new QTextEdit(&window);
        readOnlyText->setReadOnly(true);
        add(readOnlyText, "readOnlyTextEdit");
        add(new QPlainTextEdit(&window), "plainTextEdit");
        add(new QSpinBox(&window), "spinBox");
        add(new QDateTimeEdit(&window), "dateTimeEdit");
        auto *editable = new QComboBox(&window);
        editable->setEditable(true);
        add(editable, "editableCombo");
        add(new QTableWidget(3, 3, &window), "table");
        add(new QPushButton(QStringLiteral("Go"), &window), "button");
        auto *combo = new QComboBox(&window);
        combo->addItems({QStringLiteral("a"), QStringLiteral("b")});
        add(combo, "combo");
        // Appended in order, so the list index equals the digit.
        for (int digit = 0; digit < 10; ++digit)
            digits << addAction(QStringLiteral("Shift+%1").arg(digit));
        filter.setDigitActions(digits);
        qApp->installEventFilter(&filter);
    }
    // Runs also when a failed check leaves the test early, so the next row does not meet a
    // leftover filter.
    ~Rig() { qApp->removeEventFilter(&filter); }

    // The action becomes a child of the window in either case. With shortcuts off that parentage
    // is its only link to the window, and the rows with a second action rely on the filter taking
    // notice of it all the same.
    QAction *addAction(const QString &shortcut)
    {
        auto *action = new QAction(&window);
        action->setShortcut(QKeySequence(shortcut));
        action->setShortcutContext(Qt::ApplicationShortcut);
        if (shortcuts)
            window.addAction(action);
        return action;
    }

    // Focus takes hold only in an active window, so activation is awaited before the focus is set.
    // Returns false if either wait times out, and the caller must check it, as keys sent without
    // the focus in place would test nothing.
    bool showAndFocus(QWidget *target)
    {
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        if (!QTest::qWaitForWindowActive(&window))
            return false;
        target->setFocus();
        return QTest::qWaitFor([&] { return QApplication::focusWidget() == target; });
    }
};

// Text as the user sees it, or a null string for widgets without a branch here, such as the table.
// QTextEdit and QPlainTextEdit are unrelated classes and need a cast each.
QString typedText(QWidget *widget)
{
    if (auto *edit = qobject_cast<QLineEdit *>(widget))
        return edit->text();
    if (auto *edit = qobject_cast<QTextEdit *>(widget))
        return edit->toPlainText();
    if (auto *edit = qobject_cast<QPlainTextEdit *>(widget))
        return edit->toPlainText();
    if (auto *spin = qobject_cast<QSpinBox *>(widget))
        return spin->cleanText();
    if (auto *combo = qobject_cast<QComboBox *>(widget))
        return combo->currentText();
    return QString();
}

// The child process: key events through the filter, the variable flipped
// half-way to show that it is read once.
int runKeyLogChild(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Lets debug messages through, which a Qt configuration may have switched off. The parent
    // removes QT_LOGGING_RULES from the environment because those rules would override this one.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=true"));
    QWidget window;
    auto *button = new QPushButton(&window);
    ShiftDigitShortcutFilter filter(nullptr, &window);
    app.installEventFilter(&filter);
    QTest::keyClick(button, Qt::Key_5, Qt::ShiftModifier);
    const bool wasOn = qEnvironmentVariableIntValue("ORVALIS_KEYBOARD_DEBUG") > 0;
    // Turns the setting into its opposite: 1 becomes 0, while 0, x and unset become 1. If the
    // second click logs just as the first did, the later value had no effect.
    qputenv("ORVALIS_KEYBOARD_DEBUG", wasOn ? "0" : "1");
    qInfo("%s", ChildMarker);
    QTest::keyClick(button, Qt::Key_5, Qt::ShiftModifier);
    return 0;
}

} // namespace

class TestShiftDigitFilter : public QObject
{
    Q_OBJECT

private slots:
    void shiftFive_data();
    void shiftFive();
    void shiftTab_data();
    void shiftTab();
    void keyLogFollowsVariable_data();
    void keyLogFollowsVariable();
};

void TestShiftDigitFilter::shiftFive_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // Actions added to the window as application shortcuts, as the main
    // window has them; else only the filter can fire them.
    QTest::addColumn<bool>("shortcuts");
    QTest::addColumn<QString>("other"); // another Shift+5 action: "enabled" or "disabled"
    QTest::addColumn<int>("fired"); // triggers of the Shift+5 digit action
    QTest::addColumn<bool>("reaches"); // the key press gets to the widget
    QTest::addColumn<QString>("typed"); // null: not checked

    // Modifiers are stored as plain integers in the table and turned back into flags when the key
    // is sent.
    const int shift = Qt::ShiftModifier;
    // The two forms in which Shift+5 arrives. Where the digit is the shifted character the key is
    // 5, and on a US layout it is the percent sign. The filter has to treat both as the digit 5.
    const struct
    {
        int key;
        const char *name;
        QString text;
    } forms[] = {{Qt::Key_5, "5", QStringLiteral("5")}, {Qt::Key_Percent, "US percent", QStringLiteral("%")}};

    // Typing in text entry, the digit actions disabled.
    for (const auto &form : forms) {
        for (const char *target : {"lineEdit", "textEdit", "plainTextEdit", "editableCombo"}) {
            for (const bool shortcuts : {true, false}) {
                QTest::addRow("%s %s%s", target, form.name, shortcuts ? "" : " filter only")
                    << QString::fromLatin1(target) << form.key << shift << shortcuts << QString() << 0 << true
                    << form.text;
            }
        }
        QTest::addRow("readOnlyLineEdit %s", form.name)
            << QStringLiteral("readOnlyLineEdit") << form.key << shift << true << QString() << 0 << true << QString();
        QTest::addRow("dateTimeEdit %s", form.name)
            << QStringLiteral("dateTimeEdit") << form.key << shift << true << QString() << 0 << true << QString();
    }
    // The box starts at 0 and the typed 5 lands in front of it, hence 50.
    QTest::addRow("spinBox 5") << QStringLiteral("spinBox") << int(Qt::Key_5) << shift << true << QString() << 0 << true
                               << QStringLiteral("50");
    QTest::addRow("spinBox US percent")
        << QStringLiteral("spinBox") << int(Qt::Key_Percent) << shift << true << QString() << 0 << true << QString();
    // Disabling the digit actions is not enough here: the other Shift+5 action stays enabled and
    // must not take the key from the line edit either.
    QTest::addRow("lineEdit two actions")
        << QStringLiteral("lineEdit") << int(Qt::Key_5) << shift << true << QStringLiteral("enabled") << 0 << true
        << QStringLiteral("5");

    // Elsewhere the key fires the action and goes no further.
    for (const char *target : {"table", "button", "combo"}) {
        for (const auto &form : forms) {
            for (const bool shortcuts : {true, false}) {
                QTest::addRow("%s %s%s", target, form.name, shortcuts ? "" : " filter only")
                    << QString::fromLatin1(target) << form.key << shift << shortcuts << QString() << 1 << false
                    << QString();
            }
        }
    }

    // Two enabled, visible Shift+5 actions: neither fires.
    QTest::addRow("two actions US percent")
        << QStringLiteral("table") << int(Qt::Key_Percent) << shift << true << QStringLiteral("enabled") << 0 << true
        << QString();
    // Here the actions are not attached to the window, so the filter itself has to notice the
    // conflict and let the key pass.
    for (const auto &form : forms) {
        QTest::addRow("two actions %s filter only", form.name)
            << QStringLiteral("table") << form.key << shift << false << QStringLiteral("enabled") << 0 << true
            << QString();
    }

    // A disabled action is no candidate.
    QTest::addRow("disabled other action filter only")
        << QStringLiteral("table") << int(Qt::Key_Percent) << shift << false << QStringLiteral("disabled") << 1 << false
        << QString();
    // A read-only text edit does not claim the key itself: the filter keeps
    // it from the window's other Shift+5 shortcut.
    QTest::addRow("readOnlyTextEdit two actions")
        << QStringLiteral("readOnlyTextEdit") << int(Qt::Key_5) << shift << true << QStringLiteral("enabled") << 0
        << true << QString();

    // Other modifiers pass untouched.
    const struct
    {
        const char *name;
        int modifiers;
    } others[] = {{"ctrl", Qt::ControlModifier}, {"alt", Qt::AltModifier}, {"keypad", Qt::KeypadModifier}};
    // With a second modifier held the combination is no longer Shift+5. The actions are not
    // attached to the window, so only a filter that ignores the extra modifier could fire one.
    for (const auto &other : others) {
        for (const auto &form : forms) {
            QTest::addRow("%s shift %s filter only", other.name, form.name)
                << QStringLiteral("table") << form.key << int(shift | other.modifiers) << false << QString() << 0
                << true << QString();
        }
    }
    // The same with the actions attached, where Qt's shortcut matching takes part as well.
    QTest::addRow("ctrl shift 5") << QStringLiteral("table") << int(Qt::Key_5) << int(shift | Qt::ControlModifier)
                                  << true << QString() << 0 << true << QString();
    QTest::addRow("alt shift 5") << QStringLiteral("table") << int(Qt::Key_5) << int(shift | Qt::AltModifier) << true
                                 << QString() << 0 << true << QString();
}

// Runs one row: builds the rig, focuses the target, checks the digit actions, sends the key, then
// moves the focus out again. The expected counts concern the Shift+5 digit action only, not the
// other action a row may add.
void TestShiftDigitFilter::shiftFive()
{
    QFETCH(QString, target);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, shortcuts);
    QFETCH(QString, other);
    QFETCH(int, fired);
    QFETCH(bool, reaches);
    QFETCH(QString, typed);

    Rig rig(shortcuts);
    if (!other.isEmpty()) {
        QAction *action = rig.addAction(QStringLiteral("Shift+5"));
        action->setEnabled(other != QLatin1String("disabled"));
    }
    QWidget *widget = rig.window.findChild<QWidget *>(target);
    QVERIFY(widget);
    QVERIFY(rig.showAndFocus(widget));
    // Everything but these three counts as text entry, the read-only edits included, so the digit
    // actions must be disabled as soon as one of the others has the focus.
    const bool textEntry = !QStringList{QStringLiteral("table"), QStringLiteral("button"), QStringLiteral("combo")}
                                .contains(target);
    for (QAction *digit : std::as_const(rig.digits))
        QCOMPARE(digit->isEnabled(), !textEntry);

    KeyPressCounter counter;
    widget->installEventFilter(&counter);
    QSignalSpy triggered(rig.digits.at(5), &QAction::triggered);
    QTest::keyClick(widget, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(triggered.count(), fired);
    QCOMPARE(counter.count > 0, reaches);
    // Null means that the row makes no statement on the text, while an empty string would demand
    // an empty widget.
    if (!typed.isNull())
        QCOMPARE(typedText(widget), typed);
    // The press reaches the read-only field but must leave no text. It has its own check because
    // its rows carry a null text.
    if (target == QLatin1String("readOnlyLineEdit"))
        QCOMPARE(typedText(widget), QString());

    // The actions follow the focus back out of text entry.
    rig.window.findChild<QWidget *>(QStringLiteral("table"))->setFocus();
    // Waits with a time limit, as the actions may be enabled again only after further events are
    // handled.
    QTRY_VERIFY(rig.digits.at(5)->isEnabled());
}

void TestShiftDigitFilter::shiftTab_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("movesBack"); // else the Shift+Tab action fires

    QTest::newRow("line edit: focus moves back") << QStringLiteral("lineEdit") << true;
    QTest::newRow("table: the action") << QStringLiteral("table") << false;
}

// Typing Shift+Tab reaches Qt widgets as the Backtab key, so that is what is sent. Exactly one of
// two things may happen: the focus leaves the widget, or the action fires and the focus stays.
void TestShiftDigitFilter::shiftTab()
{
    QFETCH(QString, target);
    QFETCH(bool, movesBack);

    Rig rig;
    QAction *thru = rig.addAction(QStringLiteral("Shift+Tab"));
    QSignalSpy triggered(thru, &QAction::triggered);
    QWidget *widget = rig.window.findChild<QWidget *>(target);
    QVERIFY(rig.showAndFocus(widget));
    QTest::keyClick(widget, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(triggered.count(), movesBack ? 0 : 1);
    QCOMPARE(QApplication::focusWidget() != widget, movesBack);
}

// Only a number above 0 turns the log on, so x counts as off. The child flips the setting
// half-way, and logs must hold for both halves.
void TestShiftDigitFilter::keyLogFollowsVariable_data()
{
    QTest::addColumn<QByteArray>("value"); // null: unset
    QTest::addColumn<bool>("logs");

    QTest::newRow("1") << QByteArray("1") << true;
    QTest::newRow("0") << QByteArray("0") << false;
    QTest::newRow("x") << QByteArray("x") << false;
    QTest::newRow("unset") << QByteArray() << false;
}

// Starts the child with the wanted value, collects its output and compares the log with the
// marker's position.
void TestShiftDigitFilter::keyLogFollowsVariable()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, logs);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Both variables are removed first, so settings of the calling shell cannot leak into the
    // child.
    env.remove(QStringLiteral("ORVALIS_KEYBOARD_DEBUG"));
    env.remove(QStringLiteral("QT_LOGGING_RULES"));
    if (!value.isNull())
        env.insert(QStringLiteral("ORVALIS_KEYBOARD_DEBUG"), QString::fromLatin1(value));
    QProcess child;
    child.setProcessEnvironment(env);
    // One channel keeps the log lines and the marker in the order they were written, which the
    // position checks below depend on.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(ChildMode)});
    QVERIFY(child.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    // Comes before the exit code, which says nothing after a crash.
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QVERIFY2(child.exitCode() == 0, qPrintable(output));
    const qsizetype marker = output.indexOf(QLatin1String(ChildMarker));
    QVERIFY2(marker >= 0, qPrintable(output));

    const QStringList lines = output.split(QLatin1Char('\n'));
    QStringList logged;
    for (const QString &line : lines) {
        if (line.contains(QLatin1String("[KEYBOARD DEBUG]")))
            logged << line.trimmed();
    }
    if (!logs) {
        QVERIFY2(logged.isEmpty(), qPrintable(output));
        return;
    }
    // Every key event through the filter, before and after the change.
    const QString press = QStringLiteral(
        "[KEYBOARD DEBUG] type=KeyPress key=53 text=5 modifiers=ShiftModifier nativeScanCode=0 "
        "nativeVirtualKey=0 autoRepeat=false");
    QVERIFY2(logged.contains(press), qPrintable(output));
    for (const char *type : {"type=ShortcutOverride", "type=KeyPress", "type=KeyRelease"}) {
        QVERIFY2(output.indexOf(QLatin1String(type)) < marker, qPrintable(output));
        // The search starts at the marker. It gives -1 when the type does not occur again, which
        // fails the comparison, so each type must be logged after the change too.
        QVERIFY2(output.indexOf(QLatin1String(type), marker) > marker, qPrintable(output));
    }
}

// The child mode runs before the test application is made.
ORV_TEST_MAIN_WITH(TestShiftDigitFilter,
                   if (argc > 1 && qstrcmp(argv[1], ChildMode) == 0) return runKeyLogChild(argc, argv);)
#include "tst_shiftdigitfilter.moc"
