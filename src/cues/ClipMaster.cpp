/*
 * Sets up a scene's master cell with its four times at zero and turns play into a sendGo signal
 * with its row, leaving the GO to whoever is connected.
 */
#include "cues/ClipMaster.h"

#include "core/Utility.h"

#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

ClipMaster::ClipMaster(QWidget *parent)
    : Clip(parent)
{
    setType(Utility::Master);
    setIntime(0);
    setOuttime(0);
    setDelayin(0);
    setDelayout(0);
    setFilepath(QStringLiteral("master"));

    setNameBoxLook(QColor(70, 40, 40), Qt::white, true);
    setLegendeTime();
    setControlsShown(true, false, false);
    setTimeVisible(false);
}

void ClipMaster::controlsMade()
{
    QLineEdit *editor = nameEditor();
    QPalette palette = editor->palette();
    palette.setColor(QPalette::Highlight, QColor(120, 60, 60));
    editor->setPalette(palette);
    // The unique connection keeps one click from acting twice if the controls are set up again.
    connect(stopButton(), &QPushButton::clicked, this, &ClipMaster::onStopButtonClicked,
            Qt::UniqueConnection);
    connect(playButton(), &QPushButton::clicked, this, &ClipMaster::onPlayButtonClicked,
            Qt::UniqueConnection);
}

ClipMaster::~ClipMaster() = default;

void ClipMaster::play(bool withoutfade)
{
    emit sendGo(row(), withoutfade);
}

void ClipMaster::setName(const QString &name)
{
    Clip::setName(name);
}

// The argument is ignored, so a request to show times across the table cannot reveal this caption.
void ClipMaster::setTimeVisible(bool)
{
    Clip::setTimeVisible(false);
}
