#pragma once

#include "lightwindows/programmer/EncoderParameters.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

class QLabel;
class QTableWidget;
class QTableWidgetItem;
class QTimer;

namespace Orvalis::Light {

class ChannelPageLookup;
class LightPatch;
class LightProgrammer;
class LightRenderEngine;
class LightSelectionManager;
class RotaryEncoderWidget;

// One row of a page's DMX table: one channel of one selected fixture, or a
// parameter without a channel.
struct ChannelTableRow
{
    QString fixtureUuid;
    QString fixtureName;
    int universe = 1;
    int dmxAddress = 1;
    int dmxChannel = -1;
    QString parameterName;
    QString kindLabel;
    int modeChannel = -1;
    bool isFine = false;
    bool is16Bit = false;
    double mergedValue = -1.0;
    double renderedValue = -1.0;
};

// Kind 0..9 of a table row, by name then by type text; its label.
int channelRowKind(const QString &parameterName, const QString &typeText);
QString channelRowKindLabel(int kind);
// By kind (of the stored name and label), fixture name, universe, channel.
bool channelRowLessThan(const ChannelTableRow &a, const ChannelTableRow &b);
// "-" for a negative value, else "0.500 (128)" / "0.500 (32768)".
QString formatChannelValue(double value, bool is16Bit);
QTableWidgetItem *makeReadOnlyItem(const QString &text);
// The pages' refresh interval from ORVALIS_LIGHT_UI_REFRESH_MS: 20..100 ms,
// 50 when unset, not a number or not above 0.
int channelPageRefreshIntervalMs();

// One encoder page: a family's parameters in banks of four encoders, for
// the current light selection, above the selection's DMX table. Turning an
// encoder writes the programmer at once; changes reach the page through a
// single-shot timer that coalesces them.
class ChannelPage : public QWidget
{
    Q_OBJECT
public:
    ChannelPage(const ChannelPageDefinition &definition, QWidget *parent = nullptr);
    ~ChannelPage() override;

    const QString &name() const { return m_name; }
    const QList<QStringList> &banks() const { return m_banks; }
    int currentBank() const { return m_currentBank; }
    int bankCount() const { return static_cast<int>(m_banks.size()); }
    void setCurrentBank(int index);
    // Removes the current bank's programmer values for the whole selection.
    void clearCurrentBank();

    void setProgrammer(LightProgrammer *programmer);
    void setRenderEngine(LightRenderEngine *engine);
    void setSelectionManager(LightSelectionManager *selectionManager);
    void setPatch(LightPatch *patch);

    // Schedules a refresh; structure also rebuilds the index, the encoders'
    // assignments and the table.
    void requestRefresh(bool structure);

    QList<RotaryEncoderWidget *> encoders() const { return m_encoders; }
    QLabel *summaryLabel() const { return m_summaryLabel; }
    QTableWidget *channelTable() const { return m_channelTable; }
    const QList<ChannelTableRow> &channelRows() const { return m_channelRows; }
    QTimer *refreshTimer() const { return m_refreshTimer; }

    QList<ChannelTableRow> buildChannelRows() const;

signals:
    void bankChanged(int index);
    void pageCleared();

public slots:
    void onEncoderUserValueChanged(Orvalis::Light::RotaryEncoderWidget *encoder, double value);
    void onEncoderClearRequested(Orvalis::Light::RotaryEncoderWidget *encoder);
    void onProgrammerChanged();
    void onSelectionChanged();
    void onUiRefreshTick();

protected:
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct DisplayValue
    {
        bool found = false;
        double value = 0.0;
    };

    void buildUi();
    void retranslateUi();
    void updateSummary();
    void rebuildParameterIndex();
    EncoderAssignment assignmentForEncoder(int index) const;
    void assignEncoders();
    DisplayValue displayValue(const QString &name, const QStringList &fixtureUuids) const;
    int encoderState(int index) const;
    double encoderValue(int index) const;
    // State and value of an encoder from one value lookup.
    struct EncoderView
    {
        int state = EncoderState::Unavailable;
        double value = 0.0;
    };
    EncoderView encoderView(int index) const;
    void refreshEncoders();
    void writeParameter(const QString &name, double value);
    bool isCommonParameter(const QString &name) const;
    bool isPartialParameter(const QString &name) const;
    const EncoderParameter *parameterInfo(const QString &name) const;
    QStringList parameterFixtureUuids(const QString &name) const;
    QList<ChannelTableRow> buildChannelRows(const ChannelPageLookup &lookup) const;
    void rebuildChannelTable();
    void refreshTableValues();

    QString m_name;
    QList<QStringList> m_banks;
    int m_currentBank = 0;
    LightProgrammer *m_programmer = nullptr;
    LightRenderEngine *m_renderEngine = nullptr;
    LightSelectionManager *m_selectionManager = nullptr;
    LightPatch *m_patch = nullptr;
    QList<RotaryEncoderWidget *> m_encoders;
    QLabel *m_summaryLabel = nullptr;
    QTableWidget *m_channelTable = nullptr;
    QList<ChannelTableRow> m_channelRows;
    QSet<QString> m_commonParameters;
    QSet<QString> m_partialParameters;
    QHash<QString, EncoderParameter> m_parameterIndex;
    QTimer *m_refreshTimer = nullptr;
    bool m_structureDirty = true;
    bool m_valuesDirty = true;
    // A tick that came while the page was hidden; run when it is shown.
    bool m_tickHeld = false;
    // The engine's values during a tick; null outside one.
    const ChannelPageLookup *m_lookup = nullptr;
    // The rows of each merge key, and the trimmed uuids of the rows.
    QHash<QString, QList<int>> m_rowsByKey;
    QSet<QString> m_rowFixtures;
    // Trimmed uuids of the selection at the last structural tick: whose
    // values a tick indexes.
    QSet<QString> m_shownFixtures;
    // Selected fixtures counted by the summary; -1: nothing selected.
    int m_summaryFixtures = -1;
};

} // namespace Orvalis::Light
