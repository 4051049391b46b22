/*
 * Checks the data a VideoSurface holds: its mapping outline and curve handles, its layered
 * sources, and its opacity, colour and transform. Most cases are rows of one table, where a row
 * pairs a setup closure with an action closure and lists the expected return value, target points,
 * flattened handles, draw order and signal counts. The runner applies the setup before the spies
 * exist, so the counts belong to the action alone. Refused or redundant calls are tested by the
 * same route: state unchanged, and no signal counted.
 */
#include "OrvTest.h"

#include "video/VideoSurface.h"

#include <QSignalSpy>

#include <functional>
#include <limits>

using Step = std::function<QVariant(VideoSurface &)>;
// Lets a std::function travel through the QVariant storage behind test columns. It stands outside
// the unnamed namespace because the macro specialises a Qt template at global scope.
Q_DECLARE_METATYPE(Step)

namespace {

// Corners in outline order, in units of the surface size. A new surface must start with exactly
// this order for both source and target, and the expected lists below index into it.
const QList<QPointF> kUnit{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
const QList<QPointF> kInner{{0.2, 0.2}, {0.8, 0.2}, {0.8, 0.8}, {0.2, 0.8}};

// Handles flattened as incoming, outgoing per point, both on the point.
QList<QPointF> on(const QList<QPointF> &points)
{
    // Point i fills entries 2i (incoming) and 2i + 1 (outgoing), so four points give eight
    // entries. The table overwrites single entries by this rule, and operation() flattens the real
    // handles the same way.
    QList<QPointF> out;
    for (const QPointF &p : points)
        out << p << p;
    return out;
}

QImage picture(QRgb colour)
{
    // qRgb sets alpha to 255, so the picture is opaque and the topmost source alone decides a
    // pixel of the composed image.
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

bool near(const QList<QPointF> &a, const QList<QPointF> &b)
{
    // The sizes must agree before the loop, which indexes b with a's range. The tolerance of 1e-9
    // absorbs rounding in values such as 1.0 / 3.
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (std::hypot(a.at(i).x() - b.at(i).x(), a.at(i).y() - b.at(i).y()) > 1e-9)
            return false;
    }
    return true;
}

} // namespace

class TestVideoSurface : public QObject
{
    Q_OBJECT

private slots:
    void initialState()
    {
        VideoSurface surface(3);
        QCOMPARE(surface.index(), 3);
        // The id may not begin with a brace, which QUuid's default text form would have.
        QVERIFY(!surface.id().isEmpty() && !surface.id().startsWith('{'));
        QCOMPARE(surface.sourceMappingPoints(), kUnit);
        QCOMPARE(surface.mappingPoints(), kUnit);
        QCOMPARE(surface.mappingHandles().size(), 4);
        QCOMPARE(surface.alpha(), 1.0);
        QCOMPARE(surface.backgroundColor(), QColor(Qt::black));
        QVERIFY(surface.surfaceTransform().isIdentity());
        QVERIFY(surface.currentImage().isNull());
    }

