/*
 * Keeps a list of played cues, recorded live or typed in, and can export it or play it back. While
 * recording, a cue start appends an entry and opens a record for its clip; a stop, an end, a new
 * clip in the same column or the end of the recording closes it with its times. Replay turns the
 * entries into a time-ordered list of play and stop actions, which a single-shot timer works
 * through by clicking the clips. Recording and replay exclude each other, and both count time from
 * their own start on the monotonic clock. Loading a show drops all this running state.
 */
#include "windows/runningorder/ConduiteDeclarationDock.h"

#include "audio/PlayerAudio.h"
#include "base/Logging.h"
#include "core/OrvWidget.h"
#include "core/Utility.h"
#include "core/WindowDialogs.h"
#include "cues/Clip.h"
#include "cues/TableauCue.h"
#include "tracks/Mixer.h"
#include "tracks/Track.h"
#include "windows/runningorder/ConduiteDeclarationModel.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The dock's texts are looked up in its context but have no catalogue
// entries: they show as written (French) in every language. Passing them
// through this function keeps them out of the extracted catalogues.
QString dockText(const char *source)
{
    // Qt returns the source text when it finds no translation, which is what makes the French text
    // show.
    return QCoreApplication::translate("ConduiteDeclarationDock", source);
}

// A show time: "[h:]m:s[.fff]" as written, and plain seconds as the manual
// entry takes them. Anything unreadable, or beyond the show time limit, is 0.
qint64 parseTimecodeMs(const QString &text)
{
    return parseDurationText(text);
}

// Seconds of a clip or a player as milliseconds within the duration limit;
// 0 for a time that is not a number.
qint64 roundedMs(double seconds)
{
    // Rounds to the nearest millisecond: 12.3456 s gives 12346. The finite check has to come
    // before the cast, because converting a NaN to an integer is undefined; an infinite time gives
    // 0 as well.
    const double ms = std::round(seconds * 1000.0);
    if (!std::isfinite(ms))
        return 0;
    return qint64(std::clamp(ms, -double(kMaxShowTimeMs), double(kMaxShowTimeMs)));
}

// Gives for example "row=3 column=1". findClipForEntry reads this text back to find the clip, so
// the format and the pattern there have to change together.
QString cellComment(int row, int column)
{
    return QStringLiteral("row=%1 column=%2").arg(row).arg(column);
}

// These words are stored in the entries and exported, so they are data and stay untranslated.
// findClipForEntry compares with "stop". The match is on exact values: a type that combines
// several flags gives "autre".
QString entryTypeName(int type)
{
    switch (type) {
    case Utility::Stop: return QStringLiteral("stop");
    case Utility::Audio: return QStringLiteral("audio");
    case Utility::Light:
    case Utility::LightFx: return QStringLiteral("lumiere");
    case Utility::Video: return QStringLiteral("video");
    default: return QStringLiteral("autre");
    }
}

// The length of the media that an audio or video player is playing for that
// cue-table row; 0 when none plays it.
qint64 playingMediaLengthMs(int row)
{
    const int count = Mixer::trackCount();
    for (int i = 0; i < count; ++i) {
        // Held guarded while its player is examined; an empty slot or a player of another kind is
        // skipped.
        const QPointer<Track> track = Mixer::trackAt(i);
        if (!track)
            continue;
        auto *player = qobject_cast<PlayerAudio *>(track->player().data());
        if (!player)
            continue;
        // A player has two channels, and either may hold the row's clip. A channel has to be
        // active as well, since it may still name a row it no longer plays.
        const bool plays = (player->isChannelActive(0) && player->clipRowOfChannel(0) == row)
                           || (player->isChannelActive(1) && player->clipRowOfChannel(1) == row);
        if (!plays)
            continue;
        const double seconds = player->lengthSeconds();
        // A player that reports no length yet does not end the search; another track may know it.
        if (seconds > 0)
            return roundedMs(seconds);
    }
    return 0;
}

QString trimmedText(const QVariantHash &payload, const char *key)
{
    return payload.value(QLatin1String(key)).toString().trimmed();
}

