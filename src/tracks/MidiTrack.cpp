/*
 * Sets up a mixer strip around a MIDI player: the constructor creates the player, limits the
 * volume slider to 0 to 127 and relays the player's isPlayed signal as its own.
 */
#include "tracks/MidiTrack.h"

#include "audio/MidiPlayer.h"
#include "core/controls/LineEdit.h"
#include "core/controls/Slider.h"

MidiTrack::MidiTrack(QWidget *parent) : Track(parent)
{
    setType(8);
    MidiTrack::setDefaultName();
    auto *player = new MidiPlayer(this);
    setPlayer(QPointer<Player>(player));
    volumeSlider()->setRange(0, 127);
    connect(player, SIGNAL(isPlayed(int,int,bool)), this, SIGNAL(isPlayed(int,int,bool)));
}

QString MidiTrack::typeKey() const
{
    return QStringLiteral("midi");
}

void MidiTrack::setDefaultName()
{
    // Index 0 gives "Midi Track 1".
    m_name = tr("Midi Track") + QLatin1Char(' ') + QString::number(index() + 1);
    setWindowTitle(m_name);
    nameEdit()->setText(m_name);
}
