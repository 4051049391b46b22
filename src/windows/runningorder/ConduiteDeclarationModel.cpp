/*
 * Keeps the running order's entries in one list and offers them to Qt views as an editable table,
 * with JSON loading and CSV or JSON export. A cell is turned into text and back by a pair of
 * column switches, cellText and applyCellText; views and the CSV export share the first, so a file
 * shows what the table shows. Edits work on a copy of the entry that replaces the stored one only
 * when the text is accepted. Changes to the list are wrapped in Qt's begin and end calls or
 * followed by dataChanged, which attached views rely on to stay in step. Stamps and half-typed
 * date-times take the missing part from a replaceable clock.
 */
#include "windows/runningorder/ConduiteDeclarationModel.h"

#include "base/Logging.h"
#include "base/SafeWrite.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QStringList>

#include <array>

namespace {

// Positions of the two duration columns in kTitles. They hold numbers rather than text, so
// cellText, applyCellText and csvLine treat them apart; moving a title means moving these and the
// cases of textMember too.
constexpr int kDurationTotalColumn = 9;
constexpr int kDurationUsedColumn = 10;

// Indexed by column, so the order must match the cases of textMember, cellText and applyCellText.
// The titles are plain ASCII, which lets columnTitle read them as Latin-1.
const std::array<const char *, ConduiteDeclarationModel::ColumnCount> kTitles = {
    "Date", "Heure", "Cue", "Type", "Titre", "Auteur", "Compositeur", "Interprete",
    "Editeur", "DureeTotale", "DureeUtilisee", "TimecodeDebut", "TimecodeFin", "Source", "Identifiant",
    "Commentaire"};

// Looked up in the model's context but kept out of the catalogues: the
// running order's texts show as written in every language.
QString modelText(const char *sourceText)
{
    return QCoreApplication::translate("ConduiteDeclarationModel", sourceText);
}

using TextMember = QString ConduiteDeclarationEntry::*;

// The entry's text for a text column, null for the others.
TextMember textMember(int column)
{
    // Serves both reading and writing through the same member pointer, so a text column cannot
    // show one field and edit another. Columns 0, 1, 9 and 10 need conversion and are handled by
    // the callers before they get here.
    switch (column) {
    case 2: return &ConduiteDeclarationEntry::cueName;
    case 3: return &ConduiteDeclarationEntry::type;
    case 4: return &ConduiteDeclarationEntry::title;
    case 5: return &ConduiteDeclarationEntry::author;
    case 6: return &ConduiteDeclarationEntry::composer;
    case 7: return &ConduiteDeclarationEntry::performer;
    case 8: return &ConduiteDeclarationEntry::publisher;
    case 11: return &ConduiteDeclarationEntry::timecodeStart;
    case 12: return &ConduiteDeclarationEntry::timecodeEnd;
    case 13: return &ConduiteDeclarationEntry::source;
    case 14: return &ConduiteDeclarationEntry::identifier;
    case 15: return &ConduiteDeclarationEntry::comment;
    default: return nullptr;
    }
}

// A spreadsheet runs a cell that starts with one of these as a formula.
QString withoutFormula(const QString &text)
{
    if (text.isEmpty())
        return text;
    switch (text.front().unicode()) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r':
        // The apostrophe makes a spreadsheet take the cell as text: "=1+1" is written as "'=1+1".
        // Only the CSV export does this; the stored entry and the JSON keep the text as typed.
        return QLatin1Char('\'') + text;
    default:
        return text;
    }
}

// Builds one CSV row in column order, ending in CR LF. The apostrophe goes in before the quoting,
// so it ends up inside the quotes: =A;B becomes "'=A;B".
QString csvLine(const ConduiteDeclarationEntry &entry)
{
    QStringList fields;
    fields.reserve(ConduiteDeclarationModel::ColumnCount);
    for (int column = 0; column < ConduiteDeclarationModel::ColumnCount; ++column) {
        QString text = ConduiteDeclarationModel::cellText(entry, column);
        // Durations are exempt because a negative one starts with a minus sign: -1500 ms is
        // written as -00:00:01.500, and an apostrophe would turn it into plain text.
        if (column != kDurationTotalColumn && column != kDurationUsedColumn)
            text = withoutFormula(text);
        fields << ConduiteDeclarationModel::csvField(text);
    }
    return fields.join(QLatin1Char(';')) + QStringLiteral("\r\n");
}

} // namespace

