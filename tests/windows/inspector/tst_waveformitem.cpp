/*
 * Checks how peak lists become drawable paths and how an item switches between its four levels of
 * detail. Small helpers build the peak lists, buildLanePaths or buildChannelLanes turns them into
 * an upper line, an envelope and bounds, and WaveformItem shows the result for the current zoom.
 * An item can be made from raw levels or from lanes built beforehand, and several tests run both
 * kinds side by side because they must behave alike. The last tests render a scene into an image
 * and sample single pixels.
 */
#include "OrvTest.h"

#include "windows/inspector/WaveformItem.h"

#include <QGraphicsScene>
#include <QImage>
#include <QPainter>

namespace {

// Blocks at 0, 1, 2, ... s with the given (high, low) peaks.
WaveformLevel level(const QList<QPair<double, double>> &blocks)
{
    // Each block fills two neighbouring entries, high before low, with its time repeated, so n
    // blocks give two lists of 2n entries.
    WaveformLevel result;
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        result.times << double(i) << double(i);
        result.peaks << blocks.at(i).first << blocks.at(i).second;
    }
    return result;
}

// Flattens a path to its element positions. Whether an element is a move or a line is lost, so
// comparisons cover coordinates and order only.
QList<QPointF> points(const QPainterPath &path)
{
    QList<QPointF> result;
    for (int i = 0; i < path.elementCount(); ++i)
        result.append(path.elementAt(i));
    return result;
}

// Four levels whose block counts tell them apart: 5, 4, 3 and 2 blocks.
WaveformChannelLevels fourLevels()
{
    // Level 3 still gets two blocks, the fewest that produce a path; with one it would be empty
    // and its element count could not identify it.
    WaveformChannelLevels levels;
    for (int l = 0; l < 4; ++l) {
        QList<QPair<double, double>> blocks;
        for (int b = 0; b < 5 - l; ++b)
            blocks.append({0.5, -0.5});
        levels[size_t(l)] = level(blocks);
    }
    return levels;
}

} // namespace

// Makes the type known to Qt's meta-type system, which the test data column and QFETCH go through.
// The macro has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(WaveformLevel)

// The peaks of one channel: paths from peak lists, and the level of detail
// the zoom chooses.
class TestWaveformItem : public QObject
{
    Q_OBJECT
private slots:
    void lanePaths()
    {
        // Upright at baseline 50: y = 50 - 80 × peak; 120 per second.
        const WaveformLanePaths lane = buildLanePaths(level({{0.5, -0.5}, {1.0, -1.0}, {0.25, 0.0}}), 50, false);
        QCOMPARE(points(lane.upperLine), (QList<QPointF>{{0, 10}, {120, -30}, {240, 30}}));
        // The envelope runs along the upper line, then back along the lower
        // one to its first point, without closing.
        QCOMPARE(points(lane.envelope), (QList<QPointF>{{0, 10}, {120, -30}, {240, 30}, {240, 50}, {120, 130},
                                                       {0, 90}}));
        // The bounds reach 2 units past the drawing at the top (-30), right (240) and bottom
        // (130), while the left edge stays at 0.
        QCOMPARE(lane.bounds, QRectF(QPointF(0, -32), QPointF(242, 132)));
    }

    void mirroredLane()
    {
        // A mirrored lane at baseline 170 draws (0.5, -0.5) at 210 and 130.
        const WaveformLanePaths lane = buildLanePaths(level({{0.5, -0.5}, {0.5, -0.5}}), 170, true);
        // Mirroring flips the sign: y = 170 + 80 × peak, so the high 0.5 lands at 210, below the
        // baseline on screen.
        QCOMPARE(points(lane.upperLine), (QList<QPointF>{{0, 210}, {120, 210}}));
        QCOMPARE(points(lane.envelope).last(), QPointF(0, 130));
    }

