/*
 * Drives the OSC parameters of the video surfaces through an OscParameterRegistry and checks what
 * reaches the VideoSurface objects behind them. A test builds a VideoSurfaces panel, gives it the
 * surfaces it needs and calls registerOscParameters, which fills the registry with getters and
 * setters for the surfaces present at that moment. Writes enter by address through
 * registry.setValue; results are read both from the surface and back from the registry, so the two
 * views must agree. After a surface is deleted the registry has to be cleared and filled again
 * before its addresses match the surfaces.
 */
#include "OrvTest.h"

#include "control/OscParameterRegistry.h"
#include "video/VideoSurface.h"
#include "video/VideoSurfaces.h"

#include <QPointer>

#include <algorithm>
#include <limits>

namespace {

// One surface registers these 15 endings, so two surfaces give the 30 parameters and three give
// the 45 counted below.
const QStringList kSuffixes{
    "/visible",    "/alpha",      "/corner/0/x", "/corner/0/y", "/corner/1/x",
    "/corner/1/y", "/corner/2/x", "/corner/2/y", "/corner/3/x", "/corner/3/y",
    "/corners",    "/position/x", "/position/y", "/scale",      "/rotation"};

// Surface numbers start at 0 and the suffix brings its own slash: address(1, "/scale") gives
// "/Orvalis/surfaces/1/scale".
QString address(int surface, const QString &suffix)
{
    return QStringLiteral("/Orvalis/surfaces/%1%2").arg(surface).arg(suffix);
}

// The limit expected of handles that travel with a corner. Each coordinate is held to 0..1 on its
// own, so (1.15, 0.7) becomes (1.0, 0.7) and y is left alone.
QPointF clampedUnit(const QPointF &p)
{
    return {std::clamp(p.x(), 0.0, 1.0), std::clamp(p.y(), 0.0, 1.0)};
}

// A warped surface: its own source polygon and curved edges.
void shapeSurface(VideoSurface *surface)
{
    // Source and target differ at every corner, so a setter that copies one over the other is
    // noticed.
    const QList<QPointF> source{{0.05, 0.0}, {0.95, 0.05}, {1.0, 1.0}, {0.0, 0.9}};
    const QList<QPointF> target{{0.1, 0.1}, {0.9, 0.15}, {0.7, 0.8}, {0.2, 0.9}};
    // One pair of handles per corner, in the order of the target points; the pair at index 2
    // belongs to (0.7, 0.8).
    const QList<MappingHandle> handles{{{0.05, 0.2}, {0.3, 0.05}},
                                       {{0.6, 0.1}, {0.95, 0.4}},
                                       {{0.85, 0.7}, {0.5, 0.85}},
                                       {{0.4, 0.95}, {0.15, 0.6}}};
    surface->setMapping(source, target, handles);
    // On failure this returns from the helper only: the test is marked as failed, but its caller
    // still runs on.
    QCOMPARE(surface->mappingHandles().size(), 4);
}

} // namespace