ConduiteDeclarationModel::ConduiteDeclarationModel(QObject *parent)
    : QAbstractTableModel(parent)
    , m_now([] { return QDateTime::currentDateTime(); })
{
}

ConduiteDeclarationModel::~ConduiteDeclarationModel() = default;

int ConduiteDeclarationModel::rowCount(const QModelIndex &parent) const
{
    // A table has no tree below its cells, so a valid parent has no rows; otherwise Qt would see
    // every cell as having children.
    return parent.isValid() ? 0 : int(m_entries.size());
}

int ConduiteDeclarationModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ConduiteDeclarationModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_entries.size())
        return {};
    const ConduiteDeclarationEntry &entry = m_entries.at(index.row());
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return cellText(entry, index.column());
    // Gives the whole entry, whichever column was asked for.
    if (role == Qt::UserRole)
        return entry.toJson();
    return {};
}

// Commits one edited cell. False means the stored entry is untouched and no signal was sent. The
// "autre" default of appendEntry is not applied here, so a type or source emptied by hand stays
// empty.
bool ConduiteDeclarationModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.row() < 0 || index.row() >= m_entries.size())
        return false;
    // Editing a copy keeps the list unchanged until the text is accepted. The trimming happens
    // here because applyCellText takes its text as given.
    ConduiteDeclarationEntry edited = m_entries.at(index.row());
    if (!applyCellText(edited, index.column(), value.toString().trimmed()))
        return false;
    m_entries[index.row()] = edited;
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole, Qt::UserRole});
    return true;
}

QVariant ConduiteDeclarationModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return columnTitle(section);
    // Row 0 is headed 1, the same numbering that loadJsonArray uses in its problem texts.
    return section + 1;
}

Qt::ItemFlags ConduiteDeclarationModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
}

// Completes the entry before it is inserted, so views never see the unset values. updateEntry and
// setEntries store what they are given, without these defaults.
void ConduiteDeclarationModel::appendEntry(const ConduiteDeclarationEntry &entry)
{
    ConduiteDeclarationEntry stored = entry;
    if (!stored.triggeredAt.isValid())
        stored.triggeredAt = m_now();
    if (stored.type.trimmed().isEmpty())
        stored.type = QStringLiteral("autre");
    if (stored.source.trimmed().isEmpty())
        stored.source = QStringLiteral("autre");
    // The new row's index is the size before the append: with 3 entries it is row 3.
    // beginInsertRows has to be called with it while the list is still unchanged.
    const int row = int(m_entries.size());
    beginInsertRows(QModelIndex(), row, row);
    m_entries.append(stored);
    endInsertRows();
    qCDebug(lcUi).noquote() << "[ConduiteDeclarationModel] entry appended"
                            << "row=" << row << "cue=" << stored.cueName << "type=" << stored.type
                            << "source=" << stored.source
                            << "triggeredAt=" << stored.triggeredAt.toString(Qt::ISODateWithMs);
}

// Replaces a whole row and reports all its columns as changed, since any field may differ. A row
// out of range gives false and no signal.
bool ConduiteDeclarationModel::updateEntry(int row, const ConduiteDeclarationEntry &entry)
{
    if (row < 0 || row >= m_entries.size())
        return false;
    m_entries[row] = entry;
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1), {Qt::DisplayRole, Qt::EditRole, Qt::UserRole});
    qCDebug(lcUi).noquote() << "[ConduiteDeclarationModel] entry updated"
                            << "row=" << row << "cue=" << entry.cueName << "start=" << entry.timecodeStart
                            << "end=" << entry.timecodeEnd << "usedMs=" << entry.usedDurationMs;
    return true;
}

bool ConduiteDeclarationModel::removeEntry(int row)
{
    if (row < 0 || row >= m_entries.size())
        return false;
    beginRemoveRows(QModelIndex(), row, row);
    m_entries.removeAt(row);
    endRemoveRows();
    return true;
}

void ConduiteDeclarationModel::clear()
{
    // An empty list is left alone, which spares views a needless reset.
    if (m_entries.isEmpty())
        return;
    beginResetModel();
    m_entries.clear();
    endResetModel();
}

// A row out of range gives a default entry, which looks the same as a stored empty one; a caller
// that must tell them apart checks the row first.
ConduiteDeclarationEntry ConduiteDeclarationModel::entryAt(int row) const
{
    if (row < 0 || row >= m_entries.size())
        return {};
    return m_entries.at(row);
}