    void usedEntries_data()
    {
        QTest::addColumn<WaveformLevel>("peaks");
        QTest::addColumn<int>("points"); // in the upper line, 0 for empty paths
        WaveformLevel none;
        QTest::newRow("nothing") << none << 0;
        // A line needs two blocks, so a single one yields empty paths, just like no data.
        QTest::newRow("one block") << level({{0.5, -0.5}}) << 0;
        WaveformLevel odd = level({{0.5, -0.5}, {0.5, -0.5}, {0.5, -0.5}});
        // Both lists now hold seven entries; the seventh is half a pair and must not add a fourth
        // point.
        odd.peaks.append(0.9);
        odd.times.append(3.0);
        QTest::newRow("odd trailing entry ignored") << odd << 3;
        WaveformLevel shortPeaks = level({{0.5, -0.5}, {0.5, -0.5}, {0.5, -0.5}});
        // Five peaks against six times: the shorter list limits the count, and five entries hold
        // only two whole pairs.
        shortPeaks.peaks.resize(5);
        QTest::newRow("fewer peaks than times") << shortPeaks << 2;
        WaveformLevel shortTimes = level({{0.5, -0.5}, {0.5, -0.5}, {0.5, -0.5}});
        shortTimes.times.resize(4);
        QTest::newRow("fewer times than peaks") << shortTimes << 2;
    }
    void usedEntries()
    {
        QFETCH(WaveformLevel, peaks);
        QFETCH(int, points);
        const WaveformLanePaths lane = buildLanePaths(peaks, 50, false);
        QCOMPARE(lane.upperLine.elementCount(), points);
        if (points == 0) {
            QVERIFY(lane.envelope.isEmpty());
            QCOMPARE(lane.bounds, QRectF());
        }
    }

    void levelOfDetail_data()
    {
        QTest::addColumn<QList<double>>("scales");
        QTest::addColumn<QList<int>>("levels");
        // The bands meet at 0.25, 0.75 and 2: 0.2 gives level 3, 0.5 level 2, 1 level 1 and 3
        // level 0.
        QTest::newRow("through every band") << QList<double>{0.2, 0.5, 1, 3} << QList<int>{3, 2, 1, 0};
        QTest::newRow("thresholds belong to the finer level")
            << QList<double>{0.25, 0.75, 2} << QList<int>{2, 1, 0};
        QTest::newRow("within one band") << QList<double>{1, 1.5, 0.8} << QList<int>{1, 1, 1};
    }
    void levelOfDetail()
    {
        QFETCH(QList<double>, scales);
        QFETCH(QList<int>, levels);
        const WaveformChannelLevels peaks = fourLevels();
        WaveformItem fromLevels(peaks, 50, false);
        WaveformItem fromLanes(buildChannelLanes(peaks, 50, false), 50, false);
        // Before any zoom is reported, an item shows level 0, the finest.
        QCOMPARE(fromLevels.currentLevel(), 0);
        QCOMPARE(fromLevels.upperLine().elementCount(), 5);
        QCOMPARE(fromLanes.upperLine().elementCount(), 5);
        for (qsizetype i = 0; i < scales.size(); ++i) {
            fromLevels.updateLevelOfDetail(scales.at(i));
            fromLanes.updateLevelOfDetail(scales.at(i));
            const int expected = levels.at(i);
            QCOMPARE(fromLevels.currentLevel(), expected);
            QCOMPARE(fromLanes.currentLevel(), expected);
            // Level l of the fixture has 5 - l blocks.
            QCOMPARE(fromLevels.upperLine().elementCount(), 5 - expected);
            QCOMPARE(fromLanes.upperLine().elementCount(), 5 - expected);
            QCOMPARE(fromLevels.boundingRect(), fromLanes.boundingRect());
            // The last block of level l sits at 4 - l seconds. For level 3 that is 1 × 120, plus
            // the 2 unit margin, so 122.
            QCOMPARE(fromLanes.boundingRect().right(), (4 - expected) * 120.0 + 2);
        }
    }

    void emptyLevelKeepsTheDrawing()
    {
        WaveformChannelLevels peaks = fourLevels();
        // Leaves the coarsest level without data while the three finer ones keep theirs.
        peaks[3] = WaveformLevel();
        WaveformItem fromLevels(peaks, 50, false);
        WaveformItem fromLanes(buildChannelLanes(peaks, 50, false), 50, false);
        for (WaveformItem *item : {&fromLevels, &fromLanes}) {
            item->updateLevelOfDetail(1);
            const QRectF before = item->boundingRect();
            // Scale 0.1 selects the empty level 3. The level number moves on, but the four points
            // of level 1 stay, so zooming far out does not blank the item.
            item->updateLevelOfDetail(0.1);
            QCOMPARE(item->currentLevel(), 3);
            QCOMPARE(item->upperLine().elementCount(), 4);
            QCOMPARE(item->boundingRect(), before);
        }

        // One block only: nothing to show.
        WaveformChannelLevels single;
        single[0] = level({{0.5, -0.5}});
        WaveformItem empty(buildChannelLanes(single, 50, false), 50, false);
        QVERIFY(empty.boundingRect().isEmpty());
        QVERIFY(empty.upperLine().isEmpty());
        WaveformItem emptyLevels(single, 50, false);
        QVERIFY(emptyLevels.boundingRect().isEmpty());
    }

