// The video output in the show file: surfaces and render windows written
// and read back, older shows, bad values, and the section's place in the
// main window's show file. Two offscreen screens.

#include "OrvTest.h"
#include "../windows/MainWindowRig.h"

#include "core/OrvDockWidget.h"
#include "video/VideoSurface.h"
#include "video/VideoSurfaceRenderer.h"
#include "video/VideoSurfaceWindow.h"
#include "video/VideoSurfaces.h"
#include "windows/MainWindow.h"

#include <QDoubleSpinBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QScreen>

namespace {

// JSON written with single quotes, to keep the fixtures readable.
QJsonObject parse(const char *text)
{
    // The replacement turns each single quote into a double one, so a fixture can't hold an
    // apostrophe inside a string. A syntax error aborts the run, because an empty object would
    // otherwise pass for a valid, empty section.
    QJsonParseError error;
    const QJsonObject object = QJsonDocument::fromJson(QByteArray(text).replace('\'', '"'), &error).object();
    if (error.error != QJsonParseError::NoError)
        qFatal("bad fixture: %s", qPrintable(error.errorString()));
    return object;
}

// Lets scheduled deletions of the old output run.
void flush()
{
    // Deletions queued with deleteLater are sent explicitly, since processEvents alone does not
    // carry out deferred deletes posted at the same event loop level. The second call then handles
    // whatever else is queued.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

QList<int> shown(VideoSurfaceWindow *window)
{
    // A missing window gives -99, which can't be mistaken for the empty list of a window that
    // shows nothing.
    return window ? window->surfaceIndices() : QList<int>{-99};
}

// Five corners, so a mapping that was lost and replaced by the four-point default is noticed by
// its size alone.
const QList<QPointF> kPentagon{{0.1, 0.1}, {0.5, 0.0}, {0.9, 0.1}, {0.9, 0.9}, {0.1, 0.9}};

// A star that crosses itself at nearly every edge: point i at i times the
// golden angle on a circle.
QList<QPointF> crossingStar(int count)
{
    QList<QPointF> points;
    // About 2.4 radians, or 137.5 degrees. With radius 0.45 around (0.5, 0.5), the coordinates
    // stay between 0.05 and 0.95, so no point leaves the unit square; point 0 is (0.95, 0.5).
    const double step = M_PI * (3.0 - std::sqrt(5.0));
    for (int i = 0; i < count; ++i)
        points.append({0.5 + 0.45 * std::cos(i * step), 0.5 + 0.45 * std::sin(i * step)});
    return points;
}

// Fails the test on any further warning of the surfaces registry.
void noOtherWarning()
{
    // Stays in force until the current test function ends. Messages announced with ignoreMessage
    // are swallowed first and don't count as failures, so the expected warning may come once and a
    // repeat of it fails.
    QTest::failOnWarning(QRegularExpression("\\[VideoSurfaces\\]"));
}

} // namespace

class TestVideoSurfacesJson : public QObject
{
    Q_OBJECT

    MainWindowRig::Dialogs m_dialogs;

private slots:
    // Later tests use screen 1 directly and expect a stored screen index of 9 to end on screen 1,
    // which holds only with exactly two screens.
    void initTestCase() { QCOMPARE(QGuiApplication::screens().size(), 2); }

