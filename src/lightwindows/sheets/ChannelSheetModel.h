#pragma once

#include "light/render/RenderedLightValue.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>

namespace Orvalis::Light {

class FixtureInstance;
class LightPatch;
class LightRenderEngine;
class LightSelectionManager;
struct ChannelSheetCell;
struct ChannelSheetCellState;
struct ChannelSheetRecord;

// One row of the channel sheet: a patched fixture, or several fixtures
// that show the same values. Maps are keyed by the lower-cased canonical
// parameter name.
struct ChannelSheetRow
{
    QStringList fixtureUuids;
    QList<int> fixtureNumbers; // only numbers above 0
    QString names;
    QString groups;
    bool grouped = false;
    QMap<QString, double> values; // 0..1; -1 when unknown
    QMap<QString, int> dmx8Values;
    QMap<QString, int> dmx16Values;
    QMap<QString, QString> sources;
    QMap<QString, QString> sourceNames;
    QMap<QString, QColor> backgrounds;
    QMap<QString, QString> sourceTags;
    QMap<QString, QString> mergeTags;
    QMap<QString, QString> toolTips;
    QMap<QString, int> universes;
    QMap<QString, int> coarseChannels; // absolute; 0 or less: none
    QMap<QString, int> fineChannels;   // absolute; 0 or less: none
    bool active = false;
    bool hasError = false;
    QString errorText;
};

// The live spreadsheet of the light output: a row per fixture (or group of
// identical fixtures), a column per parameter, each cell coloured by the
// input that produced it. A value typed into a parameter cell goes to the
// programmer.
class ChannelSheetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit ChannelSheetModel(QObject *parent = nullptr);
    ~ChannelSheetModel() override;

    void setRenderEngine(LightRenderEngine *engine);
    void setPatch(LightPatch *patch);
    void setSelectionManager(LightSelectionManager *selectionManager);
    // 0 none, 1 identical values, 2 identical values and sources.
    void setGroupingMode(int mode);
    // 0 all fixtures, 1 active only, 2 selected only.
    void setFilterMode(int mode);
    int groupingMode() const { return m_groupingMode; }
    int filterMode() const { return m_filterMode; }

    Q_INVOKABLE int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    Q_INVOKABLE int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    Q_INVOKABLE QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Q_INVOKABLE bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Q_INVOKABLE QVariant headerData(int section, Qt::Orientation orientation,
                                    int role = Qt::DisplayRole) const override;
    Q_INVOKABLE Qt::ItemFlags flags(const QModelIndex &index) const override;

    Q_INVOKABLE QList<Orvalis::Light::ChannelSheetRow> rows() const;
    // An empty row outside the list.
    Q_INVOKABLE Orvalis::Light::ChannelSheetRow rowAt(int index) const;
    Q_INVOKABLE bool isRowExpanded(int index) const;
    // Reads of the shown rows that copy no row: whether a row stands for
    // several fixtures, how many do, and the first row listing a fixture
    // (-1 when none does).
    bool isRowGrouped(int index) const;
    int groupedRowCount() const;
    int rowOfFixture(const QString &fixtureUuid) const;
    Q_INVOKABLE void toggleRowExpanded(int index);
    Q_INVOKABLE QString formatFixtureNumberList(const QList<int> &numbers) const;
    Q_INVOKABLE QString buildRenderSignature(const QList<Orvalis::Light::RenderedLightValue> &values) const;

    Q_INVOKABLE QColor colorForSource(const QString &source);
    Q_INVOKABLE QColor textColorForSource(const QString &source);
    Q_INVOKABLE QString sourceTag(const QString &source);
    Q_INVOKABLE QString mergeTag(const Orvalis::Light::RenderedLightValue &value);
    Q_INVOKABLE QString buildToolTip(const Orvalis::Light::RenderedLightValue &value);

