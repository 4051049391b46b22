/*
 * Keeps the show's track strips and routes play, stop, fade, solo and crossfade commands to them.
 * Two orders live side by side: the static list gives each track its logical index, while the
 * horizontal layout gives the order on screen, copied into each track's displayOrder. Methods that
 * add, delete or move strips renumber whichever order they touched before returning. A manual
 * crossfade begins in setGoWithoutFade, which clears the started and stopped columns; play and
 * stop then fill them, and each fader move reads them to choose the strips to drive.
 */
#include "tracks/Mixer.h"

#include "audio/AudioPatchSource.h"
#include "audio/PlayerAudio.h"
#include "base/Logging.h"
#include "core/Factory.h"
#include "light/render/TrackLightEngine.h"
#include "tracks/AudioTrack.h"
#include "tracks/ManualCrossfadeStopTrack.h"
#include "tracks/MasterTrack.h"
#include "tracks/Track.h"
#include "tracks/TrackLightPlayer.h"
#include "tracks/TrackTimeLine.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QJsonValue>
#include <QLocale>
#include <QMessageBox>
#include <QSpacerItem>

#include <algorithm>
#include <cmath>

// Shared by all mixers; a position in this list is the track's logical index. Entries are
// QPointers and turn null when a strip is destroyed, so a valid index can still yield no track and
// loops test each entry.
QList<QPointer<Track>> Mixer::s_tracks;
quint64 Mixer::s_goRequestId = 0;

namespace {

// These are bits, and a type may combine them: 1026 is 1024 + 2 and passes both the bus and the
// audio test. Where kinds are tested in turn, the order of the tests therefore decides the result.
constexpr int kAudio = 2;
constexpr int kLight = 4;
constexpr int kLightFx = 64;
constexpr int kVideo = 128;
constexpr int kAudioBus = 1024;
// Both light bits together: 4 + 64 = 68 = 0x44.
constexpr int kLightKinds = 0x44;
constexpr int kAutom = 32;

// A function-local static is built at its first use, so the hook can be installed or read whatever
// the order in which other static objects are initialised.
Mixer::WarningHook &warningHook()
{
    static Mixer::WarningHook hook;
    return hook;
}

QString shortest(double v)
{
    // This precision asks for the fewest digits that still read back as the same double, so 0.1 is
    // logged as 0.1 without a tail of rounding digits.
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

bool debugManualCrossfade()
{
    // Presence alone counts: setting the variable to 0 turns the traces on as well.
    return qEnvironmentVariableIsSet("ORVALIS_DEBUG_MANUAL_CROSSFADE");
}

// A message with this key passes at most once per interval.
bool throttleAllows(const QString &key, int intervalMs)
{
    static QElapsedTimer clock;
    static QHash<QString, qint64> last;
    if (!clock.isValid())
        clock.start();
    const qint64 now = clock.elapsed();
    // A refused call leaves the stored time alone, so the interval runs from the last message that
    // passed. With 2000 ms, calls at 0, 1500 and 2100 pass, fail and pass.
    const auto it = last.constFind(key);
    if (it != last.constEnd() && now - it.value() < intervalMs)
        return false;
    last.insert(key, now);
    return true;
}

} // namespace

// An empty hook brings the message box back, since showWarning tests the hook at each call.
void Mixer::setWarningHook(WarningHook hook)
{
    warningHook() = std::move(hook);
}

void Mixer::showWarning(const QString &title, const QString &text)
{
    if (warningHook())
        warningHook()(title, text);
    else
        QMessageBox::warning(nullptr, title, text, QMessageBox::Ok);
}

Mixer::Mixer(QWidget *parent) : OrvContainer(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("Mixer"));
    resize(800, 600);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    policy.setHeightForWidth(sizePolicy().hasHeightForWidth());
    setSizePolicy(policy);
    setMinimumSize(0, 2);
    m_layout = new QHBoxLayout(this);
    m_layout->setObjectName(QStringLiteral("layoutmixage"));
    m_layout->setSpacing(0);
    m_layout->setContentsMargins(0, 0, 0, 0);
    // The stretching spacer stays the last layout item and pushes the strips to the left. It is
    // why inserts are clamped to count() - 1, and why loops over the layout must skip items that
    // are not a Track.
    m_spacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    m_layout->addItem(m_spacer);
    Mixer::retranslateUi();
    if (factory())
        factory()->connectChild();
}

Mixer::~Mixer()
{
    // This empties the list from index 1 on; the removeIf below is still needed for entry 0, which
    // cleanMixer keeps.
    cleanMixer();
    // The strips die with the mixer: leave no entry that would outlive them.
    s_tracks.removeIf([this](const QPointer<Track> &track) { return !track || track->parent() == this; });
}

void Mixer::retranslateUi()
{
    setWindowTitle(tr("Mixer"));
    setAccessibleName(tr("Mixer"));
}

bool Mixer::eventFilter(QObject *watched, QEvent *event)
{
    Q_UNUSED(watched);
    // Returning true swallows wheel events on the objects this filter is installed on, while other
    // events pass through.
    return event && event->type() == QEvent::Wheel;
}

// ---- lookups ------------------------------------------------------------------

int Mixer::trackCount()
{
    return int(s_tracks.size());
}

// Returns an empty pointer when the index is out of range, so callers can pass an unchecked index
// and test the result once.
QPointer<Track> Mixer::trackAt(int index)
{
    if (index < 0 || index >= s_tracks.size())
        return {};
    return s_tracks.at(index);
}

