#pragma once

#include "core/OrvContainer.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QUuid>
#include <QVariantHash>

class ClipHost;
class QLabel;
class QLineEdit;
class QPainter;
class QPushButton;

// One cell of the cue table: the media path, its points, fades, delays,
// gain and loops, the track it plays on, a name editor, Play and Stop
// buttons and a four-line time caption. It plays nothing itself: Play emits
// the clip's JSON form as a payload (needPlay), Stop emits needStop.
//
// The controls are real child widgets only once they are needed: when the
// mouse first enters the clip, or code asks for them. Until then the clip
// paints them itself at the same places, so a show of thousands of clips
// makes no child widget for the cells nobody touches.
//
// Times are milliseconds; the points start, end, loopStart, loopEnd and
// lenght are seconds, with millisecond twins (-1 = not set).
class Clip : public OrvContainer
{
    Q_OBJECT
public:
    explicit Clip(QWidget *parent = nullptr);
    ~Clip() override;

    // "/rarevevedizeruvoridaviruvor343": stands for the folder that holds
    // the current show file at the start of a stored media path.
    static QString projectFolderMarker();
    // Folder of the current show file; empty while the show has no path.
    static QString showFolder();

    int row() const { return m_row; }
    // The cell's column; the light kind answers its track index instead.
    virtual int column() const { return m_column; }
    double intime() const { return m_intime; }
    double outtime() const { return m_outtime; }
    double delayin() const { return m_delayin; }
    double delayout() const { return m_delayout; }
    double followtime() const { return m_followtime; }
    double gain() const { return m_gain; }
    // The stored path, project folder marker included.
    QString filepath() const { return m_filepath; }
    // The stored path with the marker replaced by the show folder.
    QString absoluteFilepath() const;
    // A stored path so resolved.
    static QString absolutePathOf(const QString &stored);
    double start() const { return m_start; }
    double end() const { return m_end; }
    double loopStart() const { return m_loopStart; }
    double loopEnd() const { return m_loopEnd; }
    double lenght() const { return m_lenght; }
    qint64 lenghtMs() const { return m_lenghtMs; }
    qint64 startMs() const { return m_startMs; }
    qint64 endMs() const { return m_endMs; }
    qint64 loopStartMs() const { return m_loopStartMs; }
    qint64 loopEndMs() const { return m_loopEndMs; }
    int fadeInCurveOverride() const { return m_fadeInCurveOverride; }
    int fadeOutCurveOverride() const { return m_fadeOutCurveOverride; }
    bool hasFadeInCurveOverride() const;
    bool hasFadeOutCurveOverride() const;
    // The override when set, else the default curve of the clip's kind.
    int effectiveFadeCurve() const;
    int effectiveFadeOutCurve() const;
    bool islooped() const { return m_islooped; }
    // The clip's JSON save as a payload, its media path made absolute; a
    // kind may hand a value over as it is instead of its JSON form.
    virtual QVariantHash playPayload();
    bool isplaying() const { return m_isplaying; }
    int numberOfLoop() const { return m_numberOfLoop; }
    QUuid savedTrackId() const { return m_savedTrackId; }

    // The bound track while it lives, else the track at the clip's column
    // in the table that holds the clip (never stored); null otherwise.
    QPointer<OrvWidget> track() const;
    // The player of that track; null without a track or player.
    QPointer<QObject> player() const;
    virtual bool isPlayable() const;
    bool hasLivePlayer() const;
    bool canPlay() const;

    // Stores the five millisecond values (media length, start, end, loop
    // start, loop end) and copies each point set (0 or more) into its
    // seconds twin.
    void setPointsMs(qint64 lenghtMs, qint64 startMs, qint64 endMs, qint64 loopStartMs,
                     qint64 loopEndMs);

    // Makes the child controls now (name editor, buttons, time labels).
    void ensureControls();
    bool hasControls() const { return m_nameEdit != nullptr; }
    // The cell's look, given by the table: the style sheet the controls
    // get and the colour it was built from (invalid: no cell look).
    void setCellStyle(const QString &sheet, const QColor &cellColour);
    QString cellStyleSheet() const { return m_cellSheet; }
    QColor cellColour() const { return m_cellColour; }
    bool isTimeVisible() const { return m_timeVisible; }

