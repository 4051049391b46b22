#pragma once

#include "control/OscParameterDescriptor.h"
#include "core/OrvContainer.h"
#include "tracks/ClipTrack.h"

#include <QColor>
#include <QEasingCurve>
#include <QList>
#include <QPointer>
#include <QVariantHash>

class ComboBox;
class LineEdit;
class MainBouton;
class OscParameterRegistry;
class Player;
class QGridLayout;
class QHBoxLayout;
class QProgressBar;
class QPushButton;
class QVBoxLayout;
class Slider;
class TrackClock;
class TrackDelayTimer;
class TrackTimeLine;

// Light or dark text for a coloured background (luma below 161: light).
QColor contrastTextColor(const QColor &background);

// Base of every mixer strip. One track is one column of the cue table: its
// logical index is the column, and the column's clips play on its player.
// Holds the strip form (fade bars, ON/Solo/Rec, patch selector, Out and
// Insert, volume fader, name), the on/solo/rec/selected states, the colour,
// the bound player, the delays and fades of a playing clip and the base
// JSON record of a track.
//
// Delays and fades run on a TrackClock (the system clock unless setClock
// gives another), so that tests drive them without waiting.
class Track : public OrvContainer, public ClipTrack
{
    Q_OBJECT
    Q_PROPERTY(bool m_on READ isOn WRITE setOn NOTIFY onChanged)
    Q_PROPERTY(bool m_solo READ isSolo WRITE setSolo NOTIFY soloChanged)
    Q_PROPERTY(bool m_rec READ isRec WRITE setRec NOTIFY recChanged)
    Q_PROPERTY(QString m_name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString m_color READ trackColorName WRITE setTrackColorName NOTIFY trackColorChanged)
    // Read by the audio player when it starts a clip.
    Q_PROPERTY(double fadeInVal MEMBER fadeInVal)

public:
    explicit Track(QWidget *parent = nullptr);
    ~Track() override;

    static int instanceCount();
    static QColor defaultColorForType(int type);
    // Curve of the payload's key (exact key text, trimmed), else the
    // preference curve of the track kind.
    static int resolveFadeCurve(const QVariantHash &clip, const QString &key, int trackType);
    // Has the player open the media of the clip that the next GO plays on
    // this track, so that the GO opens nothing. Only audio players do.
    void primeClip(const QString &filepath);
    // The master strip's manual crossfade drives a track of this type.
    static bool manualCrossfadeApplies(int trackType);

    int oscNumber() const { return m_index + 1; }
    int displayOrder() const { return m_displayOrder; }
    void setDisplayOrder(int order) { m_displayOrder = order; }
    QUuid trackId() const { return id(); }
    double volume() const;
    bool isOn() const { return m_on; }
    bool isSolo() const { return m_solo; }
    bool isRec() const { return m_rec; }
    bool isSelected() const { return m_selected; }
    // Silenced by another strip's solo (set by the mixer).
    bool isSoloMuted() const { return m_soloMuted; }
    void setSoloMuted(bool muted);
    QColor trackColor() const { return m_color; }
    QString trackColorName() const { return m_color.name(); }
    QPointer<Player> player() const { return m_player; }
    QObject *clipPlayer() const override;

    // Last fade-in level sent: 0 before a fade-in, 1 without one.
    double fadeInVal = 0.0;
    double fadeOutLevel() const { return m_fadeOutVal; }
    double fadeOutStartLevel() const { return m_fadeOutStartLevel; }
    bool isStartLevelCaptured() const { return m_startLevelCaptured; }
    int fadeInCurve() const { return m_fadeInCurve; }
    int fadeOutCurve() const { return m_fadeOutCurve; }
    int activeFadeOutCurve() const { return m_activeFadeOutCurve; }
    double storedFadeOutTime() const { return m_storedTimeOut; }
    double storedFadeOutDelay() const { return m_storedDelayOut; }
    bool isStopAllFadeRunning() const { return m_stopAllFade; }

    TrackTimeLine *fadeInTimeLine() const;
    TrackTimeLine *fadeOutTimeLine() const;
    TrackDelayTimer *delayInTimer() const;
    TrackDelayTimer *delayOutTimer() const;
    bool isAutomaticFadeRunning() const;
    // Puts every delay and fade of the track on this clock (null: system);
    // running ones stop.
    virtual void setClock(TrackClock *clock);
    TrackClock *clock() const;

    // The form.
    QProgressBar *progressInBar() const { return m_progressInBar; }
    QProgressBar *progressOutBar() const { return m_progressOutBar; }
    MainBouton *onButton() const { return m_onButton; }
    MainBouton *soloButton() const { return m_soloButton; }
    MainBouton *recButton() const { return m_recButton; }
    ComboBox *patchCombo() const { return m_patchCombo; }
    QPushButton *outButton() const { return m_outButton; }
    QPushButton *insertButton() const { return m_insertButton; }
    Slider *volumeSlider() const { return m_volumeSlider; }
    LineEdit *nameEdit() const { return m_nameEdit; }

