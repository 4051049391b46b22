/*
 * Exercises the rack that holds inserts in order: adding, moving, removing, the signals that go
 * with it, processing a frame, and JSON. Each test drives a rack of its own through public calls
 * and then compares the order of kinds, the number of signals caught by a QSignalSpy, or a pixel
 * of the result. Inserts belong to the rack, so a pointer from addInsert() or insertAt() must not
 * be used after its insert is removed or the rack is loaded anew.
 */
#include "OrvTest.h"

#include "video/VideoInsertRack.h"

#include <QJsonArray>
#include <QSignalSpy>

namespace {

QList<VideoInsert::InsertType> kinds(const VideoInsertRack &rack)
{
    QList<VideoInsert::InsertType> out;
    for (int i = 0; i < rack.count(); ++i)
        out.append(rack.insertAt(i)->type());
    return out;
}

QImage frame()
{
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(qRgba(200, 100, 50, 255));
    return image;
}

} // namespace

class TestVideoInsertRack : public QObject
{
    Q_OBJECT

private slots:
    void addRemoveAndMove()
    {
        VideoInsertRack rack;
        QSignalSpy added(&rack, &VideoInsertRack::insertAdded);
        QSignalSpy changed(&rack, &VideoInsertRack::rackChanged);
        // There is no insert to build for Custom, so the call returns null and emits nothing.
        QVERIFY(!rack.addInsert(VideoInsert::Custom));
        QVERIFY(added.isEmpty() && changed.isEmpty());

        rack.addInsert(VideoInsert::Gamma);
        rack.addInsert(VideoInsert::Invert);
        // Position 5 is past the end, so the insert lands at index 2, and insertAdded reports 2
        // and not 5.
        VideoInsert *blur = rack.addInsert(VideoInsert::Blur, 5);
        QCOMPARE(rack.indexOf(blur), 2);
        QCOMPARE(added.last().first().toInt(), 2);
        QCOMPARE(blur->parent(), &rack);
        QVERIFY(!rack.insertAt(3) && !rack.insertAt(-1));

        QSignalSpy moved(&rack, &VideoInsertRack::insertMoved);
        rack.moveInsert(2, 0);
        QCOMPARE(kinds(rack), (QList{VideoInsert::Blur, VideoInsert::Gamma, VideoInsert::Invert}));
        QCOMPARE(moved.size(), 1);
        // Neither call moves anything: the first has equal indexes, the second a target of 3 in a
        // rack of three.
        rack.moveInsert(0, 0);
        rack.moveInsert(0, 3);
        QCOMPARE(moved.size(), 1);

        QSignalSpy removed(&rack, &VideoInsertRack::insertRemoved);
        rack.removeInsert(7);
        rack.removeInsert(blur);
        QCOMPARE(removed.size(), 1);
        QCOMPARE(kinds(rack), (QList{VideoInsert::Gamma, VideoInsert::Invert}));
    }

    void enabledAndParameterChangesReachTheRack()
    {
        VideoInsertRack rack;
        VideoInsert *gamma = rack.addInsert(VideoInsert::Gamma);
        QSignalSpy changed(&rack, &VideoInsertRack::rackChanged);
        QSignalSpy enabledSpy(&rack, &VideoInsertRack::insertEnabledChanged);
        QSignalSpy own(gamma, &VideoInsert::enabledChanged);
        rack.setInsertEnabled(0, false);
        QCOMPARE(own.size(), 1);
        QCOMPARE(changed.size(), 2); // the insert's change, then the rack's own
        rack.setInsertEnabled(0, false); // already off: the rack still reports
        QCOMPARE(own.size(), 1);
        QCOMPARE(enabledSpy.size(), 2);
        QCOMPARE(changed.size(), 3);
        // The rack passes on the insert's change once and adds no report of its own, unlike a call
        // to setInsertEnabled().
        gamma->setParameter(QStringLiteral("gamma"), 2.0);
        QCOMPARE(changed.size(), 4);
    }

    void processSkipsDisabledInserts()
    {
        VideoInsertRack rack;
        const QImage in = frame();
        QCOMPARE(rack.process(in), in);
        QVERIFY(rack.process(QImage()).isNull());
        rack.addInsert(VideoInsert::Invert);
        // Each channel becomes 255 minus itself: 200, 100, 50 turn into 55, 155, 205. A QColor
        // built from a QRgb is opaque, so alpha is not compared.
        QCOMPARE(QColor(rack.process(in).pixel(1, 1)), QColor(55, 155, 205));
        rack.setInsertEnabled(0, false);
        QCOMPARE(rack.process(in).pixel(1, 1), in.pixel(1, 1));
        // The first Invert is still off, so just these two run.
        rack.addInsert(VideoInsert::Invert);
        rack.addInsert(VideoInsert::Invert);
        QCOMPARE(rack.process(in).pixel(1, 1), in.pixel(1, 1)); // two inversions
        QCOMPARE(in.pixel(1, 1), frame().pixel(1, 1));
    }

    void json()
    {
        VideoInsertRack rack;
        QCOMPARE(rack.toJson(), QJsonObject({{"inserts", QJsonArray()}}));
        rack.addInsert(VideoInsert::Sharpen)->setParameter(QStringLiteral("amount"), 0.75);
        rack.addInsert(VideoInsert::Hue)->setName(QStringLiteral("Warm"));
        rack.setInsertEnabled(1, false);
        const QJsonObject saved = rack.toJson();

        VideoInsertRack copy;
        copy.fromJson(saved);
        QCOMPARE(copy.toJson(), saved);
        QCOMPARE(copy.insertAt(0)->id(), rack.insertAt(0)->id());
        QCOMPARE(copy.insertAt(1)->name(), QStringLiteral("Warm"));
        QVERIFY(!copy.insertAt(1)->isEnabled());

        // Unknown kinds are dropped, the rest keeps its order.
        const QJsonArray inserts{QJsonObject{{"type", "Gamma"}}, QJsonObject{{"type", "bogus"}}, "not an object",
                                 QJsonObject{{"type", "Invert"}}};
        // Loading replaces what the rack held. An entry with a type alone gets default parameters,
        // is enabled and has an id.
        copy.fromJson({{"inserts", inserts}});
        QCOMPARE(kinds(copy), (QList{VideoInsert::Gamma, VideoInsert::Invert}));
        QCOMPARE(copy.insertAt(0)->parameter(QStringLiteral("gamma")), 1.0);
        QVERIFY(copy.insertAt(0)->isEnabled() && !copy.insertAt(0)->id().isNull());

        QSignalSpy changed(&copy, &VideoInsertRack::rackChanged);
        // QPointer clears itself when its object is deleted, so the last check needs no event loop
        // and touches no freed memory.
        QPointer<VideoInsert> old = copy.insertAt(0);
        copy.fromJson({});
        QCOMPARE(copy.count(), 0);
        QCOMPARE(changed.size(), 2);
        QVERIFY(!old); // deleted at once
    }
};

ORV_TEST_MAIN(TestVideoInsertRack)
#include "tst_videoinsertrack.moc"