QPointer<Track> Mixer::trackById(const QUuid &id)
{
    for (const QPointer<Track> &track : std::as_const(s_tracks)) {
        if (track && track->id() == id)
            return track;
    }
    return {};
}

int Mixer::indexOfTrack(const QPointer<Track> &track)
{
    if (!track)
        return -1;
    return int(s_tracks.indexOf(track));
}

int Mixer::indexOfTrackById(const QUuid &id)
{
    for (int i = 0; i < s_tracks.size(); ++i) {
        if (s_tracks.at(i) && s_tracks.at(i)->id() == id)
            return i;
    }
    return -1;
}

// The result -1 stands both for a column out of range and for an entry whose track is gone. As -1
// has all bits set, test for it before masking the result with a type bit.
int Mixer::getColumnType(int column)
{
    if (column < 0 || column >= s_tracks.size()) {
        qCDebug(lcPerf) << "static int Mixer::getColumnType(int)"
                        << "error get type";
        return -1;
    }
    const QPointer<Track> &track = s_tracks.at(column);
    return track ? track->type() : -1;
}

int Mixer::indexOfTrackByName(const QString &name)
{
    for (int i = 0; i < s_tracks.size(); ++i) {
        if (s_tracks.at(i) && s_tracks.at(i)->name() == name)
            return i;
    }
    return -1;
}

QUuid Mixer::trackIdByName(const QString &name)
{
    const int i = indexOfTrackByName(name);
    // indexOfTrackByName skips null entries, so an index of 0 or more can be dereferenced here. An
    // unknown name gives a null id.
    return i >= 0 ? s_tracks.at(i)->id() : QUuid();
}

QPointer<Track> Mixer::trackByName(const QString &name)
{
    // Starts at 1, so track 0 is not found by this lookup, whereas indexOfTrackByName does
    // consider it.
    for (int i = 1; i < s_tracks.size(); ++i) {
        if (s_tracks.at(i) && s_tracks.at(i)->name() == name)
            return s_tracks.at(i);
    }
    return {};
}

// The first track in list order keeps a shared id and later holders get a new one; a null id is
// replaced too. Returns one line per change, and an empty string when all ids were already
// distinct.
QString Mixer::giveRepeatedIdsFreshOnes()
{
    QString lines;
    QSet<QUuid> seen;
    for (const QPointer<Track> &track : std::as_const(s_tracks)) {
        if (!track)
            continue;
        if (track->id().isNull() || seen.contains(track->id())) {
            track->setID(QUuid::createUuid());
            lines += tr("Track \"%1\" repeats the id of another track: it gets a new one").arg(track->name())
                     + QLatin1Char('\n');
        }
        // Reads the id again after a possible replacement, so the set holds the id the track now
        // carries.
        seen.insert(track->id());
    }
    return lines;
}

// Returns a copy in visual order and leaves the logical order untouched. A track without a display
// order (below 0) sorts by its index: display orders 2, -1, 0 at indexes 0, 1, 2 give keys 2, 1,
// 0, so the list comes out reversed.
QList<QPointer<Track>> Mixer::sortedTracks()
{
    QList<QPointer<Track>> sorted = s_tracks;
    std::stable_sort(sorted.begin(), sorted.end(), [](const QPointer<Track> &a, const QPointer<Track> &b) {
        // Null entries go last and two nulls compare as equal, which keeps the strict weak
        // ordering that stable_sort requires.
        if (!a || !b)
            return a && !b;
        if (a == b)
            return false;
        const int keyA = a->displayOrder() >= 0 ? a->displayOrder() : a->index();
        const int keyB = b->displayOrder() >= 0 ? b->displayOrder() : b->index();
        if (keyA != keyB)
            return keyA < keyB;
        return a->index() < b->index();
    });
    return sorted;
}

// ---- creation, deletion, order -------------------------------------------------