    // A show with everything away from its defaults is written, read back
    // and written again: the two sections are equal and every object is new.
    void saveAndReload()
    {
        VideoSurfaces panel;
        QVERIFY(panel.ensureSurfaceAt(2));
        QJsonObject first;
        panel.save(first);
        // Names through the stored list, as the panel's rename does.
        QJsonObject named = first;
        // QJson values are copies, so each changed object has to be put back into its array, and
        // the array into the section, before the load can see the new names.
        QJsonArray surfaces = named.value("surfaces").toArray();
        // The blank name in the middle counts as no name: surface 1 must come back as "Surface 2",
        // its number plus one, and is also saved under that name.
        const char *names[] = {"Stage", "   ", "Floor"};
        for (int i = 0; i < 3; ++i) {
            QJsonObject s = surfaces.at(i).toObject();
            s.insert("name", names[i]);
            surfaces[i] = s;
        }
        named.insert("surfaces", surfaces);
        panel.load(named);
        flush();
        // Guarded pointers are used for what is checked after the second load, which destroys
        // these objects. The plain pointers floor and side dangle from then on and must not be
        // used past it.
        QPointer<VideoSurface> stage = panel.surfaceAt(0);
        VideoSurface *floor = panel.surfaceAt(2);
        QCOMPARE(panel.surfaceDisplayName(1), QStringLiteral("Surface 2"));

        QList<MappingHandle> handles;
        // One handle for each corner, pulled to both sides of it. For the first corner (0.1, 0.1),
        // incoming is (0.05, 0.12) and outgoing is (0.15, 0.08), so neither matches the point
        // itself.
        for (const QPointF &p : kPentagon)
            handles.append({p + QPointF(-0.05, 0.02), p + QPointF(0.05, -0.02)});
        QList<QPointF> source = kPentagon;
        // Source and target differ in this one corner, 0.2 against 0.0 in y. Reading one polygon
        // into the other would show up in the check of source point 1 below.
        source[1] = QPointF(0.5, 0.2);
        floor->setMapping(source, kPentagon, handles);
        VideoTransform transform;
        transform.scaleX = 1.5f;
        transform.scaleY = 0.5f;
        transform.translationX = 0.25f;
        transform.translationY = -0.5f;
        transform.rotationY = 10.0f;
        transform.rotationZ = 45.0f;
        floor->setSurfaceTransform(transform);
        // Decimal 18, 52 and 86 are hexadecimal 12, 34 and 56, which is the "#123456" expected in
        // the saved section.
        floor->setBackgroundColor(QColor(18, 52, 86));
        floor->setAlpha(0.4);
        floor->setLayerOrder(-3);
        stage->setLayerOrder(7);

        QPointer<VideoSurfaceWindow> main = panel.ensureRenderWindowAt(0);
        VideoSurfaceWindow *side = panel.ensureRenderWindowAt(1);
        QVERIFY(main && side);
        // The order of the indices is kept, not sorted: the reloaded window must list 2 before 0.
        main->setSurfaceIndices({2, 0});
        // The surrounding spaces are trimmed; the window comes back as "Main".
        main->setWindowName("  Main  ");
        main->setWarpVisible(false);
        main->setScreen(QGuiApplication::screens().at(1));
        main->presentWindow();
        // The same surface twice in one window is allowed, and the repeat has to survive the round
        // trip.
        side->setSurfaceIndices({1, 1});
        side->setFullscreen(true);
        // Hiding comes after the full screen switch, to reach the state where the window is not
        // visible but its flag is still set.
        side->hide();
        QVERIFY(side->fullscreen());

        QJsonObject saved;
        panel.save(saved);
        const QString oldSurfaceId = stage->id();
        const QString oldWindowId = main->id();

        panel.load(saved);
        flush();
        QVERIFY(!stage && !main); // the old output is gone
        QJsonObject again;
        panel.save(again);
        // Since the ids checked below are new, equality here also shows that ids are not part of
        // the section. Anything that refers to a surface across a load has to go by index.
        QCOMPARE(again, saved);

        QCOMPARE(panel.surfaceDisplayName(0), QStringLiteral("Stage"));
        QVERIFY(panel.surfaceAt(0)->id() != oldSurfaceId);
        VideoSurfaceWindow *reloaded = panel.renderWindowAt(0);
        QVERIFY(reloaded && reloaded->id() != oldWindowId);
        QCOMPARE(reloaded->name(), QStringLiteral("Main"));
        QCOMPARE(reloaded->surfaceIndices(), (QList<int>{2, 0}));
        QCOMPARE(reloaded->assignedScreen(), QGuiApplication::screens().at(1));
        QVERIFY(reloaded->isVisible());
        QVERIFY(!reloaded->warpVisible());
        // Full screen and hidden: hidden, with the flag kept for later.
        QVERIFY(!panel.renderWindowAt(1)->isVisible());
        QVERIFY(panel.renderWindowAt(1)->fullscreen());
        QCOMPARE(panel.surfaceAt(2)->mappingHandles().size(), kPentagon.size());
        QCOMPARE(panel.surfaceAt(2)->sourceMappingPoints().at(1), QPointF(0.5, 0.2));

        const QJsonObject floorJson = saved.value("surfaces").toArray().at(2).toObject();
        QCOMPARE(floorJson.value("backgroundColor").toString(), QStringLiteral("#123456"));
        QCOMPARE(floorJson.value("index").toInt(), 2);
        QCOMPARE(saved.value("surfaces").toArray().at(1).toObject().value("name").toString(),
                 QStringLiteral("Surface 2"));
        // The single "surfaceIndex" is accepted when reading but not written; the list is the form
        // that is saved.
        QVERIFY(!saved.value("renderWindows").toArray().at(0).toObject().contains("surfaceIndex"));
        panel.renderWindowAt(0)->hide();
    }

