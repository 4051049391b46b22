/*
 * Exercises OscParameterRegistry through its public calls: how addresses are normalised, when
 * getters and setters run, which writes are refused, which signals go out and what the JSON
 * description holds. Every test makes its own registry on the stack, so no state passes from one
 * test to the next. Descriptors usually start from entry(), and lambdas that capture local
 * counters by reference make the number of getter, setter and provider calls observable. Where a
 * provider is used, rebuild() has to follow setProvider(), because setting it registers nothing. A
 * slot ending in _data supplies the rows for the slot of the same name, which runs once per row.
 */
#include "OrvTest.h"

#include "LogCapture.h"

#include "control/OscParameterRegistry.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>

#include <cmath>
#include <limits>

namespace {

// Builds the least a test needs: a float entry whose name equals its address, with value, getter
// and setter left unset. A test that needs more sets those fields on the returned copy before it
// registers it, since the registry works from what it is given at that moment. The default access
// rw passes the access check, so a refusal then has to come from something the test itself
// changed.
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
        // Runs shrink to one slash wherever they stand, but a trailing slash is kept: ///a gives
        // /a, ////b gives /b and the last // gives /, so the result is /a/b/.
        QTest::newRow("runs of slashes") << "///a////b//" << "/a/b/";
        // A lone slash counts as an address of its own; it is stored, unlike the empty and blank
        // inputs below.
        QTest::newRow("only slashes") << "//" << "/";
        QTest::newRow("empty ignored") << "" << "";
        QTest::newRow("blank ignored") << " \t\n " << "";
        // Blanks have to go before the leading slash is added. In the other order the result would
        // be "/ Orvalis/transport/play", with the blank locked in behind the slash.
        QTest::newRow("blanks, no slash, runs") << " Orvalis//transport///play" << "/Orvalis/transport/play";
        QTest::newRow("blanks both ends") << "\t/Orvalis/light/ \n" << "/Orvalis/light/";
        QTest::newRow("case kept") << "/Orvalis/Light" << "/Orvalis/Light";
    }
    void addressIsNormalised()
    {
        QFETCH(QString, given);
        QFETCH(QString, stored);
        OscParameterRegistry registry;
        registry.registerParameter(entry(given));
        // A registration with an empty or blank address leaves no trace: neither the count nor the
        // address list changes, and no entry turns up under "/" in its place.
        if (stored.isEmpty()) {
            QCOMPARE(registry.count(), 0);
            QVERIFY(registry.addresses().isEmpty());
            return;
        }
        QCOMPARE(registry.addresses(), QStringList{stored});
        // The address inside the descriptor is rewritten as well as the key it is stored under, so
        // a caller that reads the descriptor back sees the normalised form and not what was passed
        // in.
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
        // "a//x" normalises to /a/x, so this registration meets the entry named "first" and takes
        // its place. Without normalising before the look-up there would be three entries and the
        // count of 2 below would fail.
        OscParameterDescriptor second = entry("a//x");
        second.name = QStringLiteral("second");
        registry.registerParameter(second);

        QCOMPARE(registry.count(), 2);
        // /b was registered first but is listed last, so the order comes from sorting and not from
        // registration.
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
        // The registered copy of this lambda still refers to level and reads in this function.
        // Both are declared before the registry and therefore outlive it; a getter that referred
        // to something shorter-lived would dangle at the next look-up.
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
        // The single read is made by registerParameter() to fill the stored value. Nothing has
        // called value() yet.
        QCOMPARE(reads, 1);
        QCOMPARE(registry.descriptor("/level").value.toDouble(), 0.25);

        // The setter moves level from 0.25 to 0.75. The three checks that follow look at the
        // variable, at a fresh getter call and at the stored copy, which would still be 0.25 if
        // the registry did not read again after the write.
        QVERIFY(registry.setValue("/level", 0.75));
        QCOMPARE(level, 0.75);
        QCOMPARE(registry.value("/level").toDouble(), 0.75);
        // A successful write refreshes the stored value from the getter.
        QCOMPARE(registry.descriptor("/level").value.toDouble(), 0.75);

        // A setter's own refusal is passed on.
        OscParameterDescriptor refusing = entry("/refusing");
        // This entry is rw and has a setter, so both conditions for a write are met and the false
        // returned below can come from the setter alone.
        refusing.setter = [](const QVariant &) { return false; };
        registry.registerParameter(refusing);
        QVERIFY(!registry.setValue("/refusing", 1));
    }

    void setValueRefusals_data()
    {
        QTest::addColumn<QString>("access");
        QTest::addColumn<bool>("withSetter");
        QTest::addColumn<QString>("address");

        // Each row breaks one condition and keeps the others: access without write permission, a
        // missing setter, or an address that differs from the registered /x.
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
        // With no getter, 3 is what value() has to answer. It differs from the 1 written below, so
        // a refused write that still changed the stored value would show.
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

    // A number entry refuses a value that is not finite before its setter
    // runs, and the log names the first refusal of each address until the
    // next rebuild; other entries take such a value as before.
    void numberEntriesRefuseValuesThatAreNotFinite_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("refused");
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("float NaN") << "float" << QVariant(std::nan("")) << true;
        // The cast makes the variant hold a float instead of a double, and the sign is negative.
        // The row therefore covers the narrower type and the lower infinity together.
        QTest::newRow("float single-precision infinity") << "float" << QVariant(float(-inf)) << true;
        QTest::newRow("float text inf") << "float" << QVariant(QStringLiteral("inf")) << true;
        // The text consists of ordinary digits, but 1e999 is far above the largest double of about
        // 1.8e308, so it has no finite value. Looking for the words inf and nan would not catch
        // it.
        QTest::newRow("float text that overflows") << "float" << QVariant(QStringLiteral("1e999")) << true;
        QTest::newRow("float blob nan") << "float" << QVariant(QByteArray("nan")) << true;
        QTest::newRow("int infinity") << "int" << QVariant(inf) << true;
        // One bad element refuses the whole list, even though 0.1 in front of it is fine. The
        // setter does not receive a shortened list.
        QTest::newRow("list with a NaN") << "list" << QVariant(QVariantList{0.1, std::nan("")}) << true;
        // The type word is compared without its surrounding blanks and without regard to case, so
        // " Float " gets the same check as "float".
        QTest::newRow("type in capitals") << " Float " << QVariant(inf) << true;
        // The value is finite as a double but far beyond the single-precision limit of about
        // 3.4e38. It is accepted although the entry's type is float, so the check has to be made
        // in double precision.
        QTest::newRow("float largest double") << "float" << QVariant(1.7e308) << false;
        // Text that is no number is not the same as a number that is not finite: it passes this
        // check and reaches the setter, which decides what to do with it.
        QTest::newRow("float text no number") << "float" << QVariant(QStringLiteral("slow")) << false;
        QTest::newRow("list of numbers") << "list" << QVariant(QVariantList{0.1, 0.2}) << false;
        // For bool and string entries the check does not apply, so the same NaN and "inf" that a
        // float entry refuses go through to the setter here.
        QTest::newRow("bool NaN") << "bool" << QVariant(std::nan("")) << false;
        QTest::newRow("string inf") << "string" << QVariant(QStringLiteral("inf")) << false;
    }
    void numberEntriesRefuseValuesThatAreNotFinite()
    {
        QFETCH(QString, type);
        QFETCH(QVariant, value);
        QFETCH(bool, refused);
        int calls = 0;
        OscParameterRegistry registry;
        // rebuild() runs this provider again, so the second rebuild below makes a fresh /x with
        // the same type and the same call counter. That lets calls add up over both builds.
        registry.setProvider([&] {
            OscParameterDescriptor p = entry(QStringLiteral("/x"));
            p.type = type;
            // The setter is kept in the entry after the provider has returned. It touches calls,
            // which belongs to the test function, and nothing of the provider's own locals such as
            // p, which are gone by then.
            p.setter = [&](const QVariant &) {
                ++calls;
                return true;
            };
            registry.registerParameter(p);
        });
        registry.rebuild();
        // The spy and the log capture start after the first rebuild, so what they count comes from
        // the writes below and not from building the tree.
        QSignalSpy announced(&registry, &OscParameterRegistry::parameterValueChanged);
        LogCapture log;
        // The write uses "x" without its slash, while the warning checked below names /x. The log
        // therefore reports the normalised address, whatever form the caller used.
        QCOMPARE(registry.setValue(QStringLiteral("x"), value), !refused);
        QCOMPARE(calls, refused ? 0 : 1);
        QCOMPARE(announced.count(), refused ? 0 : 1);
        const QStringList named = log.warnings();
        QCOMPARE(named.size(), refused ? 1 : 0);
        if (!refused)
            return;
        QVERIFY2(named.first().startsWith(QStringLiteral("[OSC] refused /x - ")), qPrintable(named.first()));
        QVERIFY2(named.first().endsWith(QStringLiteral(" is not a finite number")), qPrintable(named.first()));
        // Named once until the tree is built again.
        QVERIFY(!registry.setValue(QStringLiteral("/x"), value));
        QCOMPARE(log.warnings().size(), 1);
        // The refusal just before this added no second warning, so the count stayed at 1.
        // Rebuilding forgets which addresses were named, and the next refusal brings it to 2,
        // while the setter has still not run.
        registry.rebuild();
        QVERIFY(!registry.setValue(QStringLiteral("/x"), value));
        QCOMPARE(log.warnings().size(), 2);
        QCOMPARE(calls, 0);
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
        // The prefix lacks its leading slash and has a double one, so it matches the look-ups
        // below only if the registry normalises it to /Orvalis/cells/ like any other address.
        family.prefix = QStringLiteral("Orvalis//cells/");
        // The list is given in descending order, so the sorted result below has to be the
        // registry's work.
        family.addresses = [] { return QStringList{"/Orvalis/cells/2/level", "/Orvalis/cells/1/level"}; };
        // Makes an entry for one asked address, or returns nullopt to say that there is none. This
        // answer decides whether an address exists: a cell can be found here without being in the
        // list above. It accepts addresses ending in /level except for cell 9, and makes cell 2
        // read-only.
        family.entry = [&](const QString &address) -> std::optional<OscParameterDescriptor> {
            ++made;
            if (!address.endsWith(QLatin1String("/level")) || address.contains(QLatin1String("/9/")))
                return std::nullopt;
            // The descriptor is returned with an empty address and an empty name. The registry
            // fills in the address that was asked for, as the check on descriptor().address below
            // shows.
            OscParameterDescriptor p = entry(QString(), address.contains(QLatin1String("/2/")) ? "ro" : "rw");
            p.getter = [&level] { return QVariant(level); };
            p.setter = [&level](const QVariant &v) {
                level = v.toDouble();
                return true;
            };
            return p;
        };
        OscParameterRegistry registry;
        // The family would also answer for cell 3, since the address ends in /level and is not
        // cell 9. The registry thus has two sources for it, and the single entry has to win.
        registry.registerParameter(entry("/Orvalis/cells/3/level"));
        registry.registerFamily(family);

        QCOMPARE(registry.addresses(), (QStringList{"/Orvalis/cells/1/level", "/Orvalis/cells/2/level",
                                                    "/Orvalis/cells/3/level"}));
        // Two addresses from the family's list plus the one single entry.
        QCOMPARE(registry.count(), 3);
        QVERIFY(registry.contains("Orvalis/cells/1//level"));
        QCOMPARE(registry.descriptor("/Orvalis/cells/1/level").address, QStringLiteral("/Orvalis/cells/1/level"));
        QCOMPARE(registry.value("/Orvalis/cells/1/level"), QVariant(0.25));
        // The variable changes behind the registry's back. The next descriptor() shows 0.5 because
        // a family entry is made anew at each look-up, with no stored value that could go stale.
        level = 0.5;
        QCOMPARE(registry.descriptor("/Orvalis/cells/1/level").value, QVariant(0.5));
        QVERIFY(registry.setValue("/Orvalis/cells/1/level", 0.75));
        QCOMPARE(level, 0.75);
        QVERIFY(!registry.setValue("/Orvalis/cells/2/level", 0.1)); // read-only
        QCOMPARE(level, 0.75);
        // The three addresses are unknown for different reasons: cell 9 is turned down by the
        // factory, mute fails its suffix test, and other lies outside the prefix. All three have
        // to behave alike in contains(), value() and setValue().
        for (const char *unknown : {"/Orvalis/cells/9/level", "/Orvalis/cells/1/mute", "/Orvalis/other/1/level"}) {
            QVERIFY2(!registry.contains(unknown), unknown);
            QVERIFY(!registry.value(unknown).isValid());
            QVERIFY(!registry.setValue(unknown, 1));
        }
        // The single entry is not asked of the family.
        made = 0;
        // The name tells who answered: the single entry is named after its address, while one made
        // by the family would have an empty name. The counter, reset just before, shows that the
        // factory was not even tried.
        QCOMPARE(registry.descriptor("/Orvalis/cells/3/level").name, QStringLiteral("/Orvalis/cells/3/level"));
        QCOMPARE(made, 0);

        registry.clear();
        QCOMPARE(registry.count(), 0);
        QVERIFY(!registry.contains("/Orvalis/cells/1/level"));
    }
    // The access word decides whether the setter runs; a trigger without a
    // value fires with true, a given value is passed unchanged.
    void setValueByAccess_data()
    {
        QTest::addColumn<QString>("access");
        QTest::addColumn<QVariant>("given");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QVariant>("passed"); // what the setter received

        QTest::newRow("rw") << "rw" << QVariant(0.5) << true << QVariant(0.5);
        QTest::newRow("wo") << "wo" << QVariant(2) << true << QVariant(2);
        // The access word is trimmed and compared without regard to case, so " RW " allows the
        // write just as "rw" does.
        QTest::newRow("upper case with blanks") << " RW " << QVariant(1) << true << QVariant(1);
        // The invalid variant stands for a trigger without an argument. Its setter gets true, so
        // it can rely on receiving a valid value.
        QTest::newRow("bare trigger gets true") << "trigger" << QVariant() << true << QVariant(true);
        // 0.0 converts to false but is a valid value and must arrive as 0.0. The replacement with
        // true depends on whether a value is present, not on what it is.
        QTest::newRow("trigger keeps its value") << "trigger" << QVariant(0.0) << true << QVariant(0.0);
        QTest::newRow("ro refuses") << "ro" << QVariant(1) << false << QVariant();
        // An empty access word is not taken as rw; it refuses like any word outside the accepted
        // ones.
        QTest::newRow("empty word refuses") << "" << QVariant(1) << false << QVariant();
        QTest::newRow("other word refuses") << "write" << QVariant(1) << false << QVariant();
    }
    void setValueByAccess()
    {
        QFETCH(QString, access);
        QFETCH(QVariant, given);
        QFETCH(bool, accepted);
        QFETCH(QVariant, passed);
        // Stays invalid when the setter does not run, which equals the invalid variant in the last
        // column of the refused rows. The same comparison thus serves both outcomes.
        QVariant received;
        int calls = 0;
        OscParameterDescriptor p = entry("/Orvalis/x", access);
        // A text that differs from every value written in the rows, so any write that leaked into
        // the stored value would be seen.
        p.value = QStringLiteral("kept");
        p.setter = [&](const QVariant &v) {
            ++calls;
            received = v;
            return true;
        };
        OscParameterRegistry registry;
        registry.registerParameter(p);
        QSignalSpy changed(&registry, &OscParameterRegistry::parameterValueChanged);

        QCOMPARE(registry.setValue("Orvalis/x", given), accepted);
        QCOMPARE(calls, accepted ? 1 : 0);
        QCOMPARE(received, passed);
        // QVariant compares numbers by value across types, so an int 2 that arrived as 2.0 would
        // pass the check above. Comparing the type ids as well shows that the value was handed on
        // unconverted.
        QCOMPARE(received.typeId(), passed.typeId());
        // Without getter the stored value never takes the written one.
        QCOMPARE(registry.descriptor("/Orvalis/x").value, QVariant(QStringLiteral("kept")));
        // An accepted write is announced even though the stored value did not change. The signal
        // carries the stored value, "kept", and not the value that was written.
        QCOMPARE(changed.size(), accepted ? 1 : 0);
        if (accepted)
            QCOMPARE(changed.at(0), (QVariantList{QStringLiteral("/Orvalis/x"), QStringLiteral("kept")}));
    }

    // value() asks the getter every time, parameters() never; the list is
    // sorted by code units (upper case first).
    void readsAndListing()
    {
        int reads = 0;
        OscParameterRegistry registry;
        for (const char *address : {"/b", "/a", "/B"}) {
            OscParameterDescriptor p = entry(address);
            // The getters share one counter and return it, so each value tells which read produced
            // it: registration gives 1 to /b, 2 to /a and 3 to /B.
            p.getter = [&reads] { return QVariant(++reads); };
            registry.registerParameter(p);
        }
        QCOMPARE(reads, 3);
        QCOMPARE(registry.value("/a"), QVariant(4));
        QCOMPARE(registry.value("/a"), QVariant(5));
        // The reads stand at 5 before this call, three from registration and two from value(), and
        // have to stand at 5 after it. Listing many entries therefore costs no getter calls, but
        // can show older values.
        const QList<OscParameterDescriptor> listed = registry.parameters();
        QCOMPARE(reads, 5);
        QStringList order;
        for (const OscParameterDescriptor &p : listed)
            order << p.address;
        QCOMPARE(order, (QStringList{"/B", "/a", "/b"}));
        // Index 1 is /a after sorting. Its stored value is still 2 although value() has since
        // returned 4 and 5, so a plain read does not refresh what is stored.
        QCOMPARE(listed.at(1).value, QVariant(2)); // stored at registration
    }

    // Signals of the set as a whole: rebuild emits once after the provider
    // ran, clear and unregister (even of an unknown address) emit.
    void registryChangedSignals()
    {
        OscParameterRegistry registry;
        QSignalSpy changed(&registry, &OscParameterRegistry::registryChanged);
        // Starts at -1, a count no spy can have, so the later check for 0 also proves that the
        // provider ran.
        int countSeenByProvider = -1;
        registry.setProvider([&] {
            // Reads the spy from inside the rebuild. The 0 expected below means that dropping the
            // old entries had not been announced yet, so listeners do not see a half-built set.
            countSeenByProvider = changed.size();
            registry.registerParameter(entry("/Orvalis/a"));
            registry.registerParameter(entry("/Orvalis/b"));
        });
        QCOMPARE(changed.size(), 0); // setting it does not run it
        // Registered outside the provider, so rebuild() drops it. It also emits nothing: the total
        // after the rebuild is 1, which leaves no room for a signal from this call or from the
        // provider's own registrations.
        registry.registerParameter(entry("/Orvalis/stale"));
        registry.rebuild();
        QCOMPARE(countSeenByProvider, 0);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(registry.addresses(), (QStringList{"/Orvalis/a", "/Orvalis/b"}));

        // Removal normalises its argument too: the blanks go, the slash is added and the double
        // slash collapses, which gives /Orvalis/a.
        registry.unregisterParameter(" Orvalis//a ");
        QCOMPARE(changed.size(), 2);
        QCOMPARE(registry.addresses(), QStringList{"/Orvalis/b"});
        registry.unregisterParameter("/Orvalis/never");
        QCOMPARE(changed.size(), 3);
        registry.clear();
        QCOMPARE(changed.size(), 4);
        QCOMPARE(registry.count(), 0);
    }

    // A setter that rebuilds the tree: the fresh entry stays as the provider
    // made it (no stale copy written back over it), and an address the
    // rebuild dropped is not announced.
    void setterThatRebuildsLeavesNoStaleEntry_data()
    {
        QTest::addColumn<bool>("keepAddress");
        QTest::newRow("address registered again") << true;
        QTest::newRow("address dropped") << false;
    }
    void setterThatRebuildsLeavesNoStaleEntry()
    {
        QFETCH(bool, keepAddress);
        OscParameterRegistry registry;
        int generation = 0;
        // The first run registers the light entry in both rows. On the second run, started by the
        // setter, the row with keepAddress false returns early and leaves /Orvalis/other as the
        // sole entry.
        registry.setProvider([&] {
            ++generation;
            registry.registerParameter(entry("/Orvalis/other"));
            if (generation > 1 && !keepAddress)
                return;
            OscParameterDescriptor p = entry("/Orvalis/light/x");
            p.name = QStringLiteral("generation %1").arg(generation);
            // A copy per run, so the first entry's getter keeps answering 10 and the second
            // answers 20. Capturing generation by reference would make both answer 20 and hide a
            // stale entry.
            const int mine = generation;
            p.getter = [mine] { return QVariant(mine * 10); };
            // While this setter runs, rebuild() replaces the very entry it belongs to. The
            // registry therefore cannot use a reference to that entry afterwards and has to look
            // the address up again.
            p.setter = [&registry](const QVariant &) {
                registry.rebuild();
                return true;
            };
            registry.registerParameter(p);
        });
        registry.rebuild();
        QSignalSpy changed(&registry, &OscParameterRegistry::parameterValueChanged);

        // The result is the setter's own answer, so it is true in both rows, even where the
        // address no longer exists by the time the call returns.
        QVERIFY(registry.setValue("/Orvalis/light/x", 1));
        QCOMPARE(generation, 2);
        if (keepAddress) {
            const OscParameterDescriptor now = registry.descriptor("/Orvalis/light/x");
            QCOMPARE(now.name, QStringLiteral("generation 2"));
            // The second generation answers 2 * 10 = 20. A value of 10 here, or the name
            // "generation 1" above, would mean that the old entry had been written back.
            QCOMPARE(now.value, QVariant(20));
            QCOMPARE(changed.size(), 1);
            QCOMPARE(changed.at(0).at(1), QVariant(20));
        } else {
            QVERIFY(!registry.contains("/Orvalis/light/x"));
            QCOMPARE(registry.addresses(), QStringList{"/Orvalis/other"});
            QCOMPARE(changed.size(), 0);
        }
    }

    void emptyApiDocument()
    {
        OscParameterRegistry registry;
        const QJsonObject doc = registry.apiDescription();
        QCOMPARE(doc.value("app").toString(), QStringLiteral("Orvalis"));
        QCOMPARE(doc.value("api").toString(), QStringLiteral("osc"));
        QCOMPARE(doc.value("version").toString(), QStringLiteral("1.0"));
        QCOMPARE(doc.value("parameters").toArray(), QJsonArray());
        // Written in alphabetical order because QJsonObject::keys() returns sorted keys, and the
        // categoryNames array has to match the same list.
        const QStringList names{"audio", "automation", "clips",  "light", "meters", "status",
                                "surfaces", "table", "tracks", "transport", "video"};
        QCOMPARE(doc.value("categoryNames").toArray(), QJsonArray::fromStringList(names));
        const QJsonObject categories = doc.value("categories").toObject();
        QCOMPARE(categories.keys(), names);
        for (const QString &name : names)
            QCOMPARE(categories.value(name).toArray(), QJsonArray());
        // knownCategories() keeps an order of its own, starting with transport, while the document
        // sorts the same eleven names. Code that needs one order cannot take it from the other.
        QCOMPARE(OscParameterRegistry::knownCategories(),
                 (QStringList{"transport", "table", "clips", "tracks", "audio", "video", "surfaces", "light",
                              "automation", "meters", "status"}));
    }

    // Where a parameter is grouped, where its key sorts, and its members.
    void apiDocumentCategories_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("groupedUnder");
        QTest::addColumn<int>("position"); // in "categoryNames"

        QTest::newRow("known") << "light" << "light" << 3;
        QTest::newRow("blanks around") << " light " << "light" << 3;
        // Positions count from 0 in the sorted list: transport is 9, so uncategorized takes 10 and
        // moves video to 11.
        QTest::newRow("empty") << "" << "uncategorized" << 10; // between transport and video
        QTest::newRow("blank") << "  " << "uncategorized" << 10;
        // An unknown category becomes a group of its own. Capital Z sorts before the lower-case
        // letters, so Zed comes ahead of audio at 0.
        QTest::newRow("upper case first") << "Zed" << "Zed" << 0;
    }
    void apiDocumentCategories()
    {
        QFETCH(QString, category);
        QFETCH(QString, groupedUnder);
        QFETCH(int, position);
        OscParameterRegistry registry;
        // Has no min, max, value or getter, so the document has to cope with all three numbers
        // missing.
        OscParameterDescriptor p = entry("/Orvalis/go", "trigger");
        p.category = category;
        p.tags = QStringList{"x"};
        registry.registerParameter(p);
        OscParameterDescriptor level = entry("/Orvalis/a/level");
        level.category = QStringLiteral("audio");
        level.min = 0.0;
        level.max = 1.0;
        level.getter = [] { return QVariant(0.5); };
        registry.registerParameter(level);

        const QJsonObject doc = registry.apiDescription();
        const QJsonArray names = doc.value("categoryNames").toArray();
        QCOMPARE(names.at(position).toString(), groupedUnder);
        // The eleven known categories are present even when empty. "light" is one of them and adds
        // nothing, while uncategorized or Zed brings the total to 12.
        QCOMPARE(names.size(), groupedUnder == "light" ? 11 : 12);
        const QJsonArray group = doc.value("categories").toObject().value(groupedUnder).toArray();
        QCOMPARE(group.size(), 1);
        const QJsonObject go = group.at(0).toObject();
        QCOMPARE(go.value("address").toString(), QStringLiteral("/Orvalis/go"));
        // Trimming and the fallback name affect the grouping alone. The " light " row sits under
        // "light", but its own category member still holds the blanks.
        QCOMPARE(go.value("category").toString(), category); // as registered
        QCOMPARE(go.value("access").toString(), QStringLiteral("trigger"));
        // A missing key would give an undefined value, for which isNull() is false. The three
        // members therefore have to be present and hold an explicit null.
        QVERIFY(go.value("min").isNull());
        QVERIFY(go.value("max").isNull());
        QVERIFY(go.value("value").isNull());
        QCOMPARE(go.value("tags").toArray(), QJsonArray{"x"});

        // The flat list is sorted by address: /Orvalis/a/level comes first although it was
        // registered after /Orvalis/go.
        const QJsonArray all = doc.value("parameters").toArray();
        QCOMPARE(all.size(), 2);
        const QJsonObject first = all.at(0).toObject();
        QCOMPARE(first.value("address").toString(), QStringLiteral("/Orvalis/a/level"));
        QCOMPARE(first.value("min").toDouble(), 0.0);
        QCOMPARE(first.value("max").toDouble(), 1.0);
        QCOMPARE(first.value("value").toDouble(), 0.5);
        QCOMPARE(first.value("tags").toArray(), QJsonArray());
    }
};

ORV_TEST_MAIN(TestOscParameterRegistry)
#include "tst_oscparameterregistry.moc"