    void appliedLaneStartsAtTheLeftEdge()
    {
        WaveformItem item(WaveformChannelLanes(), 50, false);
        WaveformLanePaths lane = buildLanePaths(level({{0.5, -0.5}, {0.5, -0.5}}), 50, false);
        // Pushes the bounds left of zero on purpose; the item must bring that edge back to 0 and
        // take over the line unchanged.
        lane.bounds.setLeft(-40);
        item.applyLanePaths(lane);
        QCOMPARE(item.boundingRect().left(), 0.0);
        QCOMPARE(item.upperLine(), lane.upperLine);
    }

    // Envelope, outline and the green centre line across the item.
    void paintsEnvelopeOutlineAndCentreLine()
    {
        QGraphicsScene scene;
        WaveformChannelLevels levels;
        levels[0] = level({{0.5, -0.5}, {0.5, -0.5}, {0.5, -0.5}});
        auto *item = new WaveformItem(levels, 50, false);
        // The scene takes ownership of the item and deletes it, hence the plain new.
        scene.addItem(item);
        QImage image(260, 110, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        // Source and target rectangles are equal, so one scene unit is one pixel and the samples
        // below can use scene coordinates.
        scene.render(&painter, QRectF(0, 0, 260, 110), QRectF(0, 0, 260, 110));
        painter.end();

        // Outline at y = 10 (peak 0.5), envelope filled between 10 and 90.
        QCOMPARE(image.pixelColor(60, 10), QColor(0, 140, 255));
        const QColor inside = image.pixelColor(60, 30);
        // The fill is a light blue, tested as a range instead of one exact colour.
        QVERIFY2(inside.blue() == 255 && inside.red() < 255 && inside.red() > 150, qPrintable(inside.name()));
        const QColor centre = image.pixelColor(200, 50);
        QVERIFY2(centre.green() > centre.red() && centre.green() > centre.blue(), qPrintable(centre.name()));
        // Ten units below the envelope's lower edge the background must be untouched.
        QCOMPARE(image.pixelColor(60, 100), QColor(Qt::white));
    }

    // Times whose x lies past the int range (1.8e7 s is 2.16e9 units): the
    // centre line still runs from the left edge across the whole item.
    void centreLineAcrossALongMedia_data()
    {
        QTest::addColumn<bool>("prepared");
        QTest::newRow("paths built here") << false;
        QTest::newRow("paths built ahead") << true;
    }
    void centreLineAcrossALongMedia()
    {
        QFETCH(bool, prepared);
        WaveformChannelLevels levels;
        // At 120 units per second the blocks lie at x = 0, 1.08e9 and 2.16e9.
        levels[0].times = {0, 0, 9.0e6, 9.0e6, 1.8e7, 1.8e7};
        levels[0].peaks = {1, -1, 1, -1, 1, -1};
        QGraphicsScene scene;
        auto *item = prepared ? new WaveformItem(buildChannelLanes(levels, 100, false), 100, false)
                              : new WaveformItem(levels, 100, false);
        scene.addItem(item);
        // Confirms that the fixture really passes the largest 32-bit int; otherwise the pixel
        // checks would prove nothing about long media.
        QVERIFY(item->boundingRect().right() > 2147483647.0);
        QImage image(220, 200, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        // Horizontally one pixel covers 1e7 units, vertically one. Keeping the aspect ratio would
        // squash the height to nothing.
        scene.render(&painter, QRectF(0, 0, 220, 200), QRectF(0, 0, 2.2e9, 200), Qt::IgnoreAspectRatio);
        painter.end();
        // These columns stand for x = 2e8, 1.1e9 and 2e9, near both ends and the middle of an item
        // that ends at pixel 216.
        for (int x : {20, 110, 200}) {
            const QColor centre = image.pixelColor(x, 100);
            QVERIFY2(centre.green() > centre.red() && centre.green() > centre.blue(),
                     qPrintable(QStringLiteral("%1 at x %2").arg(centre.name()).arg(x)));
        }
    }
};

ORV_TEST_MAIN(TestWaveformItem)
#include "tst_waveformitem.moc"