// Swaps the whole list in one model reset, even when the content is equal. Indexes held from
// before the reset are no longer valid.
void ConduiteDeclarationModel::setEntries(const QList<ConduiteDeclarationEntry> &entries)
{
    beginResetModel();
    m_entries = entries;
    endResetModel();
}

QJsonArray ConduiteDeclarationModel::toJsonArray() const
{
    QJsonArray array;
    for (const ConduiteDeclarationEntry &entry : m_entries)
        array.append(entry.toJson());
    return array;
}

// Reads the array into a separate list and hands it over at the end, so views get a single reset
// and no half-loaded state. Each array value yields one entry, even an unreadable one, so rows
// keep the positions they have in the array.
void ConduiteDeclarationModel::loadJsonArray(const QJsonArray &array, QStringList *problems)
{
    QList<ConduiteDeclarationEntry> entries;
    entries.reserve(array.size());
    QStringList entryProblems;
    for (const QJsonValue &value : array) {
        // Rows are numbered from 1, as the table shows them.
        const qsizetype number = entries.size() + 1;
        if (!value.isObject()) {
            entries.append(ConduiteDeclarationEntry());
            if (problems)
                *problems << QCoreApplication::translate(
                                 "ConduiteDeclarationEntry",
                                 "Running order entry %1 is not an object: an empty entry takes its place")
                                 .arg(number);
            continue;
        }
        // One list is reused for all entries and must be emptied each time, or earlier problems
        // would be reported again under a later number. Without problems, fromJson gets null and
        // the list stays empty, so the loop below never dereferences the null pointer.
        entryProblems.clear();
        entries.append(ConduiteDeclarationEntry::fromJson(value.toObject(), problems ? &entryProblems : nullptr));
        // Both values go into one arg call, so a "%1" or "%2" inside the problem's own text is not
        // taken for a placeholder.
        for (const QString &problem : std::as_const(entryProblems))
            *problems << QCoreApplication::translate("ConduiteDeclarationEntry", "Running order entry %1: %2")
                             .arg(QString::number(number), problem);
    }
    setEntries(entries);
}

namespace {

// The model's message for a failed export: opening, or writing and
// committing; false.
bool exportFailed(const SafeWrite::Result &result, const char *openText, const char *writeText, QString *error)
{
    // Both texts carry one "%1" for the reason. The false result lets the exports return this call
    // directly.
    if (error)
        *error = modelText(result.failure == SafeWrite::Failure::Open ? openText : writeText).arg(result.error);
    return false;
}

} // namespace

// Builds the whole file in memory before writing it, so the disk is touched by a single SafeWrite
// call. Without entries the file still holds the header line.
bool ConduiteDeclarationModel::writeCsv(const QString &path, QString *error) const
{
    // The UTF-8 byte order mark, by which spreadsheets recognise the encoding; without it accented
    // letters may be misread.
    QByteArray bytes("\xEF\xBB\xBF");
    QString text = csvHeaderLine() + QStringLiteral("\r\n");
    for (const ConduiteDeclarationEntry &entry : m_entries)
        text += csvLine(entry);
    bytes += text.toUtf8();
    const SafeWrite::Result result = SafeWrite::write(path, bytes);
    if (!result.ok())
        return exportFailed(result, "Impossible d'ouvrir le fichier CSV: %1", "Impossible d'écrire le fichier CSV: %1",
                            error);
    qCDebug(lcUi).noquote() << "[ConduiteDeclarationModel] CSV exported"
                            << "path=" << path << "rows=" << m_entries.size();
    return true;
}

// Wraps the array of toJsonArray in an object with a format name, a version and the entry count.
// loadJsonArray takes the inner array, not this object.
bool ConduiteDeclarationModel::writeJson(const QString &path, QString *error) const
{
    QJsonObject root;
    root.insert(QStringLiteral("format"), QStringLiteral("OrvalisConduiteDeclaration"));
    root.insert(QStringLiteral("version"), 1);
    root.insert(QStringLiteral("count"), qint64(m_entries.size()));
    root.insert(QStringLiteral("entries"), toJsonArray());
    const SafeWrite::Result result = SafeWrite::write(path, QJsonDocument(root).toJson(QJsonDocument::Indented));
    if (!result.ok())
        return exportFailed(result, "Impossible d'ouvrir le fichier JSON: %1",
                            "Impossible d'écrire le fichier JSON: %1", error);
    qCDebug(lcUi).noquote() << "[ConduiteDeclarationModel] JSON exported"
                            << "path=" << path << "rows=" << m_entries.size();
    return true;
}