    // Sections as stored by hand or by older versions.
    void read_data()
    {
        // Each row gives a section and what the load must make of it: the number of surfaces and
        // windows, then the surfaces, visibility and screen of window 0.
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<int>("surfaces");
        QTest::addColumn<int>("windows");
        QTest::addColumn<QList<int>>("firstWindowShows");
        QTest::addColumn<bool>("firstWindowVisible");
        QTest::addColumn<int>("firstWindowScreen");

        // With nothing stored there is still one surface and one hidden window that shows it on
        // screen 0.
        QTest::newRow("empty object") << QByteArray("{}") << 1 << 1 << QList<int>{0} << false << 0;
        // A surface carrying window settings of its own yields a window showing that surface. The
        // second, empty one yields none, so two surfaces give one window.
        QTest::newRow("older form: first surface shown on screen 1")
            << QByteArray("{'surfaces': [{'visible': true, 'screenIndex': 1}, {}]}") << 2 << 1 << QList<int>{0}
            << true << 1;
        // Here the settings sit on surface 1, so the window shows {1}. Screen 9 is brought down to
        // the last of the two screens, index 1, and without "visible" the window stays hidden.
        QTest::newRow("older form: screen beyond the last")
            << QByteArray("{'surfaces': [{}, {'fullscreen': false, 'screenIndex': 9}]}") << 2 << 1
            << QList<int>{1} << false << 1;
        // The presence of "renderWindows", even as an empty array, turns off the older reading:
        // the surface's "visible" has no effect and the default hidden window appears.
        QTest::newRow("older form ignored beside windows")
            << QByteArray("{'surfaces': [{'visible': true}], 'renderWindows': []}") << 1 << 1 << QList<int>{0}
            << false << 0;
        // No surfaces are stored, but the window asks for index 2, so surfaces 0 to 2 are created
        // and the count is 3.
        QTest::newRow("single surface index")
            << QByteArray("{'renderWindows': [{'surfaceIndex': 2}]}") << 3 << 1 << QList<int>{2} << false << 0;
        // An empty list is respected and not replaced by the default {0}; the window exists and
        // shows nothing.
        QTest::newRow("no surface indices") << QByteArray("{'renderWindows': [{'surfaceIndices': []}]}") << 1 << 1
                                            << QList<int>{} << false << 0;
        // From [1, -3, 'x', 1, 0], the negative number and the string fall out, and the rest keep
        // their order: {1, 1, 0}.
        QTest::newRow("negative and bad entries dropped, duplicates kept")
            << QByteArray("{'surfaces': [{}, {}], 'renderWindows': [{'surfaceIndices': [1, -3, 'x', 1, 0]}]}") << 2
            << 1 << QList<int>{1, 1, 0} << false << 0;
        // If the single index 4 were used as well, five surfaces would be created; the count of 1
        // shows that it is not even looked up.
        QTest::newRow("surface index list wins over the single one")
            << QByteArray("{'renderWindows': [{'surfaceIndices': [0], 'surfaceIndex': 4}]}") << 1 << 1
            << QList<int>{0} << false << 0;
        // Screen -4 becomes 0. Window entries without any surface key show nothing, unlike the
        // default window, which shows surface 0.
        QTest::newRow("negative screen index")
            << QByteArray("{'renderWindows': [{'screenIndex': -4}, {'screenIndex': 1}]}") << 1 << 2
            << QList<int>{} << false << 0;
        QTest::newRow("wrong types everywhere")
            << QByteArray("{'surfaces': 5, 'renderWindows': 'x'}") << 1 << 1 << QList<int>{0} << false << 0;
        // Elements that aren't objects still hold their place and are read as empty ones: two
        // surfaces from [3, 'a'], and one window from the null.
        QTest::newRow("non-object elements")
            << QByteArray("{'surfaces': [3, 'a'], 'renderWindows': [null]}") << 2 << 1 << QList<int>{} << false
            << 0;
    }
    void read()
    {
        QFETCH(QByteArray, section);
        QFETCH(int, surfaces);
        QFETCH(int, windows);
        QFETCH(QList<int>, firstWindowShows);
        QFETCH(bool, firstWindowVisible);
        QFETCH(int, firstWindowScreen);

        VideoSurfaces panel;
        // An empty result means that the load reported no error; none of these rows may make it
        // fail, however odd the section.
        QCOMPARE(panel.load(parse(section.constData())), QString());
        flush();
        QCOMPARE(VideoSurfaces::surfaceCount(), surfaces);
        QCOMPARE(panel.renderWindowCount(), windows);
        VideoSurfaceWindow *window = panel.renderWindowAt(0);
        QCOMPARE(shown(window), firstWindowShows);
        QCOMPARE(window->isVisible(), firstWindowVisible);
        QCOMPARE(panel.screenIndexOf(window), firstWindowScreen);
        QVERIFY(window->assignedScreen()); // showing it lands on a screen
        // The panel lists what was read and selects the first rows.
        QCOMPARE(panel.selectedSurfaceId(), panel.surfaceAt(0)->id());
        QCOMPARE(panel.selectedRenderWindowId(), window->id());
        window->hide();
    }