class TestVideoSurfacesOsc : public QObject
{
    Q_OBJECT

private slots:
    // Two surfaces are enough to show that the addresses carry the surface number. The full
    // address list is compared first, then what all descriptors have in common, then single
    // descriptors of each kind: float, bool and list.
    void registersFifteenPerSurface()
    {
        VideoSurfaces panel;
        QVERIFY(panel.ensureSurfaceAt(1));
        panel.registerOscParameters(nullptr); // tolerated

        OscParameterRegistry registry;
        panel.registerOscParameters(&registry);
        QCOMPARE(registry.count(), 30);
        QStringList expected;
        for (int i = 0; i < 2; ++i) {
            for (const QString &suffix : kSuffixes)
                expected << address(i, suffix);
        }
        // The list was built surface by surface in the order of kSuffixes, while the registry is
        // expected to answer in sorted order, with "/alpha" ahead of "/visible".
        expected.sort();
        QCOMPARE(registry.addresses(), expected);
        for (const QString &a : expected) {
            const OscParameterDescriptor d = registry.descriptor(a);
            QCOMPARE(d.category, QStringLiteral("surfaces"));
            QCOMPARE(d.access, QStringLiteral("rw"));
            QVERIFY(d.tags.isEmpty());
            QVERIFY(d.getter);
            QVERIFY(d.setter);
        }

        // Surface 1 has not been shaped, so it still fills the unit square, where corner 2 is (1,
        // 1); hence the value 1.0 below.
        const OscParameterDescriptor corner = registry.descriptor(address(1, "/corner/2/x"));
        QCOMPARE(corner.name, QStringLiteral("Surface 1 Corner 2 X"));
        QCOMPARE(corner.description, QStringLiteral("Surface corner X"));
        QCOMPARE(corner.type, QStringLiteral("float"));
        QCOMPARE(corner.min, QVariant(0.0));
        QCOMPARE(corner.max, QVariant(1.0));
        QCOMPARE(corner.value, QVariant(1.0));
        const OscParameterDescriptor scale = registry.descriptor(address(0, "/scale"));
        QCOMPARE(scale.name, QStringLiteral("Surface 0 Scale"));
        QCOMPARE(scale.min, QVariant(0.01));
        QCOMPARE(scale.max, QVariant(10.0));
        const OscParameterDescriptor visible = registry.descriptor(address(0, "/visible"));
        QCOMPARE(visible.type, QStringLiteral("bool"));
        // A bool has no range, which the descriptor shows by null variants rather than by 0 and 1.
        QVERIFY(visible.min.isNull() && visible.max.isNull());
        QCOMPARE(visible.value, QVariant(true));
        const OscParameterDescriptor corners = registry.descriptor(address(0, "/corners"));
        QCOMPARE(corners.type, QStringLiteral("list"));
        // The list is flat, x before y for each corner: (0, 0), (1, 0), (1, 1), (0, 1).
        QCOMPARE(corners.value, QVariant(QVariantList{0.0, 0.0, 1.0, 0.0, 1.0, 1.0, 0.0, 1.0}));
    }