// Makes the entry for a cue that starts now. The clip's own data comes first and the payload, its
// show-file form, fills the gaps; with a null clip the payload is the sole source. nowMs is the
// time since the recording began and becomes the start timecode, while localNow is the wall-clock
// date. The used duration stays 0 and no end is set, as finalizeEntry does that later.
ConduiteDeclarationEntry buildEntryFromPlayback(Clip *clip, const QVariantHash &payload, int row, qint64 nowMs,
                                                const QDateTime &localNow)
{
    const QString clipPath = clip ? clip->absoluteFilepath() : QString();
    const QString payloadPath = payload.value(QStringLiteral("filepath")).toString();
    const QString mediaPath = clipPath.isEmpty() ? payloadPath : clipPath;

    ConduiteDeclarationEntry entry;
    entry.triggeredAt = localNow;
    const QString clipName = clip ? clip->name().trimmed() : QString();
    // The first name that is not blank wins: the clip's name, the payload's name, then the file
    // name without its last suffix. "act1.rain.wav" gives "act1.rain".
    if (!clipName.isEmpty())
        entry.cueName = clipName;
    else if (!trimmedText(payload, "name").isEmpty())
        entry.cueName = trimmedText(payload, "name");
    else if (!clipPath.isEmpty())
        entry.cueName = QFileInfo(clipPath).completeBaseName();
    else if (!payloadPath.isEmpty())
        entry.cueName = QFileInfo(payloadPath).completeBaseName();
    else
        entry.cueName = QStringLiteral("Sans nom");
    entry.type = entryTypeName(clip ? clip->type() : payload.value(QStringLiteral("type")).toInt());
    entry.title = trimmedText(payload, "title");
    if (entry.title.isEmpty())
        entry.title = entry.cueName;
    entry.author = trimmedText(payload, "author");
    entry.composer = trimmedText(payload, "composer");
    entry.performer = trimmedText(payload, "performer");
    entry.publisher = trimmedText(payload, "publisher");

    // Only the points of an audio or video clip measure its media, and only
    // once they are known: the other kinds, and a media clip never measured,
    // hold placeholder points (an end of 5000 s). A cue with no length takes
    // its used duration when it ends.
    const int kind = clip ? clip->type() : payload.value(QStringLiteral("type")).toInt();
    // Type is treated as a set of flags here, so one audio or video bit is enough. A payload
    // without a type reads as 0 and counts as media, which lets its points or a playing track
    // supply the length.
    const bool mediaKind = (!clip && kind == 0) || (kind & (Utility::Audio | Utility::Video));
    qint64 total = 0;
    if (clip) {
        // A negative endMs marks a clip that was never measured, so its points are passed over.
        // With points 2.5 and 10 the total is 7500 ms. If the points are no use, the clip's stated
        // length is taken instead.
        if (mediaKind && clip->endMs() >= 0 && clip->end() - clip->start() > 0)
            total = roundedMs(clip->end() - clip->start());
        else if (clip->lenght() > 0)
            total = roundedMs(clip->lenght());
    } else {
        // Missing keys read as 0, so absent points fail the start < end test and the length is
        // tried next.
        const double start = payload.value(QStringLiteral("startpoint")).toDouble();
        const double end = payload.value(QStringLiteral("endpoint")).toDouble();
        const double length = payload.value(QStringLiteral("lenght")).toDouble();
        if (mediaKind && start < end)
            total = roundedMs(end - start);
        else if (length > 0)
            total = roundedMs(length);
    }
    // Another column's media may play on the same row.
    if (total < 1 && mediaKind)
        total = playingMediaLengthMs(row);
    entry.totalDurationMs = total;
    entry.usedDurationMs = 0;
    entry.timecodeStart = formatDurationMs(nowMs);

    // A path counts only when the file exists on this machine. The identifier is then its bare
    // file name, which findClipForEntry can match even if the folder changes.
    const QFileInfo media(mediaPath);
    if (!mediaPath.isEmpty() && media.isFile()) {
        entry.source = QStringLiteral("fichier local");
        entry.identifier = media.fileName();
    } else {
        // The first key with text wins, so the order is the priority. When none has any, the
        // identifier stays empty and replay falls back to the cue name.
        for (const char *key : {"isrc", "iswc", "uri", "identifier"}) {
            entry.identifier = trimmedText(payload, key);
            if (!entry.identifier.isEmpty())
                break;
        }
        entry.source = trimmedText(payload, "source");
    }
    if (entry.source.trimmed().isEmpty())
        entry.source = QStringLiteral("autre");
    return entry;
}

QString defaultExportFolder()
{
    // An empty answer means the platform names no such folder; the home folder is used then.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::homePath() : documents;
}

QString defaultExportBaseName(const QDateTime &localNow)
{
    // Year first and fixed widths, so the files sort by time, and no character that a file system
    // would refuse.
    return QStringLiteral("conduite_declaration_%1").arg(localNow.toString(QStringLiteral("yyyyMMdd_HHmmss")));
}

// The manual entry form; a default entry (unset date) when cancelled.
ConduiteDeclarationEntry runManualEntryDialog(QWidget *dock, QWidget *preferredParent, const QDateTime &localNow)
{
    // The dialog lives on the stack and owns its fields, so they have to be read before this
    // function returns.
    QDialog dialog(preferredParent ? preferredParent : dock);
    dialog.setWindowTitle(dockText("Ajouter une entrée manuelle"));
    auto *form = new QFormLayout(&dialog);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);

    auto *when = new QDateTimeEdit(localNow, &dialog);
    when->setCalendarPopup(true);
    when->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    auto lineEdit = [&dialog](const QString &placeholder = QString()) {
        auto *edit = new QLineEdit(&dialog);
        edit->setPlaceholderText(placeholder);
        return edit;
    };
    auto combo = [&dialog](const QStringList &items) {
        auto *box = new QComboBox(&dialog);
        // The listed words are suggestions: any text may be typed, for the type as well as the
        // source.
        box->setEditable(true);
        box->addItems(items);
        box->setCurrentIndex(0);
        return box;
    };
    const QString durationHint = dockText("hh:mm:ss.mmm ou secondes");
    QLineEdit *cue = lineEdit();
    QComboBox *type = combo({QStringLiteral("audio"), QStringLiteral("video"), QStringLiteral("lumiere"),
                             QStringLiteral("autre")});
    QLineEdit *title = lineEdit();
    QLineEdit *author = lineEdit();
    QLineEdit *composer = lineEdit();
    QLineEdit *performer = lineEdit();
    QLineEdit *publisher = lineEdit();
    QLineEdit *total = lineEdit(durationHint);
    QLineEdit *used = lineEdit(durationHint);
    QLineEdit *timecodeStart = lineEdit();
    QLineEdit *timecodeEnd = lineEdit();
    QComboBox *source = combo({QStringLiteral("fichier local"), QStringLiteral("Deezer"),
                               QStringLiteral("Spotify"), QStringLiteral("autre")});
    QLineEdit *identifier = lineEdit();
    auto *comment = new QPlainTextEdit(&dialog);
    comment->setMinimumHeight(90);

    form->addRow(dockText("Date et heure"), when);
    form->addRow(dockText("Cue"), cue);
    form->addRow(dockText("Type"), type);
    form->addRow(dockText("Titre"), title);
    form->addRow(dockText("Auteur"), author);
    form->addRow(dockText("Compositeur"), composer);
    form->addRow(dockText("Interprete"), performer);
    form->addRow(dockText("Editeur"), publisher);
    form->addRow(dockText("Duree totale"), total);
    form->addRow(dockText("Duree utilisee"), used);
    form->addRow(dockText("Timecode debut"), timecodeStart);
    form->addRow(dockText("Timecode fin"), timecodeEnd);
    form->addRow(dockText("Source"), source);
    form->addRow(dockText("Identifiant"), identifier);
    form->addRow(dockText("Commentaire"), comment);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    form->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

    // The default entry has an invalid date, which addManualEntry takes as the sign of a cancel.
    if (WindowDialogs::exec(&dialog) != QDialog::Accepted)
        return {};

    ConduiteDeclarationEntry entry;
    entry.triggeredAt = when->dateTime();
    entry.cueName = cue->text().trimmed();
    entry.type = type->currentText().trimmed();
    entry.title = title->text().trimmed();
    entry.author = author->text().trimmed();
    entry.composer = composer->text().trimmed();
    entry.performer = performer->text().trimmed();
    entry.publisher = publisher->text().trimmed();
    // An unreadable duration is 0, and so is one beyond the limit.
    const auto duration = [](const QLineEdit *field, const char *name) {
        bool beyond = false;
        const qint64 ms = parseDurationText(field->text(), nullptr, &beyond);
        if (beyond)
            qCWarning(lcUi) << "[ConduiteDeclarationDock] manual entry duration beyond the limit, read as 0"
                            << "field=" << name << "text=" << field->text().left(64);
        return ms;
    };
    entry.totalDurationMs = duration(total, "Duree totale");
    entry.usedDurationMs = duration(used, "Duree utilisee");
    // Timecodes are kept as typed, unlike the durations. They are parsed when a replay is built,
    // where an unreadable one counts as 0.
    entry.timecodeStart = timecodeStart->text().trimmed();
    entry.timecodeEnd = timecodeEnd->text().trimmed();
    entry.source = source->currentText().trimmed();
    entry.identifier = identifier->text().trimmed();
    entry.comment = comment->toPlainText().trimmed();
    return entry;
}

} // namespace

