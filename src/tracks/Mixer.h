#pragma once

#include "core/OrvContainer.h"
#include "tracks/ManualCrossfadeEntry.h"

#include <QColor>
#include <QJsonArray>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QVariantHash>

#include <functional>

class AudioPatchSource;
class QHBoxLayout;
class QSpacerItem;
class Track;

// The row of track strips and the owner of the process-wide ordered track
// list. A track's list position is its logical index and the cue-table
// column of its clips; its place in the strip layout is its visual order.
// Routes the cue table's play and stop requests and the transport commands
// to the tracks, and arms the GO without fade of a manual crossfade.
class Mixer : public OrvContainer
{
    Q_OBJECT
public:
    static constexpr int MaxTracks = 64;

    // Shows one warning to the operator (title, text). The default opens a
    // modal message box; tests replace it.
    using WarningHook = std::function<void(const QString &title, const QString &text)>;
    static void setWarningHook(WarningHook hook);
    // Shows a warning through the hook, or a modal box without one.
    static void showWarning(const QString &title, const QString &text);

    explicit Mixer(QWidget *parent = nullptr);
    ~Mixer() override;

    // Lookups on the track list (they never change it).
    static QPointer<Track> trackAt(int index);
    static QPointer<Track> trackById(const QUuid &id);
    static int indexOfTrack(const QPointer<Track> &track);
    static int indexOfTrackById(const QUuid &id);
    static int getColumnType(int column);
    static int indexOfTrackByName(const QString &name);
    static QUuid trackIdByName(const QString &name);
    static QPointer<Track> trackByName(const QString &name);
    static int trackCount();
    // Gives each track whose id an earlier track of the list holds a fresh
    // id, so that ids name one track each; one line per track given one.
    static QString giveRepeatedIdsFreshOnes();
    // The list in visual order.
    static QList<QPointer<Track>> sortedTracks();

    // Crossfade helpers.
    static bool isTypeInCrossfadeMask(int mask, int type);
    static bool anyFadingTrackInMask(int mask);
    QList<ManualCrossfadeEntry> collectManualCrossfadeEntries(int mask, bool outgoing) const;
    void applyManualCrossfade(const QList<ManualCrossfadeEntry> &entries, double value, bool outgoing);
    bool hasStartedLightColumn() const;
    static bool maskCoversEntryKind(int kind, int mask);
    static int countEntriesOfKind(const QList<ManualCrossfadeEntry> &entries, int kind);
    bool isManualCrossfadeArmed() const { return m_manualCrossfadeStart; }
    int armedCrossfadeMask() const { return m_crossFadeMask; }
    QSet<int> startedColumns() const { return m_startedColumns; }
    QSet<int> stoppedColumns() const { return m_stoppedColumns; }
    static quint64 goRequestId() { return s_goRequestId; }

    void setAudioPatchWindows(AudioPatchSource *owner);
    AudioPatchSource *audioPatchWindows() const;
    QHBoxLayout *stripLayout() const { return m_layout; }

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void trackNameChanged(QString name, int index);
    void trackColorChanged(QColor color, int index);
    void isPlayed(int row, int column, bool play);
    void goWithoutFade(int type);
    void set_control_autom(QString affectation, double value, char sender, double minvalue = 0,
                           double maxvalue = 1, double minvaluedest = 0, double maxvaluedest = 1);

public slots:
    QString load(const QJsonObject &object) override;
    QString save(QJsonObject &object) override;
    void retranslateUi() override;

    // Track list.
    QPointer<Track> addTrack(int type, int logicalindex = -1, int visualindex = -1,
                             QJsonObject json = QJsonObject());
    int getVisualIndexForAddTrack() const;
    QJsonObject deleteTrack(int index);
    QJsonArray supprimerSelectedPistes();
    void moveTrackMixer(int logicalindex, int newvisualindex);
    void reindexTracks();
    void refreshTrackDisplayOrder();
    void selectTrack(QUuid id, Qt::KeyboardModifiers modifier);
    void selectionDirect(int logicalpisteindex, bool selected);
    void setKeyModifier(Qt::KeyboardModifiers modif);
    void setSolo(bool solo, QUuid id);
    void clearSolo();
    void setPisteName(int index, QString name);
    void setTrackColor(int index, QColor color);
    void setTrackWidth(int pistelogicalindex, int largeur);
    void visibleIO(bool visible);
    void cleanMixer();
    // Silences the audio (and video) strips that a solo in their group leaves out.
    void refreshSoloMuting();

    // Play road.
    virtual void play(QVariantHash map = QVariantHash(), int row = 0, int column = 0);
    void stop(int row, int logicalindexpiste, double timeout = -1, double delayout = -1);
    void stopAll();
    void fadeAll(double timeout = 5000, double delayout = 0);
    void pause(bool on = true);
    void stopToutAudio(double timeout = 0);
    void receiveAutom(int column, QString affectation, double value, double minvalue = 0,
                      double maxvalue = 1, double minvaluedest = 0, double maxvaluedest = 1);
    void audioMasterChanged(double val);
    void lightMasterChanged(double val);
    void setGoWithoutFade();
    void setManualFadeIn(double val);
    void setManualFadeOut(double val);

protected slots:
    void nameChanged(QString name);
    void onTrackColorChanged(QColor color);

private:
    void reflowTrackOrder();
    // Puts the strips in the layout in the order of their display order.
    void placeStripsInDisplayOrder();
    int layoutPositionOf(QWidget *widget) const;
    void stopTrackCell(Track *track, int row, int column, double timeout, double delayout, bool manual);
    void setManualFade(double val, bool outgoing);

    static QList<QPointer<Track>> s_tracks;
    static quint64 s_goRequestId;

    QHBoxLayout *m_layout = nullptr;
    QSpacerItem *m_spacer = nullptr;
    AudioPatchSource *m_audioPatchWindows = nullptr;
    QPointer<QObject> m_audioPatchWindowsObject;
    bool m_selectionToggle = false;
    int m_anchorFirst = 0;
    int m_anchorSecond = 0;
    bool m_ioVisible = true;
    bool m_manualCrossfadeStart = false;
    int m_crossFadeMask = 0;
    QSet<int> m_startedColumns;
    QSet<int> m_stoppedColumns;
    Qt::KeyboardModifiers m_keyModifier;
};
