/*
 * Drives a registry of video surfaces mostly through its static functions, which act on the most
 * recently constructed registry and return null or an empty list when none is alive. That current
 * instance is state shared by the tests, so each one destroys its registries before it returns.
 * Surfaces are numbered from 0, and asking for or pushing to a missing index creates it together
 * with the lower ones, up to a cap. Clearing and removing act on existing surfaces without
 * creating new ones.
 */
#include "OrvTest.h"

#include "video/VideoSurface.h"
#include "video/VideoSurfaces.h"

#include <QRegularExpression>
#include <QSignalSpy>

namespace {

QImage picture()
{
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    return image;
}

void expectCapWarning()
{
    // QTest swallows one matching message per call and fails the test if it never arrives, so this
    // is called right before each step that should warn.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("surface index \\d+ above 255 ignored"));
}

} // namespace

class TestVideoSurfaces : public QObject
{
    Q_OBJECT

private slots:
    void withoutInstance()
    {
        QVERIFY(!VideoSurfaces::instance());
        // With no registry the answer is true, while a live registry says false for surfaces that
        // no visible window shows.
        QVERIFY(VideoSurfaces::hasVisibleTarget({0, 3}));
        QVERIFY(!VideoSurfaces::ensureSurface(0));
        QVERIFY(!VideoSurfaces::surfaceAt(0));
        VideoSurfaces::pushSourceImage(0, "A", picture(), 0);
        VideoSurfaces::removeSource(0, "A");
        QVERIFY(VideoSurfaces::surfaceNames().isEmpty());
    }

    void surfacesOnDemand()
    {
        VideoSurfaces registry;
        QSignalSpy listChanged(&registry, &VideoSurfaces::surfaceListChanged);
        QSignalSpy removed(&registry, &VideoSurfaces::surfaceRemoved);
        QVERIFY(VideoSurfaces::ensureSurface(1));
        QCOMPARE(VideoSurfaces::surfaceCount(), 2);

        // Pushing to 5 while only 0 and 1 exist fills the gap as well: 2, 3, 4 and 5 are created
        // and the count goes from 2 to 6.
        VideoSurfaces::pushSourceImage(5, "A", picture(), 0);
        QCOMPARE(VideoSurfaces::surfaceNames(),
                 (QStringList{"Surface 1", "Surface 2", "Surface 3", "Surface 4", "Surface 5", "Surface 6"}));
        for (int i = 2; i <= 5; ++i)
            QCOMPARE(VideoSurfaces::surfaceAt(i)->index(), i);
        QVERIFY(!VideoSurfaces::surfaceAt(5)->currentImage().isNull());
        QCOMPARE(registry.indexOfSurfaceId(VideoSurfaces::surfaceAt(3)->id()), 3);
        QCOMPARE(registry.indexOfSurfaceId(QString()), -1);
        QCOMPARE(registry.surfaceDisplayName(-1), QStringLiteral("Unassigned"));

        QVERIFY(!VideoSurfaces::ensureSurface(-1));
        QVERIFY(!VideoSurfaces::surfaceAt(-1));
        QCOMPARE(VideoSurfaces::surfaceCount(), 6);
        // Growth on demand leaves both signals silent, even though six surfaces now exist.
        QCOMPARE(listChanged.count(), 0);
        QCOMPARE(removed.count(), 0);
    }

    // Indices above the cap, and clears or removes of missing surfaces,
    // create nothing.
    void nothingCreated()
    {
        VideoSurfaces registry;
        // Creates surfaces 0 and 1, the baseline of 2 that must still stand after the refused
        // calls.
        VideoSurfaces::pushImage(1, picture());
        expectCapWarning();
        QVERIFY(!VideoSurfaces::ensureSurface(VideoSurfaces::maxSurfaceIndex + 1));
        expectCapWarning();
        VideoSurfaces::pushSourceImage(2147483647, "A", picture(), 0);
        expectCapWarning();
        QVERIFY(!registry.ensureSurfaceAt(1000));
        VideoSurfaces::clearSurface(4);
        VideoSurfaces::clearSourceImage(4, "A");
        VideoSurfaces::removeSource(4, "A");
        QCOMPARE(VideoSurfaces::surfaceCount(), 2);

        // An existing surface is still reached by all three.
        VideoSurfaces::pushSourceImage(1, "A", picture(), 0);
        VideoSurfaces::clearSurface(1);
        // Clearing the surface keeps its source entry; removeSource is what takes the entry out.
        QCOMPARE(VideoSurfaces::surfaceAt(1)->sortedSources().size(), 1);
        VideoSurfaces::clearSourceImage(1, "A");
        QVERIFY(VideoSurfaces::surfaceAt(1)->currentImage().isNull());
        VideoSurfaces::removeSource(1, "A");
        QVERIFY(!VideoSurfaces::surfaceAt(1)->sources().contains("A"));

        QVERIFY(VideoSurfaces::ensureSurface(VideoSurfaces::maxSurfaceIndex));
        QCOMPARE(VideoSurfaces::surfaceCount(), VideoSurfaces::maxSurfaceIndex + 1);
    }

    void deadEntry()
    {
        VideoSurfaces registry;
        QVERIFY(VideoSurfaces::ensureSurface(2));
        // Deleting a surface from outside leaves its slot empty. Later surfaces keep their
        // numbers, calls on index 1 do nothing, and the name list skips it.
        delete VideoSurfaces::surfaceAt(1);
        QVERIFY(!VideoSurfaces::surfaceAt(1));
        VideoSurfaces::pushImage(1, picture());
        VideoSurfaces::setSurfaceAlpha(1, 0.5);
        QCOMPARE(VideoSurfaces::surfaceNames(), (QStringList{"Surface 1", "Surface 3"}));
    }

    void visibleTargets()
    {
        VideoSurfaces registry;
        QVERIFY(!VideoSurfaces::hasVisibleTarget({}));
        // Surface 0 is shown only by the new, hidden render window 0;
        // surface 1 by no window at all.
        QVERIFY(VideoSurfaces::ensureSurface(1));
        QVERIFY(!VideoSurfaces::hasVisibleTarget({0}));
        QVERIFY(VideoSurfaces::hasVisibleTarget({1}));
    }

    void secondInstance()
    {
        auto *first = new VideoSurfaces;
        {
            VideoSurfaces second;
            QCOMPARE(VideoSurfaces::instance().data(), &second);
            // Destroying the older registry must not reset the instance, which already points to
            // the newer one.
            delete first;
            QCOMPARE(VideoSurfaces::instance().data(), &second);
        }
        QVERIFY(!VideoSurfaces::instance());
    }
};

ORV_TEST_MAIN(TestVideoSurfaces)
#include "tst_videosurfaces.moc"