    // setup runs unobserved; action runs under the spies and gives a result.
    void operation_data()
    {
        // Values streamed into a row must match these columns in order and type, so rows without a
        // return value still stream an empty QVariant.
        QTest::addColumn<Step>("setup");
        QTest::addColumn<Step>("action");
        QTest::addColumn<QVariant>("result");
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<QList<QPointF>>("handles");
        QTest::addColumn<QStringList>("drawn");
        QTest::addColumn<QList<int>>("signalCounts"); // frame, mapping, transform

        const Step none = [](VideoSurface &) { return QVariant(); };
        const Step inner = [](VideoSurface &s) {
            s.setMappingPoints(kInner);
            return QVariant();
        };
        // The closures capture by value because they run in operation(), long after these
        // arguments are gone.
        const auto move = [](int index, QPointF to) {
            return Step([=](VideoSurface &s) {
                s.moveMappingPoint(index, to);
                return QVariant();
            });
        };
        // The one position serves as both source and target point, and the index that comes back
        // becomes the result to compare.
        const auto insert = [](int index, QPointF target) {
            return Step([=](VideoSurface &s) { return QVariant(s.insertMappingPoint(index, target, target)); });
        };

        // With point 0 at (0.9, 0.5), the edge from (0.2, 0.8) would meet the right edge x = 0.8
        // at y of about 0.54, so the outline would cross itself. The old points stay and no signal
        // is sent.
        QTest::newRow("move making edges cross is refused")
            << inner << move(0, {0.9, 0.5}) << QVariant() << kInner << on(kInner) << QStringList()
            << QList<int>{0, 0, 0};
        // The handles lay on the point, so they must follow it from (0.2, 0.2) to (0.1, 0.1);
        // handles left behind would fail against on(moved).
        QList<QPointF> moved = kInner;
        moved[0] = {0.1, 0.1};
        QTest::newRow("move keeping the polygon simple carries its handle")
            << inner << move(0, {0.1, 0.1}) << QVariant() << moved << on(moved) << QStringList()
            << QList<int>{0, 1, 0};
        QTest::newRow("move onto a neighbour is refused")
            << inner << move(0, {0.8, 0.2}) << QVariant() << kInner << on(kInner) << QStringList()
            << QList<int>{0, 0, 0};
        // x = 1.5 is cut to 1, so the stored corner is (1, 0.5) and not the requested position.
        QList<QPointF> corner = kUnit;
        corner[2] = {1, 0.5};
        QTest::newRow("move clamps before testing")
            << none << move(2, {1.5, 0.5}) << QVariant() << corner << on(corner) << QStringList()
            << QList<int>{0, 1, 0};
        // Index 4 is one past the last of four points.
        QTest::newRow("move out of range is ignored")
            << none << move(4, {0.5, 0.5}) << QVariant() << kUnit << on(kUnit) << QStringList()
            << QList<int>{0, 0, 0};

        // The handles lie a sixth of the neighbours' distance to either side: from (0, 0) to (1,
        // 0) that is 1/6, giving 0.5 - 1/6 = 1/3 and 0.5 + 1/6 = 2/3. Entries 2 and 3 belong to
        // the new point 1; the neighbours keep their handles.
        QList<QPointF> five = kUnit;
        five.insert(1, {0.5, 0});
        QList<QPointF> fiveHandles = on(five);
        fiveHandles[2] = {1.0 / 3, 0};
        fiveHandles[3] = {2.0 / 3, 0};
        QTest::newRow("insert gets Catmull-Rom handles")
            << none << insert(1, {0.5, 0}) << QVariant(1) << five << fiveHandles << QStringList()
            << QList<int>{0, 1, 0};
        // The outline is closed, so the neighbours of the new point 4 are (0, 1) and (0, 0). Their
        // difference divided by six is (0, -1/6), which puts the incoming handle below and the
        // outgoing one above in y.
        QList<QPointF> last = kUnit + QList<QPointF>{{0.5, 0.5}};
        QList<QPointF> lastHandles = on(last);
        lastHandles[8] = {0.5, 0.5 + 1.0 / 6};
        lastHandles[9] = {0.5, 0.5 - 1.0 / 6};
        QTest::newRow("insert index 99 clamps to the end")
            << none << insert(99, {0.5, 0.5}) << QVariant(4) << last << lastHandles << QStringList()
            << QList<int>{0, 1, 0};
        // The same two neighbours surround a point put at index 0, so its handles equal those of
        // the row before, now at entries 0 and 1.
        QList<QPointF> first = QList<QPointF>{{0.5, 0.5}} + kUnit;
        QList<QPointF> firstHandles = on(first);
        firstHandles[0] = {0.5, 0.5 + 1.0 / 6};
        firstHandles[1] = {0.5, 0.5 - 1.0 / 6};
        QTest::newRow("insert index -3 clamps to the start")
            << none << insert(-3, {0.5, 0.5}) << QVariant(0) << first << firstHandles << QStringList()
            << QList<int>{0, 1, 0};
        QTest::newRow("remove from four points is refused")
            << none << Step([](VideoSurface &s) { return QVariant(s.removeMappingPoint(0)); }) << QVariant(false)
            << kUnit << on(kUnit) << QStringList() << QList<int>{0, 0, 0};
        // Getting the plain unit handles back also shows that neither the insertion nor the
        // removal touched the neighbours' handles.
        QTest::newRow("remove from five points")
            << insert(1, {0.5, 0}) << Step([](VideoSurface &s) { return QVariant(s.removeMappingPoint(1)); })
            << QVariant(true) << kUnit << on(kUnit) << QStringList() << QList<int>{0, 1, 0};
        // Three refusals in a row: fewer than four points, five targets for four sources, and
        // three handles for four points. A single accepted call would show up in the mapping
        // count.
        QTest::newRow("three points are ignored")
            << none << Step([](VideoSurface &s) {
                   s.setMappingPoints(kUnit.mid(0, 3));
                   s.setMapping(kUnit, kUnit + QList<QPointF>{{0.5, 0.5}});
                   s.setMapping(kUnit, kUnit, {MappingHandle(), MappingHandle(), MappingHandle()});
                   return QVariant();
               })
            << QVariant() << kUnit << on(kUnit) << QStringList() << QList<int>{0, 0, 0};

        // C arrives last but has layer -1, so it is drawn first; A and B share layer 0 and keep
        // their order of arrival.
        const Step abc = [](VideoSurface &s) {
            s.setSourceImage("A", picture(qRgb(255, 0, 0)), 0);
            s.setSourceImage("B", picture(qRgb(0, 255, 0)), 0);
            s.setSourceImage("C", picture(qRgb(0, 0, 255)), -1);
            return QVariant();
        };
        QTest::newRow("sources sort by layer, then arrival")
            << none << abc << QVariant() << kUnit << on(kUnit) << QStringList{"C", "A", "B"}
            << QList<int>{3, 0, 0};
        // Clearing gives up the place in the order, so A comes back after B. The composed pixel is
        // red because A now covers the others.
        QTest::newRow("a refilled source goes on top of its layer")
            << abc << Step([](VideoSurface &s) {
                   s.clearSourceImage("A");
                   s.setSourceImage("A", picture(qRgb(255, 0, 0)), 0);
                   return QVariant(s.currentImage().pixel(0, 0));
               })
            << QVariant(qRgb(255, 0, 0)) << kUnit << on(kUnit) << QStringList{"C", "B", "A"}
            << QList<int>{2, 0, 0};
        // Both names reduce to the key "A". The second call repeats the same transform, so two
        // images give two frame signals but one transform signal.
        QTest::newRow("blanks around a name address the same source")
            << none << Step([](VideoSurface &s) {
                   VideoTransform t;
                   t.translationX = 0.5f;
                   s.setSourceImage(" A", picture(qRgb(1, 2, 3)), 0, t);
                   s.setSourceImage("A ", picture(qRgb(1, 2, 3)), 0, t);
                   return QVariant(s.sources().size());
               })
            << QVariant(qsizetype(1)) << kUnit << on(kUnit) << QStringList{"A"} << QList<int>{2, 0, 1};
        QTest::newRow("removing a drawn source")
            << abc << Step([](VideoSurface &s) {
                   s.removeSource(" C");
                   s.removeSource("missing");
                   s.clearSourceImage("missing");
                   return QVariant(s.sources().size());
               })
            << QVariant(qsizetype(2)) << kUnit << on(kUnit) << QStringList{"A", "B"} << QList<int>{1, 0, 1};
        // A non-null image with layer 5 would have put A on top, and D would have been a fourth
        // source; the unchanged order and size rule out both.
        QTest::newRow("a null image changes nothing")
            << abc << Step([](VideoSurface &s) {
                   s.setSourceImage("A", QImage(), 5);
                   s.setSourceImage("D", QImage(), 0);
                   s.setImage(QImage());
                   return QVariant(s.sources().size());
               })
            << QVariant(qsizetype(3)) << kUnit << on(kUnit) << QStringList{"C", "A", "B"}
            << QList<int>{0, 0, 0};
        // A has an opacity, limited from 1.7 to 1.0, but no picture, so it is listed among the
        // sources and left out of the sorted ones. That is why entry 0 there is B, whose 0.25 must
        // survive the arrival of its image.
        QTest::newRow("an opacity set first is kept, not drawn")
            << none << Step([](VideoSurface &s) {
                   s.setSourceOpacity("A", 1.7, 2);
                   s.setSourceOpacity("B", 0.25, 0);
                   s.setSourceImage("B", picture(qRgb(1, 2, 3)), 0);
                   return QVariant(QVariantList{s.sources().value("A").opacity, s.sortedSources().at(0).opacity});
               })
            << QVariant(QVariantList{1.0, 0.25}) << kUnit << on(kUnit) << QStringList{"B"}
            << QList<int>{3, 0, 0};
    }