ConduiteDeclarationClock::~ConduiteDeclarationClock() = default;

// Wall-clock time, used for the dates of entries and for file names. It can jump when the system
// clock is set, so elapsed time comes from monotonicMs.
QDateTime ConduiteDeclarationClock::localNow() const
{
    return QDateTime::currentDateTime();
}

qint64 ConduiteDeclarationClock::monotonicMs() const
{
    // Starts on the first call and runs for the life of the process. The value has no meaning
    // alone; callers subtract two readings. The lambda is there because start() does not return
    // the timer.
    static QElapsedTimer timer = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return timer.elapsed();
}

ConduiteDeclarationClock *ConduiteDeclarationClock::system()
{
    // One shared instance, owned by the program: callers must not delete it.
    static ConduiteDeclarationClock clock;
    return &clock;
}

ConduiteDeclarationDock::ConduiteDeclarationDock(QWidget *parent)
    : OrvDockWidget(parent)
    , m_mainWindow(parent)
{
    qRegisterMetaType<ConduiteDeclarationEntry>("ConduiteDeclarationEntry");
    // The name is also what QMainWindow uses to save and restore the dock's place, so a change
    // would lose stored layouts.
    setObjectName(QStringLiteral("conduiteDeclarationDockWidget"));
    setWindowTitle(dockText("Conduite Declaration"));
    setAccessibleName(QStringLiteral("conduiteDeclarationDock"));
    setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea | Qt::BottomDockWidgetArea);
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable
                | QDockWidget::DockWidgetFloatable);

    // Made before setClock, which passes the clock on to the model only when there is one.
    m_model = new ConduiteDeclarationModel(this);
    setClock(nullptr);

    m_content = new OrvWidget(this);
    // load uses this name as the key of the content's section in the show file.
    m_content->setObjectName(QStringLiteral("conduiteDeclarationWidget"));
    auto *layout = new QVBoxLayout(m_content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto *buttons = new QHBoxLayout();
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(6);
    // Adds each button to the row as it is made, so the order of the calls below is the order on
    // screen.
    auto button = [this, buttons](const char *text) {
        auto *made = new QPushButton(dockText(text), m_content);
        buttons->addWidget(made);
        return made;
    };
    m_startRecordingButton = button("Démarrer enregistrement conduite");
    m_stopRecordingButton = button("Arrêter enregistrement conduite");
    m_manualEntryButton = button("Ajouter entrée manuelle");
    m_removeButton = button("Supprimer entrée");
    m_exportCsvButton = button("Export CSV");
    m_exportJsonButton = button("Export JSON");
    m_playConduiteButton = button("Jouer conduite");
    m_stopConduiteButton = button("Stop conduite");
    buttons->addStretch(1);
    layout->addLayout(buttons);
    m_statusLabel = new QLabel(dockText("En attente"), m_content);
    layout->addWidget(m_statusLabel);

    m_table = new QTableView(m_content);
    // setModel also creates the selection model that is connected further down, so it has to come
    // first.
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The view has to show the entries in model order: replay highlights an entry by its index in
    // the list, and new entries are expected at the end.
    m_table->setSortingEnabled(false);
    m_table->setAlternatingRowColors(true);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_table->verticalHeader()->setVisible(true);
    m_table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                             | QAbstractItemView::EditKeyPressed);
    layout->addWidget(m_table, 1);

    setContent(m_content);

    connect(m_startRecordingButton, &QPushButton::clicked, this, &ConduiteDeclarationDock::startRecording);
    connect(m_stopRecordingButton, &QPushButton::clicked, this, &ConduiteDeclarationDock::stopRecording);
    connect(m_manualEntryButton, &QPushButton::clicked, this, &ConduiteDeclarationDock::addManualEntry);
    connect(m_removeButton, &QPushButton::clicked, this, &ConduiteDeclarationDock::removeSelectedEntry);
    connect(m_exportCsvButton, &QPushButton::clicked, this, &ConduiteDeclarationDock::exportCsv);
    connect(m_exportJsonButton, &QPushButton::clicked, this, &ConduiteDeclarationDock::exportJson);
    connect(m_playConduiteButton, &QPushButton::clicked, this, &ConduiteDeclarationDock::playConduite);
    connect(m_stopConduiteButton, &QPushButton::clicked, this, &ConduiteDeclarationDock::stopConduite);
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ConduiteDeclarationDock::updateUiState);
    // Single-shot because each tick works out the wait until the next action and starts the timer
    // again itself.
    m_replayTimer = new QTimer(this);
    m_replayTimer->setSingleShot(true);
    connect(m_replayTimer, &QTimer::timeout, this, &ConduiteDeclarationDock::processReplayTick);
    // Sets the buttons for an empty, idle dock and replaces the label's first text with one that
    // has the count.
    updateUiState();
}