QPointer<Track> Mixer::addTrack(int type, int logicalindex, int visualindex, QJsonObject json)
{
    const char *where = "QPointer<Track> Mixer::addTrack(int, int, int, QJsonObject)";
    if (Track::instanceCount() > MaxTracks) {
        showWarning(tr("Warning"),
                    tr("You have reached the maximum number of tracks. You cannot create a new track."));
        qWarning() << where << "No track " << type << " created";
        return {};
    }

    const int count = int(s_tracks.size());
    // A logical index outside 0..count appends. With 4 tracks, -1 and 9 both become 4, while 4
    // itself is already the end.
    const int b = (logicalindex < 0 || logicalindex > count) ? count : logicalindex;
    // Must be worked out before the new track joins the list, because the fallback of this call is
    // the list size. It applies when visualindex is negative but not -2.
    const int computed = getVisualIndexForAddTrack();
    int v = computed;
    if (visualindex == -2)
        v = Track::instanceCount() - 1;
    else if (visualindex >= 0)
        v = visualindex;

    QString className;
    // The first matching bit wins, so the combined kinds come before plain audio: 1026 becomes a
    // ReturnTrack, and 130 (128 + 2) a VideoTrack. Moving the audio test up would turn both into
    // AudioTrack. A type with none of these bits leaves the name empty, and no track is made.
    if (type & kLightFx)
        className = QStringLiteral("LightFxTrack");
    else if (type & kAudioBus)
        className = QStringLiteral("ReturnTrack");
    else if (type & kVideo)
        className = QStringLiteral("VideoTrack");
    else if (type & kAudio)
        className = QStringLiteral("AudioTrack");
    else if (type & kLight)
        className = QStringLiteral("LightTrack");
    else if (type & 32)
        className = QStringLiteral("AutomTrack");

    QPointer<Track> track;
    if (className.isEmpty()) {
        qWarning() << where << "No track " << type << " created. Type not existe";
    } else if (factory()) {
        QObject *object = factory()->CreateObject(className, this);
        track = qobject_cast<Track *>(object);
        // The factory may return an object that is not a Track; it is disposed of here because
        // nothing else will refer to it.
        if (!track && object)
            object->deleteLater();
        if (track && (type & (kVideo | kAudio)) && m_audioPatchWindows) {
            if (auto *audio = qobject_cast<AudioTrack *>(track.data()))
                audio->setAudioPatchWindows(m_audioPatchWindows);
        }
    }
    if (!track) {
        qWarning() << where << "No track " << type << " created";
        return {};
    }

    connect(track, SIGNAL(soloClicked(bool,QUuid)), this, SLOT(setSolo(bool,QUuid)));
    connect(track, SIGNAL(isPlayed(int,int,bool)), this, SIGNAL(isPlayed(int,int,bool)));
    connect(track, SIGNAL(isClicked(QUuid,Qt::KeyboardModifiers)), this,
            SLOT(selectTrack(QUuid,Qt::KeyboardModifiers)));
    connect(track, SIGNAL(nameChanged(QString)), this, SLOT(nameChanged(QString)));
    connect(track, SIGNAL(trackColorChanged(QColor)), this, SLOT(onTrackColorChanged(QColor)));
    // A change of solo state on any strip recomputes the muting of all strips, even when it did
    // not come through setSolo.
    connect(track, &Track::soloChanged, this, &Mixer::refreshSoloMuting);

    s_tracks.insert(b, track);
    track->setTrackColor(Track::defaultColorForType(type));
    // Must run before the naming below: a default name can be built from index(), as the MIDI
    // strip's is, and the tracks behind the insertion point have moved up by one.
    reindexTracks();

    if (json.isEmpty())
        track->setDefaultName();
    else
        track->load(json);

    // The upper bound is the spacer's position, so a strip inserted there lands just before the
    // spacer. Layout inserts go by screen position v, not by the logical index b.
    m_layout->insertWidget(std::clamp(v, 0, std::max(0, m_layout->count() - 1)), track, 0);
    // Display orders are rewritten from the real layout positions once the track is loaded, so the
    // place chosen here prevails over an order set during load.
    reflowTrackOrder();
    refreshSoloMuting();
    update();
    return track;
}

// Gives the place just right of the last selected strip. As count already includes that strip, a
// selection at position 2 gives 3. With nothing selected it gives the list size, which addTrack
// clamps to the spot before the spacer.
int Mixer::getVisualIndexForAddTrack() const
{
    int count = 0;
    int remembered = -1;
    for (int k = 0; k < m_layout->count(); ++k) {
        auto *track = qobject_cast<Track *>(m_layout->itemAt(k)->widget());
        if (!track)
            continue;
        ++count;
        if (track->isSelected())
            remembered = count;
    }
    return remembered >= 0 ? remembered : int(s_tracks.size());
}

// Takes the track out and returns its saved state, in the form addTrack passes to load. The result
// is empty when the index is out of range or the entry is null.
QJsonObject Mixer::deleteTrack(int index)
{
    QJsonObject object;
    if (index < 0 || index >= s_tracks.size() || !s_tracks.at(index))
        return object;
    QPointer<Track> track = s_tracks.at(index);
    // The state must be captured while the track still holds its place, before it is removed and
    // the rest renumbered.
    track->save(object);
    s_tracks.removeAll(track);
    if (m_layout)
        m_layout->removeWidget(track);
    track->hide();
    // The object lives on until the event loop deletes it, so its QPointer is not null yet. Taking
    // it out of the list and hiding it first keeps it from being found or seen meanwhile.
    track->deleteLater();
    reindexTracks();
    if (m_layout)
        reflowTrackOrder();
    refreshSoloMuting();
    return object;
}

QJsonArray Mixer::supprimerSelectedPistes()
{
    QJsonArray deleted;
    int i = 0;
    while (i < s_tracks.size()) {
        const QPointer<Track> track = s_tracks.at(i);
        // After a deletion i stays put, because the next track has slid into that slot. With
        // tracks 1 and 2 selected, deleting 1 moves the old 2 to index 1, where the next pass
        // tests it.
        if (track && track->isSelected())
            deleted.append(deleteTrack(i));
        else
            ++i;
    }
    return deleted;
}

int Mixer::layoutPositionOf(QWidget *widget) const
{
    if (!m_layout || !widget)
        return -1;
    return m_layout->indexOf(widget);
}

// Moves a strip on screen without changing its logical index. The target position counts the
// layout without the moved strip: with A, B, C and the spacer, moving A to 2 gives B, C, A, and a
// target of 9 is clamped to the same place.
void Mixer::moveTrackMixer(int logicalindex, int newvisualindex)
{
    const QPointer<Track> track = trackAt(logicalindex);
    if (!track || !m_layout)
        return;
    if (layoutPositionOf(track) == newvisualindex)
        return;
    m_layout->removeWidget(track);
    m_layout->insertWidget(std::clamp(newvisualindex, 0, std::max(0, m_layout->count() - 1)), track, 0);
    reflowTrackOrder();
}

void Mixer::reindexTracks()
{
    for (int p = 0; p < s_tracks.size(); ++p) {
        if (s_tracks.at(p))
            s_tracks.at(p)->setIndex(p);
    }
}

void Mixer::refreshTrackDisplayOrder()
{
    if (m_layout)
        reflowTrackOrder();
}