    void operation()
    {
        QFETCH(Step, setup);
        QFETCH(Step, action);
        VideoSurface surface(0);
        setup(surface);
        // The spies must be created after the setup, or its signals would be added to the expected
        // counts.
        QSignalSpy frame(&surface, &VideoSurface::frameChanged);
        QSignalSpy mapping(&surface, &VideoSurface::mappingChanged);
        QSignalSpy transform(&surface, &VideoSurface::transformChanged);

        // The action runs inside this comparison, so the getters and counts have to be read after
        // it.
        QTEST(action(surface), "result");
        QFETCH(QList<QPointF>, points);
        QVERIFY2(near(surface.mappingPoints(), points), "target points");
        // The table holds target points only; for the source outline the rule checked is that both
        // lists keep the same length.
        QCOMPARE(surface.sourceMappingPoints().size(), points.size());
        QFETCH(QList<QPointF>, handles);
        QList<QPointF> gotHandles;
        for (const MappingHandle &h : surface.mappingHandles())
            gotHandles << h.incoming << h.outgoing;
        QVERIFY2(near(gotHandles, handles), "handles");
        QStringList drawn;
        for (const VideoSurface::SortedSource &s : surface.sortedSources())
            drawn << s.name;
        QTEST(drawn, "drawn");
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QTEST((QList<int>{int(frame.count()), int(mapping.count()), int(transform.count())}), "signalCounts");
    }

