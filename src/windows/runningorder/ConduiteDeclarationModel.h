#pragma once

#include "windows/runningorder/ConduiteDeclarationEntry.h"

#include <QAbstractTableModel>
#include <QJsonArray>
#include <QList>

#include <functional>

// The running order as a 16-column table: one row per entry, every cell
// editable, exported as CSV or JSON.
class ConduiteDeclarationModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int ColumnCount = 16;

    explicit ConduiteDeclarationModel(QObject *parent = nullptr);
    ~ConduiteDeclarationModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Stamps an unset time with now; an empty type or source becomes "autre".
    void appendEntry(const ConduiteDeclarationEntry &entry);
    bool updateEntry(int row, const ConduiteDeclarationEntry &entry);
    bool removeEntry(int row);
    void clear();
    QList<ConduiteDeclarationEntry> entries() const { return m_entries; }
    ConduiteDeclarationEntry entryAt(int row) const;
    void setEntries(const QList<ConduiteDeclarationEntry> &entries);

    QJsonArray toJsonArray() const;
    // One line per entry that was not read as written, added to problems.
    void loadJsonArray(const QJsonArray &array, QStringList *problems = nullptr);

    // Atomic writes; on failure false and, when asked, the reason.
    bool writeCsv(const QString &path, QString *error = nullptr) const;
    bool writeJson(const QString &path, QString *error = nullptr) const;

    // The local date-time used for stamps and for dates or times typed into
    // an unset cell; the system clock unless replaced.
    void setClock(std::function<QDateTime()> now);

    static QString columnTitle(int column);
    static QString cellText(const ConduiteDeclarationEntry &entry, int column);
    // False, entry unchanged, when the text is refused for that column.
    bool applyCellText(ConduiteDeclarationEntry &entry, int column, const QString &text) const;
    static QString csvHeaderLine();
    // Quoted when it holds ';', '"', CR or LF, with '"' doubled.
    static QString csvField(const QString &text);

private:
    QList<ConduiteDeclarationEntry> m_entries;
    std::function<QDateTime()> m_now;
};