// Copies layout positions into the tracks' displayOrder; it needs a layout, which
// refreshTrackDisplayOrder checks for its callers.
void Mixer::reflowTrackOrder()
{
    for (int k = 0; k < m_layout->count(); ++k) {
        if (auto *track = qobject_cast<Track *>(m_layout->itemAt(k)->widget()))
            track->setDisplayOrder(k);
    }
    // Listed tracks that still have no order are numbered after the layout items: with three
    // strips and the spacer, the first gets 4. This keeps them behind the visible strips when
    // sorted.
    int n = m_layout->count();
    for (const QPointer<Track> &track : std::as_const(s_tracks)) {
        if (track && track->displayOrder() < 0)
            track->setDisplayOrder(n++);
    }
}

// ---- selection, solo, setters --------------------------------------------------

void Mixer::selectTrack(QUuid id, Qt::KeyboardModifiers modifier)
{
    const int i = indexOfTrackById(id);
    // Unknown ids give -1 and are dropped together with index 0, so a click on track 0 changes
    // neither the selection nor the anchors.
    if (i < 1 || i >= s_tracks.size())
        return;
    // The two anchors are written in turn and so hold the last two clicked tracks, whatever
    // modifier was used. Clicking 2 and then Shift-clicking 5 leaves 2 and 5 as the ends of the
    // range.
    m_selectionToggle = !m_selectionToggle;
    if (m_selectionToggle)
        m_anchorSecond = i;
    else
        m_anchorFirst = i;

    const bool ctrl = modifier & Qt::ControlModifier;
    const bool shift = modifier & Qt::ShiftModifier;
    const QPointer<Track> clicked = s_tracks.at(i);
    auto deselectAll = [] {
        for (const QPointer<Track> &t : std::as_const(s_tracks)) {
            if (t)
                t->setSelected(false);
        }
    };
    auto selectRange = [this] {
        const QPointer<Track> first = trackAt(m_anchorFirst);
        const QPointer<Track> second = trackAt(m_anchorSecond);
        // Both ends must still be selected. If the earlier one was deselected since, a Shift click
        // selects just the clicked strip.
        if (!first || !second || !first->isSelected() || !second->isSelected())
            return;
        const int a = layoutPositionOf(first);
        const int b = layoutPositionOf(second);
        if (a < 0 || b < 0 || a == b)
            return;
        // The range runs over layout positions rather than logical indexes, so it covers the
        // strips seen between the two ends. The spacer fails the cast and is skipped.
        for (int k = std::min(a, b); k <= std::max(a, b); ++k) {
            if (auto *t = qobject_cast<Track *>(m_layout->itemAt(k)->widget()))
                t->setSelected(true);
        }
    };

    // On a strip already selected, Ctrl alone removes that strip from the selection; any other
    // modifier state clears the whole selection, clicked strip included.
    if (clicked->isSelected()) {
        if (ctrl && !shift)
            clicked->setSelected(false);
        else
            deselectAll();
    } else if (ctrl && shift) {
        // Ctrl with Shift selects the tracks from index 1 up, leaving track 0 as it was.
        for (int k = 1; k < s_tracks.size(); ++k) {
            if (s_tracks.at(k))
                s_tracks.at(k)->setSelected(true);
        }
    } else if (ctrl) {
        clicked->setSelected(true);
    } else if (shift) {
        clicked->setSelected(true);
        selectRange();
    } else {
        deselectAll();
        clicked->setSelected(true);
    }
    update();
}

void Mixer::selectionDirect(int logicalpisteindex, bool selected)
{
    if (const QPointer<Track> track = trackAt(logicalpisteindex))
        track->setSelected(selected);
}

void Mixer::setKeyModifier(Qt::KeyboardModifiers modif)
{
    m_keyModifier = modif;
}

void Mixer::setSolo(bool solo, QUuid id)
{
    const QPointer<Track> clicked = trackById(id);
    if (!clicked)
        return;
    const int type = clicked->type();
    // Picks the one kind within which solo is exclusive. Type 1026 gives group 2, so a bus and
    // plain audio strips clear each other's solo; type 64 matches none of the three bits and falls
    // back to its own value.
    const int group = (type & kAudio) ? kAudio : (type & kLight) ? kLight : (type & kVideo) ? kVideo : type;
    // With Ctrl held, as last reported through setKeyModifier, the solo is added to the others;
    // without it, the remaining strips of the group lose theirs, even when the click turned solo
    // off.
    if (m_keyModifier & Qt::ControlModifier) {
        clicked->setSolo(solo);
    } else {
        clicked->setSolo(solo);
        for (const QPointer<Track> &track : std::as_const(s_tracks)) {
            if (track && track != clicked && (track->type() & group))
                track->setSolo(false);
        }
    }
    refreshSoloMuting();
}

void Mixer::clearSolo()
{
    for (const QPointer<Track> &track : std::as_const(s_tracks)) {
        if (track) {
            track->setSolo(false);
            track->setButtonOn(true);
        }
    }
    refreshSoloMuting();
}

// Uses two passes because muting one strip depends on whether any other is soloed. With one of
// three audio strips soloed, the other two are muted and video is unaffected. Strips of neither
// group get muted set to false.
void Mixer::refreshSoloMuting()
{
    // Within the audio strips (audio bus included) and within the video
    // strips, a soloed strip silences the strips of its group that are not.
    bool soloAudio = false;
    bool soloVideo = false;
    for (const QPointer<Track> &track : std::as_const(s_tracks)) {
        if (!track || !track->isSolo())
            continue;
        if (track->type() & kAudio)
            soloAudio = true;
        else if (track->type() & kVideo)
            soloVideo = true;
    }
    for (const QPointer<Track> &track : std::as_const(s_tracks)) {
        if (!track)
            continue;
        bool muted = false;
        if (track->type() & kAudio)
            muted = soloAudio && !track->isSolo();
        else if (track->type() & kVideo)
            muted = soloVideo && !track->isSolo();
        track->setSoloMuted(muted);
    }
}

