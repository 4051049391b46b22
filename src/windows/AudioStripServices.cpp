/*
 * Hands AudioTrack two functions that build a strip's windows: the surround panner, returned
 * hidden, and the insert rack. Both give the new window the strip's present name and then tie it
 * to nameChanged.
 */
#include "windows/AudioStripServices.h"

#include "audio/windows/AudioInsertRackWidget.h"
#include "audio/windows/SurroundPanWindows.h"
#include "tracks/AudioTrack.h"

void installAudioStripServices()
{
    AudioTrack::setSurroundPannerCreator([](AudioTrack *strip) -> SurroundPanSource * {
        auto *window = new SurroundPanWindows(strip);
        // The signal tells only of later renames, so the name held now has to be passed by hand.
        window->setNameTrack(strip->name());
        QObject::connect(strip, &Track::nameChanged, window, &SurroundPanWindows::setNameTrack);
        window->hide();
        return window;
    });
    AudioTrack::setInsertWindowCreator([](AudioInsertRack *rack, AudioTrack *strip) -> QWidget * {
        auto *window = new AudioInsertRackWidget(rack, strip);
        // The strip never emits trackNameChanged: follow its name instead.
        window->updateTrackName(strip->name());
        QObject::connect(strip, &Track::nameChanged, window, &AudioInsertRackWidget::updateTrackName);
        return window;
    });
}
