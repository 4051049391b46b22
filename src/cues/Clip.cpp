#include "cues/Clip.h"

#include "core/Factory.h"
#include "core/FadeCurve.h"
#include "core/FadeDefaults.h"
#include "core/Logging.h"
#include "core/Utility.h"
#include "cues/ClipHost.h"
#include "cues/ClipTrack.h"
#include "cues/CueGridState.h"

#include <QBoxLayout>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QJsonValue>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace {

const QString kLineEnd = QStringLiteral("\r\n");
const char kPlayGreyIcon[] = ":/image/boutons/images/boutons/playgris.png";
const char kPlayGreenIcon[] = ":/image/boutons/images/boutons/playvert.png";
const char kStopGreyIcon[] = ":/image/boutons/images/boutons/stopgris.png";

// Millisecond values beyond this (about 285 000 years) are refused.
constexpr double kMaxMs = 9.0e15;
// The longest time the clip time window can enter (59:59.999). Loaded fade
// times and delays are held within it, either sign: beyond it the caption
// and the tracks' fade and delay timers would overflow their int arithmetic.
constexpr double kMaxTimeMs = 3599999.0;

// Seconds point to its millisecond twin: -1 for a negative (or NaN) point.
qint64 secondsToMs(double seconds)
{
    if (!(seconds >= 0.0))
        return -1;
    return std::llround(std::min(seconds * 1000.0, kMaxMs));
}

bool isCurve(int curve)
{
    return curve >= 0 && curve < FadeCurve::Count;
}

// A JSON number, or a text holding one; false for anything else and for
// values that are not finite.
bool toNumber(const QJsonValue &value, double *out)
{
    bool ok = false;
    double number = 0.0;
    if (value.isDouble()) {
        number = value.toDouble();
        ok = true;
    } else if (value.isString()) {
        number = value.toString().trimmed().toDouble(&ok);
    }
    if (!ok || !std::isfinite(number))
        return false;
    *out = number;
    return true;
}

// A JSON number that is a whole value within the int range.
bool toWholeInt(const QJsonValue &value, int *out)
{
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    if (!std::isfinite(number) || number != std::trunc(number) || std::fabs(number) > 2147483647.0)
        return false;
    *out = int(number);
    return true;
}

// A JSON number of milliseconds, rounded to the nearest whole value.
bool toMs(const QJsonValue &value, qint64 *out)
{
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    if (!std::isfinite(number) || std::fabs(number) > kMaxMs)
        return false;
    *out = std::llround(number);
    return true;
}

// The path with '/' separators, for comparisons.
QString comparable(const QString &path)
{
    return QDir::fromNativeSeparators(path);
}

// Length of the leading part of path that is the folder, matched as whole
// path components; -1 when the path does not lie in the folder.
int folderPrefixLength(const QString &path, const QString &folder)
{
    if (folder.isEmpty() || !path.startsWith(folder))
        return -1;
    if (path.size() == folder.size() || folder.endsWith(QLatin1Char('/'))
        || path.at(folder.size()) == QLatin1Char('/'))
        return int(folder.size());
    return -1;
}

} // namespace

Clip::Clip(QWidget *parent)
    : OrvContainer(parent)
{
    m_name = tr("Evenement");

    m_nameEdit = new QLineEdit(this);
    m_nameEdit->setAccessibleName(QStringLiteral("Name"));
    m_nameEdit->setFont(Utility::largeFont());
    m_nameEdit->setText(m_name);
    connect(m_nameEdit, &QLineEdit::editingFinished, this, &Clip::editNameFinished);

    auto makeButton = [this](const QString &text, const QString &accessibleName, const char *icon) {
        auto *button = new QPushButton(text, this);
        button->setAccessibleName(accessibleName);
        button->setCheckable(false);
        button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
        button->setFont(Utility::largeFont());
        button->setIcon(QIcon(QString::fromLatin1(icon)));
        return button;
    };
    m_playButton = makeButton(tr("Play"), QStringLiteral("Play"), kPlayGreyIcon);
    m_stopButton = makeButton(tr("Stop"), QStringLiteral("Stop"), kStopGreyIcon);
    connect(m_playButton, &QPushButton::clicked, this, &Clip::onPlayButtonClicked);
    connect(m_stopButton, &QPushButton::clicked, this, &Clip::onStopButtonClicked);

    auto *labelsBox = new QVBoxLayout;
    labelsBox->setContentsMargins(0, 0, 0, 0);
    labelsBox->setSpacing(0);
    for (int i = 0; i < 4; ++i) {
        auto *label = new QLabel(this);
        label->setFont(Utility::smallFont());
        label->installEventFilter(this);
        labelsBox->addWidget(label);
        m_timeLabels.append(label);
    }

    auto *buttonsBox = new QHBoxLayout;
    buttonsBox->setContentsMargins(0, 0, 0, 0);
    buttonsBox->setSpacing(0);
    buttonsBox->addWidget(m_playButton);
    buttonsBox->addWidget(m_stopButton);
    buttonsBox->addStretch();

    auto *editBox = new QVBoxLayout;
    editBox->setContentsMargins(0, 0, 0, 0);
    editBox->setSpacing(0);
    editBox->addWidget(m_nameEdit);
    editBox->addLayout(buttonsBox);

    auto *outer = new QHBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(2, 0, 2, 0);
    outer->addLayout(labelsBox);
    outer->addLayout(editBox);
    setContentsMargins(0, 0, 0, 0);

    setLegendeTime();
    setTimeVisible(CueGridState::isTimeVisible());
    setLegendeTime();

    if (factory())
        factory()->connectChild();
}