void Mixer::setPisteName(int index, QString name)
{
    if (const QPointer<Track> track = trackAt(index))
        track->setName(name);
}

void Mixer::setTrackColor(int index, QColor color)
{
    if (const QPointer<Track> track = trackAt(index))
        track->setTrackColor(color);
}

void Mixer::setTrackWidth(int pistelogicalindex, int largeur)
{
    if (const QPointer<Track> track = trackAt(pistelogicalindex)) {
        // Holding back repaints keeps the intermediate layout states of the resize off the screen.
        track->setUpdatesEnabled(false);
        track->setLargeur(largeur);
        track->setUpdatesEnabled(true);
    }
}

void Mixer::visibleIO(bool visible)
{
    m_ioVisible = visible;
    for (const QPointer<Track> &track : std::as_const(s_tracks)) {
        if (track)
            track->visibleIO(visible);
    }
}

// Forgets the tracks from index 1 on and keeps entry 0. It just drops list entries: the strip
// widgets are neither deleted nor taken out of the layout here.
void Mixer::cleanMixer()
{
    while (s_tracks.size() > 1)
        s_tracks.removeAt(1);
}

void Mixer::nameChanged(QString name)
{
    // sender() is set while a signal is being delivered; called directly, this slot finds no track
    // and emits nothing.
    auto *track = qobject_cast<Track *>(sender());
    if (!track)
        return;
    emit trackNameChanged(name, indexOfTrack(QPointer<Track>(track)));
}

void Mixer::onTrackColorChanged(QColor color)
{
    auto *track = qobject_cast<Track *>(sender());
    if (!track)
        return;
    emit trackColorChanged(color, indexOfTrack(QPointer<Track>(track)));
}

void Mixer::setAudioPatchWindows(AudioPatchSource *owner)
{
    if (owner == audioPatchWindows())
        return;
    m_audioPatchWindows = owner;
    // This second pointer tells whether the source can still be handed out: the getter returns
    // null as soon as it is null, whatever the first pointer holds.
    m_audioPatchWindowsObject = owner ? owner->patchSignals() : nullptr;
    for (const QPointer<Track> &track : std::as_const(s_tracks)) {
        if (auto *audio = qobject_cast<AudioTrack *>(track.data()))
            audio->setAudioPatchWindows(owner);
    }
}

AudioPatchSource *Mixer::audioPatchWindows() const
{
    return m_audioPatchWindowsObject ? m_audioPatchWindows : nullptr;
}

// ---- JSON --------------------------------------------------------------------------

QString Mixer::save(QJsonObject &object)
{
    QJsonArray pistes;
    // Records are written in visual order, not by logical index. load depends on this when it
    // pairs records and tracks that share an id. Null entries leave no gap in the array.
    for (const QPointer<Track> &track : sortedTracks()) {
        if (!track)
            continue;
        QJsonObject record;
        track->save(record);
        pistes.append(record);
    }
    object.insert(QStringLiteral("pistes"), pistes);
    return QString();
}

// Loads records into tracks that already exist and creates none. A record goes to a track with its
// id, or failing that to the track at its own position in the list. A bad record adds a line to
// the returned text and the rest still load; an empty result means no errors.
QString Mixer::load(const QJsonObject &object)
{
    const QLatin1Char endLine('\n');
    const QJsonValue pistesValue = object.value(QStringLiteral("pistes"));
    if (!pistesValue.isArray())
        return tr("mixer is not defined") + endLine;
    const QJsonArray pistes = pistesValue.toArray();

    // Tracks by id, in the visual order the records were saved in. Ids can
    // repeat (a partial import may bring a second track of one id): the
    // n-th record of an id goes to the n-th track of that id.
    QHash<QUuid, QList<QPointer<Track>>> tracksById;
    for (const QPointer<Track> &track : sortedTracks())
        if (track)
            tracksById[track->id()].append(track);
    QHash<QUuid, int> recordsOfId;

    QString errors;
    QSet<Track *> loaded;
    for (int i = 0; i < pistes.size(); ++i) {
        if (!pistes.at(i).isObject()) {
            // Loading nothing into a track would reset it: skip the entry.
            errors += tr("track %1 is not an object").arg(i) + endLine;
            continue;
        }
        const QJsonObject o = pistes.at(i).toObject();
        QJsonValue idValue = o.value(QStringLiteral("trackId"));
        // The key "trackId" is preferred and "ID" is the fallback. If neither holds a string the
        // id is null, and matching goes by position alone.
        if (!idValue.isString())
            idValue = o.value(QStringLiteral("ID"));
        const QUuid id = QUuid::fromString(idValue.isString() ? idValue.toString() : QString());
        QPointer<Track> target;
        const auto sameId = id.isNull() ? tracksById.constEnd() : tracksById.constFind(id);
        if (sameId != tracksById.constEnd()) {
            // The post-increment gives the first record of an id rank 0. With two tracks and three
            // records of one id, ranks 0 and 1 find a track and rank 2 is reported.
            const int rank = recordsOfId[id]++;
            if (rank >= sameId->size()) {
                // More records of this id than tracks: the earlier ones stand.
                errors += tr("track %1 repeats the id of an earlier track").arg(i) + endLine;
                continue;
            }
            target = sameId->at(rank);
        }
        // Falls back on position when no track has this id: record 3 then targets the track at
        // logical index 3. That track may already have been filled by an earlier record through
        // its id, hence the check on loaded below.
        if (!target && i < s_tracks.size() && s_tracks.at(i))
            target = s_tracks.at(i);
        if (!target) {
            errors += tr("track %1 does not exist").arg(i) + endLine;
            continue;
        }
        if (loaded.contains(target.data())) {
            // Two entries for one track: the first one stands.
            errors += tr("track %1 repeats the id of an earlier track").arg(i) + endLine;
            continue;
        }
        loaded.insert(target.data());
        errors += target->load(o);
    }
    placeStripsInDisplayOrder();
    refreshSoloMuting();
    return errors;
}

