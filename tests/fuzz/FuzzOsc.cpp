// OSC datagrams into the API server of a small show in the program's main
// window, as its transport hands them on once decoded. Nothing is sent:
// the server is never started, so its replies find no socket.

#include "ShowLoadFuzz.h"

#include "../audio/AudioTestFiles.h"

#include "app/ProgramServices.h"
#include "audio/AudioPatch.h"
#include "audio/BassEngine.h"
#include "audio/windows/AudioPatchWindows.h"
#include "control/OscApiServer.h"
#include "control/OscCodec.h"
#include "control/OscParameterRegistry.h"
#include "core/WindowDialogs.h"
#include "core/Utility.h"
#include "core/controls/Slider.h"
#include "cues/Clip.h"
#include "cues/Masters.h"
#include "cues/TableauCue.h"
#include "tracks/MasterTrack.h"
#include "tracks/Mixer.h"
#include "tracks/Track.h"
#include "tracks/TrackTimeLine.h"
#include "windows/MainWindow.h"
#include "windows/Ui_MainWindow.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace {

// A window with one scene whose first cell plays a second of sound on the
// null output device.
struct OscShow
{
    QTemporaryDir media;
    std::unique_ptr<MainWindow> window;

    OscShow()
    {
        static const bool installed = [] {
            installProgramServices();
            return true;
        }();
        Q_UNUSED(installed);
        WindowDialogs::setHook([](const WindowDialog &) { return QMessageBox::Discard; });
        // The update check at start-up reaches nothing.
        if (!qEnvironmentVariableIsSet("ORVALIS_UPDATE_BASE_URL"))
            qputenv("ORVALIS_UPDATE_BASE_URL", "https://127.0.0.1:9/");
        // The server stays stopped whatever earlier runs stored.
        QSettings().remove(QStringLiteral("oscApi"));
        window = std::make_unique<MainWindow>();
        int nullDevice = 0;
        for (const BassEngine::OutputDevice &device : window->bassEngine()->outputDevices()) {
            if (device.name == QLatin1String("No sound (null output)"))
                nullDevice = device.device;
        }
        for (AudioPatch *patch : window->audioPatchWindows()->patches()) {
            if (patch && nullDevice > 0)
                patch->deviceIndex = nullDevice;
        }
        const QString file = media.filePath(QStringLiteral("tone.wav"));
        AudioTestFiles::writeShorts(file, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2,
                                    AudioTestFiles::makeShorts(48000, 2, [](int, int) { return 0.25; }));
        TableauCue *table = window->tableauCue();
        while (table->rowCount() < 1)
            table->addSceneCmd(-1, -1, QJsonObject());
        table->createClipAction(0, 0, Utility::Audio, QJsonObject{{QStringLiteral("filepath"), file}});
        table->setPressetAt(0);
        settle();
    }

    ~OscShow()
    {
        if (Mixer *mixer = window->mixer())
            mixer->stopAll();
        window.reset();
        WindowDialogs::setHook(nullptr);
        settle();
    }

    static void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    OscApiServer *server() const { return window->oscServer(); }

    MasterTrack *master() const
    {
        Masters *masters = window->form() ? window->form()->mastersWidget : nullptr;
        return masters ? masters->masterTrack().data() : nullptr;
    }

    // The first track's fade-out while it runs, else -1.
    static int runningFadeOut()
    {
        const QPointer<Track> track = Mixer::trackAt(0);
        TrackTimeLine *line = track ? track->fadeOutTimeLine() : nullptr;
        return line && line->isRunning() ? line->duration() : -1;
    }

    void send(const QString &address, const QList<OscArgument> &arguments = {})
    {
        server()->onMessageReceived(OscMessage{address, arguments}, OscEndpoint{QHostAddress::LocalHost, 9});
        settle();
    }

    // What the checks below compare: levels at one half, the first cell
    // fading out over a second, nothing playing.
    void reset()
    {
        if (Mixer *mixer = window->mixer())
            mixer->stopAll();
        if (MasterTrack *strip = master()) {
            strip->audioSlider()->setValue(0.5);
            strip->lightSlider()->setValue(0.5);
        }
        if (const QPointer<Clip> clip = window->tableauCue()->clipAt(0, 0))
            clip->setOuttime(1000.0);
        // A fresh tree names its refusals again.
        server()->rebuildRegistry();
        settle();
    }
};

OscShow *s_oscShow = nullptr;

} // namespace

OscFeedOutcome feedOscBytes(const QByteArray &bytes)
{
    if (!s_oscShow) {
        s_oscShow = new OscShow;
        // Closed before the objects the window made go at exit: the shared
        // undo history still signals the window while it is destroyed.
        static const bool closedAtExit = std::atexit(closeOscShow) == 0;
        Q_UNUSED(closedAtExit);
    }
    OscShow &show = *s_oscShow;
    show.reset();

    OscFeedOutcome outcome;
    OscMessage message;
    QString error;
    if (!OscCodec::decodeMessage(bytes, &message, &error)) {
        outcome.error = error;
        return outcome;
    }
    outcome.decoded = true;
    show.server()->onMessageReceived(message, OscEndpoint{QHostAddress::LocalHost, 9});
    OscShow::settle();
    if (OscParameterRegistry *registry = show.server()->registry())
        outcome.value = registry->value(message.address);
    if (MasterTrack *strip = show.master()) {
        outcome.masterVolume = strip->audioSlider()->volume();
        outcome.lightMaster = strip->lightSlider()->volume();
    }
    outcome.fadeOutMs = OscShow::runningFadeOut();

    // The first cell played and stopped with the times it holds now.
    show.send(QStringLiteral("/Orvalis/transport/stopAll"));
    show.send(QStringLiteral("/Orvalis/table/0/0/play"));
    show.send(QStringLiteral("/Orvalis/table/0/0/stop"));
    outcome.cellStopMs = OscShow::runningFadeOut();
    return outcome;
}

void closeOscShow()
{
    delete s_oscShow;
    s_oscShow = nullptr;
}
