#pragma once

#include "core/OrvContainer.h"

#include <QPointer>

class BassEngine;
class QComboBox;
class QHBoxLayout;
class QPushButton;
class QTableWidget;
class QTimer;
class QVBoxLayout;
class Slider;

// The master strip: audio master fader with the output meter and On
// button, light master fader with blackout, the crossfade routing selector
// with its link button, and the manual crossfade faders In and Out. Levels,
// flags and routing are process-wide so that the mixer, the tracks and the
// cue table read them without holding the strip.
class MasterTrack : public OrvContainer
{
    Q_OBJECT
public:
    static constexpr int DefaultCrossFadeMask = 198;

    // Which crossfade fader moved.
    enum ManualCrossfadeControl { ControlIn = 0, ControlOut = 1, ControlBoth = 2 };
    // The strip's stroke state (1 is never used).
    enum MasterCrossfadeState { Armed = 0, RunningManual = 2, EmptyReturn = 3 };
    // A fader at or below this is at zero; at or above the top one at the top.
    static constexpr double ZeroEpsilon = 1e-4;
    static constexpr double TopThreshold = 0.9999;

    explicit MasterTrack(QWidget *parent = nullptr);
    ~MasterTrack() override;

    // Routing mask of a routing combo index; 198 for any index outside 1..6.
    static int maskForRoutingIndex(int index);

    static int crossFadeType() { return s_crossFadeMask; }
    static double audioVolumeMaster() { return s_audioVolumeMaster; }
    static double lightVolumeMaster() { return s_lightVolumeMaster; }
    static double manualFadeInProgress() { return s_manualFadeInProgress; }
    static double manualFadeOutProgress() { return s_manualFadeOutProgress; }
    static bool isManualCrossfadeRunning() { return s_manualCrossfadeRunning; }
    // A stroke runs and the routing takes the light in: the faders drive it.
    static bool isManualLightCrossfadeRunning();
    static bool isAudioOn() { return s_audioOn; }
    // The blackout flag: true while the light is blacked out.
    static bool isLightOn() { return s_lightBlackout; }
    static bool isCrossLink() { return s_crossLink; }
    static int minimumStripWidth() { return 180; }
    // The one strip; null once it is destroyed.
    static MasterTrack *instance();
    // Starts the master meter's readings: something began to sound. It reads
    // while asked again at each reading, or while the master is not silent.
    static void wakeMeters();
    QTimer *meterTimer() const { return m_meterTimer; }
    static QTableWidget *cueTable();
    static void setCueTable(QTableWidget *table);

    // State of a manual crossfade stroke, written by the crossfade decision.
    static void setManualCrossfadeRunning(bool running);
    static void setManualFadeProgress(double in, double out);

    Slider *audioSlider() const { return m_audioSlider; }
    Slider *lightSlider() const { return m_lightSlider; }
    Slider *crossInSlider() const { return m_crossInSlider; }
    Slider *crossOutSlider() const { return m_crossOutSlider; }
    QPushButton *onButton() const { return m_onButton; }
    QPushButton *blackoutButton() const { return m_blackoutButton; }
    QPushButton *linkButton() const { return m_linkButton; }
    QComboBox *typeComboBox() const { return m_typeComboBox; }
    int largeur() const { return m_largeur; }

    void setBassEngine(BassEngine *engine);

    // The manual crossfade decision: true when the stroke is live and the
    // light side is to follow the fader.
    bool applyCrossFade(double in, double out, int control);
    // Ends a stroke at the top; the faders' way back to zero does nothing.
    void enterEmptyReturnMode(bool tellLightSide);
    // The cue table met an empty row during a manual GO.
    static void resetManualCrossfade();
    void setCrossfadeState(int state);
    // Hands a fader position to the light render engine.
    void driveLightCrossfade(double value, int control);

