#pragma once

#include "tracks/Track.h"

#include <QList>
#include <QPointer>

#include <array>
#include <functional>

class AudioInsertRack;
class AudioPatch;
class AudioPatchSource;
class PlayerAudio;
class Potentiometer;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QPushButton;
class QTimer;
class QVBoxLayout;
class SurroundPanSource;

// Mixer strip of an audio column: a Track that owns a PlayerAudio and adds
// the routing controls (pan mode Direct / Send / Surround, two pan faders,
// 32 direct outputs and 32 sends, the surround panner), the choice of the
// audio patch, the insert rack window and the level meter.
class AudioTrack : public Track
{
    Q_OBJECT
public:
    static constexpr int MaxOutputs = 32;
    static constexpr int SendScale = 1023;

    // Makes the strip's surround panner (parented to the strip); until one is
    // installed the strip has no panner and Surround mode routes nothing new.
    using SurroundPannerCreator = std::function<SurroundPanSource *(AudioTrack *strip)>;
    static void setSurroundPannerCreator(SurroundPannerCreator creator);
    // Makes the insert rack window of a player's rack (parented to the strip).
    using InsertWindowCreator = std::function<QWidget *(AudioInsertRack *rack, AudioTrack *strip)>;
    static void setInsertWindowCreator(InsertWindowCreator creator);

    explicit AudioTrack(QWidget *parent = nullptr);
    ~AudioTrack() override;

    void setAudioPatchWindows(AudioPatchSource *owner);
    AudioPatchSource *patchWindows() const;
    AudioPatch *currentPatch() const;
    int outputCount() const;
    PlayerAudio *audioPlayer() const;
    double panLeft() const;
    double panRight() const;
    void setPanLeft(double v);
    void setPanRight(double v);
    Potentiometer *sendSlider(int output) const;
    QCheckBox *hpButton(int output) const;
    double sendLevel(int output) const;
    void setSendLevel(int output, double level);
    bool isHpOn(int output) const;
    void setHpOn(int output, bool on);
    int panMode() const { return m_panMode; }
    QComboBox *panModeCombo() const { return m_panModeCombo; }
    QPushButton *surroundButton() const { return m_surroundButton; }
    Slider *panLeftSlider() const { return m_panLeftSlider; }
    Slider *panRightSlider() const { return m_panRightSlider; }
    QWidget *insertWindow() const { return m_insertWindow.data(); }
    // The surround panner when Surround has made one; never makes it.
    SurroundPanSource *existingSurroundPanner() const { return m_surroundPannerObject ? m_surroundPanner : nullptr; }
    void bindAudioPlayer(PlayerAudio *player);
    void bindAudioPlayerIfAny(PlayerAudio *player);
    // Reads the player's levels while it sounds, and until its meters have
    // fallen back to silence.
    QTimer *levelTimer() const { return m_levelTimer; }
    void wakeMeters();

    QList<OscParameterDescriptor> oscParameters() override;

    // Sends a fader value as a player pan position and a knob value as a
    // send level.
    static float panPosition(double faderValue);
    static float sendGain(int knobValue);

signals:
    void trackNameChanged(QString name);

public slots:
    QString load(const QJsonObject &object) override;
    QString save(QJsonObject &object) override;
    void retranslateUi() override;
    QString typeKey() const override;
    void setDefaultName() override;
    QString oscCategory() const override;

protected slots:
    void showAudioInsertWindow();

protected:
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void updatePatchCombo();
    void onPatchSelectionChanged(int idx);
    void setPanMode(int mode);
    void onPanLeftChanged(double val);
    void onPanRightChanged(double val);
    void onHpClicked(bool checked);
    void onSendChanged(int value);
    void onSurroundToggled(bool on);
    void onSurroundMoved(float x, float y);
    void onSurroundMatrix(float *vol, int out, int in);
    void updateLevel();
    void onPlayerIsPlayed(int row, int column, bool play);
    void onPatchUpdated(AudioPatch *patch);
    void setLevel(double v);

private:
    void buildRouting();
    void updateOutputVisibility(int count);
    void pushDirectOutputs();
    void pushSends();
    // The strip's surround panner, made on first use; null without a maker.
    SurroundPanSource *surroundPanner();
    void pushSurroundMatrix();
    void pushRoutingOfMode();
    int patchIndexAfterListChange(int remembered, int count) const;
    void rememberPatchList();

    AudioPatchSource *m_patchOwner = nullptr;
    QPointer<QObject> m_patchOwnerObject;
    QComboBox *m_panModeCombo = nullptr;
    QPushButton *m_surroundButton = nullptr;
    SurroundPanSource *m_surroundPanner = nullptr;
    QPointer<QObject> m_surroundPannerObject;
    Slider *m_panLeftSlider = nullptr;
    Slider *m_panRightSlider = nullptr;
    // The output widgets are made in order, up to the highest output shown
    // or asked for: a strip shows two of its 32 outputs. The outputs not
    // made yet keep their state here.
    void makeOutputWidgets(int count) const;
    bool storedHp(int output) const;
    int storedSend(int output) const;
    mutable QList<QCheckBox *> m_hpButtons;
    mutable QList<Potentiometer *> m_sendKnobs;
    std::array<bool, MaxOutputs> m_hpOff{};
    std::array<int, MaxOutputs> m_sendValues{};
    int m_shownOutputs = 0;
    QGridLayout *m_outputGrid = nullptr;
    int m_panMode = 0;
    QPointer<AudioPatch> m_lastPatch;
    // The selected patch object and the list it was chosen from (memory only;
    // the show file keeps the selector index).
    QPointer<AudioPatch> m_selectedPatch;
    bool m_hadSelectedPatch = false;
    QList<QPointer<AudioPatch>> m_knownPatches;
    int m_lastDevice = -1;
    int m_lastInputs = -1;
    int m_lastOutputs = -1;
    QTimer *m_levelTimer = nullptr;
    int m_quietReadings = 0;
    QPointer<QWidget> m_insertWindow;
    QPointer<PlayerAudio> m_audioPlayer;
};
