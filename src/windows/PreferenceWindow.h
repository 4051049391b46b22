#pragma once

#include "core/OrvWindow.h"

#include <QPointer>

#include <memory>

class BassEngine;
class QLabel;
class TableauCue;
class Ui_PreferenceWindow;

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

    Ui_PreferenceWindow *form() const { return m_ui.get(); }

public slots:
    void retranslateUi() override;

private:
    void refreshAudioTab();

    std::unique_ptr<Ui_PreferenceWindow> m_ui;
    QPointer<BassEngine> m_bassEngine;
    QPointer<TableauCue> m_cueTable;
    QLabel *m_audioSettingsLabel = nullptr;
};