    void surfaceValues()
    {
        VideoSurfaces panel;
        // Surface 0 has values of the wrong kind and a corner without x, surface 1 a mapping with
        // too few corners, and surface 2 an empty target list with a single source point. Each bad
        // value falls back on its own, so the good ones beside it, such as layer order 4 and alpha
        // 0.25, still apply.
        panel.load(parse("{'surfaces': ["
                     "{'name': 'Back', 'backgroundColor': 'nonsense', 'alpha': 'x', 'layerOrder': 4,"
                     "'mappingPoints': [{'x': 0.1, 'y': 0.2}, {'x': 0.9, 'y': 0.1}, {'x': 1, 'y': 1}, {'y': 0.8}]},"
                     "{'backgroundColor': '#00ff00', 'alpha': 0.25, 'name': 7,"
                     "'mappingPoints': [{'x': 0.2, 'y': 0.2}, {'x': 0.8, 'y': 0.2}, {'x': 0.5, 'y': 0.8}],"
                     "'sourceMappingPoints': [{'x': 0, 'y': 0}, {'x': 1, 'y': 0}, {'x': 0.5, 'y': 1}]},"
                     "{'surfaceTransform': {'scale': [2, 2, 1]}, 'mappingHandles': 3,"
                     "'sourceMappingPoints': [{'x': 0, 'y': 0}], 'mappingPoints': []}]}"));
        flush();
        VideoSurface *back = panel.surfaceAt(0);
        QCOMPARE(panel.surfaceDisplayName(0), QStringLiteral("Back"));
        QCOMPARE(back->backgroundColor(), QColor(Qt::black));
        QCOMPARE(back->alpha(), 1.0);
        QCOMPARE(back->layerOrder(), 4);
        // Target points without a source: both polygons are the target,
        // the handles sit on the points.
        const QList<QPointF> target{{0.1, 0.2}, {0.9, 0.1}, {1, 1}, {0, 0.8}};
        QCOMPARE(back->mappingPoints(), target);
        QCOMPARE(back->sourceMappingPoints(), target);
        QCOMPARE(back->mappingHandles().at(3).incoming, QPointF(0, 0.8));

        // A triangle is refused: the default square stays.
        VideoSurface *green = panel.surfaceAt(1);
        // A surface outside the registry supplies the defaults to compare with, so the test needs
        // no copy of the default square.
        const VideoSurface fresh(9);
        QCOMPARE(green->mappingPoints(), fresh.mappingPoints());
        QCOMPARE(green->backgroundColor(), QColor(Qt::green));
        QCOMPARE(green->alpha(), 0.25);
        // The stored name was the number 7. It isn't a string, so the surface gets its numbered
        // default name.
        QCOMPARE(panel.surfaceDisplayName(1), QStringLiteral("Surface 2"));

        VideoSurface *scaled = panel.surfaceAt(2);
        // The transform is applied although the mapping entries of the same surface are unusable.
        QCOMPARE(scaled->surfaceTransform().scaleX, 2.0f);
        QCOMPARE(scaled->mappingPoints(), fresh.mappingPoints());
    }

