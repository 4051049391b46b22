/*
 * Checks how an AutomationParameter converts and clamps a value before its setter sees it, what it
 * remembers, and what it logs when it refuses. Most tests build the parameter through Probe, whose
 * list takes the writes and feeds the getter, so a read shows the last write. Refusals are
 * compared as whole log lines caught by a LogCapture, which has to exist before the calls under
 * test.
 */
#include "OrvTest.h"

#include "LogCapture.h"

#include "control/AutomationParameter.h"

#include <QSignalSpy>

#include <limits>
#include <memory>

namespace {

// A parameter writing into a list, with the getter reading the last write.
struct Probe
{
    QVariantList writes;
    // Both lambdas hold this Probe's address, so it must stay in place and outlive the parameter.
    // Until the first write the getter gives 0.5, which is how a test recognises an untouched
    // parameter.
    std::unique_ptr<AutomationParameter> make(int kind, double minimum, double maximum, QObject *target = nullptr)
    {
        return std::make_unique<AutomationParameter>(
            QStringLiteral("/Audio/P/Volume/Main"), QStringLiteral("Audio / P / Volume / Main"), kind, minimum,
            maximum, target, [this]() { return writes.isEmpty() ? QVariant(0.5) : writes.last(); },
            [this](const QVariant &v) { writes << v; }, QStringLiteral("Audio"), QStringLiteral("P"));
    }
};

// The id in this text has to match the one given to each parameter under test, since the log lines
// are compared in full.
const QString kSkip = QStringLiteral("[Automation] skip \"/Audio/P/Volume/Main\" reason=");

} // namespace