ConduiteDeclarationDock::~ConduiteDeclarationDock() = default;

ConduiteDeclarationModel *ConduiteDeclarationDock::model() const
{
    return m_model.data();
}

// Null selects the system clock. The model gets a function rather than the pointer, so it asks for
// the clock in force at each call; "this->" is needed because the parameter hides the method.
void ConduiteDeclarationDock::setClock(ConduiteDeclarationClock *clock)
{
    m_clock = clock;
    if (m_model)
        m_model->setClock([this] { return this->clock().localNow(); });
}

const ConduiteDeclarationClock &ConduiteDeclarationDock::clock() const
{
    return m_clock ? *m_clock : *ConduiteDeclarationClock::system();
}

qint64 ConduiteDeclarationDock::recordingTimeMs() const
{
    // A negative start means that no recording has begun yet, and the time is then 0. With a start
    // at 40000 and the clock at 52500 it gives 12500.
    return m_recordingStartMs < 0 ? 0 : clock().monotonicMs() - m_recordingStartMs;
}

QString ConduiteDeclarationDock::load(const QJsonObject &object)
{
    // The content keeps no state of its own: a show saved before it existed
    // has no section for it, and loses nothing by that.
    QJsonObject withContent = object;
    if (m_content && !withContent.contains(m_content->objectName()))
        withContent.insert(m_content->objectName(), QJsonObject());
    // The base class returns its problems as text. The entries' own problems are added to it, one
    // per line, and the whole goes back to the caller.
    QString result = OrvDockWidget::load(withContent);
    const QString key = QStringLiteral("conduiteDeclarationEntries");
    if (object.contains(key)) {
        const QJsonValue value = object.value(key);
        const QJsonArray entries = value.toArray();
        qCDebug(lcUi) << "[ConduiteDeclarationDock] restoring entries"
                      << "count=" << entries.size();
        QStringList problems;
        if (!value.isArray())
            problems << QCoreApplication::translate("ConduiteDeclarationEntry",
                                                    "The running order is not a list: it is left empty");
        // A value that is not an array gives an empty list here, so the old entries do not survive
        // a damaged section.
        m_model->loadJsonArray(entries, &problems);
        for (const QString &problem : std::as_const(problems))
            result += problem + QStringLiteral("\r\n");
        selectLastEntry();
    } else {
        // A show without entries must not keep those of the show before it.
        m_model->clear();
    }
    // Last, so that no open record or scheduled action still refers to the replaced entries. The
    // saved recording and replaying flags are not read: a loaded show starts idle.
    resetToIdle();
    return result;
}

QString ConduiteDeclarationDock::save(QJsonObject &object)
{
    const QString result = OrvDockWidget::save(object);
    object.insert(QStringLiteral("conduiteDeclarationEntries"), m_model->toJsonArray());
    object.insert(QStringLiteral("conduiteDeclarationRecording"), m_recording);
    object.insert(QStringLiteral("conduiteDeclarationReplaying"), m_replaying);
    qCDebug(lcUi) << "[ConduiteDeclarationDock] saving entries"
                  << "count=" << m_model->rowCount() << "recording=" << m_recording
                  << "replaying=" << m_replaying;
    return result;
}

// Drops all running state at once. Unlike stopConduite it clicks no clip, and unlike stopRecording
// it gives no end to open entries.
void ConduiteDeclarationDock::resetToIdle()
{
    m_recording = false;
    m_replaying = false;
    m_replayTimer->stop();
    m_replaySchedule.clear();
    m_replayActiveClips.clear();
    m_openEntries.clear();
    m_activeClipByColumn.clear();
    updateUiState();
}

// Appends a finished entry whether or not a recording runs; the manual form uses it. Blank fields
// get defaults so that each entry has a date, a name, a type and a source. No record is opened, so
// its times stay as given.
void ConduiteDeclarationDock::recordCueEvent(const ConduiteDeclarationEntry &entry)
{
    ConduiteDeclarationEntry copy = entry;
    if (!copy.triggeredAt.isValid())
        copy.triggeredAt = clock().localNow();
    if (copy.cueName.trimmed().isEmpty())
        copy.cueName = dockText("Sans nom");
    if (copy.type.trimmed().isEmpty())
        copy.type = QStringLiteral("autre");
    if (copy.source.trimmed().isEmpty())
        copy.source = QStringLiteral("autre");
    qCDebug(lcUi) << "[ConduiteDeclarationDock] recordCueEvent"
                  << "cue=" << copy.cueName << "type=" << copy.type << "title=" << copy.title
                  << "triggeredAt=" << copy.triggeredAt.toString(Qt::ISODateWithMs);
    m_model->appendEntry(copy);
    selectLastEntry();
    updateUiState();
}