    // Indices above the cap allocate nothing and are dropped with a warning.
    void surfaceIndexCap()
    {
        VideoSurfaces panel;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("surface index 100000 above 255 dropped"));
        // Index 100000 comes in both forms, as a list entry and as a single index. The first
        // window keeps its valid 0 and the second is left with an empty list; neither window is
        // dropped. The surface count stays at 1.
        panel.load(parse("{'renderWindows': [{'surfaceIndices': [0, 100000]}, {'surfaceIndex': 100000}]}"));
        flush();
        QCOMPARE(VideoSurfaces::surfaceCount(), 1);
        QCOMPARE(shown(panel.renderWindowAt(0)), QList<int>{0});
        QCOMPARE(shown(panel.renderWindowAt(1)), QList<int>{});

        QJsonArray many;
        for (int i = 0; i < 300; ++i)
            many.append(QJsonObject());
        // Of 300 surfaces, indices 0 to 255 are kept, so 300 - 256 = 44 are left out, all reported
        // in one message.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("44 surfaces above index 255 ignored"));
        panel.load(QJsonObject{{"surfaces", many}});
        flush();
        QCOMPARE(VideoSurfaces::surfaceCount(), 256);
    }

    // A surface stored with 20,000 mapping points (a self-intersecting star)
    // keeps the first 256 of each list, with one warning naming it; the
    // surfaces and the window around it come back whole.
    void mappingPointsCapped()
    {
        const QList<QPointF> star = crossingStar(20000);
        QList<MappingHandle> handles;
        // Outgoing is the point mirrored left to right, so it is tied to its own corner. Checking
        // handle 255 then shows that cutting the list kept points and handles in step.
        for (const QPointF &p : star)
            handles.append({p, QPointF(1 - p.x(), p.y())});
        QJsonArray storedHandles;
        // pointsToJson works on lists, so each point is wrapped in a list of one and its single
        // element taken out again.
        for (const MappingHandle &h : std::as_const(handles))
            storedHandles.append(QJsonObject{{"incoming", VideoSurfaces::pointsToJson({h.incoming}).at(0)},
                                             {"outgoing", VideoSurfaces::pointsToJson({h.outgoing}).at(0)}});
        const QJsonObject section{
            {"surfaces",
             QJsonArray{QJsonObject{{"name", "Stage"}, {"mappingPoints", VideoSurfaces::pointsToJson(kPentagon)}},
                        QJsonObject{{"name", "Cyclorama"},
                                    {"mappingPoints", VideoSurfaces::pointsToJson(star)},
                                    {"sourceMappingPoints", VideoSurfaces::pointsToJson(star)},
                                    {"mappingHandles", storedHandles},
                                    {"alpha", 0.5}},
                        QJsonObject{{"name", "Gauze"}, {"layerOrder", 3}}}},
            {"renderWindows", QJsonArray{QJsonObject{{"name", "Front"}, {"surfaceIndices", QJsonArray{1, 0, 2}},
                                                     {"warpVisible", true}}}}};

        VideoSurfaces panel;
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("surface \"Cyclorama\" has 20000 mapping points, only the first "
                                                "256 kept"));
        // Three lists of this surface are too long, yet one warning is expected; a second one for
        // another list would fail here.
        noOtherWarning();
        panel.load(section);
        flush();

