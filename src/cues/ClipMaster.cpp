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

    QLineEdit *editor = nameEditor();
    QPalette palette = editor->palette();
    palette.setColor(QPalette::Window, QColor(70, 40, 40));
    palette.setColor(QPalette::Base, QColor(70, 40, 40));
    palette.setColor(QPalette::Highlight, QColor(120, 60, 60));
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    editor->setPalette(palette);
    editor->setTextMargins(0, 0, 0, 0);
    editor->setAlignment(Qt::AlignCenter);

    setLegendeTime();
    connect(stopButton(), &QPushButton::clicked, this, &ClipMaster::onStopButtonClicked,
            Qt::UniqueConnection);
    connect(playButton(), &QPushButton::clicked, this, &ClipMaster::onPlayButtonClicked,
            Qt::UniqueConnection);
    stopButton()->hide();
    playButton()->hide();
    setTimeVisible(false);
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

void ClipMaster::setTimeVisible(bool)
{
    Clip::setTimeVisible(false);
}