// Records a cue start while recording is on. One time reading serves both the end of the clip it
// replaces and the start of the new one, so the two entries meet without a gap: a clip opened at
// 1000 and replaced at 5000 ends at 5000 with 4000 ms used.
void ConduiteDeclarationDock::recordCueEvent(Clip *clip, int row, int column)
{
    const qint64 now = recordingTimeMs();
    qCDebug(lcUi) << "[ConduiteDeclarationDock] recordCueEvent from clip"
                  << "clip=" << static_cast<QObject *>(clip) << "row=" << row << "column=" << column
                  << "recording=" << m_recording << "elapsedMs=" << now;
    if (!m_recording) {
        qCDebug(lcUi) << "[ConduiteDeclarationDock] playback event ignored because recording is disabled"
                      << "row=" << row << "column=" << column;
        return;
    }
    // The clip's show-file form is what the entry reads besides the clip.
    QVariantHash payload;
    if (clip) {
        QJsonObject object;
        clip->save(object);
        payload = object.toVariantHash();
    }
    // A column has one current clip, so a different one starting there ends it. This has to happen
    // before the map below is given the new clip.
    Clip *previous = m_activeClipByColumn.value(column, nullptr);
    if (previous && previous != clip)
        finalizeEntry(previous, now, QStringLiteral("replaced"));

    ConduiteDeclarationEntry entry = buildEntryFromPlayback(clip, payload, row, now, clock().localNow());
    entry.timecodeEnd.clear();
    // The cell goes into the comment, where replay looks for it first.
    entry.comment = cellComment(row, column);
    m_model->appendEntry(entry);
    const int modelRow = m_model->rowCount() - 1;

    OpenPlaybackRecord record;
    record.row = row;
    record.column = column;
    // A persistent index follows its row when rows above are removed, and turns invalid when the
    // row itself goes. A plain row number would end up on the wrong entry.
    record.entryIndex = QPersistentModelIndex(m_model->index(modelRow, 0));
    record.startMs = now;
    // Read back from the model, so the copy that finalizeEntry completes is the entry as the model
    // holds it.
    record.entry = m_model->entryAt(modelRow);
    m_openEntries.insert(clip, record);
    m_activeClipByColumn.insert(column, clip);
    selectLastEntry();
    updateUiState();
}

// Records a start when there is no clip object. Without a clip there is nothing to match a later
// stop or end, so no record is opened and the entry keeps a used duration of 0. Replay then relies
// on its total duration for the stop time.
void ConduiteDeclarationDock::recordCueEvent(const QVariantHash &payload, int row, int column)
{
    qCDebug(lcUi) << "[ConduiteDeclarationDock] recordCueEvent from table"
                  << "row=" << row << "column=" << column << "recording=" << m_recording;
    if (!m_recording) {
        qCDebug(lcUi) << "[ConduiteDeclarationDock] playback event ignored because recording is disabled"
                      << "row=" << row << "column=" << column;
        return;
    }
    const qint64 now = recordingTimeMs();
    ConduiteDeclarationEntry entry = buildEntryFromPlayback(nullptr, payload, row, now, clock().localNow());
    entry.timecodeEnd.clear();
    entry.comment = cellComment(row, column);
    m_model->appendEntry(entry);
    qCDebug(lcUi) << "[ConduiteDeclarationDock] fallback playback start recorded"
                  << "cue=" << entry.cueName << "start=" << entry.timecodeStart
                  << "totalMs=" << entry.totalDurationMs;
    selectLastEntry();
    updateUiState();
}

// Closes the entry at the moment of the call; timeOut and delayOut do not extend it.
void ConduiteDeclarationDock::recordCueStop(Clip *clip, int row, int column, double timeOut, double delayOut)
{
    Q_UNUSED(timeOut);
    Q_UNUSED(delayOut);
    if (m_recording && clip) {
        const qint64 now = recordingTimeMs();
        finalizeEntry(clip, now, QStringLiteral("stop"));
        qCDebug(lcUi) << "[ConduiteDeclarationDock] playback stop recorded"
                      << "clip=" << static_cast<QObject *>(clip) << "row=" << row << "column=" << column
                      << "elapsedMs=" << now;
        return;
    }
    qCDebug(lcUi) << "[ConduiteDeclarationDock] stop ignored"
                  << "recording=" << m_recording << "clip=" << static_cast<QObject *>(clip);
}

// Works like recordCueStop for a clip that ends by itself. When both are reported for one clip,
// the first closes the entry and the second finds no open record.
void ConduiteDeclarationDock::recordCueEnd(Clip *clip, int row, int column)
{
    if (m_recording && clip) {
        const qint64 now = recordingTimeMs();
        finalizeEntry(clip, now, QStringLiteral("ended"));
        qCDebug(lcUi) << "[ConduiteDeclarationDock] playback end recorded"
                      << "clip=" << static_cast<QObject *>(clip) << "row=" << row << "column=" << column
                      << "elapsedMs=" << now;
        return;
    }
    qCDebug(lcUi) << "[ConduiteDeclarationDock] end ignored"
                  << "recording=" << m_recording << "clip=" << static_cast<QObject *>(clip);
}

// Closes the open entry of a clip and writes its end to the model. The clip serves as a key and
// the reason goes to the log. A clip without an open record is ignored, so repeated calls do no
// harm.
void ConduiteDeclarationDock::finalizeEntry(Clip *clip, qint64 nowMs, const QString &reason)
{
    const auto found = m_openEntries.find(clip);
    if (found == m_openEntries.end()) {
        qCDebug(lcUi) << "[ConduiteDeclarationDock] finalize ignored, clip not active"
                      << "reason=" << reason << "clip=" << static_cast<QObject *>(clip);
        return;
    }
    // Copied because erasing the record makes the iterator invalid.
    OpenPlaybackRecord record = found.value();
    m_openEntries.erase(found);
    // The column is released only if it still belongs to this clip; another one may have taken it
    // over since.
    if (m_activeClipByColumn.value(record.column, nullptr) == clip)
        m_activeClipByColumn.remove(record.column);

    ConduiteDeclarationEntry &entry = record.entry;
    // With a start at 2000 and an end at 9500 the used time is 7500 ms and the end timecode stands
    // for 9500. The floor at 0 keeps the duration from going negative.
    entry.usedDurationMs = std::max<qint64>(0, nowMs - record.startMs);
    entry.timecodeEnd = formatDurationMs(nowMs);
    // For a cue with no known length, such as a light cue, the time it ran becomes its total.
    if (entry.totalDurationMs < 1)
        entry.totalDurationMs = entry.usedDurationMs;
    if (entry.comment.trimmed().isEmpty())
        entry.comment = cellComment(record.row, record.column);
    // An entry removed since it was opened gets no end.
    if (!record.entryIndex.isValid())
        return;
    if (m_model->updateEntry(record.entryIndex.row(), entry)) {
        qCDebug(lcUi) << "[ConduiteDeclarationDock] playback entry finalized"
                      << "reason=" << reason << "row=" << record.row << "column=" << record.column
                      << "cue=" << entry.cueName << "start=" << entry.timecodeStart
                      << "end=" << entry.timecodeEnd << "usedMs=" << entry.usedDurationMs;
    }
}