Clip::~Clip()
{
    // The children outlive this destructor: the focus leaving the name
    // editor while the widget tears them down would otherwise finish the
    // edit on a half-destroyed clip.
    const QObject *children[] = {m_nameEdit, m_playButton, m_stopButton};
    for (const QObject *child : children)
        disconnect(child, nullptr, this, nullptr);
}

QString Clip::projectFolderMarker()
{
    return QStringLiteral("/rarevevedizeruvoridaviruvor343");
}

QString Clip::showFolder()
{
    const QString project = Utility::projectPath();
    if (project.isEmpty())
        return QString();
    return QDir::cleanPath(comparable(QFileInfo(project).absolutePath()));
}

QString Clip::absoluteFilepath() const
{
    const QString marker = projectFolderMarker();
    const QString folder = showFolder();
    // Without a show path the marker cannot be resolved: the path is given
    // back as stored rather than against an unrelated folder.
    if (folder.isEmpty() || folderPrefixLength(comparable(m_filepath), marker) < 0)
        return m_filepath;
    const QString rest = comparable(m_filepath).mid(marker.size());
    if (rest.isEmpty())
        return folder;
    QString base = folder;
    if (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + rest;
}

void Clip::setFilepath(const QString &path)
{
    const QString folder = showFolder();
    const QString candidate = comparable(path);
    // Only the leading occurrence of the show folder is replaced, and only
    // when the path lies inside it; a path already relative to the marker
    // stays as it is.
    const int prefix = folderPrefixLength(candidate, folder);
    if (prefix < 0 || folderPrefixLength(candidate, projectFolderMarker()) >= 0) {
        m_filepath = path;
        return;
    }
    QString rest = candidate.mid(prefix);
    if (!rest.isEmpty() && !rest.startsWith(QLatin1Char('/')))
        rest.prepend(QLatin1Char('/'));
    m_filepath = projectFolderMarker() + rest;
}

bool Clip::hasFadeInCurveOverride() const
{
    return isCurve(m_fadeInCurveOverride);
}

bool Clip::hasFadeOutCurveOverride() const
{
    return isCurve(m_fadeOutCurveOverride);
}

namespace {
int defaultCurveOfType(int type)
{
    if (type <= 0)
        return FadeCurve::Linear;
    if (type & Utility::Audio)
        return defaultAudioFadeCurve();
    if (type & Utility::Video)
        return defaultVideoFadeCurve();
    if (type & (Utility::Light | Utility::LightFx))
        return defaultLightFadeCurve();
    if (type & Utility::Autom)
        return defaultAutomationFadeCurve();
    return FadeCurve::Linear;
}
} // namespace

int Clip::effectiveFadeCurve() const
{
    return hasFadeInCurveOverride() ? m_fadeInCurveOverride : defaultCurveOfType(type());
}

int Clip::effectiveFadeOutCurve() const
{
    return hasFadeOutCurveOverride() ? m_fadeOutCurveOverride : defaultCurveOfType(type());
}

QPointer<OrvWidget> Clip::track() const
{
    if (m_track)
        return m_track;
    const int col = column();
    if (col < 0)
        return {};
    // A cell widget sits in the table's viewport: the table is the first
    // ancestor that hosts clips.
    for (QObject *ancestor = parent(); ancestor; ancestor = ancestor->parent()) {
        if (auto *host = dynamic_cast<ClipHost *>(ancestor))
            return QPointer<OrvWidget>(host->trackAtColumn(col));
    }
    return {};
}

QPointer<QObject> Clip::player() const
{
    const QPointer<OrvWidget> bound = track();
    if (auto *withPlayer = dynamic_cast<ClipTrack *>(bound.data()))
        return QPointer<QObject>(withPlayer->clipPlayer());
    return {};
}

bool Clip::isPlayable() const
{
    return hasLivePlayer();
}

bool Clip::hasLivePlayer() const
{
    return !player().isNull();
}

bool Clip::canPlay() const
{
    return hasLivePlayer() && isReadable();
}

void Clip::setPointsMs(qint64 lenghtMs, qint64 startMs, qint64 endMs, qint64 loopStartMs,
                       qint64 loopEndMs)
{
    m_lenghtMs = lenghtMs;
    m_startMs = startMs;
    m_endMs = endMs;
    m_loopStartMs = loopStartMs;
    m_loopEndMs = loopEndMs;
    if (m_startMs >= 0)
        m_start = double(m_startMs) / 1000.0;
    if (m_endMs >= 0)
        m_end = double(m_endMs) / 1000.0;
    if (m_loopStartMs >= 0)
        m_loopStart = double(m_loopStartMs) / 1000.0;
    if (m_loopEndMs >= 0)
        m_loopEnd = double(m_loopEndMs) / 1000.0;
}

// ---- play and stop ---------------------------------------------------------

QVariantHash Clip::playPayload()
{
    QJsonObject object;
    save(object);
    QVariantHash payload = object.toVariantHash();
    // Players open the media directly: the show folder goes back in front
    // of a marked path here, the stored form keeps the marker.
    const QString filepathKey = QStringLiteral("filepath");
    if (payload.contains(filepathKey))
        payload.insert(filepathKey, absoluteFilepath());
    return payload;
}

void Clip::play(bool withoutfade)
{
    const QVariantHash payload = playPayload();
    emit needPlay(payload, m_row, column(), withoutfade);
    emit stopOtherClip(m_row, column(), m_outtime, m_delayout);
}

void Clip::stop(double timeout, double delayout)
{
    if (timeout == -1) {
        timeout = m_outtime;
        qCDebug(lcPerf) << "[Clip::stop] timeout was -1, using m_outtime=" << timeout;
    }
    if (delayout == -1) {
        delayout = m_delayout;
        qCDebug(lcPerf) << "[Clip::stop] delayout was -1, using m_delayout=" << delayout;
    }
    qCDebug(lcPerf) << "[Clip::stop] Emitting needStop(" << m_row << column() << timeout
                    << delayout << ")";
    emit needStop(m_row, column(), timeout, delayout);
    qCDebug(lcPerf) << "[Clip::stop] needStop emitted";
}

void Clip::clickPlay()
{
    m_playButton->animateClick();
}

void Clip::clickStop()
{
    m_stopButton->animateClick();
}

void Clip::onPlayButtonClicked()
{
    play();
}

void Clip::onStopButtonClicked()
{
    stop();
}

// ---- name, caption and display --------------------------------------------

void Clip::setName(const QString &name)
{
    m_name = name;
    setWindowTitle(name);
    m_nameEdit->setText(name);
}

void Clip::editNameFinished()
{
    m_name = m_nameEdit->text();
}

void Clip::setTimeVisible(bool visible)
{
    for (QLabel *label : std::as_const(m_timeLabels))
        label->setVisible(visible);
}

void Clip::setLegendeTime()
{
    const double times[4] = {m_outtime, m_intime, m_delayin, m_delayout};
    for (int i = 0; i < m_timeLabels.size(); ++i)
        m_timeLabels.at(i)->setText(Utility::durationText(times[i]));
}

void Clip::setIsplaying(bool playing)
{
    m_isplaying = playing;
    m_playButton->setIcon(QIcon(QString::fromLatin1(playing ? kPlayGreenIcon : kPlayGreyIcon)));
    m_playButton->setProperty("isplaying", playing);
    m_playButton->style()->unpolish(m_playButton);
    m_playButton->style()->polish(m_playButton);
    m_playButton->update();
}

// ---- setters ---------------------------------------------------------------
// Values that are not finite are refused: they would reach the players.

void Clip::setIntime(double ms)
{
    if (!std::isfinite(ms))
        return;
    m_intime = ms;
    setLegendeTime();
}

void Clip::setOuttime(double ms)
{
    if (!std::isfinite(ms))
        return;
    m_outtime = ms;
    setLegendeTime();
}

void Clip::setDelayin(double ms)
{
    if (!std::isfinite(ms))
        return;
    m_delayin = ms;
    setLegendeTime();
}

void Clip::setDelayout(double ms)
{
    if (!std::isfinite(ms))
        return;
    m_delayout = ms;
    setLegendeTime();
}

void Clip::setFollowtime(double ms)
{
    if (!std::isfinite(ms))
        return;
    m_followtime = ms;
    setLegendeTime();
}

void Clip::setGain(double gain)
{
    if (!std::isfinite(gain))
        return;
    m_gain = gain;
    emit gainChanged(gain);
}

void Clip::setStart(double seconds)
{
    if (std::isnan(seconds))
        return;
    m_start = seconds;
    m_startMs = secondsToMs(seconds);
}

void Clip::setEnd(double seconds)
{
    if (std::isnan(seconds))
        return;
    m_end = seconds;
    m_endMs = secondsToMs(seconds);
}

void Clip::setLoopStart(double seconds)
{
    if (std::isnan(seconds))
        return;
    m_loopStart = seconds;
    m_loopStartMs = secondsToMs(seconds);
}

void Clip::setLoopEnd(double seconds)
{
    if (std::isnan(seconds))
        return;
    m_loopEnd = seconds;
    m_loopEndMs = secondsToMs(seconds);
}

void Clip::setLenght(double seconds)
{
    if (!std::isfinite(seconds))
        return;
    m_lenght = seconds;
}

void Clip::setFadeInCurveOverride(int curve)
{
    m_fadeInCurveOverride = isCurve(curve) ? curve : -1;
}

void Clip::setFadeOutCurveOverride(int curve)
{
    m_fadeOutCurveOverride = isCurve(curve) ? curve : -1;
}

void Clip::setTrack(QPointer<OrvWidget> track)
{
    m_track = track;
    if (m_track)
        m_savedTrackId = m_track->id();
}

// ---- JSON ------------------------------------------------------------------

QString Clip::save(QJsonObject &object)
{
    if (!isReadable())
        return QString();

    object.insert(QStringLiteral("ID"), id().toString(QUuid::WithoutBraces));
    object.insert(QStringLiteral("name"), m_name);
    object.insert(QStringLiteral("timein"), m_intime);
    object.insert(QStringLiteral("timeout"), m_outtime);
    object.insert(QStringLiteral("delayin"), m_delayin);
    object.insert(QStringLiteral("delayout"), m_delayout);
    object.insert(QStringLiteral("timefollow"), m_followtime);
    if (hasFadeInCurveOverride())
        object.insert(QStringLiteral("fadeInCurveOverride"), FadeCurve::toKey(m_fadeInCurveOverride));
    if (hasFadeOutCurveOverride())
        object.insert(QStringLiteral("fadeOutCurveOverride"),
                      FadeCurve::toKey(m_fadeOutCurveOverride));
    object.insert(QStringLiteral("type"), type());
    object.insert(QStringLiteral("row"), m_row);
    object.insert(QStringLiteral("column"), m_column);
    qCDebug(lcPerf) << "[ProjectSave] save scene position" << id() << "row=" << m_row
                    << "column=" << m_column << "trackIndex=" << -1;
    object.insert(QStringLiteral("filepath"), m_filepath);

    // Audio and video clips write a point only once it is known in
    // milliseconds; the other kinds always write the seconds form.
    const bool media = type() == Utility::Audio || type() == Utility::Video;
    auto writePoint = [&](const char *secondsKey, const char *msKey, qint64 ms, double seconds) {
        if (ms >= 0) {
            object.insert(QLatin1String(secondsKey), double(ms) / 1000.0);
            object.insert(QLatin1String(msKey), ms);
        } else if (!media) {
            object.insert(QLatin1String(secondsKey), seconds);
        }
    };
    writePoint("startpoint", "startPointMs", m_startMs, m_start);
    writePoint("endpoint", "endPointMs", m_endMs, m_end);
    writePoint("startlooppoint", "startLoopPointMs", m_loopStartMs, m_loopStart);
    writePoint("endlooppoint", "endLoopPointMs", m_loopEndMs, m_loopEnd);

    object.insert(QStringLiteral("lenght"), m_lenght);
    object.insert(QStringLiteral("isloop"), m_islooped);
    object.insert(QStringLiteral("nbloop"), m_numberOfLoop);
    object.insert(QStringLiteral("gain"), m_gain);

    const QPointer<OrvWidget> bound = track();
    if (bound)
        object.insert(QStringLiteral("savedTrackId"), bound->id().toString(QUuid::WithoutBraces));
    else if (!m_savedTrackId.isNull())
        object.insert(QStringLiteral("savedTrackId"), m_savedTrackId.toString(QUuid::WithoutBraces));
    return QString();
}

QString Clip::load(const QJsonObject &object)
{
    if (!isReadable())
        return tr("Clip non lisible") + kLineEnd;
    if (object.isEmpty())
        return tr("Clip JSON is empty") + kLineEnd;

    QString errors;
    auto missing = [&errors](const QString &message) { errors += message + kLineEnd; };
    auto invalid = [&errors](const QString &message) {
        errors += message + tr(" (invalid conversion)") + kLineEnd;
    };
    auto value = [&object](const char *key) { return object.value(QLatin1String(key)); };
    auto has = [&object](const char *key) { return object.contains(QLatin1String(key)); };

    // Number rule: absent is an error; a value that is no number reads 0.
    auto readNumber = [&](const char *key, double *member, const QString &message) {
        if (!has(key)) {
            missing(message);
            return;
        }
        double number = 0.0;
        if (toNumber(value(key), &number)) {
            *member = number;
        } else {
            *member = 0.0;
            invalid(message);
        }
    };
    // Integer rule: absent is an error; a value that is no whole number reads 0.
    auto readInteger = [&](const char *key, int *member, const QString &message) {
        if (!has(key)) {
            missing(message);
            return false;
        }
        int number = 0;
        if (!toWholeInt(value(key), &number))
            invalid(message);
        *member = number;
        return true;
    };

    if (has("ID")) {
        const QUuid uuid = QUuid::fromString(value("ID").toString());
        if (uuid.isNull())
            invalid(tr("Unable to restore clip id"));
        else
            setID(uuid);
    }

    if (!has("type")) {
        missing(tr("Unable to restore type"));
    } else {
        int kind = 0;
        if (toWholeInt(value("type"), &kind))
            setType(kind);
        else
            invalid(tr("Unable to restore type"));
    }

    const bool hasRow = readInteger("row", &m_row, tr("Unable to restore row"));
    const bool hasColumn = readInteger("column", &m_column, tr("Unable to restore column"));
    if (!hasRow || !hasColumn)
        qCWarning(lcPerf) << "[ProjectLoad] legacy scene without position, auto placing" << id()
                          << "row=" << m_row << "column=" << m_column;
    qCDebug(lcPerf) << "[ProjectLoad] restore scene position" << id() << "row=" << m_row
                    << "column=" << m_column << "trackIndex=" << -1;

    readNumber("gain", &m_gain, tr("Unable to restore gain"));

    if (!has("filepath"))
        missing(tr("Unable to restore file path"));
    else if (!value("filepath").isString())
        invalid(tr("Unable to restore file path"));
    else
        setFilepath(value("filepath").toString());

    struct Point
    {
        const char *secondsKey;
        const char *msKey;
        double *seconds;
        qint64 *ms;
        QString message;
    };
    const Point points[4] = {
        {"startpoint", "startPointMs", &m_start, &m_startMs, tr("Unable to restore start point")},
        {"endpoint", "endPointMs", &m_end, &m_endMs, tr("Unable to restore end point")},
        {"startlooppoint", "startLoopPointMs", &m_loopStart, &m_loopStartMs,
         tr("Unable to restore loop start point")},
        {"endlooppoint", "endLoopPointMs", &m_loopEnd, &m_loopEndMs,
         tr("Unable to restore loop end point")},
    };
    bool secondsRead[4] = {false, false, false, false};
    for (int i = 0; i < 4; ++i) {
        const Point &p = points[i];
        if (!has(p.secondsKey))
            continue;
        const QJsonValue v = value(p.secondsKey);
        if (v.isDouble() && std::isfinite(v.toDouble())) {
            *p.seconds = v.toDouble();
            secondsRead[i] = true;
        } else {
            invalid(p.message);
        }
    }

    readNumber("lenght", &m_lenght, tr("Unable to restore length"));

    for (int i = 0; i < 4; ++i) {
        const Point &p = points[i];
        qint64 ms = -1;
        bool fromMsKey = false;
        if (has(p.msKey)) {
            fromMsKey = toMs(value(p.msKey), &ms);
            if (!fromMsKey)
                invalid(p.message);
        }
        if (!fromMsKey)
            ms = secondsRead[i] ? secondsToMs(*p.seconds) : -1;
        *p.ms = ms;
    }
    for (const Point &p : points) {
        if (*p.ms >= 0)
            *p.seconds = double(*p.ms) / 1000.0;
    }

    if (!has("isloop"))
        missing(tr("Unable to restore loop"));
    else if (!value("isloop").isBool())
        invalid(tr("Unable to restore loop"));
    else
        m_islooped = value("isloop").toBool();

    readInteger("nbloop", &m_numberOfLoop, tr("Unable to restore loop count"));

    if (!has("name"))
        missing(tr("Unable to restore name"));
    else if (!value("name").isString())
        invalid(tr("Unable to restore name"));
    else
        setName(value("name").toString());

    // Times by the number rule, held within the time window's range.
    bool clamped = false;
    auto readTime = [&](const char *key, double *member, const QString &message) {
        readNumber(key, member, message);
        if (!has(key))
            return;
        const double bounded = std::clamp(*member, -kMaxTimeMs, kMaxTimeMs);
        clamped = clamped || bounded != *member;
        *member = bounded;
    };
    readTime("timein", &m_intime, tr("Unable to restore fade in time"));
    readTime("timeout", &m_outtime, tr("Unable to restore fade out time"));

    if (has("delayin"))
        readTime("delayin", &m_delayin, tr("Unable to restore fade in delay"));
    else if (has("timedelayin"))
        readTime("timedelayin", &m_delayin, tr("Unable to restore fade in delay"));
    else
        missing(tr("Unable to restore fade in delay"));
    if (has("delayout"))
        readTime("delayout", &m_delayout, tr("Unable to restore fade out delay"));
    else if (has("timedelayout"))
        readTime("timedelayout", &m_delayout, tr("Unable to restore fade out delay"));
    else
        missing(tr("Unable to restore fade out delay"));

    readTime("timefollow", &m_followtime, tr("Unable to restore follow time"));
    if (clamped)
        qWarning().noquote() << QStringLiteral("[Clip] times out of range clamped for clip %1").arg(m_name);

    auto readCurve = [&](const char *key, int *member, const QString &message) {
        if (!has(key)) {
            *member = -1;
            return;
        }
        if (!value(key).isString()) {
            *member = -1;
            invalid(message);
            return;
        }
        // A text that names no curve reads as the first one, "Linear".
        *member = FadeCurve::fromKey(value(key).toString());
    };
    readCurve("fadeInCurveOverride", &m_fadeInCurveOverride, tr("Unable to restore fade in curve"));
    readCurve("fadeOutCurveOverride", &m_fadeOutCurveOverride,
              tr("Unable to restore fade out curve"));

    if (has("savedTrackId")) {
        const QUuid uuid = QUuid::fromString(value("savedTrackId").toString());
        if (uuid.isNull() && !value("savedTrackId").toString().isEmpty())
            invalid(tr("Unable to restore track id"));
        else
            m_savedTrackId = uuid;
    }

    setLegendeTime();
    return errors;
}

// ---- controllable parameters and events -----------------------------------

QMap<QString, QPointer<QObject>> Clip::getControlableParameters()
{
    QMap<QString, QPointer<QObject>> parameters;
    if (!isAutomable() || !isEnabled())
        return parameters;
    parameters.insert(QStringLiteral("Play"), this);
    parameters.insert(QStringLiteral("Stop"), this);
    parameters.insert(QStringLiteral("Gain"), this);
    return parameters;
}

void Clip::setControlableParameters(const QString &key, qreal value)
{
    if (!isAutomable() || !isEnabled())
        return;
    if (key == QLatin1String("play")) {
        if (value > 0)
            clickPlay();
    } else if (key == QLatin1String("stop")) {
        if (value > 0)
            clickStop();
    } else if (key == QLatin1String("gain")) {
        setGain(value);
    }
}

bool Clip::eventFilter(QObject *watched, QEvent *event)
{
    if (OrvContainer::eventFilter(watched, event))
        return true;
    if (event->type() == QEvent::MouseButtonDblClick) {
        for (QLabel *label : std::as_const(m_timeLabels)) {
            if (watched == label) {
                emit timeDoubleClicked();
                return true;
            }
        }
    }
    return false;
}

void Clip::mouseDoubleClickEvent(QMouseEvent *event)
{
    OrvContainer::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton && event->modifiers() == Qt::NoModifier)
        emit clipDoubleClicked(m_row, column());
}