    int crossfadeState() const { return m_crossfadeState; }
    bool isFading() const { return m_isFading; }
    bool isWaitingForRearm() const { return m_waitForRearm; }
    bool isEmptyStroke() const { return m_emptyStroke; }
    bool isEmptyTarget() const { return m_emptyTarget; }
    bool isGoAlreadySent() const { return m_goAlreadySent; }
    double fadeIn() const { return m_fadeIn; }
    double fadeOut() const { return m_fadeOut; }
    static quint64 goRequestCount() { return s_goRequestCounter; }
    static QString controlName(int control);

signals:
    void goWithoutFade();
    void fadeInChanged(qreal value);
    void fadeOutChanged(qreal value);
    void isvisibleIOchanged(bool visible);
    void audioMasterChanged(qreal value);
    void lightMasterChanged(qreal value);

public:
    // Static setters of the process-wide values (connected as functors).
    static void setAudioOn(bool on);
    static void setCrossLink(bool link);
    // Stores the blackout flag and blacks the light out while true.
    static void setLightOn(bool blackout);
    static void setCrossFadeType(int index);
    // A normalised level (0..1, NaN gives 0): the strip's audio fader moves
    // to it, so that the players hear it through audioMasterChanged.
    static void setAudioVolumeMaster(qreal value);
    // A value above 1 is read on 0..255; the strip's fader follows without
    // signalling and the light engine gets it as its grand master.
    static void setLightVolumeMaster(qreal value);

public slots:
    void setLargeur(int w);
    void setDefaultName();
    void setCrossFadeIn(qreal value);
    void setCrossFadeOut(qreal value);
    void checkGo();
    void updateMasterLevel();

    QString save(QJsonObject &object) override;
    QString load(const QJsonObject &object) override;
    void retranslateUi() override;

private:
    static void showSwitch(QPushButton *MasterTrack::*button, bool on);
    void setupForm();
    void moveCrossFader(bool outFader, qreal value);
    void applyStripLayout();
    void applyRoutingTexts();

    bool m_goAlreadySent = false;
    int m_crossfadeState = 0;
    int m_largeur = 0;
    bool m_isFading = false;
    bool m_waitForRearm = false;
    bool m_emptyStroke = false;
    bool m_emptyTarget = false;
    double m_fadeIn = 0.0;
    double m_fadeOut = 0.0;
    QPointer<BassEngine> m_engine;
    QTimer *m_meterTimer = nullptr;
    bool m_meterWakeAsked = false;
    int m_quietReadings = 0;

    // The form.
    QHBoxLayout *m_horizontalLayout4 = nullptr;
    QVBoxLayout *m_verticalLayout = nullptr;
    QPushButton *m_onButton = nullptr;
    QHBoxLayout *m_horizontalLayout = nullptr;
    Slider *m_audioSlider = nullptr;
    QVBoxLayout *m_verticalLayout2 = nullptr;
    QPushButton *m_blackoutButton = nullptr;
    QHBoxLayout *m_horizontalLayout2 = nullptr;
    Slider *m_lightSlider = nullptr;
    QVBoxLayout *m_verticalLayout3 = nullptr;
    QPushButton *m_linkButton = nullptr;
    QComboBox *m_typeComboBox = nullptr;
    QHBoxLayout *m_horizontalLayout3 = nullptr;
    Slider *m_crossInSlider = nullptr;
    Slider *m_crossOutSlider = nullptr;

    static int s_crossFadeMask;
    static double s_audioVolumeMaster;
    static double s_lightVolumeMaster;
    static bool s_audioOn;
    static bool s_lightBlackout;
    static bool s_crossLink;
    static double s_manualFadeInProgress;
    static double s_manualFadeOutProgress;
    static bool s_manualCrossfadeRunning;
    static bool s_decisionGuard;
    static quint64 s_goRequestCounter;
    static QPointer<MasterTrack> s_instance;
    static QPointer<QTableWidget> s_cueTable;
};
