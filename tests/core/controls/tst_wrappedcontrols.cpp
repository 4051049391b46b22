/*
 * Drives wrapped Qt controls by object name and checks what they do with the values and what they
 * report back. Most tests build a control through a ScrollArea's factory or a bare Factory, send
 * values to setControlableParameters, and compare the state before and after as one piece of text,
 * so that a single data table serves buttons, lists, numbers and texts alike. The class names must
 * be registered before a control can be created, which happens once before the first test. The
 * later tests build ToolButton, Label and ComboBox directly for behaviour that belongs to one
 * class.
 */
#include "OrvTest.h"

#include "PaintedColours.h"
#include "core/Factory.h"
#include "core/controls/CheckBox.h"
#include "core/controls/ComboBox.h"
#include "core/controls/DoubleSpinBox.h"
#include "core/controls/Label.h"
#include "core/controls/LineEdit.h"
#include "core/controls/MainBouton.h"
#include "core/controls/Radio.h"
#include "core/controls/ScrollArea.h"
#include "core/controls/ToolButton.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>

#include <limits>

using Values = QList<qreal>;

namespace {
// The address that values are sent to. The tables also send near misses such as "CTL" and "ctl2",
// which must not match it.
const QString kName = QStringLiteral("ctl");

// Creates a control by class name through the area's factory, named and set
// up so that every state change is visible (and automatable).
QWidget *makeControl(ScrollArea &area, const QString &className)
{
    auto *control = qobject_cast<QWidget *>(area.factory()->CreateObject(className, &area));
    if (!control)
        return nullptr;
    control->setObjectName(kName);
    if (auto *combo = qobject_cast<ComboBox *>(control)) {
        combo->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")});
        // Index 2 of four is a start that no expected result shares: the tables end on 0, 1 or 3,
        // so an ignored value can't pass for one that worked.
        combo->setCurrentIndex(2);
        // ComboBox and LineEdit start out not automable, so without this call they would report no
        // parameters, and the combo would ignore values as well.
        combo->setIsAutomable(true);
    } else if (auto *spin = qobject_cast<DoubleSpinBox *>(control)) {
        // The start value 50 lies inside the range and differs from the results expected after a
        // value is accepted: 100, 0, 0.5 and 0.75.
        spin->setRange(0, 100);
        spin->setValue(50);
    } else if (auto *label = qobject_cast<Label *>(control)) {
        label->setText(QStringLiteral("init"));
    } else if (auto *edit = qobject_cast<LineEdit *>(control)) {
        edit->setText(QStringLiteral("init"));
        edit->setIsAutomable(true);
    } else if (auto *button = qobject_cast<QAbstractButton *>(control)) {
        button->setCheckable(true); // the click path has its own test
    }
    return control;
}

// Reduces a control to one comparable text: the index, the number, the text or the check state.
// Numbers go through QString::number, which keeps six significant digits. An object of none of
// these types gives a null string.
QString stateOf(QObject *control)
{
    if (auto *combo = qobject_cast<ComboBox *>(control))
        return QString::number(combo->currentIndex());
    if (auto *spin = qobject_cast<DoubleSpinBox *>(control))
        return QString::number(spin->value());
    if (auto *label = qobject_cast<Label *>(control))
        return label->text();
    if (auto *edit = qobject_cast<LineEdit *>(control))
        return edit->text();
    if (auto *button = qobject_cast<QAbstractButton *>(control))
        return button->isChecked() ? QStringLiteral("checked") : QStringLiteral("unchecked");
    return QString();
}

// Gets the OrvBase side of a control that is held as a QObject. Most callers use the result
// without a check; constructorFlagsAndDefaultReport is the test that verifies it is not null.
OrvBase *baseOf(QObject *control)
{
    return orvBaseOf(control);
}

// Class names for the tests that run over all the controls. Each one is passed to CreateObject, so
// it must match a name registered in initTestCase.
const QStringList kClasses{QStringLiteral("CheckBox"), QStringLiteral("ComboBox"), QStringLiteral("DoubleSpinBox"),
                           QStringLiteral("MainBouton"), QStringLiteral("Radio"), QStringLiteral("ToolButton"),
                           QStringLiteral("Label"), QStringLiteral("LineEdit")};
} // namespace

