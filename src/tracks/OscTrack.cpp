/*
 * Sets up a track strip around an OSC player, which the strip owns as its child and whose isPlayed
 * signal it passes on as its own.
 */
#include "tracks/OscTrack.h"

#include "audio/OscPlayer.h"
#include "core/controls/LineEdit.h"
#include "core/controls/Slider.h"

OscTrack::OscTrack(QWidget *parent) : Track(parent)
{
    setType(256);
    OscTrack::setDefaultName();
    auto *player = new OscPlayer(this);
    setPlayer(QPointer<Player>(player));
    volumeSlider()->setRange(0, 1);
    volumeSlider()->setIsPourcent(true);
    connect(player, SIGNAL(isPlayed(int,int,bool)), this, SIGNAL(isPlayed(int,int,bool)));
}

QString OscTrack::typeKey() const
{
    return QStringLiteral("osc");
}

void OscTrack::setDefaultName()
{
    // The number shown is one-based: index 2 gives "OSC Track 3".
    m_name = tr("OSC Track") + QLatin1Char(' ') + QString::number(index() + 1);
    setWindowTitle(m_name);
    nameEdit()->setText(m_name);
}