void ConduiteDeclarationDock::finalizeOpenEntries()
{
    if (!m_recording)
        return;
    const qint64 now = recordingTimeMs();
    // A copy of the keys, since finalizeEntry erases from the map during the loop. All these
    // entries share one end time.
    const QList<Clip *> clips = m_openEntries.keys();
    for (Clip *clip : clips)
        finalizeEntry(clip, now, QStringLiteral("recording stopped"));
}

void ConduiteDeclarationDock::startRecording()
{
    // Done while m_recording is still false, so a stop reported by one of the replayed clips is
    // not recorded.
    if (m_replaying)
        stopConduite();
    m_recording = true;
    // Entries already in the list stay, and new ones follow them with times counted from 0 again.
    // Records left open by an earlier recording are dropped, because their start belongs to the
    // old count.
    m_openEntries.clear();
    m_activeClipByColumn.clear();
    m_recordingStartMs = clock().monotonicMs();
    qCDebug(lcUi) << "[ConduiteDeclarationDock] recording started";
    updateUiState();
}

void ConduiteDeclarationDock::stopRecording()
{
    // Has to come before the flag is cleared: finalizeOpenEntries does nothing once m_recording is
    // false.
    finalizeOpenEntries();
    m_recording = false;
    m_openEntries.clear();
    m_activeClipByColumn.clear();
    qCDebug(lcUi) << "[ConduiteDeclarationDock] recording stopped";
    updateUiState();
}

void ConduiteDeclarationDock::addManualEntry()
{
    QWidget *parent = m_content ? static_cast<QWidget *>(m_content.data()) : this;
    const ConduiteDeclarationEntry entry = runManualEntryDialog(this, parent, clock().localNow());
    // The date is invalid when the form was cancelled.
    if (entry.triggeredAt.isValid())
        recordCueEvent(entry);
}

void ConduiteDeclarationDock::removeSelectedEntry()
{
    if (!m_table || !m_table->selectionModel())
        return;
    // Gives one index per fully selected row, which the table's row selection ensures.
    const QModelIndexList selected = m_table->selectionModel()->selectedRows(0);
    if (selected.isEmpty())
        return;
    QList<int> rows;
    for (const QModelIndex &index : selected)
        rows << index.row();
    // From the bottom up, because a removal shifts the rows below it. With rows 1 and 3 selected,
    // removing 1 first would turn 3 into 2 and delete the wrong entry.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int row : rows) {
        qCDebug(lcUi) << "[ConduiteDeclarationDock] removing row" << row;
        m_model->removeEntry(row);
    }
    updateUiState();
}

void ConduiteDeclarationDock::exportCsv()
{
    exportTo(true);
}

void ConduiteDeclarationDock::exportJson()
{
    exportTo(false);
}

// Shared path of both exports. It proposes a dated name in the documents folder, asks for the
// file, lets the model write it, and shows a warning if that fails. Success goes to the log alone.
void ConduiteDeclarationDock::exportTo(bool csv)
{
    const QString caption = csv ? dockText("Exporter la conduite en CSV") : dockText("Exporter la conduite en JSON");
    const QString filter = csv ? dockText("CSV (*.csv);;Tous les fichiers (*)")
                               : dockText("JSON (*.json);;Tous les fichiers (*)");
    const QString proposed = QDir(defaultExportFolder())
                                 .filePath(defaultExportBaseName(clock().localNow())
                                           + (csv ? QStringLiteral(".csv") : QStringLiteral(".json")));
    const QString path = Utility::askFilePath(true, this, caption, proposed, filter);
    // An empty path means that no file was chosen, which is not an error.
    if (path.isEmpty())
        return;
    QString error;
    const bool written = csv ? m_model->writeCsv(path, &error) : m_model->writeJson(path, &error);
    const char *kind = csv ? "CSV" : "JSON";
    if (written) {
        qCDebug(lcUi).noquote() << QStringLiteral("[ConduiteDeclarationDock] %1 export done").arg(QLatin1String(kind))
                                << path;
        return;
    }
    qWarning().noquote() << QStringLiteral("[ConduiteDeclarationDock] %1 export failed").arg(QLatin1String(kind))
                         << error;
    WindowDialog box;
    box.icon = QMessageBox::Warning;
    box.title = caption;
    box.text = error;
    // The error may contain a path or system text; as plain text, characters such as "<" show as
    // they are.
    box.textFormat = Qt::PlainText;
    WindowDialogs::ask(this, box);
}