// Rebuilds the screen order from the display orders, left to right. After each step the strips up
// to position are final, so just misplaced ones are moved: turning A, B, C into C, A, B moves C
// alone. The spacer is pushed back to the end.
void Mixer::placeStripsInDisplayOrder()
{
    if (!m_layout)
        return;
    int position = 0;
    for (const QPointer<Track> &track : sortedTracks()) {
        if (!track)
            continue;
        if (m_layout->indexOf(track) != position) {
            m_layout->removeWidget(track);
            m_layout->insertWidget(position, track, 0);
        }
        ++position;
    }
    // Runs last, because the sorted copy was made from the old display orders and these are now
    // replaced by the new positions.
    reflowTrackOrder();
}

// ---- play road -------------------------------------------------------------------

bool Mixer::isTypeInCrossfadeMask(int mask, int type)
{
    // Audio and video match by bit, but light needs the exact type 4 or 64. Either light bit in
    // the mask admits both light types: mask 4 accepts type 64.
    return ((mask & kAudio) && (type & kAudio)) || ((mask & kVideo) && (type & kVideo))
        || ((mask & kLightKinds) && (type == kLight || type == kLightFx));
}

bool Mixer::maskCoversEntryKind(int kind, int mask)
{
    switch (kind) {
    case 0:
        return mask & kAudio;
    case 1:
        return mask & kVideo;
    case 2:
        return mask & kLightKinds;
    default:
        return false;
    }
}

int Mixer::countEntriesOfKind(const QList<ManualCrossfadeEntry> &entries, int kind)
{
    return int(std::count_if(entries.begin(), entries.end(),
                             [kind](const ManualCrossfadeEntry &e) { return e.kind == kind; }));
}

// Looks for a running automatic audio or video fade. Light tracks are passed over, so a light fade
// alone does not make setGoWithoutFade take over instead of sending a GO.
bool Mixer::anyFadingTrackInMask(int mask)
{
    for (const QPointer<Track> &track : std::as_const(s_tracks)) {
        if (!track || !isTypeInCrossfadeMask(mask, track->type()))
            continue;
        if (track->type() == kLight || track->type() == kLightFx)
            continue;
        if (track->isAutomaticFadeRunning())
            return true;
    }
    return false;
}

bool Mixer::hasStartedLightColumn() const
{
    for (int column : m_startedColumns) {
        const QPointer<Track> track = trackAt(column);
        if (track && (track->type() & kLightKinds))
            return true;
    }
    return false;
}

void Mixer::play(QVariantHash map, int row, int column)
{
    QPointer<Track> track;
    if (column >= 0 && column < s_tracks.size())
        track = s_tracks.at(column);
    // When the column has no track, the id stored with the cue is tried. The track found may sit
    // at another index than column, which is why its own index is recorded below.
    if (!track && map.contains(QStringLiteral("savedTrackId"))) {
        const QUuid id = QUuid::fromString(map.value(QStringLiteral("savedTrackId")).toString());
        if (!id.isNull())
            track = trackById(id);
    }
    if (!track || !track->player()) {
        qWarning() << "[ScenePlay] play skipped: track not found for column" << column << "row=" << row
                   << "trackCount=" << s_tracks.size();
        return;
    }

    // During a manual crossfade, notes which columns this GO starts so that the fade-in can find
    // them. An empty map or a type outside the mask is not noted, though the track is still told
    // to play.
    if (m_manualCrossfadeStart && !map.isEmpty() && isTypeInCrossfadeMask(m_crossFadeMask, track->type())) {
        bool record = true;
        // A light column counts as started when its cue has something active: a key missing from
        // lightCueActive counts as active. With cue keys a and b, {a: false, b: false} records
        // nothing, while {a: false} records the column because of b.
        if (track->type() & kLightKinds) {
            record = false;
            const QVariantMap lc = map.value(QStringLiteral("lightCue")).toMap();
            const QVariantMap lca = map.value(QStringLiteral("lightCueActive")).toMap();
            if (!lc.isEmpty()) {
                if (lca.isEmpty()) {
                    record = true;
                } else {
                    for (auto it = lc.constBegin(); it != lc.constEnd(); ++it) {
                        if (!lca.contains(it.key()) || lca.value(it.key()).toBool()) {
                            record = true;
                            break;
                        }
                    }
                }
            }
            // A linked palette with a non-blank id counts as started even when the cue itself
            // shows nothing active.
            if (!record && map.value(QStringLiteral("lightCueSource")).toString() == QStringLiteral("linkedPalette")
                && !map.value(QStringLiteral("linkedPaletteId")).toString().trimmed().isEmpty())
                record = true;
        }
        if (record)
            m_startedColumns.insert(track->index());
    }
    track->play(map, row);
}

