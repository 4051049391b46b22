/*
 * Feeds mergeValue one contribution after another and checks what is left in the
 * RenderedLightState. A table row is a list of Contribution records; valueOf turns them into full
 * values, the test merges them in list order, and describe writes the state as text, so one
 * comparison covers key, value, owner, mode and flags. Two further tests look at what that text
 * leaves out, such as address and DMX fields, and at a programmer override applied after a merge.
 */
#include "OrvTest.h"

#include "light/render/LightValueMerge.h"
#include "light/render/RenderedLightState.h"

#include <limits>

using namespace Orvalis::Light;

namespace {

// Rows fill this by position in braces, so the order of the fields is part of every row below.
struct Contribution
{
    QString fixture;
    QString parameter;
    // Separate from the parameter, so a row can vary the spelling of the type alone.
    QString type;
    double value;
    qint64 order;
    QString clip;
};

// Leaves mergeMode, htp, ltp and htpReplaced at their defaults: whatever describe prints for them
// was set by the merge.
RenderedLightValue valueOf(const Contribution &c)
{
    RenderedLightValue v;
    v.fixtureUuid = c.fixture;
    v.parameterName = c.parameter;
    v.parameterType = c.type;
    v.finalValue = c.value;
    v.ltpOrder = c.order;
    v.clipId = c.clip;
    v.sourceType = QStringLiteral("Track");
    // Differs per clip, so a change of owner also shows in the source id: clip b gives track:b.
    v.sourceId = QStringLiteral("track:") + c.clip;
    v.dmx8Value = 7; // the element's DMX forms stay through an HTP raise
    return v;
}

// "key=value owner mode flags" per merged element, in list order.
QStringList describe(const RenderedLightState &state)
{
    QStringList lines;
    for (const RenderedLightValue &v : state.values) {
        // Each flag brings its own leading blank, so an unset flag leaves no gap in the line.
        lines.append(QStringLiteral("%1=%2 %3 %4%5%6%7")
                         .arg(v.mergeKey())
                         .arg(v.finalValue)
                         .arg(v.clipId, v.mergeMode)
                         .arg(v.htp ? QStringLiteral(" htp") : QString())
                         .arg(v.ltp ? QStringLiteral(" ltp") : QString())
                         .arg(v.htpReplaced ? QStringLiteral(" raised") : QString()));
    }
    return lines;
}

} // namespace

// Lets a contribution list travel through QVariant as a table column. The macro specialises a Qt
// template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(QList<Contribution>)

class TestLightValueMerge : public QObject
{
    Q_OBJECT
private slots:
    void merge_data()
    {
        QTest::addColumn<QList<Contribution>>("contributions");
        QTest::addColumn<QStringList>("merged");

        const QString f = QStringLiteral("f1");
        const QString dim = QStringLiteral("Dimmer");
        const QString pan = QStringLiteral("Pan");
        // The second contribution has the higher order, 2 against 1, yet 0.4 does not displace
        // 0.7: order has no say for a dimmer.
        QTest::newRow("HTP: higher first, the lower leaves it")
            << QList<Contribution>{{f, dim, dim, 0.7, 1, "a"}, {f, dim, dim, 0.4, 2, "b"}}
            << QStringList{"f1::dimmer=0.7 a HTP htp"};
        QTest::newRow("HTP: lower first, the higher raises it")
            << QList<Contribution>{{f, dim, dim, 0.4, 1, "a"}, {f, dim, dim, 0.7, 2, "b"}}
            << QStringList{"f1::dimmer=0.7 b HTP htp raised"};
        // Order 9 does not break the tie either; a later source has to be strictly higher to take
        // over.
        QTest::newRow("HTP tie keeps the first source")
            << QList<Contribution>{{f, dim, dim, 0.5, 1, "a"}, {f, dim, dim, 0.5, 9, "b"}}
            << QStringList{"f1::dimmer=0.5 a HTP htp"};
        // The orders run against the values: by order, a would stay with 0.4 at 5 against 1, so
        // the 0.6 of b shows that height decided.
        QTest::newRow("lower-case dimmer type is HTP")
            << QList<Contribution>{{f, dim, "dimmer", 0.4, 5, "a"}, {f, dim, "dimmer", 0.6, 1, "b"}}
            << QStringList{"f1::dimmer=0.6 b HTP htp raised"};
        QTest::newRow("LTP: higher order wins, merged last")
            << QList<Contribution>{{f, pan, pan, 0.2, 1, "a"}, {f, pan, pan, 0.8, 2, "b"}}
            << QStringList{"f1::pan=0.8 b LTP ltp"};
        QTest::newRow("LTP: higher order wins, merged first")
            << QList<Contribution>{{f, pan, pan, 0.8, 2, "b"}, {f, pan, pan, 0.2, 1, "a"}}
            << QStringList{"f1::pan=0.8 b LTP ltp"};
        QTest::newRow("LTP: equal orders keep the first merged")
            << QList<Contribution>{{f, pan, pan, 0.3, 4, "a"}, {f, pan, pan, 0.9, 4, "b"}}
            << QStringList{"f1::pan=0.3 a LTP ltp"};
        // Differs from the row above in the owner alone. A clip may update its own value at an
        // unchanged order, 0.3 to 0.9, while another clip needs a higher one.
        QTest::newRow("LTP: equal order, same owner replaces")
            << QList<Contribution>{{f, pan, pan, 0.3, 4, "a"}, {f, pan, pan, 0.9, 4, "a"}}
            << QStringList{"f1::pan=0.9 a LTP ltp"};
        QTest::newRow("Shutter is LTP in the merge")
            << QList<Contribution>{{f, "Shutter", "Shutter", 0.9, 1, "a"}, {f, "Shutter", "Shutter", 0.1, 2, "b"}}
            << QStringList{"f1::shutter=0.1 b LTP ltp"};
        // The third contribution trims and lower-cases to f1::dimmer and raises the first element
        // from 0.2 to 0.6 in place, so f1 still comes before F1.
        QTest::newRow("fixture case makes two keys, parameter case and blanks one")
            << QList<Contribution>{{f, dim, dim, 0.2, 1, "a"}, {"F1", dim, dim, 0.3, 1, "a"},
                                   {" f1 ", " DIMMER ", dim, 0.6, 1, "b"}}
            << QStringList{"f1::dimmer=0.6 b HTP htp raised", "F1::dimmer=0.3 a HTP htp"};
        // Every key occurs once here, so the clamp already has to act when a value enters the
        // state, not just when two values meet.
        QTest::newRow("values clamped")
            << QList<Contribution>{{f, dim, dim, 1.7, 1, "a"},
                                   {f, pan, pan, std::numeric_limits<double>::quiet_NaN(), 1, "a"},
                                   {f, "Tilt", "Tilt", -0.5, 1, "a"}}
            << QStringList{"f1::dimmer=1 a HTP htp", "f1::pan=0 a LTP ltp", "f1::tilt=0 a LTP ltp"};
        // -1 is above -5, so b wins; comparing by magnitude would have kept a.
        QTest::newRow("negative orders compare as signed")
            << QList<Contribution>{{f, pan, pan, 0.4, -5, "a"}, {f, pan, pan, 0.6, -1, "b"}}
            << QStringList{"f1::pan=0.6 b LTP ltp"};
    }
    void merge()
    {
        QFETCH(QList<Contribution>, contributions);
        QFETCH(QStringList, merged);
        RenderedLightState state;
        for (const Contribution &c : contributions)
            mergeValue(state, valueOf(c));
        QCOMPARE(describe(state), merged);
    }