        VideoSurface *cyclorama = panel.surfaceAt(1);
        // The cut takes the leading points unchanged: no thinning out, and no fallback to the
        // default square because the polygon crosses itself.
        QCOMPARE(cyclorama->mappingPoints(), star.mid(0, 256));
        QCOMPARE(cyclorama->sourceMappingPoints(), star.mid(0, 256));
        QCOMPARE(cyclorama->mappingHandles().size(), 256);
        QCOMPARE(cyclorama->mappingHandles().at(255).outgoing, handles.at(255).outgoing);
        QCOMPARE(cyclorama->alpha(), 0.5);
        QCOMPARE(VideoSurfaces::surfaceNames(), (QStringList{"Stage", "Cyclorama", "Gauze"}));
        QCOMPARE(panel.surfaceAt(0)->mappingPoints(), kPentagon);
        QCOMPARE(panel.surfaceAt(2)->layerOrder(), 3);
        QCOMPARE(panel.renderWindowCount(), 1);
        QCOMPARE(panel.renderWindowAt(0)->name(), QStringLiteral("Front"));
        QCOMPARE(shown(panel.renderWindowAt(0)), (QList<int>{1, 0, 2}));

        // Written back, the section holds what was kept.
        QJsonObject saved;
        panel.save(saved);
        const QJsonObject written = saved.value("surfaces").toArray().at(1).toObject();
        QCOMPARE(written.value("mappingPoints").toArray().size(), 256);
        QCOMPARE(written.value("mappingHandles").toArray().size(), 256);
    }

    // 20,000 render windows: the first 16 are read, with one warning; the
    // surfaces are untouched. Older shows that keep a window in each
    // surface are held to the same number.
    void renderWindowsCapped()
    {
        QJsonArray windows;
        for (int i = 0; i < 20000; ++i)
            windows.append(QJsonObject{{"name", QStringLiteral("Window %1").arg(i)},
                                       {"surfaceIndices", QJsonArray{i % 2}}});
        VideoSurfaces panel;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("20000 render windows, only the first 16 kept"));
        noOtherWarning();
        panel.load(QJsonObject{{"surfaces", QJsonArray{QJsonObject{{"name", "Stage"}}, QJsonObject{{"alpha", 0.25}}}},
                               {"renderWindows", windows}});
        flush();
        QCOMPARE(panel.renderWindowCount(), 16);
        QCOMPARE(panel.renderWindowAt(15)->name(), QStringLiteral("Window 15"));
        QCOMPARE(shown(panel.renderWindowAt(15)), QList<int>{1});
        QCOMPARE(VideoSurfaces::surfaceNames(), (QStringList{"Stage", "Surface 2"}));
        QCOMPARE(panel.surfaceAt(1)->alpha(), 0.25);

        QJsonArray older;
        // A "screenIndex" alone is enough to make an older surface ask for its own window, so 40
        // surfaces ask for 40 windows.
        for (int i = 0; i < 40; ++i)
            older.append(QJsonObject{{"name", QStringLiteral("Old %1").arg(i)}, {"screenIndex", 0}});
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("more than 16 render windows, only the first 16 kept"));
        panel.load(QJsonObject{{"surfaces", older}});
        flush();
        // The cap applies to windows only: all 40 surfaces remain, and windows 0 to 15 show the
        // surface of their own number.
        QCOMPARE(VideoSurfaces::surfaceCount(), 40);
        QCOMPARE(panel.renderWindowCount(), 16);
        QCOMPARE(shown(panel.renderWindowAt(15)), QList<int>{15});
    }

    // Transform values that overflow a float (1e300) or lie beyond the
    // editing limits are brought to those limits where they are read: the
    // surface draws, and the panel shows what the surface holds.
    void transformValuesClamped()
    {
        VideoSurfaces panel;
        panel.resize(420, 900);
        // 1e300 is a valid double but becomes infinite as a float, so the limits have to be
        // applied to such values too. Scale and translation end at 10 or -10 and rotation at 360
        // or -360, with the sign kept; a stored 0 stays 0.
        panel.load(parse("{'surfaces': [{'name': 'Stage', 'alpha': 0.5},"
                         "{'name': 'Wide', 'backgroundColor': '#00ff00', 'surfaceTransform': {"
                         "'scale': [1e300, 1e300, -1e300], 'translation': [0, 0, -1e300],"
                         "'rotation': [0, 1e300, -1e300]}},"
                         "{'surfaceTransform': {'translation': [1e300, -1e300, 0]}}],"
                         "'renderWindows': [{'name': 'Front', 'surfaceIndices': [1]}]}"));
        flush();
        const VideoTransform t = panel.surfaceAt(1)->surfaceTransform();
        const QList<float> got{t.scaleX, t.scaleY, t.scaleZ, t.translationX, t.translationY,
                               t.translationZ, t.rotationX, t.rotationY, t.rotationZ};
        QCOMPARE(got, (QList<float>{10, 10, -10, 0, 0, -10, 0, 360, -360}));
        const VideoTransform moved = panel.surfaceAt(2)->surfaceTransform();
        QCOMPARE((QList<float>{moved.translationX, moved.translationY}), (QList<float>{10, -10}));
        QCOMPARE(panel.surfaceAt(0)->alpha(), 0.5);
        QCOMPARE(panel.renderWindowAt(0)->name(), QStringLiteral("Front"));

        // Scaled ten times about the centre, the surface covers its window.
        VideoSurfaceRenderer *renderer = panel.renderWindowAt(0)->renderer();
        // The renderer gets a fixed size before the grab, so that (160, 90) is the exact middle of
        // 320 by 180. No image was pushed, so the green found there is the surface's background
        // colour.
        renderer->resize(320, 180);
        const QImage image = renderer->grab().toImage();
        QCOMPARE(image.pixelColor(160, 90), QColor(Qt::green));

        // A load selects the first surface, so the second has to be selected before its values
        // appear in the spin boxes.
        panel.selectSurfaceById(panel.surfaceAt(1)->id(), true);
        QList<float> shownValues;
        // The names follow the order of the list got above: scale, translation, rotation, each as
        // x, y, z. The size boxes show the scale.
        for (const char *name : {"sizeXSpin", "sizeYSpin", "sizeZSpin", "translationXSpin", "translationYSpin",
                                 "translationZSpin", "rotationXSpin", "rotationYSpin", "rotationZSpin"})
            shownValues.append(float(panel.findChild<QDoubleSpinBox *>(name)->value()));
        QCOMPARE(shownValues, got);
    }

    void pointsHelpers()
    {
        const QList<QPointF> points{{0.25, 0.5}, {1, 0}};
        QCOMPARE(VideoSurfaces::pointsFromJson(VideoSurfaces::pointsToJson(points)), points);
        // A coordinate that is no number, or is missing, reads as 0, and so does an element that
        // is no object. Nothing is skipped, so the positions in the list still match those in the
        // array.
        QCOMPARE(VideoSurfaces::pointsFromJson(QJsonArray{QJsonObject{{"x", "a"}}, 5}),
                 (QList<QPointF>{{0, 0}, {0, 0}}));
    }

    // In the main window's show file the section is the content
    // "VideoSurface" of the dock "videoSurfaceDockWidget"; docked windows
    // come back as docks.
    void travelsInTheShowFile()
    {
        m_dialogs.install();
        // The dialog handling and the startup preparation both come before the window is
        // constructed, so its constructor already runs with them in place.
        MainWindowRig::prepareStartup();
        auto window = std::make_unique<MainWindow>();
        VideoSurfaces *panel = window->videoSurfaces();
        QVERIFY(panel);
        // The main window owns no separate kind of registry: its panel is the current instance, so
        // the static calls below act on it.
        QCOMPARE(VideoSurfaces::instance().data(), panel);

        QJsonObject root;
        window->buildProject(root);
        QJsonObject dock = root.value("videoSurfaceDockWidget").toObject();
        QJsonObject section = dock.value("VideoSurface").toObject();
        QCOMPARE(section.value("surfaces").toArray().size(), 1);
        QCOMPARE(section.value("renderWindows").toArray().size(), 1);

        // Four levels are taken apart as copies here, so the changes go back in from the inside
        // out: surface, array, section, dock, root. Leaving out one step would restore the old
        // content without an error.
        QJsonArray surfaces = section.value("surfaces").toArray();
        QJsonObject first = surfaces.at(0).toObject();
        first.insert("name", "Cyclorama");
        surfaces[0] = first;
        surfaces.append(QJsonObject{{"name", "Gauze"}});
        section.insert("surfaces", surfaces);
        section.insert("renderWindows",
                       QJsonArray{QJsonObject{{"surfaceIndices", QJsonArray{1}}, {"docked", true}, {"visible", true}}});
        dock.insert("VideoSurface", section);
        root.insert("videoSurfaceDockWidget", dock);

        QCOMPARE(window->restoreProject(root), QString());
        flush();
        QCOMPARE(VideoSurfaces::surfaceNames(), (QStringList{"Cyclorama", "Gauze"}));
        VideoSurfaceWindow *render = panel->renderWindowAt(0);
        // "docked" takes precedence over the stored "visible": the render window is not visible
        // after the restore, and a dock exists at its index.
        QVERIFY(render && !render->isVisible());
        OrvDockWidget *renderDock = panel->renderDockAt(0);
        QVERIFY(renderDock);
        // The name ends in the window's index, here 0, and the dock belongs to the main window
        // rather than to the panel.
        QCOMPARE(renderDock->objectName(), QStringLiteral("videoRenderDockWidget_0"));
        QCOMPARE(renderDock->parent(), window.get());

        QJsonObject saved;
        window->buildProject(saved);
        const QJsonObject savedWindow =
            saved.value("videoSurfaceDockWidget").toObject().value("VideoSurface").toObject().value("renderWindows").toArray().at(0).toObject();
        QVERIFY(savedWindow.value("docked").toBool());
        QCOMPARE(savedWindow.value("surfaceIndices").toArray(), QJsonArray{1});
        // The main window is destroyed while the test is still running, and the flush then carries
        // out the deletions that its end has queued.
        window.reset();
        flush();
    }
};

ORV_TEST_MAIN_TWO_SCREENS(TestVideoSurfacesJson)

#include "tst_videosurfacesjson.moc"