void ConduiteDeclarationDock::selectLastEntry()
{
    if (!m_table || !m_model || m_model->rowCount() == 0)
        return;
    const QModelIndex last = m_model->index(m_model->rowCount() - 1, 0);
    m_table->scrollTo(last, QAbstractItemView::EnsureVisible);
    // Replaces the current selection, so the remove button then acts on the newest entry. The
    // change also reaches updateUiState through the selection signal.
    m_table->selectionModel()->select(last, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Derives all button states and the status text from the flags, the entry count and the selection.
// Call it after changing any of them; it keeps nothing itself and may run at any time, also while
// parts of the dock are null.
void ConduiteDeclarationDock::updateUiState()
{
    const bool hasSelection = m_table && m_table->selectionModel() && m_table->selectionModel()->hasSelection();
    if (m_startRecordingButton)
        m_startRecordingButton->setEnabled(!m_recording && !m_replaying);
    if (m_playConduiteButton)
        m_playConduiteButton->setEnabled(!m_recording && !m_replaying && m_model && m_model->rowCount() > 0);
    if (m_stopConduiteButton)
        m_stopConduiteButton->setEnabled(m_replaying);
    if (m_stopRecordingButton)
        m_stopRecordingButton->setEnabled(m_recording);
    if (m_removeButton)
        m_removeButton->setEnabled(hasSelection);
    if (!m_statusLabel)
        return;
    // Each text needs its %1, which takes the entry count below.
    const char *status = m_replaying    ? "Replay actif - %1 entrée(s)"
                         : m_recording ? "Enregistrement actif - %1 entrée(s)"
                                       : "En attente - %1 entrée(s)";
    m_statusLabel->setText(dockText(status).arg(m_model ? m_model->rowCount() : 0));
}

qint64 ConduiteDeclarationDock::replayTimeMs() const
{
    return m_replayStartMs < 0 ? 0 : clock().monotonicMs() - m_replayStartMs;
}

// Finds the clip an entry stands for, from the surest sign to the weakest: the cell in the
// comment, then any stop clip for a stop entry, then the identifier or name, then the title. It
// returns null when nothing fits. The comment can place an entry on a cell whatever its name says,
// so a clip moved into that cell is the one replayed.
Clip *ConduiteDeclarationDock::findClipForEntry(const ConduiteDeclarationEntry &entry) const
{
    QWidget *host = m_mainWindow.data();
    // Falls back on the window around the dock. A floating dock is its own window, so the cast
    // then gives null and no clip is found.
    if (!host)
        host = qobject_cast<QMainWindow *>(window());
    if (!host)
        return nullptr;
    auto *table = host->findChild<TableauCue *>(QStringLiteral("tableCue"));
    if (!table)
        return nullptr;
    const QMap<QPair<int, int>, QPointer<Clip>> clips = table->allClips();

    // Reads what cellComment writes. It is not anchored, so a comment with more text around the
    // cell still matches.
    static const QRegularExpression cellPattern(QStringLiteral("row=(\\d+)\\s+column=(\\d+)"));
    const QRegularExpressionMatch cell = cellPattern.match(entry.comment);
    if (cell.hasMatch()) {
        bool ok = false;
        int row = cell.captured(1).toInt(&ok);
        if (!ok)
            row = 0;
        int column = cell.captured(2).toInt(&ok);
        if (!ok)
            column = 0;
        // An empty cell is not the end: the other ways are tried next.
        if (Clip *clip = table->clipAt(row, column).data())
            return clip;
    }

    // One stop clip is taken to be as good as another, so the first in the map's key order is
    // used.
    if (entry.type.trimmed().toLower() == QLatin1String("stop")) {
        for (const QPointer<Clip> &clip : clips) {
            if (clip && clip->type() == Utility::Stop)
                return clip.data();
        }
    }

    // The identifier replaces the cue name as the key when there is one. For "Intro.wav" the key
    // is "intro.wav", which matches a file of that name in any folder; a key of "intro" matches
    // the same file without its suffix.
    const QString key = entry.identifier.trimmed().isEmpty() ? entry.cueName.trimmed().toLower()
                                                             : entry.identifier.trimmed().toLower();
    const QString titleKey = entry.title.trimmed().toLower();
    for (const QPointer<Clip> &clip : clips) {
        if (!clip)
            continue;
        const QString name = clip->name().trimmed().toLower();
        if (!key.isEmpty()) {
            if (key == name)
                return clip.data();
            const QString path = clip->absoluteFilepath();
            // The key has been trimmed, so a path that ends in spaces would not match as it
            // stands; the trimmed form is tried as well.
            for (const QString &tried : {path, path.trimmed()}) {
                if (tried.isEmpty())
                    continue;
                const QFileInfo info(tried);
                if (key == info.fileName().toLower() || key == info.completeBaseName().toLower())
                    return clip.data();
            }
        }
        // The title is compared with the clip's name alone, not with its file. The first clip that
        // passes either test wins, in map order.
        if (!titleKey.isEmpty() && titleKey == name)
            return clip.data();
    }
    return nullptr;
}

// Turns each entry whose clip can be found into a play action and, if an end is known, a stop
// action. Times are milliseconds from the start of the replay. An entry without a clip is logged
// and left out, so the schedule may be empty.
void ConduiteDeclarationDock::buildReplaySchedule()
{
    m_replaySchedule.clear();
    const QList<ConduiteDeclarationEntry> entries = m_model->entries();
    for (int i = 0; i < entries.size(); ++i) {
        const ConduiteDeclarationEntry &entry = entries.at(i);
        Clip *clip = findClipForEntry(entry);
        if (!clip) {
            qCDebug(lcUi) << "[ConduiteDeclarationDock] replay clip not found"
                          << "cue=" << entry.cueName << "identifier=" << entry.identifier
                          << "comment=" << entry.comment;
            continue;
        }
        const qint64 start = parseTimecodeMs(entry.timecodeStart);
        qint64 end = parseTimecodeMs(entry.timecodeEnd);
        // This pass only warns; start and end already hold 0 for such a time.
        for (const QString *showTime : {&entry.timecodeStart, &entry.timecodeEnd}) {
            bool beyond = false;
            parseDurationText(*showTime, nullptr, &beyond);
            if (beyond)
                qCWarning(lcUi) << "[ConduiteDeclarationDock] replay show time beyond the limit, read as 0"
                                << "cue=" << entry.cueName << "time=" << showTime->left(64);
        }
        // A duration beyond the limit counts as none, as a loaded one reads:
        // the sums stay far within range.
        const auto within = [](qint64 ms) { return ms >= -kMaxShowTimeMs && ms <= kMaxShowTimeMs ? ms : 0; };
        const qint64 used = within(entry.usedDurationMs);
        const qint64 total = within(entry.totalDurationMs);
        // An end that is missing or not after the start is worked out again, from the used
        // duration first and the total next. With start 5000, no end, nothing used and a total of
        // 3000, the end is 8000.
        if (start >= end) {
            if (used > 0)
                end = start + used;
            else if (total >= 1)
                end = start + total;
        }
        // The entry's index goes along so that its row can be highlighted when the clip starts. A
        // negative start is played at once.
        m_replaySchedule.append({std::max<qint64>(start, 0), false, clip, i, entry.cueName});
        // Without a usable end there is no stop action, and the clip plays until it ends or
        // stopConduite stops it.
        if (start < end)
            m_replaySchedule.append({std::max<qint64>(end, 0), true, clip, i, entry.cueName});
    }
    // A stable sort keeps actions that compare equal in the order of the entries.
    std::stable_sort(m_replaySchedule.begin(), m_replaySchedule.end());
    qCDebug(lcUi) << "[ConduiteDeclarationDock] replay schedule built"
                  << "actions=" << m_replaySchedule.size();
}

void ConduiteDeclarationDock::playConduite()
{
    qCDebug(lcUi) << "[ConduiteDeclarationDock] conduite play requested";
    if (m_recording) {
        qCDebug(lcUi) << "[ConduiteDeclarationDock] replay refused while recording is active";
        return;
    }
    // Asking again during a replay stops it and starts over from the beginning.
    if (m_replaying)
        stopConduite();
    // Built once per replay: entries edited later do not change the actions already scheduled.
    buildReplaySchedule();
    if (m_replaySchedule.isEmpty()) {
        qCDebug(lcUi) << "[ConduiteDeclarationDock] replay aborted, no scheduled actions";
        return;
    }
    m_replaying = true;
    m_replayActiveClips.clear();
    m_replayStartMs = clock().monotonicMs();
    qCDebug(lcUi) << "[ConduiteDeclarationDock] conduite replay started"
                  << "actions=" << m_replaySchedule.size();
    // Even actions due at 0 wait for the event loop, so no clip is clicked inside this call.
    m_replayTimer->start(0);
    updateUiState();
}

// Runs all the actions that are due, then sets the timer for the next one or ends the replay. Time
// is read from the clock rather than counted in ticks, so a late timer catches up at once and the
// delay does not add up.
void ConduiteDeclarationDock::processReplayTick()
{
    if (!m_replaying)
        return;
    const qint64 now = replayTimeMs();
    while (m_replaySchedule.size() > 0 && m_replaySchedule.first().timeMs <= now) {
        // Taken off the list before the click, so the action cannot run twice if the click leads
        // back into this class.
        const ReplayAction action = m_replaySchedule.takeFirst();
        Clip *clip = action.clip.data();
        // The clip was deleted after the schedule was built; the replay goes on without it.
        if (!clip) {
            qCDebug(lcUi) << "[ConduiteDeclarationDock] replay action skipped, clip null"
                          << "label=" << action.label << "isStop=" << action.isStop;
        } else if (action.isStop) {
            qCDebug(lcUi) << "[ConduiteDeclarationDock] replay stop"
                          << "label=" << action.label << "elapsedMs=" << now;
            clip->clickStop();
            m_replayActiveClips.removeAll(action.clip);
        } else {
            qCDebug(lcUi) << "[ConduiteDeclarationDock] replay play"
                          << "label=" << action.label << "row=" << action.row << "elapsedMs=" << now;
            selectReplayRow(action.row);
            clip->clickPlay();
            // A clip played twice is listed once, so stopConduite clicks it once.
            if (!m_replayActiveClips.contains(action.clip))
                m_replayActiveClips.append(action.clip);
        }
        // A click may have stopped or reloaded the replay.
        if (!m_replaying)
            return;
    }
    if (m_replaySchedule.isEmpty()) {
        // Deleted clips read as null and must not keep the replay active.
        m_replayActiveClips.removeAll(QPointer<Clip>());
        // Clips started without a stop action are still listed here. The replay then stays active
        // with its timer off, which keeps the stop button enabled so that stopConduite can stop
        // them.
        if (!m_replayActiveClips.isEmpty()) {
            qCDebug(lcUi) << "[ConduiteDeclarationDock] conduite replay waiting for active clips to stop"
                          << "activeClips=" << m_replayActiveClips.size();
        } else {
            qCDebug(lcUi) << "[ConduiteDeclarationDock] conduite replay finished";
            m_replaying = false;
        }
        m_replayTimer->stop();
        updateUiState();
        return;
    }
    // With the next action at 12000 and now at 9500 the wait is 2500 ms. The upper bound is the
    // largest int the timer takes; a longer wait fires early, finds nothing due and is set again.
    const qint64 delay = std::clamp<qint64>(m_replaySchedule.first().timeMs - now, 0, 2147483647);
    m_replayTimer->start(int(delay));
}

void ConduiteDeclarationDock::stopConduite()
{
    qCDebug(lcUi) << "[ConduiteDeclarationDock] conduite stop requested";
    // Stopped first, so no further action can start while the clips are being stopped.
    m_replayTimer->stop();
    // Works on a copy with the members already emptied, because clickStop may lead back into this
    // class and change the list under the loop. A clip whose stop action has run is no longer
    // listed and is not clicked again.
    const QList<QPointer<Clip>> active = m_replayActiveClips;
    m_replayActiveClips.clear();
    m_replaySchedule.clear();
    for (const QPointer<Clip> &clip : active) {
        if (!clip)
            continue;
        qCDebug(lcUi) << "[ConduiteDeclarationDock] stopping replayed clip" << clip.data();
        clip->clickStop();
    }
    // Cleared once more, so that nothing added during the clicks outlives the replay.
    m_replaySchedule.clear();
    m_replayActiveClips.clear();
    m_replaying = false;
    updateUiState();
}

void ConduiteDeclarationDock::selectReplayRow(int row)
{
    // Rows may have been removed since the schedule was built. An index past the end then selects
    // nothing, and the clip is still played by the caller.
    if (!m_table || !m_model || row < 0 || row >= m_model->rowCount())
        return;
    const QModelIndex index = m_model->index(row, 0);
    if (!index.isValid())
        return;
    m_table->clearSelection();
    m_table->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_table->scrollTo(index, QAbstractItemView::PositionAtCenter);
    qCDebug(lcUi) << "[ConduiteDeclarationDock] replay row selected" << row;
}
