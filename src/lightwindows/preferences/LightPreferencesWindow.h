#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class DmxInterfaceManager;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;
struct DmxInterfaceDescriptor;

// What the interface dialog shows and fills.
struct InterfaceDialogValues
{
    QString name;
    int protocol = 0;  // 0 Virtual, 1 OpenDmxUsb, 2 EnttecPro, 3 ArtNet, 4 sACN, 5 OpenDmxCandidate
    int direction = 0; // 0 Output, 1 Input, 2 InputOutput
    bool enabled = true;
    int universe = 1;
    int outputIndex = 0;
    QString targetAddress;
    int targetPort = 0;
    QString targetSerialPort;
    int refreshRate = 40;
};

// The modal add/edit dialog of a DMX interface. True on OK, the values then
// edited; false leaves them untouched. An empty list of offered protocols
// offers Virtual, ArtNet, sACN, OpenDMX and Enttec Pro.
bool runInterfaceDialog(QWidget *parent, const QString &title, InterfaceDialogValues &values, bool protocolEditable,
                        const QList<int> &offeredProtocols);

// Key of a route: the universe, U+001F, the interface id.
QString makeRouteId(int universe, const QString &interfaceId);
// Splits a route key; false (outputs untouched) when it is not one.
bool parseRouteId(const QString &routeId, int *universe, QString *interfaceId);

// The page on which the operator sets up how light leaves the program: the
// DMX interfaces, the routing of universes to them and the highlight
// settings. A view and editor of a DMX interface manager: every change goes
// to the manager at once.
class LightPreferencesWindow : public QWidget
{
    Q_OBJECT
public:
    // Makes its own manager (a child of the page) when given none.
    explicit LightPreferencesWindow(DmxInterfaceManager *manager, QWidget *parent = nullptr);
    // Always makes its own manager.
    explicit LightPreferencesWindow(QWidget *parent = nullptr);
    ~LightPreferencesWindow() override;

    DmxInterfaceManager *dmxInterfaceManager() const { return m_interfaceManager; }

    void refreshTables();
    void refreshInterfacesTable();
    void refreshRoutingTable();
    // The id of the interfaces table's row; empty outside the table.
    QString selectedInterfaceId(int row) const;
    static void fillDirectionCombo(QComboBox *combo);
    static void fillProtocolCombo(QComboBox *combo);
    static QString interfaceUnavailableMessage(const DmxInterfaceDescriptor &descriptor);
    // Why an interface of this protocol puts nothing on the wire; empty for
    // a protocol that sends.
    static QString protocolSendsNothingMessage(int protocol);

    // The page's actions, as its buttons run them.
    void addNewInterface();
    void editSelectedInterface();
    void removeSelectedInterface();
    void openSelectedInterface();
    void closeSelectedInterface();
    void testSelectedInterface();
    void resetInterfaces();
    void applyHighlightSettings();
    void chooseHighlightColor();

public slots:
    void rescanInterfaces();
    void onInterfaceTableCurrentCellChanged(int currentRow, int currentColumn, int previousRow, int previousColumn);
    void onInterfaceEnabledToggled(bool enabled);
    void onInterfaceDirectionChanged(int index);
    void onAddRouteButtonClicked();
    void onRoutingInterfaceComboChanged(int index);
    void onRoutingEditorValueChanged();
    void onRoutingActionButtonClicked();
    void processPendingRoutingInterfaceChange();
    void processPendingRoutingRowUpdate();

protected:
    void changeEvent(QEvent *event) override;

private:
    void buildUi();
    // The "Routing univers" tab's contents, into that tab.
    void buildRoutingTab(QWidget *tab);
    void retranslateUi();
    void refreshHighlightColorButton();
    static QWidget *wrapCentered(QWidget *widget);
    void updateRoutingRowEditors(int row);
    void autoFillArtNetAddress(int row);
    void applyRoutingRow(int row);
    void applyRouteInterfaceChange(const QString &routeId, const QString &interfaceId);
    void refreshRoutingTableLater();
    // Tells the operator, in a warning box, when the interface's protocol
    // sends nothing.
    void warnIfSendsNothing(const QString &interfaceId);

    DmxInterfaceManager *m_interfaceManager = nullptr;
    QTabWidget *m_tabs = nullptr;
    QTableWidget *m_interfacesTable = nullptr;
    QPushButton *m_rescanButton = nullptr;
    QPushButton *m_openButton = nullptr;
    QPushButton *m_closeButton = nullptr;
    QPushButton *m_testButton = nullptr;
    QPushButton *m_saveButton = nullptr;
    QPushButton *m_applyButton = nullptr;
    QPushButton *m_resetButton = nullptr;
    QPushButton *m_addInterfaceButton = nullptr;
    QPushButton *m_editInterfaceButton = nullptr;
    QPushButton *m_removeInterfaceButton = nullptr;
    QPushButton *m_addRouteButton = nullptr;
    QLabel *m_summaryLabel = nullptr;
    QTableWidget *m_routingTable = nullptr;
    QSpinBox *m_highlightDimmerSpin = nullptr;
    QPushButton *m_highlightColorButton = nullptr;
    bool m_updatingInterfaces = false;
    bool m_updatingRouting = false;
    int m_pendingRoutingRow = -1;
    QString m_pendingRouteId;
    QString m_pendingRouteInterfaceId;
};
