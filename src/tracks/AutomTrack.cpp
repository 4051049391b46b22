/*
 * Builds the strip of an automation column, whose fader and ON switch drive an AutomPlayer instead
 * of a sound level. Fader moves by hand arrive through onVolumeSliderChanged, those from code
 * through setVolume, and both end in setAutomationAmount.
 */
#include "tracks/AutomTrack.h"

#include "audio/AutomPlayer.h"
#include "core/controls/LineEdit.h"
#include "core/controls/Slider.h"

namespace {
// Gives null for an empty pointer or another kind of player, so callers test the result.
AutomPlayer *automPlayerOf(const QPointer<Player> &player)
{
    return qobject_cast<AutomPlayer *>(player.data());
}
} // namespace

AutomTrack::AutomTrack(QWidget *parent) : Track(parent)
{
    setType(32);
    AutomTrack::setDefaultName();
    auto *player = new AutomPlayer(this);
    setPlayer(QPointer<Player>(player));
    if (Slider *fader = volumeSlider()) {
        fader->setIsPourcent(true);
        fader->setRange(0, 100);
        fader->setValue(100);
        // Connected after setValue(100), so the start value does not run the slot.
        connect(fader, SIGNAL(valueChanged(qreal)), this, SLOT(onVolumeSliderChanged(qreal)));
    }
    connect(player, SIGNAL(isPlayed(int,int,bool)), this, SIGNAL(isPlayed(int,int,bool)),
            Qt::UniqueConnection);
}

QString AutomTrack::typeKey() const
{
    return QStringLiteral("autom");
}

void AutomTrack::setDefaultName()
{
    // index() counts from 0, the shown name from 1.
    m_name = tr("Autom Track") + QLatin1Char(' ') + QString::number(index() + 1);
    setWindowTitle(m_name);
    nameEdit()->setText(m_name);
}

void AutomTrack::onVolumeSliderChanged(qreal v)
{
    if (AutomPlayer *automation = automPlayerOf(player()))
        automation->setAutomationAmount(v);
}

void AutomTrack::setVolume(double x)
{
    setFaderSilently(x);
    if (AutomPlayer *automation = automPlayerOf(player()))
        automation->setAutomationAmount(x);
}

void AutomTrack::setOn(bool on)
{
    Track::setOn(on);
    // The switch is inverted: ON means no bypass.
    if (AutomPlayer *automation = automPlayerOf(player()))
        automation->setBypass(!on);
}
