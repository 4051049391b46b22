#pragma once

#include "core/OrvContainer.h"

#include <QList>
#include <QPair>
#include <QPointer>

class MainBouton;
class QHBoxLayout;
class QWidget;
class ScrollArea;

// One row of the inserts window: "On", "Up", "Down" and "Delete" buttons
// above a scrollable control area.
class AudioInsertWidget : public OrvContainer
{
    Q_OBJECT
public:
    explicit AudioInsertWidget(QWidget *parent = nullptr);
    ~AudioInsertWidget() override;

    // The named entry whose name matches (trimmed, any case), or null.
    QObject *entry(const QString &name) const;

signals:
    void needDelete();
    void needUp();
    void needDown();

public slots:
    void retranslateUi() override;

private:
    void setupForm();

    ScrollArea *m_insertScrollArea = nullptr;
    OrvWidget *m_insertControl = nullptr;
    QWidget *m_layoutWidget = nullptr;
    QHBoxLayout *m_horizontalLayout = nullptr;
    MainBouton *m_onButton = nullptr;
    MainBouton *m_upButton = nullptr;
    MainBouton *m_downButton = nullptr;
    MainBouton *m_deleteButton = nullptr;

    QList<QPair<QString, QPointer<QObject>>> m_entries;
};
