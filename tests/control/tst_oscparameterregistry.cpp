#include "OrvTest.h"

#include "control/OscParameterRegistry.h"

namespace {

OscParameterDescriptor entry(const QString &address, const QString &access = QStringLiteral("rw"))
{
    OscParameterDescriptor p;
    p.address = address;
    p.name = address;
    p.type = QStringLiteral("float");
    p.access = access;
    return p;
}

} // namespace

class TestOscParameterRegistry : public QObject
{
    Q_OBJECT

private slots:
    void addressIsNormalised_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("stored"); // empty: not stored

        QTest::newRow("already clean") << "/Orvalis/tracks/1/volume" << "/Orvalis/tracks/1/volume";
        QTest::newRow("leading slash added") << "Orvalis/table/rowCount" << "/Orvalis/table/rowCount";
        QTest::newRow("double slash collapsed") << "/Orvalis//tracks/1" << "/Orvalis/tracks/1";
        QTest::newRow("runs of slashes") << "///a////b//" << "/a/b/";
        QTest::newRow("only slashes") << "//" << "/";
        QTest::newRow("empty ignored") << "" << "";
    }
    void addressIsNormalised()
    {
        QFETCH(QString, given);
        QFETCH(QString, stored);
        OscParameterRegistry registry;
        registry.registerParameter(entry(given));
        if (stored.isEmpty()) {
            QCOMPARE(registry.count(), 0);
            QVERIFY(registry.addresses().isEmpty());
            return;
        }
        QCOMPARE(registry.addresses(), QStringList{stored});
        QCOMPARE(registry.descriptor(stored).address, stored);
        // Look-ups take the same forms as registration.
        QVERIFY(registry.contains(given));
    }

    void sameAddressReplacesAndAddressesAreSorted()
    {
        OscParameterRegistry registry;
        registry.registerParameter(entry("/b"));
        OscParameterDescriptor first = entry("/a/x");
        first.name = QStringLiteral("first");
        registry.registerParameter(first);
        OscParameterDescriptor second = entry("a//x");
        second.name = QStringLiteral("second");
        registry.registerParameter(second);

        QCOMPARE(registry.count(), 2);
        QCOMPARE(registry.addresses(), (QStringList{"/a/x", "/b"}));
        QCOMPARE(registry.descriptor("/a/x").name, QStringLiteral("second"));

        registry.clear();
        QCOMPARE(registry.count(), 0);
        QVERIFY(!registry.contains("/b"));
    }

    // The stored value is the getter's answer at registration; value()
    // asks the getter again; setValue runs the setter.
    void getterAndSetterAreUsed()
    {
        double level = 0.25;
        int reads = 0;
        OscParameterDescriptor p = entry("/level");
        p.getter = [&]() -> QVariant {
            ++reads;
            return level;
        };
        p.setter = [&](const QVariant &v) {
            level = v.toDouble();
            return true;
        };
        OscParameterRegistry registry;
        registry.registerParameter(p);
        QCOMPARE(reads, 1);
        QCOMPARE(registry.descriptor("/level").value.toDouble(), 0.25);

        QVERIFY(registry.setValue("/level", 0.75));
        QCOMPARE(level, 0.75);
        QCOMPARE(registry.value("/level").toDouble(), 0.75);
        // A successful write refreshes the stored value from the getter.
        QCOMPARE(registry.descriptor("/level").value.toDouble(), 0.75);

        // A setter's own refusal is passed on.
        OscParameterDescriptor refusing = entry("/refusing");
        refusing.setter = [](const QVariant &) { return false; };
        registry.registerParameter(refusing);
        QVERIFY(!registry.setValue("/refusing", 1));
    }

    void setValueRefusals_data()
    {
        QTest::addColumn<QString>("access");
        QTest::addColumn<bool>("withSetter");
        QTest::addColumn<QString>("address");

        QTest::newRow("read-only with a setter") << "ro" << true << "/x";
        QTest::newRow("writable without setter") << "rw" << false << "/x";
        QTest::newRow("unknown address") << "rw" << true << "/y";
    }
    void setValueRefusals()
    {
        QFETCH(QString, access);
        QFETCH(bool, withSetter);
        QFETCH(QString, address);
        int calls = 0;
        OscParameterDescriptor p = entry("/x", access);
        p.value = 3;
        if (withSetter)
            p.setter = [&](const QVariant &) {
                ++calls;
                return true;
            };
        OscParameterRegistry registry;
        registry.registerParameter(p);
        QVERIFY(!registry.setValue(address, 1));
        QCOMPARE(calls, 0);
        // Without getter the stored value answers; unknown: invalid.
        QCOMPARE(registry.value(address), address == "/x" ? QVariant(3) : QVariant());
    }

    // Entries made on demand under a prefix: a single entry of the same
    // address wins, the family's addresses join the sorted list and the
    // count, its getter answers at each look-up, its setter runs with the
    // same access rules, and clear drops it.
    void familyAnswersUnderItsPrefix()
    {
        double level = 0.25;
        int made = 0;
        OscParameterFamily family;
        family.prefix = QStringLiteral("Orvalis//cells/");
        family.addresses = [] { return QStringList{"/Orvalis/cells/2/level", "/Orvalis/cells/1/level"}; };
        family.entry = [&](const QString &address) -> std::optional<OscParameterDescriptor> {
            ++made;
            if (!address.endsWith(QLatin1String("/level")) || address.contains(QLatin1String("/9/")))
                return std::nullopt;
            OscParameterDescriptor p = entry(QString(), address.contains(QLatin1String("/2/")) ? "ro" : "rw");
            p.getter = [&level] { return QVariant(level); };
            p.setter = [&level](const QVariant &v) {
                level = v.toDouble();
                return true;
            };
            return p;
        };
        OscParameterRegistry registry;
        registry.registerParameter(entry("/Orvalis/cells/3/level"));
        registry.registerFamily(family);

        QCOMPARE(registry.addresses(), (QStringList{"/Orvalis/cells/1/level", "/Orvalis/cells/2/level",
                                                    "/Orvalis/cells/3/level"}));
        QCOMPARE(registry.count(), 3);
        QVERIFY(registry.contains("Orvalis/cells/1//level"));
        QCOMPARE(registry.descriptor("/Orvalis/cells/1/level").address, QStringLiteral("/Orvalis/cells/1/level"));
        QCOMPARE(registry.value("/Orvalis/cells/1/level"), QVariant(0.25));
        level = 0.5;
        QCOMPARE(registry.descriptor("/Orvalis/cells/1/level").value, QVariant(0.5));
        QVERIFY(registry.setValue("/Orvalis/cells/1/level", 0.75));
        QCOMPARE(level, 0.75);
        QVERIFY(!registry.setValue("/Orvalis/cells/2/level", 0.1)); // read-only
        QCOMPARE(level, 0.75);
        for (const char *unknown : {"/Orvalis/cells/9/level", "/Orvalis/cells/1/mute", "/Orvalis/other/1/level"}) {
            QVERIFY2(!registry.contains(unknown), unknown);
            QVERIFY(!registry.value(unknown).isValid());
            QVERIFY(!registry.setValue(unknown, 1));
        }
        // The single entry is not asked of the family.
        made = 0;
        QCOMPARE(registry.descriptor("/Orvalis/cells/3/level").name, QStringLiteral("/Orvalis/cells/3/level"));
        QCOMPARE(made, 0);

        registry.clear();
        QCOMPARE(registry.count(), 0);
        QVERIFY(!registry.contains("/Orvalis/cells/1/level"));
    }
};

ORV_TEST_MAIN(TestOscParameterRegistry)
#include "tst_oscparameterregistry.moc"