void ConduiteDeclarationModel::setClock(std::function<QDateTime()> now)
{
    // An empty function falls back to the system clock, so m_now can always be called; calling an
    // empty std::function throws.
    m_now = now ? std::move(now) : std::function<QDateTime()>([] { return QDateTime::currentDateTime(); });
}

QString ConduiteDeclarationModel::columnTitle(int column)
{
    // The check comes before the cast to size_t, which would turn -1 into a huge index.
    if (column < 0 || column >= ColumnCount)
        return {};
    return QString::fromLatin1(kTitles[size_t(column)]);
}

QString ConduiteDeclarationModel::cellText(const ConduiteDeclarationEntry &entry, int column)
{
    switch (column) {
    case 0:
        // An unset date-time shows as two empty cells. The date is shown in ISO form, the first
        // form applyCellText tries when the cell is edited.
        return entry.triggeredAt.isValid() ? entry.triggeredAt.date().toString(Qt::ISODate) : QString();
    case 1:
        return entry.triggeredAt.isValid() ? entry.triggeredAt.time().toString(QStringLiteral("HH:mm:ss"))
                                           : QString();
    case kDurationTotalColumn:
        return formatDurationMs(entry.totalDurationMs);
    case kDurationUsedColumn:
        return formatDurationMs(entry.usedDurationMs);
    default: {
        const TextMember member = textMember(column);
        // A column outside the table has no member and reads as empty text.
        return member ? entry.*member : QString();
    }
    }
}

// The reverse of cellText. Each case parses the text fully before it writes to the entry, which is
// what keeps a refused entry unchanged. It reads only the clock from the model, so it can serve
// entries that are not in the list.
bool ConduiteDeclarationModel::applyCellText(ConduiteDeclarationEntry &entry, int column, const QString &text) const
{
    switch (column) {
    case 0: {
        // ISO form first, then day/month/year. Empty text matches neither, so a date cannot be
        // cleared by emptying its cell.
        QDate date = QDate::fromString(text, Qt::ISODate);
        if (!date.isValid())
            date = QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
        if (!date.isValid())
            return false;
        // A set date-time keeps its time of day; an unset one takes it from the clock, since a
        // date alone would not fill the Heure column sensibly.
        if (entry.triggeredAt.isValid())
            entry.triggeredAt.setDate(date);
        else
            entry.triggeredAt = QDateTime(date, m_now().time());
        return true;
    }
    case 1: {
        QTime time;
        // Tried from the most to the least detailed, and the first match wins: "14:30" fails the
        // first two forms and is read by the third as 14:30:00.
        for (const char *format : {"HH:mm:ss.zzz", "HH:mm:ss", "HH:mm"}) {
            time = QTime::fromString(text, QLatin1String(format));
            if (time.isValid())
                break;
        }
        if (!time.isValid())
            return false;
        if (entry.triggeredAt.isValid())
            entry.triggeredAt.setTime(time);
        else
            entry.triggeredAt = QDateTime(m_now().date(), time);
        return true;
    }
    case kDurationTotalColumn:
    case kDurationUsedColumn: {
        bool ok = false;
        // "1:30" is read as minutes and seconds and stored as 90000 ms, which cellText then shows
        // as 00:01:30.000. Empty text is accepted and stores 0.
        const qint64 ms = parseDurationText(text, &ok);
        if (!ok)
            return false;
        (column == kDurationTotalColumn ? entry.totalDurationMs : entry.usedDurationMs) = ms;
        return true;
    }
    default:
        if (const TextMember member = textMember(column)) {
            entry.*member = text;
            return true;
        }
        return false;
    }
}

// Has no line ending; writeCsv adds it. The titles skip csvField because none of them holds a
// character that needs quoting.
QString ConduiteDeclarationModel::csvHeaderLine()
{
    QStringList titles;
    for (int column = 0; column < ColumnCount; ++column)
        titles << columnTitle(column);
    return titles.join(QLatin1Char(';'));
}

QString ConduiteDeclarationModel::csvField(const QString &text)
{
    QString field = text;
    // Quotes are doubled before the outer pair is added, or that pair would be doubled as well:
    // a;"b" becomes a;""b"" and then "a;""b""".
    field.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    if (field.contains(QLatin1Char(';')) || field.contains(QLatin1Char('"')) || field.contains(QLatin1Char('\n'))
        || field.contains(QLatin1Char('\r')))
        return QLatin1Char('"') + field + QLatin1Char('"');
    return field;
}
