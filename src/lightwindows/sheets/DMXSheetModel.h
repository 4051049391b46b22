#pragma once

#include <QAbstractTableModel>
#include <QFont>
#include <QPersistentModelIndex>
#include <QPointer>

#include <cstdint>

class DmxInterfaceManager;
class QColor;

namespace Orvalis::Light {

class DmxOutputOverride;
class LightRenderEngine;
struct DmxFrame;

// What drives one channel of a universe.
struct DmxSheetChannelInfo
{
    int channel = 0;
    uint8_t value = 0;
    QString source;
    bool overridden = false;
    QString fixtureName;
    QString parameterName;
};

// The short name of a source text ("Programmer", "Track", "Input", ...;
// "-" for an empty one) and the colours of that name.
QString dmxSheetSourceLabel(const QString &sourceText);
QColor dmxSheetSourceBackground(const QString &sourceText);
QColor dmxSheetSourceForeground(const QString &sourceText);

// The 512 output values of one universe as 16 rows of 32 channels; the
// cell at (r, c) is channel r * 32 + c + 1. Values come from the render
// engine's last frame, else from the DMX manager's last sent frame, else
// zero. An edited cell becomes a "Manual DMX Override" of its channel.
// refresh() announces new values without a reset; a change of universe or
// source resets the model. GUI thread only.
class DMXSheetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int Rows = 16;
    static constexpr int Columns = 32;
    static constexpr int Channels = Rows * Columns;

    explicit DMXSheetModel(QObject *parent = nullptr);
    ~DMXSheetModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void setRenderEngine(LightRenderEngine *engine);
    void setOutputOverride(DmxOutputOverride *store);
    void setDmxInterfaceManager(::DmxInterfaceManager *manager);

    void setSelectedUniverse(int universe);
    int selectedUniverse() const { return m_universe; }

    void channelInfo(int universe, int channel, DmxSheetChannelInfo *info) const;

    // 1..32768; any other number is replaced by the nearer bound, with a warning.
    static int sanitizeUniverse(int universe);
    // The frame the sheet shows for a universe, and whether the render
    // engine produced it.
    DmxFrame displayFrame(int universe) const;
    bool isRendered(int universe) const;

    // The value an accepted edit of that cell stored, while the edit's
    // dataChanged goes out; an empty QVariant otherwise.
    QVariant valueBeingStored(const QModelIndex &index) const;

public slots:
    // New values for every cell: the view's selection and editor stay.
    void refresh();

signals:
    void modelRefreshed();

private:
    void resetGrid();
    void logRefresh() const;
    int channelOf(const QModelIndex &index) const;
    // The output value of a channel of the selected universe.
    int outputValue(int channel) const;
    QString toolTip(int channel, int value) const;

    QPointer<LightRenderEngine> m_engine;
    QPointer<DmxOutputOverride> m_override;
    QPointer<::DmxInterfaceManager> m_manager;
    int m_universe = 1;
    QFont m_font;
    QFont m_boldFont;
    QPersistentModelIndex m_storingIndex;
    QVariant m_storingValue;
};

} // namespace Orvalis::Light