class TestAutomationParameter : public QObject
{
    Q_OBJECT

private slots:
    void applyConvertsByKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        QTest::addColumn<QVariant>("given");
        QTest::addColumn<QVariant>("written"); // invalid: nothing written
        QTest::addColumn<QString>("reason");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        // The kind column is declared as int, and Qt Test wants each streamed value to have the
        // column's exact type, so the enum values are held as int here.
        const int Int = AutomationParameter::IntValue;
        const int Float = AutomationParameter::FloatValue;
        const int Bool = AutomationParameter::BoolValue;
        const int Enum = AutomationParameter::EnumValue;
        QTest::newRow("int 3.5 rounds up") << Int << 0.0 << 10.0 << QVariant(3.5) << QVariant(4) << "";
        QTest::newRow("int -0.5 clamped first") << Int << 0.0 << 10.0 << QVariant(-0.5) << QVariant(0) << "";
        // Halves go away from zero on both sides: 2.5 gives 3 and -2.5 gives -3. Rounding to even
        // would give 2 and -2.
        QTest::newRow("int 2.5 away from zero") << Int << -10.0 << 10.0 << QVariant(2.5) << QVariant(3) << "";
        QTest::newRow("int -2.5 away from zero") << Int << -10.0 << 10.0 << QVariant(-2.5) << QVariant(-3) << "";
        QTest::newRow("int text") << Int << 0.0 << 10.0 << QVariant(QStringLiteral("abc")) << QVariant()
                                  << "non-numeric-value";
        QTest::newRow("int numeric text") << Int << 0.0 << 10.0 << QVariant(QStringLiteral("7.6")) << QVariant(8)
                                          << "";
        // Enum follows the int path: 9 is cut to the maximum 4 and written as an int.
        QTest::newRow("enum as int") << Enum << 0.0 << 4.0 << QVariant(9) << QVariant(4) << "";
        QTest::newRow("float above range") << Float << 0.0 << 1.0 << QVariant(2.0) << QVariant(1.0) << "";
        QTest::newRow("float NaN") << Float << 0.0 << 1.0 << QVariant(nan) << QVariant() << "non-numeric-value";
        QTest::newRow("float infinity") << Float << 0.0 << 1.0 << QVariant(inf) << QVariant() << "non-numeric-value";
        // With the bounds crossed the minimum wins: 3 comes out as 5, not as 1.
        QTest::newRow("float inverted range") << Float << 5.0 << 1.0 << QVariant(3.0) << QVariant(5.0) << "";
        // An invalid QVariant has its own reason, apart from the one shared by text, NaN and
        // infinity.
        QTest::newRow("float invalid") << Float << 0.0 << 1.0 << QVariant() << QVariant() << "invalid-value";
        // A bool is neither rounded nor clamped: every number but zero is true. 0.4 would round to
        // false and -0.2 would clamp to false, yet both are written as true.
        QTest::newRow("bool 0.4") << Bool << 0.0 << 1.0 << QVariant(0.4) << QVariant(true) << "";
        QTest::newRow("bool 0.0") << Bool << 0.0 << 1.0 << QVariant(0.0) << QVariant(false) << "";
        QTest::newRow("bool negative") << Bool << 0.0 << 1.0 << QVariant(-0.2) << QVariant(true) << "";
        QTest::newRow("bool text") << Bool << 0.0 << 1.0 << QVariant(QStringLiteral("false")) << QVariant(false) << "";
        QTest::newRow("bool invalid") << Bool << 0.0 << 1.0 << QVariant() << QVariant() << "invalid-value";
        // Kind 7 takes the value as it is: the text passes through and the range plays no part.
        QTest::newRow("other kind unchanged") << 7 << 0.0 << 1.0 << QVariant(QStringLiteral("x"))
                                              << QVariant(QStringLiteral("x")) << "";
    }
    void applyConvertsByKind()
    {
        QFETCH(int, kind);
        QFETCH(double, minimum);
        QFETCH(double, maximum);
        QFETCH(QVariant, given);
        QFETCH(QVariant, written);
        QFETCH(QString, reason);
        Probe probe;
        auto parameter = probe.make(kind, minimum, maximum);
        LogCapture log;
        // False selects the path that remembers the value, so the refused rows can show through
        // storedValue that nothing was kept.
        parameter->apply(given, false);
        if (!written.isValid()) {
            QVERIFY(probe.writes.isEmpty());
            QCOMPARE(log.warnings(), QStringList(kSkip + reason));
            QCOMPARE(parameter->storedValue(), QVariant(0.5)); // nothing remembered
            return;
        }
        QVERIFY(log.warnings().isEmpty());
        QCOMPARE(probe.writes.size(), 1);
        // QVariant compares numbers across types, so a double 4.0 would equal an int 4; the type
        // is therefore checked on its own.
        QCOMPARE(probe.writes.first().typeId(), written.typeId());
        QCOMPARE(probe.writes.first(), written);
    }

    void automationWritesSignalAndLeaveTheRememberedValue()
    {
        Probe probe;
        auto parameter = probe.make(AutomationParameter::FloatValue, 0.0, 1.0);
        QSignalSpy applied(parameter.get(), &AutomationParameter::valueApplied);
        // With true the write is announced by valueApplied, carrying the id and the value, but is
        // not remembered.
        parameter->apply(0.25, true);
        QCOMPARE(applied.size(), 1);
        QCOMPARE(applied.first().at(0).toString(), QStringLiteral("/Audio/P/Volume/Main"));
        QCOMPARE(applied.first().at(1).toDouble(), 0.25);
        // Nothing remembered: the stored value is read through the getter.
        parameter->setCurrentValue(QVariant());
        QCOMPARE(parameter->storedValue().toDouble(), 0.25);

        // With false it is the other way round: no new signal, and 0.75 is remembered. storedValue
        // keeps giving 0.75 after the target has moved to 0.1, while currentValue follows the
        // target.
        parameter->apply(0.75, false);
        QCOMPARE(applied.size(), 1);
        probe.writes << 0.1; // the target moved meanwhile
        QCOMPARE(parameter->storedValue().toDouble(), 0.75);
        QCOMPARE(parameter->currentValue().toDouble(), 0.1);
    }

    void deadTargetWarnsOnce()
    {
        Probe probe;
        auto target = std::make_unique<QObject>();
        auto parameter = probe.make(AutomationParameter::FloatValue, 0.0, 1.0, target.get());
        QVERIFY(parameter->isAvailable());
        QCOMPARE(parameter->target(), target.get());
        // The target dies while the parameter lives on; target() must then give null and not the
        // old address.
        target.reset();
        LogCapture log;
        QVERIFY(!parameter->isAvailable());
        QVERIFY(!parameter->target());
        QVERIFY(!parameter->currentValue().isValid());
        parameter->apply(0.5, true);
        parameter->apply(0.5, false);
        QVERIFY(!parameter->currentValue().isValid());
        // Two reads and two applies on the dead target leave one line between them, unlike an
        // invalid read from a working getter, which is logged each time.
        QCOMPARE(log.warnings(), QStringList(kSkip + QStringLiteral("target-destroyed")));
        QVERIFY(probe.writes.isEmpty());
    }

    void availabilityWithoutTarget()
    {
        AutomationParameter bare;
        QVERIFY(!bare.isAvailable());
        QCOMPARE(bare.kind(), int(AutomationParameter::FloatValue));
        QCOMPARE(bare.maximum(), 1.0);

        // A getter alone keeps it available; writing then says there is no setter.
        AutomationParameter readOnly(QStringLiteral("/Audio/P/Volume/Main"), QString(), 0, 0.0, 1.0, nullptr,
                                     []() { return QVariant(); }, nullptr, QString(), QString());
        QVERIFY(readOnly.isAvailable());
        QCOMPARE(readOnly.objectName(), QStringLiteral("/Audio/P/Volume/Main"));
        LogCapture log;
        readOnly.apply(0.5, false);
        // An invalid read is reported on every call.
        QVERIFY(!readOnly.currentValue().isValid());
        QVERIFY(!readOnly.currentValue().isValid());
        QCOMPARE(log.warnings(), QStringList({kSkip + QStringLiteral("no-setter"),
                                              kSkip + QStringLiteral("invalid-current-value"),
                                              kSkip + QStringLiteral("invalid-current-value")}));
    }

    // Four calls give two signals: the first false matches the initial state and the second true
    // repeats the first. Argument 1 carries the new state.
    void manualOverrideSignalsChangesOnly()
    {
        Probe probe;
        auto parameter = probe.make(AutomationParameter::FloatValue, 0.0, 1.0);
        QSignalSpy changed(parameter.get(), &AutomationParameter::manualOverrideChanged);
        parameter->setManualOverride(false);
        parameter->setManualOverride(true);
        parameter->setManualOverride(true);
        QVERIFY(parameter->isManualOverride());
        parameter->setManualOverride(false);
        QCOMPARE(changed.size(), 2);
        QCOMPARE(changed.at(0).at(1).toBool(), true);
        QCOMPARE(changed.at(1).at(1).toBool(), false);
    }
};

// The moc output is included after this because the Q_OBJECT class is defined in a .cpp.
ORV_TEST_MAIN(TestAutomationParameter)
#include "tst_automationparameter.moc"
