/*
 * Performs manual crossfades by dragging the fader of a real main window and judges them by the
 * dimmer levels that arrive as Art-Net over loopback UDP. drain() moves waiting packets into
 * m_frames and m_packets in order of arrival, and the polling checks look at the newest one. Both
 * slots share one window and run in order: the second adds rows of its own and first returns the
 * fader from the top, where the first left it. Each slot empties the list it examines before its
 * drag, so that its frame checks cover that stroke.
 */
#include "OrvTest.h"

#include "LightWindowRig.h"
#include "MainWindowRig.h"

#include "core/Utility.h"
#include "core/controls/Slider.h"
#include "cues/Masters.h"
#include "cues/TableauCue.h"
#include "light/model/LightPatch.h"
#include "light/render/LightController.h"
#include "light/render/LightRenderEngine.h"
#include "lightwindows/strips/ClipLight.h"
#include "tracks/MasterTrack.h"
#include "tracks/Mixer.h"
#include "windows/Ui_MainWindow.h"

#include <QNetworkDatagram>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QUdpSocket>

using namespace Orvalis::Light;

namespace {

// One Art-Net frame of universe 1 as received: the two dimmers' levels.
struct Levels
{
    // -1 means that no frame has arrived yet. It lies outside 0 to 255, so a check for 0 or 255
    // cannot pass before there is a frame.
    int outgoing = -1;
    int incoming = -1;
};

} // namespace

// The manual crossfade as the operator runs it in the window: a cue on
// stage, the next cue taken in by dragging the crossfade fader with the
// mouse in small steps, the output captured as Art-Net on loopback.
class TestManualCrossfadeEndToEnd : public QObject
{
    Q_OBJECT

    MainWindowRig::Dialogs m_dialogs;
    std::unique_ptr<MainWindow> m_window;
    QUdpSocket m_receiver;
    // drain() appends to this list and to m_packets together, but the slots clear them separately,
    // so an index into one need not fit the other.
    QList<Levels> m_frames;
    QList<QByteArray> m_packets; // universe 1 as received

    Ui_MainWindow *ui() const { return m_window->form(); }
    // The column type is tested as a set of bits. The check for negative values comes first
    // because -1 has all its bits set, and -1 & 4 would count as a match.
    static int lightColumn(TableauCue *table)
    {
        for (int column = 0; column < table->columnCount(); ++column) {
            const int type = Mixer::getColumnType(column);
            if (type >= 0 && (type & 4) != 0)
                return column;
        }
        return -1;
    }
    void drain()
    {
        while (m_receiver.hasPendingDatagrams()) {
            const QByteArray packet = m_receiver.receiveDatagram().data();
            // In an Art-Net DMX packet the levels start at byte 18. Twenty of them cover the two
            // dimmers and the head at bytes 28 to 31; anything under 38 bytes is skipped, so the
            // fixed offsets stay in range.
            if (packet.size() < 18 + 20)
                continue;
            // The cast matters where char is signed: a full level of 0xff would otherwise read as
            // -1.
            m_frames.append(Levels{quint8(packet.at(18)), quint8(packet.at(19))});
            m_packets.append(packet);
        }
    }
    // Reads the socket before answering, so a polling check sees new frames at each try.
    Levels last()
    {
        drain();
        return m_frames.isEmpty() ? Levels() : m_frames.last();
    }
    // The fader's visible groove.
    static QSlider *groove(Slider *fader)
    {
        for (QSlider *slider : fader->findChildren<QSlider *>()) {
            // Hidden sliders among the fader's children are passed over, since the drag has to act
            // on the one on screen. Null means that none is shown.
            if (slider->isVisible())
                return slider;
        }
        return nullptr;
    }
    // Where the handle lies depends on the style, so the style is asked for it. The option is
    // filled by hand because QSlider's own initStyleOption is protected.
    static QPoint handleCentre(QSlider *slider)
    {
        QStyleOptionSlider option;
        option.initFrom(slider);
        option.orientation = slider->orientation();
        option.minimum = slider->minimum();
        option.maximum = slider->maximum();
        option.sliderPosition = slider->sliderPosition();
        option.sliderValue = slider->value();
        // For a vertical slider without inverted appearance this is false == false, so true: the
        // minimum is at the bottom and an upward drag raises the value.
        option.upsideDown = slider->invertedAppearance() == (slider->orientation() == Qt::Horizontal);
        option.subControls = QStyle::SC_SliderHandle;
        return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider).center();
    }