    int firstParameterColumn() const { return 4; }
    int sourceColumn() const { return int(m_parameterColumns.size()) + 4; }
    int universeColumn() const { return int(m_parameterColumns.size()) + 5; }
    int dmxColumn() const { return int(m_parameterColumns.size()) + 6; }
    bool isParameterColumn(int column) const;
    int columnForParameter(const QString &name) const;
    // Null for a column that is not a parameter column.
    QString parameterKeyForColumn(int column) const;
    bool isParameterVisible(const QString &name) const;
    QStringList parameterColumns() const { return m_parameterColumns; }

    // Patch, selection and settings as one text; null without a patch.
    QString buildStructureSignature() const;

public slots:
    // Rebuilds when the structure changed, else updates the values.
    void refresh();
    void refreshValuesOnly();
    bool canRefreshValuesOnly() const;
    void setShowDimmerColumn(bool show);
    void setShowColorColumns(bool show);
    void setShowPositionColumns(bool show);
    void setShowBeamColumns(bool show);

signals:
    void modelRefreshed();

private:
    struct Sheet;
    using Record = ChannelSheetRecord;
    using CellState = ChannelSheetCellState;
    struct CellEnv;

    void rebuild();
    // Enters one mode parameter (channels relative to the fixture) into
    // the record of the fixture.
    void addPatchedParameter(Record &record, const FixtureInstance &fixture, const QString &parameterName,
                             int coarseChannel, int fineChannel);
    // Brings every record's cells up to date with the last render; true
    // when any record changed.
    bool updateRecords();
    // The rows that the records give now, as lists of record indices.
    QList<QList<int>> deriveRowMembers() const;
    void setRowsFrom(const QList<QList<int>> &members);
    // Updates the cells in place, or resets the model when the rows differ.
    void refreshInPlace();
    int keyIdForName(const QString &parameterName) const;
    void rebuildRecords();
    // The one cell builder of rebuild and update: patch entries, then the
    // rendered value, the DMX frames and the output overrides.
    void buildCell(ChannelSheetCell &cell, const RenderedLightValue *rendered, CellEnv &env,
                   CellState &out) const;
    QList<QList<int>> sortedRows(const QList<QList<int>> &groups) const;
    QString rowNameOf(const QList<int> &members) const;
    bool sameRows(const QList<QList<int>> &groups) const;

    // Texts and colours of a cell, made from its origin.
    QString cellSource(const ChannelSheetCell &cell) const;
    QString cellSourceName(const ChannelSheetCell &cell) const;
    QColor cellBackground(const ChannelSheetCell &cell) const;
    QColor cellTextColor(const ChannelSheetCell &cell) const;
    QString cellMergeTag(const ChannelSheetCell &cell) const;
    QString cellToolTip(const ChannelSheetCell &cell) const;
    QColor cachedHighlightBackground() const;
    const RenderedLightValue *renderedOf(const ChannelSheetCell &cell) const;

    static QString sourceTextOf(const RenderedLightValue &value);
    static QString sourceTagOf(const QString &source);
    static QColor backgroundOfTag(const QString &tag);
    static QColor textColorOfTag(const QString &tag);
    static QColor highlightBackground();
    static QString mergeTagOf(const RenderedLightValue &value);
    static QString toolTipOf(const RenderedLightValue &value);
    const Record *firstRecordOf(int row) const;
    ChannelSheetRow materializeRow(int row) const;

    LightRenderEngine *m_renderEngine = nullptr;
    LightPatch *m_patch = nullptr;
    LightSelectionManager *m_selectionManager = nullptr;
    QStringList m_parameterColumns;
    QMap<int, bool> m_expandedRows;
    int m_groupingMode = 0;
    int m_filterMode = 0;
    bool m_showDimmer = true;
    bool m_showColor = true;
    bool m_showPosition = true;
    bool m_showBeam = true;
    bool m_rebuildNeeded = true;
    QString m_structureSignature;
    std::unique_ptr<Sheet> m_sheet;
};

} // namespace Orvalis::Light

Q_DECLARE_METATYPE(Orvalis::Light::ChannelSheetRow)