    // An HTP raise takes the value and its origin, not the element's address
    // or DMX forms; an LTP win replaces the whole element.
    void whatTheWinnerTakes()
    {
        RenderedLightState state;
        RenderedLightValue low = valueOf({"f1", "Dimmer", "Dimmer", 0.2, 1, "a"});
        low.universe = 3;
        low.coarseChannel = 10;
        mergeValue(state, low);
        // 0.9 beats 0.2, so this raises the element. Its universe 4 and DMX value 200 must not
        // arrive, its order 6 and track 2 must.
        RenderedLightValue high = valueOf({"f1", "Dimmer", "Dimmer", 0.9, 6, "b"});
        high.universe = 4;
        high.dmx8Value = 200;
        high.trackIndex = 2;
        mergeValue(state, high);
        // Points into the list. Merging pan further down can move the list's storage, so v must
        // not be read after that.
        const RenderedLightValue &v = state.values.first();
        QCOMPARE(v.universe, 3);
        QCOMPARE(v.coarseChannel, 10);
        QCOMPARE(v.dmx8Value, 7);
        QCOMPARE(v.ltpOrder, qint64(6));
        QCOMPARE(v.trackIndex, 2);
        QCOMPARE(v.sourceId, QStringLiteral("track:b"));

        RenderedLightValue pan = valueOf({"f1", "Pan", "Pan", 0.1, 1, "a"});
        mergeValue(state, pan);
        RenderedLightValue newer = valueOf({"f1", "Pan", "Pan", 0.5, 2, "b"});
        newer.universe = 9;
        mergeValue(state, newer);
        // Index 1 because pan is the second key. Order 2 beats 1 and brings universe 9 along,
        // where the raised dimmer kept its 3.
        QCOMPARE(state.values.at(1).universe, 9);
    }

    // A programmer override wins over a clip at a higher order.
    void programmerOnTop()
    {
        RenderedLightState state;
        mergeValue(state, valueOf({"f1", "Pan", "Pan", 0.3, 50, "a"}));
        // Order 0 against 50 would lose in mergeValue; the override does not compare orders.
        RenderedLightValue programmer = valueOf({"f1", "Pan", "Pan", 0.8, 0, "programmer"});
        state.applyProgrammerOverride(programmer);
        QCOMPARE(describe(state), QStringList{"f1::pan=0.8 programmer ProgrammerOverride ltp"});
    }
};

ORV_TEST_MAIN(TestLightValueMerge)
#include "tst_lightvaluemerge.moc"