// Stops one cell, or during a manual crossfade notes its column for the fade-out. Requires a
// non-null track.
void Mixer::stopTrackCell(Track *track, int row, int column, double timeout, double delayout, bool manual)
{
    const int type = track->type();
    if (manual && isTypeInCrossfadeMask(MasterTrack::crossFadeType(), type) && (type & (kAudio | kVideo))) {
        m_stoppedColumns.insert(column);
        // A track with this interface is armed instead of stopped, and applyManualCrossfade later
        // drives it with the fader. Other tracks go on to stopClipRow with the given times.
        if (auto *video = dynamic_cast<ManualCrossfadeStopTrack *>(track)) {
            video->armManualCrossfadeStop();
            return;
        }
    }
    track->stopClipRow(row, timeout, delayout);
}

void Mixer::stop(int row, int logicalindexpiste, double timeout, double delayout)
{
    const bool manual = MasterTrack::isManualCrossfadeRunning();
    const int column = logicalindexpiste;
    qCDebug(lcPerf) << "[STOP TRACE] row=" << row << "column=" << column << "timeOut=" << timeout
            << "delayOut=" << delayout << "manualCrossfade=" << (manual ? "true" : "false");

    if (column >= 0 && column < s_tracks.size() && s_tracks.at(column)) {
        const QPointer<Track> track = s_tracks.at(column);
        auto *light = dynamic_cast<TrackLightPlayer *>(track->player().data());
        // A light track that has no clip at this row is not taken as the target; the search below
        // looks for the light tracks that do.
        if (!light || light->hasClipAtRow(row)) {
            stopTrackCell(track, row, column, timeout, delayout, manual);
            return;
        }
    }

    // Stops every light track holding a clip at this row. If column 3 is a light track without row
    // 7 while tracks 5 and 6 have it, both are stopped. Other kinds are not searched.
    int count = 0;
    for (int i = 0; i < s_tracks.size(); ++i) {
        const QPointer<Track> track = s_tracks.at(i);
        if (!track)
            continue;
        auto *light = dynamic_cast<TrackLightPlayer *>(track->player().data());
        if (!light || !light->hasClipAtRow(row))
            continue;
        stopTrackCell(track, row, i, timeout, delayout, manual);
        ++count;
    }
    if (count > 0)
        qCDebug(lcPerf) << "[Mixer::stop] stopped" << count << "track(s) for row" << row;
    else
        qWarning() << "[Mixer::stop] NO TRACK FOUND for column" << column << "row=" << row
                   << "trackCount=" << s_tracks.size() << "!";
}

void Mixer::stopAll()
{
    qCDebug(lcPerf) << "[MIXER] stopAll()";
    // Automation stops with the sound and the picture: its player ends its
    // clips and the recording pass.
    for (const QPointer<Track> &track : std::as_const(s_tracks)) {
        if (track && (track->type() & (kAudio | kVideo | kAutom)))
            track->stopAll(0, 0);
    }
}

// Covers audio and video alone: unlike stopAll, it leaves automation running.
void Mixer::fadeAll(double timeout, double delayout)
{
    qCDebug(lcPerf).noquote()
        << QStringLiteral("[MIXER] fadeAll timeout=%1 delay=%2").arg(shortest(timeout), shortest(delayout));
    for (const QPointer<Track> &track : std::as_const(s_tracks)) {
        if (track && (track->type() & (kAudio | kVideo)))
            track->stopAll(timeout, delayout);
    }
}

void Mixer::pause(bool on)
{
    qCDebug(lcPerf).noquote() << QStringLiteral("[MIXER] pause(%1)").arg(on ? "true" : "false");
    qCDebug(lcPerf).noquote() << QStringLiteral("[PAUSE] Mixer pause %1").arg(on ? "ON" : "OFF");
    for (const QPointer<Track> &track : std::as_const(s_tracks)) {
        if (track && (track->type() & (kAudio | kVideo)))
            track->pause(on);
    }
}

void Mixer::stopToutAudio(double timeout)
{
    qCDebug(lcPerf).noquote() << QStringLiteral("[MIXER] stopToutAudio fade=%1").arg(shortest(timeout));
    for (const QPointer<Track> &track : std::as_const(s_tracks)) {
        if (track && (track->type() & kAudio))
            track->stopAll(timeout, 0);
    }
}

void Mixer::receiveAutom(int column, QString affectation, double value, double minvalue, double maxvalue,
                         double minvaluedest, double maxvaluedest)
{
    if (column <= 0 || column >= s_tracks.size())
        return;
    const QPointer<Track> track = s_tracks.at(column);
    // The type must be exactly 32 here, while stopAll tests it as a bit.
    if (!track || track->type() != 32)
        return;
    emit set_control_autom(affectation, value, 3, minvalue, maxvalue, minvaluedest, maxvaluedest);
}

void Mixer::audioMasterChanged(double val)
{
    // The new level is stored before the strips refresh, so that a refresh can already read it.
    PlayerAudio::setAudioMasterLevel(val);
    for (const QPointer<Track> &track : std::as_const(s_tracks)) {
        if (track)
            track->refreshParameter();
    }
}

void Mixer::lightMasterChanged(double)
{
    for (const QPointer<Track> &track : std::as_const(s_tracks)) {
        if (track)
            track->refreshParameter();
    }
}