    // The track's OSC entries (volume, mute, solo, name, type, status; the
    // kinds add theirs). Getters and setters hold the track weakly: once it
    // is gone they answer an invalid value and false.
    virtual QList<OscParameterDescriptor> oscParameters();
    // Registers every entry of oscParameters, in order; null: nothing.
    virtual void registerOscParameters(OscParameterRegistry *registry);

signals:
    void selectionChanged();
    void soloClicked(bool solo, QUuid id, bool exclusif = true);
    void hasneedSolo(bool solo, QUuid id, bool exclusif = true);
    void isPlayed(int row, int column, bool play);
    void onChanged(bool on);
    void soloChanged(bool solo);
    void recChanged(bool rec);
    void volChanged(bool vol);
    void nameChanged(QString name);
    void trackColorChanged(QColor color);
    void fadeInValueChanged(double value);
    void fadeOutValueChanged(double value);

public slots:
    QString load(const QJsonObject &object) override;
    QString save(QJsonObject &object) override;
    void setName(const QString &name) override;
    void retranslateUi() override;

    virtual QString typeKey() const;
    virtual int index() const { return m_index; }
    virtual void setIndex(int index);
    virtual void setVolume(double x);
    virtual void setDefaultName() = 0;
    virtual void manualFadeIn(double val);
    virtual void manualFadeOut(double val);
    virtual void setOn(bool on);
    virtual void setButtonOn(bool on);
    virtual void visibleIO(bool visible);
    virtual bool play(QVariantHash clip, int row);
    virtual void stop(double timeOut = 0, double delayOut = 0);
    virtual void stopClipRow(int clipRow, double timeOut = 0, double delayOut = 0);
    virtual void stopAll(double timeOut = 0, double delayOut = 0);
    virtual QString oscCategory() const;

    void setSolo(bool solo);
    void soloWasClicked(bool solo, bool exclusif = true);
    void setRec(bool rec);
    void setSelected(bool selected);
    void setTrackColor(QColor color);
    void setTrackColorName(const QString &colorName);
    void setLargeur(int w);
    void refreshParameter();
    void setPlayer(QPointer<Player> player);

    void pause(bool pause);
    void resetFadeOutStartLevel();
    // The next resetFadeOutStartLevel reads the outgoing clip's level again.
    void forgetFadeOutStartLevel();
    void stopAutomatiqueFade();
    void onDelayInFinished();
    void onDelayOutFinished();
    void onFadeOutCompleted();
    void setFadeInCurve(QEasingCurve::Type shape);
    void setFadeOutCurve(QEasingCurve::Type shape);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void applyStyle();
    QVBoxLayout *stripLayout() const { return m_verticalLayout2; }
    // Sets the fader to x with its signals blocked.
    void setFaderSilently(double x);
    void clearStopAllFade() { m_stopAllFade = false; }
    int m_index = 0;

private slots:
    void onFadeInFinished();
    void onFadeOutFinished();

private:
    void setupForm();
    void applyMasterOn();
    void showBar(QProgressBar *bar, int percent);
    static int roundHalfAway(double value);

    double m_fadeOutVal = 0.0;
    double m_fadeOutStartLevel = 1.0;
    bool m_startLevelCaptured = false;
    int m_displayOrder = -1;
    double m_storedTimeOut = 0.0;
    double m_storedDelayOut = 0.0;
    int m_fadeInCurve = 0;
    int m_fadeOutCurve = 0;
    int m_activeFadeOutCurve = 0;
    bool m_on = true;
    bool m_solo = false;
    bool m_rec = false;
    bool m_selected = false;
    bool m_soloMuted = false;
    QColor m_color;
    int m_width = 0;
    QPointer<Player> m_player;
    QPointer<TrackDelayTimer> m_delayInTimer;
    QPointer<TrackDelayTimer> m_delayOutTimer;
    bool m_startLevelResetPending = false;
    // The clip a manual GO started on this track: its channel, its row and
    // the GO it came with; the other clips of the column fade under it.
    int m_crossfadeIncomingChannel = -1;
    int m_crossfadeIncomingRow = -1;
    quint64 m_crossfadeIncomingGo = 0;
    QPointer<TrackTimeLine> m_fadeInTimeLine;
    QPointer<TrackTimeLine> m_fadeOutTimeLine;
    bool m_stopAllFade = false;
    int m_compactHeight = 270;
    QPointer<TrackClock> m_clock;

    // The form.
    QVBoxLayout *m_verticalLayout2 = nullptr;
    QProgressBar *m_progressInBar = nullptr;
    QProgressBar *m_progressOutBar = nullptr;
    QHBoxLayout *m_buttonLayout = nullptr;
    MainBouton *m_onButton = nullptr;
    MainBouton *m_soloButton = nullptr;
    MainBouton *m_recButton = nullptr;
    QVBoxLayout *m_verticalLayout = nullptr;
    ComboBox *m_patchCombo = nullptr;
    QGridLayout *m_bouton2Layout = nullptr;
    QPushButton *m_outButton = nullptr;
    QPushButton *m_insertButton = nullptr;
    QVBoxLayout *m_sliderLayout = nullptr;
    Slider *m_volumeSlider = nullptr;
    LineEdit *m_nameEdit = nullptr;

    static int s_instanceCount;
};
