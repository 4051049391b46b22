#pragma once

#include "cues/DefaultTable.h"

#include <QVariantHash>

// The scene table beside the cue table: one column, one master cell per
// scene showing the scene's name. Its rows follow the cue table's; moving
// or resizing its rows moves or resizes the cue table's scenes.
class TableMaster : public DefaultTable
{
    Q_OBJECT
public:
    explicit TableMaster(QWidget *parent = nullptr);
    ~TableMaster() override;

    // Name of the row's master cell; empty outside the table or for an empty cell.
    QString sceneName(int row) const;
    // Names of all master cells by logical row, empty cells skipped.
    QStringList sceneNames() const;
    // "Scene <number>.<counter>" that no master cell carries yet.
    QString uniqueSceneName(int number) const;

public slots:
    int addScene(int row = -1, int moveindex = -1) override;
    int insertScene(int row, int moveindex = -1) override;
    QString load(const QJsonObject &object) override;
    QString save(QJsonObject &object) override;
    virtual void play(QVariantHash map = QVariantHash(), int row = 0, int column = 0, bool gowithoutfade = false);
    virtual void stop(int row, int column, qreal timeOut = -1, qreal delayOut = -1);
    void stopOtherClip(int row, int column, qreal timeout = -1, qreal delayout = -1);
};