private slots:
    void initTestCase()
    {
        m_dialogs.install();
        MainWindowRig::prepareStartup();
        m_window = std::make_unique<MainWindow>();
        // Port 0 lets the system pick a free port. The socket has to be bound before the patch is
        // made, which sends to the port it was given.
        QVERIFY(m_receiver.bind(QHostAddress::LocalHost, 0));
        QVERIFY(LightWindowRig::patchLoopbackDimmers({QStringLiteral("out"), QStringLiteral("in")},
                                                     m_receiver.localPort()));
        m_window->resize(1600, 1000);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanupTestCase()
    {
        // The window goes first; the light controller, reached through instance(), is then shut
        // down separately.
        m_window.reset();
        LightController::instance()->shutdown();
    }

    // Row 0 holds dimmer "out" at full, row 1 dimmer "in" at full, each
    // with one second in and out: while the fader goes up, "out" goes down
    // and "in" comes up with it, frame by frame.
    void bothCuesFollowTheDraggedFader()
    {
        TableauCue *table = ui()->tableCue;
        const int column = lightColumn(table);
        QVERIFY2(column >= 0, "the window has no light track");
        while (table->rowCount() < 2)
            table->addSceneCmd(-1, -1, QJsonObject());
        const QStringList keys{QStringLiteral("out::Dimmer"), QStringLiteral("in::Dimmer")};
        for (int row = 0; row < 2; ++row) {
            table->createClipAction(row, column, Utility::Light, QJsonObject());
            auto *clip = qobject_cast<ClipLight *>(table->clipAt(row, column).data());
            QVERIFY(clip);
            clip->setCueEntryValue(keys.at(row), 1.0);
            clip->setFadeInMs(1000);
            clip->setFadeOutMs(1000);
        }

        // GO on row 0, with Space as the operator presses it.
        table->setPressetAt(0);
        QApplication::setActiveWindow(m_window.get());
        table->setFocus();
        QTest::keyClick(table, Qt::Key_Space);
        // The cue fades in over 1000 ms, so 3000 ms leaves time to reach 255.
        QTRY_VERIFY_WITH_TIMEOUT(last().outgoing == 255, 3000);
        QTest::qWait(100);
        // Looked at 100 ms later, to see that the next cue stays dark until the fader moves.
        QCOMPARE(last().incoming, 0);
        // GO has moved the preset on to row 1, the cue that the drag takes in.
        QCOMPARE(table->presetRow(), 1);

        MasterTrack *strip = ui()->mastersWidget->masterTrack();
        QVERIFY(strip);
        QSlider *fader = groove(strip->crossInSlider());
        QVERIFY2(fader, "the crossfade fader is not shown");
        QCOMPARE(fader->value(), fader->minimum());

        // The drag: pressed on the handle, moved up a few pixels at a time.
        m_frames.clear();
        QPoint at = handleCentre(fader);
        QTest::mousePress(fader, Qt::LeftButton, Qt::NoModifier, at);
        const QPoint top = QPoint(at.x(), 0);
        QList<int> stepStarts;
        // The second condition ends the loop 20 pixels above the groove even if the maximum is not
        // reached.
        while (fader->value() < fader->maximum() && at.y() > -20) {
            at.ry() -= 3;
            drain();
            stepStarts << int(m_frames.size());
            QTest::mouseMove(fader, at);
            // Runs the event loop between steps, so that the engine can send frames for this fader
            // position.
            QTest::qWait(20);
        }
        // Goes well past the top, so that the fader ends at its maximum even if the last step fell
        // short.
        QTest::mouseMove(fader, top - QPoint(0, 40));
        QTest::mouseRelease(fader, Qt::LeftButton, Qt::NoModifier, top - QPoint(0, 40));
        QTRY_VERIFY_WITH_TIMEOUT(last().incoming == 255 && last().outgoing == 0, 3000);
        // More than ten steps of 3 pixels are at least 33 pixels of travel; a fader that jumped to
        // the top would end the loop sooner.
        QVERIFY2(stepStarts.size() > 10, qPrintable(QString::number(stepStarts.size())));

        // Every frame: the two cues cross, neither jumps ahead of the fader.
        QString seen;
        int previousIn = 0;
        int previousOut = 255;
        for (const Levels &frame : std::as_const(m_frames)) {
            seen += QStringLiteral(" %1/%2").arg(frame.outgoing).arg(frame.incoming);
            // 128/127 adds up to 255 exactly; the 3 allows for rounding. 100/150 is 5 short and
            // fails.
            QVERIFY2(std::abs(frame.outgoing + frame.incoming - 255) <= 3, qPrintable(seen));
            // Equal neighbours are allowed, because the same levels can be sent again between two
            // fader steps.
            QVERIFY2(frame.incoming >= previousIn && frame.outgoing <= previousOut, qPrintable(seen));
            previousIn = frame.incoming;
            previousOut = frame.outgoing;
        }
        // In small steps: no frame moves either cue by a large part at once.
        int largest = 0;
        for (qsizetype i = 1; i < m_frames.size(); ++i)
            largest = std::max(largest, m_frames.at(i).incoming - m_frames.at(i - 1).incoming);
        // Measuring the incoming cue is enough. It moves by at most 63 per frame, and as each sum
        // stays within 3 of 255, the outgoing one can move by no more than 69.
        QVERIFY2(largest < 64, qPrintable(seen));
    }

    // A moving head held by both cues at pan 0.2 (51/51) and tilt 0.7 (179)
    // while its level crosses from full to half, the outgoing cue's time
    // shorter than the incoming one's: the head never moves.
    void headHeldByBothCuesStaysPutThroughTheStroke()
    {
        TableauCue *table = ui()->tableCue;
        const int column = lightColumn(table);
        QVERIFY(column >= 0);
        QVERIFY(LightController::instance()->patch()->insertFixture(
            rigFixture(QStringLiteral("head"), washDefinition(), 3, 1, 11)));
        MasterTrack *strip = ui()->mastersWidget->masterTrack();
        // Brings the fader back down from the first slot's stroke; a new one starts from the Armed
        // state.
        strip->crossInSlider()->setValue(0.0);
        QCOMPARE(strip->crossfadeState(), int(MasterTrack::Armed));
        // Rows 2 and 3 are used, so the cues of the first slot stay untouched.
        while (table->rowCount() < 4)
            table->addSceneCmd(-1, -1, QJsonObject());
        const QList<double> levels{1.0, 0.5};
        for (int i = 0; i < 2; ++i) {
            table->createClipAction(2 + i, column, Utility::Light, QJsonObject());
            auto *clip = qobject_cast<ClipLight *>(table->clipAt(2 + i, column).data());
            QVERIFY(clip);
            clip->setCueEntryValue(QStringLiteral("head::Dimmer"), levels.at(i));
            clip->setCueEntryValue(QStringLiteral("head::Pan"), 0.2);
            clip->setCueEntryValue(QStringLiteral("head::Tilt"), 0.7);
            // In the crossfade the outgoing cue's 1000 ms meet the incoming cue's 1500 ms. If pan
            // and tilt were faded like levels, the unequal times would show as movement.
            clip->setFadeInMs(i == 0 ? 300 : 1500);
            clip->setFadeOutMs(i == 0 ? 1000 : 300);
        }
        table->setPressetAt(2);
        QApplication::setActiveWindow(m_window.get());
        table->setFocus();
        QTest::keyClick(table, Qt::Key_Space);
        // Four bytes from channel 11 on: dimmer, pan in two bytes, tilt. Pan 0.2 of 65535 is
        // 13107, or 0x3333, and tilt 0.7 gives 0xb3. An empty result matches neither expected
        // value.
        auto head = [this]() {
            drain();
            return m_packets.isEmpty() ? QByteArray() : m_packets.last().mid(18 + 10, 4);
        };
        QTRY_COMPARE_WITH_TIMEOUT(head(), QByteArray("\xff\x33\x33\xb3", 4), 3000);
        // Waits past the 300 ms fade-in, so the stroke begins from a settled cue.
        QTest::qWait(400);
        table->setPressetAt(3);

        QSlider *fader = groove(strip->crossInSlider());
        QVERIFY(fader);
        // Reads what is still waiting in the socket before clearing, or packets from before the
        // drag would be counted as part of it.
        drain();
        m_packets.clear();
        QPoint at = handleCentre(fader);
        QTest::mousePress(fader, Qt::LeftButton, Qt::NoModifier, at);
        while (fader->value() < fader->maximum() && at.y() > -20) {
            at.ry() -= 3;
            QTest::mouseMove(fader, at);
            QTest::qWait(20);
        }
        QTest::mouseRelease(fader, Qt::LeftButton, Qt::NoModifier, at);
        // Half of 255 is 127.5, sent as 128 or 0x80, while the pan and tilt bytes are those seen
        // before the drag.
        QTRY_COMPARE_WITH_TIMEOUT(head(), QByteArray("\x80\x33\x33\xb3", 4), 3000);
        QString seen;
        int lastLevel = 255;
        for (const QByteArray &packet : std::as_const(m_packets)) {
            const QByteArray frame = packet.mid(18 + 10, 4);
            seen += QLatin1Char(' ') + QString::fromLatin1(frame.toHex());
            QVERIFY2(frame.mid(1) == QByteArray("\x33\x33\xb3", 3), qPrintable(seen));
            // The level may hold or fall but not rise, so a dip below the target followed by a
            // recovery fails.
            QVERIFY2(quint8(frame.at(0)) <= lastLevel, qPrintable(seen));
            lastLevel = quint8(frame.at(0));
        }
        // Makes sure that the loop above has judged a real run of frames and not a nearly empty
        // list.
        QVERIFY2(m_packets.size() > 10, qPrintable(seen));
    }
};

ORV_TEST_MAIN(TestManualCrossfadeEndToEnd)
#include "tst_manualcrossfadeendtoend.moc"
