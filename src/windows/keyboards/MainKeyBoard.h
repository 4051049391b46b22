#pragma once

#include "core/OrvContainer.h"

#include <QPointer>

#include <memory>

class MainBouton;
class QLabel;
class QProgressBar;
class QTimer;
class ResourceReadings;
class TableauCue;
class Ui_MainKeyboard;

// The transport keypad: GO, GoBack, REPLAY, PAUSE, FADE ALL, STOP, Back To
// Autom and Midi, a cue-mode button (EDIT / SHOW LOCK), a CPU and a graphics
// activity meter and two lines repeating the light command line and the
// light selection. It runs nothing itself but back to automation: the main
// window connects its signals and buttons.
class MainKeyBoard : public OrvContainer
{
    Q_OBJECT
public:
    explicit MainKeyBoard(QWidget *parent = nullptr);
    ~MainKeyBoard() override;

    MainBouton *goButton() const;
    MainBouton *goBackButton() const;
    MainBouton *replayButton() const;
    MainBouton *pauseButton() const;
    MainBouton *stopAllButton() const;
    MainBouton *fadeAllButton() const;

    // Replaces what the meters read; the next measurement starts afresh.
    void setResourceReadings(std::unique_ptr<ResourceReadings> readings);

signals:
    void go();
    void goBack();
    void replay();
    void pause(bool paused);
    void fadeAll(double fadetimesec);
    void stopAll();
    void setMidiMode(bool enabled);
    void cueEditModeRequested(bool isEditMode);
    void cueEditShowToggled(bool editMode);
    // Declared for the main window's connections; no key emits them.
    void jumpPlus();
    void jumpMoins();
    void presetMoins();
    void presetPlus();
    void automBack();

public slots:
    void needFadeAll();
    // Checks the Midi button without emitting setMidiMode.
    void setMidiModeChecked(bool enabled);
    // Shows the mode without emitting anything.
    void setCueEditMode(bool isEditMode);
    void bindTableauCue(TableauCue *tableauCue);
    void setLightCommandDisplay(const QString &text);
    void setLightFixtureSelectionDisplay(const QString &text);
    void retranslateUi() override;

private slots:
    // Marks Back To Autom while the automation engine reports a hand override.
    void updateBackToAutomButton();
    void onAutomBackClicked();
    void refreshResourceIndicators();

private:
    void buildResourcePanel();
    void toggleCueEditMode();
    void measureCpu();
    void estimateGraphicsActivity();

    Ui_MainKeyboard *m_form = nullptr;
    QPointer<QWidget> m_resourcePanel;
    QPointer<QLabel> m_cpuLabel;
    QPointer<QProgressBar> m_cpuBar;
    QPointer<QLabel> m_gpuLabel;
    QPointer<QProgressBar> m_gpuBar;
    QPointer<QLabel> m_commandMirror;
    QPointer<QLabel> m_selectionMirror;
    QPointer<QTimer> m_resourceTimer;
    QPointer<MainBouton> m_cueModeButton;
    QPointer<TableauCue> m_tableauCue;
    bool m_cueEditMode = true;
    bool m_shownCueEditMode = true;
    std::unique_ptr<ResourceReadings> m_readings;
    quint64 m_lastCpuTime = 0;
    bool m_cpuSampleValid = false;
    bool m_cpuClockValid = false;
    qint64 m_cpuClockStart = 0;
};