class TestWrappedControls : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // QTest runs this slot once before the others, so the names are known by the time a test
        // asks the factory for them. Each name equals the class's own meta-object name, which
        // constructorFlagsAndDefaultReport compares.
        Factory::registerClass<CheckBox>(QStringLiteral("CheckBox"));
        Factory::registerClass<ComboBox>(QStringLiteral("ComboBox"));
        Factory::registerClass<DoubleSpinBox>(QStringLiteral("DoubleSpinBox"));
        Factory::registerClass<MainBouton>(QStringLiteral("MainBouton"));
        Factory::registerClass<Radio>(QStringLiteral("Radio"));
        Factory::registerClass<ToolButton>(QStringLiteral("ToolButton"));
        Factory::registerClass<Label>(QStringLiteral("Label"));
        Factory::registerClass<LineEdit>(QStringLiteral("LineEdit"));
    }

    // The values are sent in order, through the control's own slot and through
    // the OrvBase interface alternately; "=" expects the state left unchanged.
    void valueByObjectName_data()
    {
        // Rows must stream their cells in this column order, and valueByObjectName fetches them by
        // these same names.
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("key");
        QTest::addColumn<Values>("values");
        QTest::addColumn<QString>("expected");

        const qreal nan = std::numeric_limits<qreal>::quiet_NaN();
        for (const char *button : {"CheckBox", "MainBouton", "Radio", "ToolButton"}) {
            const QString cls = QLatin1String(button);
            QTest::addRow("%s checked by 0.5", button) << cls << kName << Values{0.5} << "checked";
            // The button starts unchecked, so the 1 has to check it first; otherwise the 0 would
            // have nothing to undo and the row would pass even if it were ignored.
            QTest::addRow("%s unchecked by 0", button) << cls << kName << Values{1, 0} << "unchecked";
            QTest::addRow("%s unchecked by -1", button) << cls << kName << Values{1, -1} << "unchecked";
            QTest::addRow("%s other case", button) << cls << "CTL" << Values{1} << "=";
            QTest::addRow("%s longer name", button) << cls << "ctl2" << Values{1} << "=";
            QTest::addRow("%s name with path", button) << cls << "ctl/x" << Values{1} << "=";
            QTest::addRow("%s empty key", button) << cls << "" << Values{1} << "=";
            // A plain "value > 0" is false for NaN and would uncheck the button. Sending 1 first
            // makes that visible, since the expected state is still "checked".
            QTest::addRow("%s nan ignored", button) << cls << kName << Values{1, nan} << "checked";
        }
        // "Solo" is the text of an action that the test adds to the button's menu. Sending to that
        // key must leave the button's own check state alone.
        QTest::newRow("ToolButton menu action key") << "ToolButton" << "Solo" << Values{1} << "=";

        const QString combo = QStringLiteral("ComboBox");
        QTest::newRow("ComboBox 0") << combo << kName << Values{0} << "0";
        // The results fit the value times the number of items, cut to a whole index: 0.25 * 4
        // gives 1, and 0.99 * 4 = 3.96 gives 3. For 1.0 the product is 4, one past the end, so the
        // index has to be held at 3.
        QTest::newRow("ComboBox 0.25") << combo << kName << Values{0.25} << "1";
        QTest::newRow("ComboBox 0.99") << combo << kName << Values{0.99} << "3";
        QTest::newRow("ComboBox 1") << combo << kName << Values{1.0} << "3";
        // A product this large doesn't fit an int, and converting such a double is undefined in
        // C++, so the limit has to be applied before the conversion.
        QTest::newRow("ComboBox huge") << combo << kName << Values{1e300} << "3";
        QTest::newRow("ComboBox negative stays on first") << combo << kName << Values{-0.5} << "0";
        QTest::newRow("ComboBox nan") << combo << kName << Values{nan} << "=";
        QTest::newRow("ComboBox other key") << combo << "ctl/0" << Values{0} << "=";

        const QString spin = QStringLiteral("DoubleSpinBox");
        QTest::newRow("DoubleSpinBox above range") << spin << kName << Values{250} << "100";
        QTest::newRow("DoubleSpinBox below range") << spin << kName << Values{-3} << "0";
        // The value is taken as it is and not spread over the range. If it were scaled to 0..100,
        // 0.5 would land on 50, the start value.
        QTest::newRow("DoubleSpinBox unscaled") << spin << kName << Values{0.5} << "0.5";
        QTest::newRow("DoubleSpinBox nan") << spin << kName << Values{nan} << "=";
        QTest::newRow("DoubleSpinBox other key") << spin << "Ctl" << Values{10} << "=";

        // For the text controls the key itself can carry the text: the part before the first slash
        // is compared with the object name, and the part after it is shown in place of the value.
        for (const char *text : {"Label", "LineEdit"}) {
            const QString cls = QLatin1String(text);
            QTest::addRow("%s number", text) << cls << kName << Values{0.5} << "0.5";
            // Seven digits are one more than the default number format keeps, so 1234567 is
            // rounded and shown with an exponent.
            QTest::addRow("%s number six digits", text) << cls << kName << Values{1234567.0} << "1.23457e+06";
            QTest::addRow("%s text", text) << cls << "ctl/Act 2" << Values{0.7} << "Act 2";
            QTest::addRow("%s later parts dropped", text) << cls << "ctl/a/b" << Values{1} << "a";
            // A slash with nothing after it empties the text, while the bare name "ctl" shows the
            // number. The two keys must not be treated alike.
            QTest::addRow("%s empty text", text) << cls << "ctl/" << Values{1} << "";
            QTest::addRow("%s markup kept as text", text) << cls << "ctl/<b>x" << Values{1} << "<b>x";
            QTest::addRow("%s other first part", text) << cls << "other/a" << Values{1} << "=";
            QTest::addRow("%s other case", text) << cls << "CTL" << Values{1} << "=";
        }
    }
    void valueByObjectName()
    {
        QFETCH(QString, className);
        QFETCH(QString, key);
        QFETCH(Values, values);
        QFETCH(QString, expected);

        ScrollArea area;
        QWidget *control = makeControl(area, className);
        QVERIFY(control);
        // The action has to exist before the values are sent, or the "Solo" row would only test an
        // unknown key.
        if (auto *tool = qobject_cast<ToolButton *>(control))
            tool->actionMenu()->addAction(QStringLiteral("Solo"));
        const QString before = stateOf(control);
        for (int i = 0; i < values.size(); ++i) {
            // Even positions call the slot by name through the meta-object, odd ones call the
            // interface. For {1, 0} the 1 goes through the slot and the 0 through OrvBase. The
            // control lives in this thread, so invokeMethod runs the slot at once and the state
            // can be read right after the loop.
            if (i % 2)
                baseOf(control)->setControlableParameters(key, values.at(i));
            else
                QMetaObject::invokeMethod(control, "setControlableParameters", Q_ARG(QString, key),
                                          Q_ARG(qreal, values.at(i)));
        }
        QCOMPARE(stateOf(control), expected == QLatin1String("=") ? before : expected);
    }

    // A disabled control (or one inside a disabled parent) ignores every value
    // and reports nothing; without AutomAble only the text controls still act.
    void conditionsForActing_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<bool>("acts");
        for (const QString &cls : kClasses) {
            // Label and LineEdit go on accepting values when they are not automable, although they
            // are then no longer reported, as conditionsForActing checks.
            const bool textControl = cls == QLatin1String("Label") || cls == QLatin1String("LineEdit");
            QTest::addRow("%s enabled", qPrintable(cls)) << cls << "enabled" << true;
            QTest::addRow("%s disabled", qPrintable(cls)) << cls << "disabled" << false;
            QTest::addRow("%s parent disabled", qPrintable(cls)) << cls << "parentDisabled" << false;
            QTest::addRow("%s not automable", qPrintable(cls)) << cls << "notAutomable" << textControl;
        }
    }
    void conditionsForActing()
    {
        QFETCH(QString, className);
        QFETCH(QString, condition);
        QFETCH(bool, acts);

        ScrollArea area;
        QWidget *control = makeControl(area, className);
        QVERIFY(control);
        // Disabling the area is enough for "parentDisabled", because Qt disables child widgets
        // along with their parent. "enabled" matches no branch and leaves the control as
        // makeControl set it up.
        if (condition == QLatin1String("disabled"))
            control->setEnabled(false);
        else if (condition == QLatin1String("parentDisabled"))
            area.setEnabled(false);
        else if (condition == QLatin1String("notAutomable"))
            baseOf(control)->setIsAutomable(false);

        const auto parameters = baseOf(control)->getControlableParameters();
        // Reporting is stricter than acting: a text control that is not automable reports nothing
        // here and still changes its text below.
        const bool reports = condition == QLatin1String("enabled");
        QCOMPARE(parameters.size(), reports ? 1 : 0);
        if (reports)
            QCOMPARE(parameters.value(kName).data(), control);

        const QString before = stateOf(control);
        // 0.75 moves every start state of makeControl: the combo from 2 to 3, the spin box from 50
        // to 0.75, the texts away from "init" and the buttons to checked.
        baseOf(control)->setControlableParameters(kName, 0.75);
        QCOMPARE(stateOf(control) != before, acts);
    }

    void constructorFlagsAndDefaultReport_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<bool>("valueAble");
        QTest::addColumn<bool>("automAble");
        QTest::newRow("CheckBox") << "CheckBox" << false << true;
        QTest::newRow("ComboBox") << "ComboBox" << true << false;
        QTest::newRow("DoubleSpinBox") << "DoubleSpinBox" << true << true;
        QTest::newRow("MainBouton") << "MainBouton" << false << true;
        QTest::newRow("Radio") << "Radio" << false << true;
        QTest::newRow("ToolButton") << "ToolButton" << false << true;
        QTest::newRow("Label") << "Label" << false << true;
        QTest::newRow("LineEdit") << "LineEdit" << false << false;
    }
    void constructorFlagsAndDefaultReport()
    {
        QFETCH(QString, className);
        QFETCH(bool, valueAble);
        QFETCH(bool, automAble);
        Factory factory;
        // Created without a parent, so the scoped pointer is the owner. makeControl is not used
        // here because it changes the very flags under test.
        QScopedPointer<QObject> control(factory.CreateObject(className, nullptr));
        QVERIFY(control);
        QCOMPARE(QString::fromLatin1(control->metaObject()->className()), className);
        OrvBase *base = baseOf(control.data());
        QVERIFY(base);
        QCOMPARE(base->isValuable(), valueAble);
        QCOMPARE(base->isAutomable(), automAble);
        QVERIFY(base->isReadable() && base->isAddID());
        QVERIFY(!base->factory());
        control->setObjectName(kName);
        QCOMPARE(base->getControlableParameters().size(), automAble ? 1 : 0);
        // Unnamed, a control can be addressed by nothing.
        control->setObjectName(QString());
        // With the flag switched on, the missing name is the one reason left for an empty report.
        base->setIsAutomable(true);
        QVERIFY(base->getControlableParameters().isEmpty());
        const QString before = stateOf(control.data());
        // An empty key equals the empty object name, and "/text" has an empty first part, so a
        // plain comparison would accept both. An unnamed control has to refuse them.
        base->setControlableParameters(QString(), 1);
        base->setControlableParameters(QStringLiteral("/text"), 1);
        QCOMPARE(stateOf(control.data()), before);
    }

    // A held controller fires a plain button once; a value <= 0 re-arms it.
    void plainButtonClicksOncePerRisingEdge_data()
    {
        QTest::addColumn<QString>("className");
        QTest::newRow("MainBouton") << "MainBouton";
        QTest::newRow("ToolButton") << "ToolButton";
    }
    void plainButtonClicksOncePerRisingEdge()
    {
        QFETCH(QString, className);
        Factory factory;
        QScopedPointer<QObject> object(factory.CreateObject(className, nullptr));
        auto *button = qobject_cast<QAbstractButton *>(object.data());
        // The click path needs a button that is not checkable, so the object comes straight from
        // the factory and not from makeControl, which makes buttons checkable.
        QVERIFY(button && !button->isCheckable());
        button->setObjectName(kName);
        OrvBase *base = baseOf(button);
        QSignalSpy clicked(button, &QAbstractButton::clicked);

        base->setControlableParameters(kName, 1);
        // The press shows at once, but the click comes later from the event loop, so the count is
        // awaited with QTRY_COMPARE. By the time it reaches 1 the button is expected to be up
        // again.
        QVERIFY(button->isDown());
        QTRY_COMPARE(clicked.count(), 1);
        base->setControlableParameters(kName, 1); // still held: nothing starts
        QVERIFY(!button->isDown());
        // Without this 0 the next 1 would count as still held. The sequence 1, 1, 0, 1 must
        // therefore give two clicks and not three.
        base->setControlableParameters(kName, 0);
        base->setControlableParameters(kName, 1);
        QTRY_COMPARE(clicked.count(), 2);
        QVERIFY(!button->isChecked());
    }

    // Every control created through a scroll area's factory re-emits its
    // change signals through the area, once, also after becoming its content.
    void chainedThroughScrollAreaFactory_data()
    {
        QTest::addColumn<QString>("className");
        for (const QString &cls : kClasses)
            QTest::newRow(qPrintable(cls)) << cls;
    }
    void chainedThroughScrollAreaFactory()
    {
        QFETCH(QString, className);
        ScrollArea area;
        QWidget *control = makeControl(area, className);
        QVERIFY(control);
        // Both spies are set up before setContent and stay in place, so their counts cover the
        // time before and after the control becomes the content.
        QSignalSpy parameterSpy(&area, SIGNAL(needParameterChanged(QPointer<QObject>,qreal)));
        QSignalSpy idSpy(&area, SIGNAL(needIdChanged(QPointer<QObject>,QUuid)));

        baseOf(control)->notifyParameterChanged(QPointer<QObject>(control), 0.3);
        QCOMPARE(parameterSpy.count(), 1);
        QCOMPARE(parameterSpy.at(0).at(0).value<QPointer<QObject>>().data(), control);
        QCOMPARE(parameterSpy.at(0).at(1).toDouble(), 0.3);

        // The control was already connected when the factory created it. If setContent connected
        // it a second time, the ID signal would arrive twice and the parameter count below would
        // be 3 instead of 2.
        area.setContent(control);
        QCOMPARE(area.widget(), control);
        const QUuid id = QUuid::createUuid();
        baseOf(control)->setID(id);
        QCOMPARE(idSpy.count(), 1);
        QCOMPARE(idSpy.at(0).at(1).toUuid(), id);
        baseOf(control)->notifyParameterChanged(QPointer<QObject>(control), 0.6);
        QCOMPARE(parameterSpy.count(), 2);

        // The area forwards a value sent to the control's name.
        const QString before = stateOf(control);
        area.setControlableParameters(kName, 0.75);
        QVERIFY(stateOf(control) != before);
    }

    void toolButtonReportsItsMenuActions()
    {
        ToolButton button;
        button.setObjectName(kName);
        QVERIFY(!button.menu()); // its menu is not the drop-down
        QVERIFY(button.actionMenu() && button.actionMenu()->parent() == &button);
        button.actionMenu()->addAction(QStringLiteral("Solo"));
        button.actionMenu()->addAction(QStringLiteral("Mute"));
        button.actionMenu()->addSeparator();
        const auto parameters = button.getControlableParameters();
        // The separator adds no key. The expected order is that of sorted strings, in which
        // capital letters come before the lower-case "ctl".
        QCOMPARE(parameters.keys(), (QStringList{QStringLiteral("Mute"), QStringLiteral("Solo"), kName}));
        // The actions are reported under their own texts, but the target is the button, not the
        // QAction.
        for (const auto &target : parameters)
            QCOMPARE(target.data(), &button);
        button.setEnabled(false);
        QVERIFY(button.getControlableParameters().isEmpty());
    }

    void labelShowsPlainTextOnly()
    {
        Label label;
        QCOMPARE(label.textFormat(), Qt::PlainText);
        label.setObjectName(kName);
        // The text holds no slash of its own, because whatever follows a second slash is dropped;
        // a closing tag would cut it short.
        label.setControlableParameters(QStringLiteral("ctl/<img src=secret.png><b>go"), 1);
        QCOMPARE(label.text(), QStringLiteral("<img src=secret.png><b>go"));
        QCOMPARE(label.textFormat(), Qt::PlainText);
    }

    void comboSetListKeepsPreviousCurrent_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<int>("expectedIndex");
        const QStringList ab{QStringLiteral("a"), QStringLiteral("b")};
        QTest::newRow("second kept") << ab << "b" << ab << 1;
        // The index follows the text and not the old position: "b" was at 1 and is found again at
        // 2. When the text is not in the new list, the first item becomes current, and an empty
        // list leaves -1.
        QTest::newRow("moved to third") << ab << "b" << QStringList{"x", "y", "b"} << 2;
        QTest::newRow("gone gives first") << ab << "b" << QStringList{"x", "y"} << 0;
        QTest::newRow("case differs gives first") << ab << "b" << QStringList{"x", "B"} << 0;
        QTest::newRow("empty list") << ab << "a" << QStringList{} << -1;
    }
    void comboSetListKeepsPreviousCurrent()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, current);
        QFETCH(QStringList, after);
        QFETCH(int, expectedIndex);
        ComboBox combo;
        combo.addItems(before);
        combo.setCurrentText(current);
        combo.setList(after);
        // The remembered text is the one that was current before the list changed, even when the
        // new list no longer has it.
        QCOMPARE(combo.previousText(), current);
        QCOMPARE(combo.count(), after.size());
        QCOMPARE(combo.currentIndex(), expectedIndex);
    }

    // The mark colour is painted under the application's style sheet too, and
    // goes with the mark.
    void comboMarkIsPaintedUnderTheStyleSheet()
    {
        // Declared before the combo, so it is destroyed after it and the style sheet object covers
        // the combo's whole life.
        PaintedColours::AppStyleSheet styleSheet;
        QVERIFY(styleSheet.ok());
        ComboBox combo;
        combo.resize(160, 26);
        combo.addItems({QStringLiteral("out 1"), QStringLiteral("out 2"), QStringLiteral("out 3")});
        combo.disableItem(1, true);
        // Item 1 is marked while item 0 is current, so no red may be painted yet.
        QCOMPARE(PaintedColours::pixelsNear(&combo, QColor(Qt::red)), 0);
        combo.setCurrentIndex(1);
        // A low limit and not an exact count, since the number of pixels a text covers depends on
        // the font and the style.
        QVERIFY(PaintedColours::pixelsNear(&combo, QColor(Qt::red)) >= 3);
        combo.setCurrentIndex(2);
        QCOMPARE(PaintedColours::pixelsNear(&combo, QColor(Qt::red)), 0);
    }

    // A marked current item shows the mark colour and sets "disable"; the mark
    // and the colour go when another item becomes current.
    void comboMarksFollowTheCurrentItem()
    {
        ComboBox combo;
        combo.addItems({QStringLiteral("out 1"), QStringLiteral("out 2"), QStringLiteral("out 3")});
        // Read before anything is marked, so that the checks below can tell whether the original
        // colour really comes back.
        const QColor plainText = combo.palette().color(QPalette::Active, QPalette::ButtonText);
        QSignalSpy disableSpy(&combo, &ComboBox::disableChanged);

        // Adding items to an empty combo makes the first one current, so marking item 1 only greys
        // its entry in the list and leaves the combo's own colours alone.
        combo.disableItem(1, true);
        QVERIFY(!combo.isDisable()); // the current item is not marked
        QCOMPARE(combo.itemData(1, Qt::ForegroundRole).value<QColor>(),
                 combo.palette().color(QPalette::Disabled, QPalette::ButtonText));

        combo.setCurrentIndex(1);
        QVERIFY(combo.isDisable());
        QVERIFY(combo.property("disable").toBool());
        // The colour has to be set in all three groups, or the mark would vanish when the window
        // loses focus or the combo is disabled.
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            QCOMPARE(combo.palette().color(group, QPalette::ButtonText), QColor(Qt::red));
            QCOMPARE(combo.palette().color(group, QPalette::WindowText), QColor(Qt::red));
        }

        combo.setCurrentIndex(2);
        QVERIFY(!combo.isDisable());
        QCOMPARE(combo.palette().color(QPalette::Active, QPalette::ButtonText), plainText);

        combo.setCurrentIndex(1);
        // Here the mark is taken off while the item stays current, so the colours have to be
        // restored without any index change. The entry's own foreground is removed too, not just
        // set to another colour.
        combo.disableItem(1, false);
        QVERIFY(!combo.isDisable());
        QCOMPARE(combo.palette().color(QPalette::Active, QPalette::ButtonText), plainText);
        QVERIFY(!combo.itemData(1, Qt::ForegroundRole).isValid());

        // A new list keeping the marked text current clears its mark.
        combo.disableItem(1, true);
        QVERIFY(combo.isDisable());
        combo.setList({QStringLiteral("out 1"), QStringLiteral("out 2")});
        QCOMPARE(combo.currentIndex(), 1);
        QVERIFY(!combo.isDisable());
        // None of the marking, unmarking and index changes above may emit disableChanged; writing
        // the property below emits it once.
        QCOMPARE(disableSpy.count(), 0);

        combo.setProperty("disable", true);
        QCOMPARE(disableSpy.count(), 1);
    }
};

ORV_TEST_MAIN(TestWrappedControls)
#include "tst_wrappedcontrols.moc"