    // Corner 2 starts at (0.7, 0.8) from shapeSurface, so each expected point differs from that in
    // one coordinate at most. The column "taken" is the return value of setValue, which is also
    // true for a value that had to be clamped.
    void cornerMovesOnlyItsPoint_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QPointF>("expected");
        QTest::addColumn<bool>("taken");
        QTest::newRow("corner 2 x 0.8") << "/corner/2/x" << QVariant(0.8) << QPointF(0.8, 0.8) << true;
        QTest::newRow("corner 2 x 1.5 stores 1") << "/corner/2/x" << QVariant(1.5) << QPointF(1.0, 0.8) << true;
        QTest::newRow("corner 2 y -0.3 stores 0") << "/corner/2/y" << QVariant(-0.3) << QPointF(0.7, 0.0) << true;
        // A number that is not finite is refused, and nothing moves.
        QTest::newRow("corner 2 y NaN refused")
            << "/corner/2/y" << QVariant(std::numeric_limits<double>::quiet_NaN()) << QPointF(0.7, 0.8) << false;
        // The text converts to a real infinity, so it is refused like NaN instead of being clamped
        // to 1.
        QTest::newRow("corner 2 x infinity refused")
            << "/corner/2/x" << QVariant(QStringLiteral("inf")) << QPointF(0.7, 0.8) << false;
        // Text that is no number converts to 0, which is finite and in range, so the write is
        // accepted and the corner moves to x = 0.
        QTest::newRow("corner 2 x text reads 0") << "/corner/2/x" << QVariant("abc") << QPointF(0.0, 0.8) << true;
        QTest::newRow("corner 2 x number text") << "/corner/2/x" << QVariant("0.25") << QPointF(0.25, 0.8) << true;
        // Writing the value already held still counts as taken; only a refused value answers
        // false.
        QTest::newRow("corner 2 x unchanged") << "/corner/2/x" << QVariant(0.7) << QPointF(0.7, 0.8) << true;
    }

    // A single corner write moves that target point and carries its two handles along by the same
    // shift. The source polygon, the other three corners and their handles must keep their values.
    void cornerMovesOnlyItsPoint()
    {
        QFETCH(QString, suffix);
        QFETCH(QVariant, value);
        QFETCH(QPointF, expected);
        QFETCH(bool, taken);
        VideoSurfaces panel;
        VideoSurface *surface = panel.ensureSurfaceAt(0);
        QVERIFY(surface);
        shapeSurface(surface);
        const QList<QPointF> source = surface->sourceMappingPoints();
        const QList<QPointF> target = surface->mappingPoints();
        const QList<MappingHandle> handles = surface->mappingHandles();
        OscParameterRegistry registry;
        panel.registerOscParameters(&registry);

        QCOMPARE(registry.setValue(address(0, suffix), value), taken);
        QCOMPARE(surface->sourceMappingPoints(), source);
        const QList<QPointF> points = surface->mappingPoints();
        QCOMPARE(points.size(), 4);
        // The shift comes from the stored point, not from the value sent. Sending 1.5 stores 1.0,
        // so delta is (0.3, 0): a handle at (0.85, 0.7) would reach 1.15 and is held at (1.0,
        // 0.7), one at (0.5, 0.85) goes to (0.8, 0.85). For refused rows delta is zero and all
        // must stay.
        const QPointF delta = expected - target.at(2);
        for (int k = 0; k < 4; ++k) {
            const MappingHandle h = surface->mappingHandles().at(k);
            if (k == 2) {
                QCOMPARE(points.at(k), expected);
                QCOMPARE(h.incoming, clampedUnit(handles.at(k).incoming + delta));
                QCOMPARE(h.outgoing, clampedUnit(handles.at(k).outgoing + delta));
            } else {
                QCOMPARE(points.at(k), target.at(k));
                QCOMPARE(h.incoming, handles.at(k).incoming);
                QCOMPARE(h.outgoing, handles.at(k).outgoing);
            }
        }
        // Both coordinates are read back, so a write to x that disturbs the reported y is caught
        // too.
        QCOMPARE(registry.value(address(0, "/corner/2/x")), QVariant(expected.x()));
        QCOMPARE(registry.value(address(0, "/corner/2/y")), QVariant(expected.y()));
    }

    // Rows that are not applied carry no points, because cornerList then compares with the mapping
    // from before the write.
    void cornerList_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("applied");
        QTest::addColumn<QList<QPointF>>("points");
        const QList<QPointF> eight{{0.1, 0.2}, {0.8, 0.1}, {0.9, 0.7}, {0.2, 0.95}};
        QTest::newRow("JSON text of eight")
            << QVariant("[0.1, 0.2, 0.8, 0.1, 0.9, 0.7, 0.2, 0.95]") << true << eight;
        QTest::newRow("list of eight")
            << QVariant(QVariantList{0.1, 0.2, 0.8, 0.1, 0.9, 0.7, 0.2, 0.95}) << true << eight;
        QTest::newRow("list of ten, extra ignored")
            << QVariant(QVariantList{0.1, 0.2, 0.8, 0.1, 0.9, 0.7, 0.2, 0.95, 0.5, 0.5}) << true << eight;
        // Bad entries are mended one by one and do not refuse the list: 1.5 becomes 1, -1 becomes
        // 0, and "x" and null read as 0. In pairs this gives (1, 0), (0, 0.1), (0.9, 0.7), (0,
        // 0.95).
        QTest::newRow("JSON out of range and not numbers")
            << QVariant(R"([1.5, -1, "x", 0.1, 0.9, 0.7, null, 0.95])") << true
            << QList<QPointF>{{1.0, 0.0}, {0.0, 0.1}, {0.9, 0.7}, {0.0, 0.95}};
        QTest::newRow("list of six") << QVariant(QVariantList{0.1, 0.2, 0.8, 0.1, 0.9, 0.7}) << false
                                     << QList<QPointF>();
        QTest::newRow("JSON text of six") << QVariant("[0.1, 0.2, 0.8, 0.1, 0.9, 0.7]") << false
                                          << QList<QPointF>();
        // The eight numbers are there, but inside an object; only an array at the top level is
        // accepted.
        QTest::newRow("JSON object") << QVariant(R"({"a": [0, 0, 1, 0, 1, 1, 0, 1]})") << false
                                     << QList<QPointF>();
        // Eight characters must not pass for eight values.
        QTest::newRow("text of eight characters") << QVariant("01234567") << false << QList<QPointF>();
        QTest::newRow("broken text") << QVariant("[0.1, 0.2,") << false << QList<QPointF>();
        QTest::newRow("number") << QVariant(0.5) << false << QList<QPointF>();
        QTest::newRow("empty") << QVariant() << false << QList<QPointF>();
    }

    // The list is all or nothing. With at least eight entries it replaces the target points and,
    // unlike a write to a single corner, the source polygon as well; otherwise points, source and
    // handles all stay.
    void cornerList()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, applied);
        QFETCH(QList<QPointF>, points);
        VideoSurfaces panel;
        VideoSurface *surface = panel.ensureSurfaceAt(0);
        QVERIFY(surface);
        shapeSurface(surface);
        const QList<QPointF> source = surface->sourceMappingPoints();
        const QList<QPointF> target = surface->mappingPoints();
        const QList<MappingHandle> handles = surface->mappingHandles();
        OscParameterRegistry registry;
        panel.registerOscParameters(&registry);

        QCOMPARE(registry.setValue(address(0, "/corners"), value), applied);
        if (applied) {
            // As written: the whole mapping is rebuilt from the four points.
            QCOMPARE(surface->mappingPoints(), points);
            QCOMPARE(surface->sourceMappingPoints(), points);
            QVariantList expected;
            for (const QPointF &p : points)
                expected << p.x() << p.y();
            QCOMPARE(registry.value(address(0, "/corners")), QVariant(expected));
        } else {
            QCOMPARE(surface->mappingPoints(), target);
            QCOMPARE(surface->sourceMappingPoints(), source);
            for (int k = 0; k < 4; ++k) {
                QCOMPARE(surface->mappingHandles().at(k).incoming, handles.at(k).incoming);
                QCOMPARE(surface->mappingHandles().at(k).outgoing, handles.at(k).outgoing);
            }
        }
    }

    // Each row gives the complete state expected afterwards, so a setter that also touches a
    // neighbouring value fails.
    void appearanceAndTransform_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<double>("alpha");
        QTest::addColumn<QList<double>>("transform"); // scale x y z, translation x y, rotation z
        const QList<double> identity{1, 1, 1, 0, 0, 0};
        // Visibility is seen through alpha: from the 0.6 set beforehand, false leads to 0.0 and
        // true to 1.0, not back to 0.6.
        QTest::newRow("visible false") << "/visible" << QVariant(false) << 0.0 << identity;
        QTest::newRow("visible true") << "/visible" << QVariant(true) << 1.0 << identity;
        QTest::newRow("alpha 0.3") << "/alpha" << QVariant(0.3) << 0.3 << identity;
        QTest::newRow("alpha 1.5") << "/alpha" << QVariant(1.5) << 1.0 << identity;
        QTest::newRow("alpha text") << "/alpha" << QVariant("x") << 0.0 << identity;
        // One value drives all three axes and is held to 0.01..10, so neither 0, a negative number
        // nor text (read as 0) can collapse the surface.
        QTest::newRow("scale 0") << "/scale" << QVariant(0) << 1.0 << QList<double>{0.01, 0.01, 0.01, 0, 0, 0};
        QTest::newRow("scale 20") << "/scale" << QVariant(20) << 1.0 << QList<double>{10, 10, 10, 0, 0, 0};
        QTest::newRow("scale -2") << "/scale" << QVariant(-2) << 1.0 << QList<double>{0.01, 0.01, 0.01, 0, 0, 0};
        QTest::newRow("scale text") << "/scale" << QVariant("x") << 1.0 << QList<double>{0.01, 0.01, 0.01, 0, 0, 0};
        QTest::newRow("scale 2.5") << "/scale" << QVariant(2.5) << 1.0 << QList<double>{2.5, 2.5, 2.5, 0, 0, 0};
        // Position takes negative values as they are; -0.5 is not pulled up to 0.
        QTest::newRow("position x") << "/position/x" << QVariant(-0.5) << 1.0 << QList<double>{1, 1, 1, -0.5, 0, 0};
        QTest::newRow("position y") << "/position/y" << QVariant(0.25) << 1.0 << QList<double>{1, 1, 1, 0, 0.25, 0};
        QTest::newRow("rotation") << "/rotation" << QVariant(45) << 1.0 << QList<double>{1, 1, 1, 0, 0, 45};
    }

    void appearanceAndTransform()
    {
        QFETCH(QString, suffix);
        QFETCH(QVariant, value);
        QFETCH(double, alpha);
        QFETCH(QList<double>, transform);
        VideoSurfaces panel;
        VideoSurface *surface = panel.ensureSurfaceAt(0);
        QVERIFY(surface);
        surface->setAlpha(0.6);
        OscParameterRegistry registry;
        panel.registerOscParameters(&registry);
        // The /visible and /alpha rows keep 0.6, which lets a write of true be told from no write.
        // The other rows start from the 1.0 their alpha column expects.
        if (suffix != "/visible" && suffix != "/alpha")
            surface->setAlpha(1.0);

        QVERIFY(registry.setValue(address(0, suffix), value));
        QCOMPARE(surface->alpha(), alpha);
        QCOMPARE(registry.value(address(0, "/alpha")), QVariant(alpha));
        QCOMPARE(registry.value(address(0, "/visible")), QVariant(alpha > 0.0));
        const VideoTransform t = surface->surfaceTransform();
        const QList<double> actual{t.scaleX, t.scaleY, t.scaleZ, t.translationX, t.translationY, t.rotationZ};
        // A small tolerance allows for digits lost on the way into the transform. The message on
        // failure is the index k into the list above, so 3 means translationX.
        for (int k = 0; k < actual.size(); ++k)
            QVERIFY2(qAbs(actual.at(k) - transform.at(k)) < 1e-6, qPrintable(QString::number(k)));
        QCOMPARE(registry.value(address(0, "/scale")).toDouble(), double(t.scaleX));
        QCOMPARE(registry.value(address(0, "/rotation")).toDouble(), double(t.rotationZ));
    }

    // Descriptors copied out of the registry can outlive their surface. Their setters must then
    // answer false and their getters an invalid QVariant.
    void deletedSurfaceAnswersFalse()
    {
        VideoSurfaces panel;
        QVERIFY(panel.ensureSurfaceAt(2));
        // The unusual alpha marks surface 2, so that it can be recognised after it has moved to
        // index 1.
        VideoSurfaces::surfaceAt(2)->setAlpha(0.25);
        OscParameterRegistry registry;
        panel.registerOscParameters(&registry);
        QCOMPARE(registry.count(), 45);
        const OscParameterDescriptor oldAlpha = registry.descriptor(address(1, "/alpha"));
        const OscParameterDescriptor oldCorner = registry.descriptor(address(1, "/corner/0/x"));
        const OscParameterDescriptor oldCorners = registry.descriptor(address(1, "/corners"));
        const OscParameterDescriptor oldScale = registry.descriptor(address(1, "/scale"));

        QPointer<VideoSurface> removed = VideoSurfaces::surfaceAt(1);
        panel.deleteSurface(1);
        // No event loop runs between these lines, so a pending deferred delete is delivered by
        // hand. The checks below need the object to be really gone, which the QPointer proves by
        // turning null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!removed);

        QVERIFY(!oldAlpha.setter(0.5));
        QVERIFY(!oldAlpha.getter().isValid());
        QVERIFY(!oldCorner.setter(0.5));
        QVERIFY(!oldCorner.getter().isValid());
        QVERIFY(!oldCorners.setter(QVariantList{0, 0, 1, 0, 1, 1, 0, 1}));
        QVERIFY(!oldScale.setter(2.0));

        // The entries made before the deletion still describe three surfaces. Clearing first makes
        // the addresses of surface 2 disappear; registering again gives 2 * 15 = 30.
        registry.clear();
        panel.registerOscParameters(&registry);
        QCOMPARE(registry.count(), 30);
        QVERIFY(!registry.contains(address(2, "/alpha")));
        // The former surface 2 now answers as surface 1.
        QCOMPARE(registry.value(address(1, "/alpha")), QVariant(0.25));
        QVERIFY(registry.setValue(address(1, "/alpha"), 0.75));
        QCOMPARE(VideoSurfaces::surfaceAt(1)->alpha(), 0.75);
    }
};

// The class with Q_OBJECT is declared in this .cpp file, so its moc output has to be included
// here, or its meta object would be missing at link time.
ORV_TEST_MAIN(TestVideoSurfacesOsc)
#include "tst_videosurfacesosc.moc"