// Starts a stroke: resets the crossfade state, then either takes over fades already running or
// sends a GO.
void Mixer::setGoWithoutFade()
{
    const int mask = MasterTrack::crossFadeType();
    const bool running = MasterTrack::isManualCrossfadeRunning();
    // Must be read before any fade is stopped, since stopFadesInMask would make the answer false.
    const bool takeOver = running && anyFadingTrackInMask(mask);
    m_startedColumns.clear();
    m_stoppedColumns.clear();
    // Set before the signal below, because play() reads both this flag and the mask to decide
    // which columns to record.
    m_manualCrossfadeStart = running;
    m_crossFadeMask = mask;

    // A stroke reads each outgoing clip's level once, at its first fader
    // move, and keeps it to the end.
    for (const QPointer<Track> &track : std::as_const(s_tracks)) {
        if (track && isTypeInCrossfadeMask(mask, track->type()))
            track->forgetFadeOutStartLevel();
    }

    auto stopFadesInMask = [mask] {
        for (const QPointer<Track> &track : std::as_const(s_tracks)) {
            if (track && isTypeInCrossfadeMask(mask, track->type()) && track->isAutomaticFadeRunning())
                track->stopAutomatiqueFade();
        }
    };

    // Taking over halts the running fades and returns: no GO is emitted and the request number
    // does not advance.
    if (takeOver) {
        stopFadesInMask();
        if (debugManualCrossfade())
            qCDebug(lcPerf) << "[ManualCrossfade] taking over active fades, GO skipped";
        return;
    }
    if (debugManualCrossfade())
        qCDebug(lcPerf) << "[ManualCrossfade] new upward stroke -> GO"
                        << "manualCrossfadeStart=" << (running ? "true" : "false") << "crossFadeMask=" << mask;
    // The light engine is prepared here just when light is in the mask and no manual crossfade is
    // running.
    if ((mask & kLightKinds) && !running) {
        if (TrackLightEngine *engine = TrackLightEngine::instance()) {
            engine->prepareGo();
            engine->resetManualCrossfade();
        }
    }
    stopFadesInMask();
    ++s_goRequestId;
    qCDebug(lcPerf) << "[GO TRACE] requestId=" << s_goRequestId << "source=Mixer::setGoWithoutFade"
            << "mask=" << mask << "manualCrossfadeStart=" << (running ? "true" : "false");
    emit goWithoutFade(mask);
}

// Lists the audio and video strips a fader move must drive; light strips in the mask are left out.
// Incoming strips are those recorded by play. Outgoing ones are those recorded by stop, plus
// strips whose audio player is still sounding on its current channel.
QList<ManualCrossfadeEntry> Mixer::collectManualCrossfadeEntries(int mask, bool outgoing) const
{
    QList<ManualCrossfadeEntry> entries;
    for (int i = 0; i < s_tracks.size(); ++i) {
        const QPointer<Track> track = s_tracks.at(i);
        if (!track || !isTypeInCrossfadeMask(mask, track->type()))
            continue;
        const int type = track->type();
        int kind = -1;
        if (type & kAudio)
            kind = 0;
        else if (type & kVideo)
            kind = 1;
        else
            continue;
        const int index = track->index();
        bool taken = false;
        if (!outgoing) {
            taken = m_startedColumns.contains(index);
        } else {
            taken = m_stoppedColumns.contains(index);
            if (!taken) {
                auto *audio = qobject_cast<PlayerAudio *>(track->player().data());
                taken = audio && audio->isCurrentChannelPlaying();
            }
        }
        if (taken)
            entries.append(ManualCrossfadeEntry{kind, index, type});
    }
    return entries;
}

void Mixer::applyManualCrossfade(const QList<ManualCrossfadeEntry> &entries, double value, bool outgoing)
{
    for (const ManualCrossfadeEntry &entry : entries) {
        const QPointer<Track> track = trackAt(entry.logicalIndex);
        if (!track)
            continue;
        // An automatic fade still running would compete with the fader for the same level, so it
        // ends first.
        if (track->isAutomaticFadeRunning())
            track->stopAutomatiqueFade();
        if (outgoing) {
            auto *video = dynamic_cast<ManualCrossfadeStopTrack *>(track.data());
            // An armed strip takes the fader value as it comes and skips the ordinary fade-out.
            if (video && video->isManualCrossfadeStopActive()) {
                video->setManualCrossfadeProgress(value);
                continue;
            }
            // Limits the value to 0..1: 1.3 becomes 1.0 and -0.2 becomes 0.0. Testing value > 0
            // first also turns NaN into 0.0.
            const double clamped = value > 0 ? std::min(value, 1.0) : 0.0;
            track->resetFadeOutStartLevel();
            track->manualFadeOut(clamped);
        } else {
            track->manualFadeIn(value);
        }
    }
}

// Rebuilds mask and entries at each move, so a clip started or stopped in mid-stroke is included
// from the next move on.
void Mixer::setManualFade(double val, bool outgoing)
{
    const int mask = MasterTrack::crossFadeType();
    const QList<ManualCrossfadeEntry> entries = collectManualCrossfadeEntries(mask, outgoing);
    if (debugManualCrossfade()) {
        // throttleAllows comes last in the condition because it stores the time when it passes;
        // tested earlier, it would use up the interval without a message being written.
        if ((mask & kAudio) && countEntriesOfKind(entries, 0) == 0
            && throttleAllows(QStringLiteral("manual_audio_no_entries"), 2000))
            qCDebug(lcPerf) << "[ManualCrossfadeAudio] skipped: no audio entries";
        if ((mask & kVideo) && countEntriesOfKind(entries, 1) == 0
            && throttleAllows(QStringLiteral("manual_video_no_entries"), 2000))
            qCDebug(lcPerf) << "[ManualCrossfadeVideo] skipped: no video entries";
    }
    applyManualCrossfade(entries, val, outgoing);
}

void Mixer::setManualFadeIn(double val)
{
    setManualFade(val, false);
}

void Mixer::setManualFadeOut(double val)
{
    setManualFade(val, true);
}
