#pragma once

#include "core/OrvWindow.h"

#include <QPointer>

class BassEngine;
class QLabel;
class QTabWidget;
class QVBoxLayout;
class TableauCue;

// The preferences window: audio engine, light and video tabs.
class PreferenceWindow : public OrvWindow
{
    Q_OBJECT
public:
    explicit PreferenceWindow(QWidget *parent = nullptr);
    ~PreferenceWindow() override;

    // Stores the engine and shows its settings on the Audio tab.
    void setBassEngine(BassEngine *engine);
    BassEngine *bassEngine() const;
    // The cue table whose clips take the default fade times.
    void setCueTable(TableauCue *table);
    TableauCue *cueTable() const;

public slots:
    void retranslateUi() override;

private:
    void refreshAudioTab();

    QPointer<BassEngine> m_bassEngine;
    QPointer<TableauCue> m_cueTable;

    QVBoxLayout *m_verticalLayout = nullptr;
    QTabWidget *m_tabWidget = nullptr;
    QWidget *m_audioPage = nullptr;
    QWidget *m_lightPage = nullptr;
    QWidget *m_videoPage = nullptr;
    QLabel *m_audioSettingsLabel = nullptr;
};
