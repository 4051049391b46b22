#pragma once

#include "core/OrvWindow.h"

#include <QPointer>

#include <array>
#include <memory>

class BassEngine;
class LightPreferencesWindow;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLayout;
class QPushButton;
class QSpinBox;
class TableauCue;
class Ui_PreferenceWindow;
class UiPreferences;

// The user preferences that are not part of a show: audio engine output,
// light output, default fade curves and times of new clips, mouse-wheel
// protection. Every control applies its value as soon as it changes.
class PreferenceWindow : public OrvWindow
{
    Q_OBJECT
public:
    // Rows of the Fade page's times, in the order of the fade domains.
    static constexpr int FadeDomainCount = 5;
    // In, Out, Delay in, Delay out.
    static constexpr int FadeTimeCount = 4;

    // When the pages are made: with the window, or when it is first shown
    // (a window that may never open costs nothing until it does).
    enum class Build { Now, WhenShown };

    explicit PreferenceWindow(QWidget *parent = nullptr, Build build = Build::Now);
    ~PreferenceWindow() override;

    // Makes the pages now if they wait for the first show.
    void ensurePages();
    bool pagesBuilt() const { return m_pagesBuilt; }
    void setVisible(bool visible) override;

    // Stores the engine and shows its settings on the Audio page.
    void setBassEngine(BassEngine *engine);
    BassEngine *bassEngine() const;
    // The cue table whose clips take the default fade times.
    void setCueTable(TableauCue *table);
    TableauCue *cueTable() const;
    // The application's wheel preferences; the Interface page shows and
    // changes them.
    void setUiPreferences(UiPreferences *preferences);
    UiPreferences *uiPreferences() const;

    Ui_PreferenceWindow *form() const { return m_ui.get(); }

public slots:
    // Gives every audio, light, video and automation clip of the cue table
    // the current default times of its domain.
    void applyFadeDefaultsToExistingClips();
    // Rebuilds every page, keeping the current one.
    void retranslateUi() override;

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildPages();
    void buildAudioPage();
    void buildFadePage();
    void buildLightPage();
    void buildInterfacePage();
    void clearPages();
    // The first page that holds something (the form's Video page is empty).
    void showFirstFilledPage();
    // Gives the pages built in code their texts in the current language.
    void retranslatePages();

    void refreshAudioControls();
    void applyAudioSettings();
    void loadFadeControls();
    void applyFadeSettings();
    void loadInterfaceControls();
    void applyWheelSettings();

    std::unique_ptr<Ui_PreferenceWindow> m_ui;
    QPointer<BassEngine> m_bassEngine;
    QPointer<TableauCue> m_cueTable;
    QPointer<UiPreferences> m_uiPreferences;

    bool m_pagesBuilt = false;
    LightPreferencesWindow *m_lightPreferences = nullptr;
    QWidget *m_fadePage = nullptr;
    QWidget *m_interfacePage = nullptr;

    QGroupBox *m_engineBox = nullptr;
    QLabel *m_audioNote = nullptr;
    QComboBox *m_driverCombo = nullptr;
    QComboBox *m_sampleRateCombo = nullptr;
    QSpinBox *m_bufferSpin = nullptr;
    QSpinBox *m_videoCacheSpin = nullptr;
    QComboBox *m_panLawCombo = nullptr;

    QGroupBox *m_curveBox = nullptr;
    QGroupBox *m_timesBox = nullptr;
    QLabel *m_fadeNote = nullptr;
    // Audio, video, light, automation.
    std::array<QComboBox *, 4> m_curveCombos{};
    std::array<std::array<QDoubleSpinBox *, FadeTimeCount>, FadeDomainCount> m_timeSpins{};
    std::array<std::array<QLabel *, FadeTimeCount>, FadeDomainCount> m_timeLabels{};
    std::array<QWidget *, FadeDomainCount> m_timeRows{};
    QPushButton *m_applyToClipsButton = nullptr;

    QGroupBox *m_wheelBox = nullptr;
    QLabel *m_wheelHelp = nullptr;
    QCheckBox *m_wheelProtectCheck = nullptr;
    QDoubleSpinBox *m_wheelSlowSpin = nullptr;
    QDoubleSpinBox *m_wheelFastSpin = nullptr;
};