    // The name every clip is made with, as each catalogue gives it, or no
    // name at all.
    static bool isDefaultName(const QString &name);
    // The least height a styled cell shows its read-outs, name and buttons
    // whole in, from the fonts the cells use.
    static int minimumCellHeight();
    // Points the clip at another media file; a clip without a name of its
    // own (none, the default, or its old file's) takes the new file's base
    // name. True when it was renamed.
    bool relinkMedia(const QString &path);

signals:
    void needPlay(QVariantHash payload, int row, int column, bool withoutfade);
    void needStop(int row, int column, qreal timeOut, qreal delayOut);
    void stopOtherClip(int row, int column, qreal timeout, qreal delayout);
    void timeDoubleClicked();
    void clipDoubleClicked(int row, int column);
    void gainChanged(double gain);
    // The playing flag went off: the clip was stopped, replaced or ended by
    // itself (end of media, end point, fade-out done, light released).
    void playingEnded(int row, int column);

public slots:
    virtual void play(bool withoutfade = false);
    virtual void stop(double timeout = -1, double delayout = -1);
    void clickPlay();
    void clickStop();
    void setName(const QString &name) override;
    void editNameFinished();
    virtual void setTimeVisible(bool visible);
    void setLegendeTime();
    void setRow(int row) { m_row = row; }
    void setColumn(int column) { m_column = column; }
    void setIntime(double ms);
    void setOuttime(double ms);
    void setDelayin(double ms);
    void setDelayout(double ms);
    void setFollowtime(double ms);
    void setGain(double gain);
    void setStart(double seconds);
    void setEnd(double seconds);
    void setLoopStart(double seconds);
    void setLoopEnd(double seconds);
    void setLenght(double seconds);
    void setFadeInCurveOverride(int curve);
    void setFadeOutCurveOverride(int curve);
    void clearFadeInCurveOverride() { m_fadeInCurveOverride = -1; }
    void clearFadeOutCurveOverride() { m_fadeOutCurveOverride = -1; }
    void setIslooped(bool looped) { m_islooped = looped; }
    void setNumberOfLoop(int count) { m_numberOfLoop = count; }
    void setIsplaying(bool playing);
    void setFilepath(const QString &path);
    void setTrack(QPointer<OrvWidget> track);
    void setSavedTrackId(const QUuid &id) { m_savedTrackId = id; }

    QString load(const QJsonObject &object) override;
    QString save(QJsonObject &object) override;
    QMap<QString, QPointer<QObject>> getControlableParameters() override;
    void setControlableParameters(const QString &key, qreal value) override;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // The buttons' texts and widths follow the language.
    void retranslateUi() override;

    // The controls, made on first use.
    QLineEdit *nameEditor();
    QPushButton *playButton();
    QPushButton *stopButton();
    // Top to bottom: fade-out, fade-in, delay-in, delay-out.
    QList<QLabel *> timeLabels();

    // Which controls the kind shows (all by default); painted and made alike.
    void setControlsShown(bool name, bool play, bool stop);
    // A kind's own colours and alignment of the name box (invalid: the cell's).
    void setNameBoxLook(const QColor &base, const QColor &text, bool centred);
    // Smallest side of the Stop button.
    void setStopButtonMinimumSide(int side)
    {
        m_stopMinSide = side;
        invalidateControlRects();
    }
    // Runs once the child controls are made, for a kind's own wiring.
    virtual void controlsMade() {}
    // A saved form as a payload, its media path made absolute.
    QVariantHash payloadOf(const QJsonObject &object) const;

protected slots:
    void onPlayButtonClicked();
    void onStopButtonClicked();

private:
    int m_row = 0;
    int m_column = 0;
    double m_intime = 0.0;
    double m_outtime = 0.0;
    double m_delayin = 0.0;
    double m_delayout = 0.0;
    double m_followtime = 0.0;
    double m_gain = 1.0;
    QString m_filepath;
    double m_start = 0.0;
    double m_end = 5000.0;
    double m_loopStart = 0.0;
    double m_loopEnd = 5000.0;
    double m_lenght = 0.0;
    qint64 m_lenghtMs = -1;
    qint64 m_startMs = -1;
    qint64 m_endMs = -1;
    qint64 m_loopStartMs = -1;
    qint64 m_loopEndMs = -1;
    int m_fadeInCurveOverride = -1;
    int m_fadeOutCurveOverride = -1;
    bool m_islooped = false;
    bool m_isplaying = false;
    int m_numberOfLoop = 0;
    QPointer<OrvWidget> m_track;
    QUuid m_savedTrackId;

    struct ControlRects
    {
        QRect labels[4];
        QRect name;
        QRect play;
        QRect stop;
        // Off where the cell is too narrow for the text: the icon alone shows.
        bool playText = true;
        bool stopText = true;
    };
    ControlRects controlRects() const;
    // The table holding the clip; null outside one.
    ClipHost *clipHost() const;
    // Forgets the places of the controls (texts or shown controls changed).
    void invalidateControlRects() { m_rectsFor = QSize(); }
    QFont captionFont() const;
    static QFont captionFontFor(bool styled);
    static int nameBoxHeight();
    static int buttonRowHeight();
    void placeControls();
    void paintControls(QPainter &painter, const ControlRects &rects);

    QLineEdit *m_nameEdit = nullptr;
    QPushButton *m_playButton = nullptr;
    QPushButton *m_stopButton = nullptr;
    QList<QLabel *> m_timeLabels;
    QString m_timeTexts[4];
    bool m_timeVisible = true;
    bool m_showName = true;
    bool m_showPlay = true;
    bool m_showStop = true;
    int m_stopMinSide = 0;
    QColor m_nameBase;
    QColor m_nameText;
    bool m_nameCentred = false;
    QString m_cellSheet;
    QColor m_cellColour;
    mutable ControlRects m_rects;
    mutable QSize m_rectsFor;
};