    void appearance()
    {
        VideoSurface surface(0);
        QSignalSpy alpha(&surface, &VideoSurface::alphaChanged);
        QSignalSpy frame(&surface, &VideoSurface::frameChanged);
        QSignalSpy transform(&surface, &VideoSurface::transformChanged);
        // NaN must be dropped without a signal, so the single alphaChanged carries the 0.0 of the
        // next call.
        surface.setAlpha(std::numeric_limits<double>::quiet_NaN());
        surface.setAlpha(0.0);
        surface.setBackgroundColor(QColor());
        surface.setLayerOrder(0);
        VideoTransform flat;
        // A zero scale is raised to 0.0001 when stored.
        flat.scaleX = 0.0f;
        surface.setSurfaceTransform(flat);
        QCOMPARE(alpha.count(), 1);
        QCOMPARE(alpha.at(0).at(0).toDouble(), 0.0);
        QCOMPARE(frame.count(), 1);
        QCOMPARE(surface.surfaceTransform().scaleX, 0.0001f);
        // Writing back the stored transform is no change, and neither is the second reset. The
        // flat transform and the first reset make up the two signals.
        surface.setSurfaceTransform(surface.surfaceTransform());
        surface.resetSurfaceTransform();
        surface.resetSurfaceTransform();
        QCOMPARE(transform.count(), 2);

        // Values that are not finite are stored within the editing limits.
        VideoTransform wild;
        // Infinity ends at the nearest limit, 10 or -10, while NaN, which has no nearest limit,
        // becomes 0.
        wild.scaleY = std::numeric_limits<float>::infinity();
        wild.translationX = -std::numeric_limits<float>::infinity();
        wild.rotationZ = std::numeric_limits<float>::quiet_NaN();
        surface.setSurfaceTransform(wild);
        const VideoTransform stored = surface.surfaceTransform();
        QCOMPARE((QList<float>{stored.scaleY, stored.translationX, stored.rotationZ}), (QList<float>{10, -10, 0}));
        QCOMPARE(transform.count(), 3);
    }
};

// The class has Q_OBJECT but lives in a .cpp file, so the moc output must be included after it.
ORV_TEST_MAIN(TestVideoSurface)
#include "tst_videosurface.moc"
