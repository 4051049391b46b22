/*
 * Runs the modal form that describes a DMX interface and applies the result to the interface
 * manager. addNewInterface starts from default values and editSelectedInterface from the selected
 * interface's descriptor; both hand them to runInterfaceDialog, which writes the editors back into
 * them when the dialog is accepted. While it is open, ProtocolDialogController enables, clears or
 * fills the editors to suit the chosen protocol. Adding then builds a descriptor, an interface
 * object and a route, while editing calls the manager's setters by interface id; both finish with
 * notifySettingsChanged.
 */
#include "lightwindows/preferences/LightPreferencesWindow.h"

#include "core/WindowDialogs.h"
#include "light/output/ArtNetDmxInterface.h"
#include "light/output/DmxInterfaceManager.h"
#include "light/output/DmxInterfaceTypes.h"
#include "light/output/EnttecOpenDmxInterface.h"
#include "light/output/EnttecUsbProInterface.h"
#include "light/output/SacnDmxInterface.h"
#include "light/output/VirtualDmxInterface.h"
#include "lightwindows/common/LightWindowText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSpinBox>
#include <QTableWidget>
#include <QUuid>
#include <QVBoxLayout>

#include <algorithm>

using Orvalis::Light::lightWindowText;

namespace {

QString pageText(const char *text)
{
    return lightWindowText("LightPreferencesWindow", text);
}

QString genericText(const char *text)
{
    return lightWindowText("QObject", text);
}

// runInterfaceDialog adds items for 0 to 4 only, so the empty text of the default branch does not
// reach the combo box.
QString protocolItemText(int protocol)
{
    switch (protocol) {
    case 0:
        return genericText("Virtual");
    case 1:
        return genericText("OpenDMX");
    case 2:
        return genericText("Enttec Pro");
    case 3:
        return genericText("ArtNet");
    case 4:
        return genericText("sACN");
    default:
        return QString();
    }
}

// Keeps the dialog's editors in step with the protocol chosen.
class ProtocolDialogController : public QObject
{
public:
    // Takes the protocol that the combo box shows at this moment as the starting point, so the
    // combo must already be preset. The first updateFields call then sees no change of protocol
    // and leaves a stored port alone unless it is 0.
    ProtocolDialogController(QComboBox *protocol, QComboBox *direction, QSpinBox *outputIndex, QLineEdit *address,
                             QSpinBox *port, QLineEdit *serialPort, QObject *parent)
        : QObject(parent)
        , m_protocol(protocol)
        , m_direction(direction)
        , m_outputIndex(outputIndex)
        , m_address(address)
        , m_port(port)
        , m_serialPort(serialPort)
        , m_shownProtocol(protocol->currentData().toInt())
    {
        // A port the operator types is kept when the protocol changes.
        QObject::connect(port, &QSpinBox::valueChanged, this, [this] {
            // setValue emits valueChanged before it returns, so this flag is what tells the
            // controller's own write from one made by the operator.
            if (!m_settingPort)
                m_portTyped = true;
        });
    }

    // Output index is open to the network protocols, address and port to those and Virtual, and
    // the serial port to the two USB ones. Runs once after the form is built and again at each
    // change of protocol.
    void updateFields()
    {
        // The pointers turn null when their widgets are destroyed; with one gone, nothing is
        // updated.
        if (!m_protocol || !m_direction || !m_outputIndex || !m_address || !m_port || !m_serialPort)
            return;
        const int p = m_protocol->currentData().toInt();
        const bool network = p == int(DmxProtocol::ArtNet) || p == int(DmxProtocol::sACN);
        const bool addressed = network || p == int(DmxProtocol::Virtual);

        m_outputIndex->setEnabled(network);
        // The index is reset, not just disabled, since runInterfaceDialog reads the editor whether
        // or not it is enabled. Going back to a network protocol starts from 0 again.
        if (!network)
            m_outputIndex->setValue(0);
        m_address->setEnabled(addressed);
        m_port->setEnabled(addressed);

        // Address and port are disabled but keep their contents, which reappear if a network
        // protocol is chosen later. The protocol is recorded before the early return so that the
        // next choice is compared with this one.
        if (!addressed) {
            m_shownProtocol = p;
            const bool serial = p == int(DmxProtocol::OpenDmxUsb) || p == int(DmxProtocol::EnttecPro);
            m_serialPort->setEnabled(serial);
            if (!serial)
                m_serialPort->clear();
            m_direction->setEnabled(true);
            return;
        }

        // Only a blank address is filled in; one that was stored or typed survives a change of
        // protocol.
        if (m_address->text().trimmed().isEmpty())
            m_address->setText(QStringLiteral("127.0.0.1"));
        m_serialPort->setEnabled(false);
        m_serialPort->clear();
        m_direction->setEnabled(true);
        // A port of 0, or one of the protocols' own ports that the operator
        // did not type, becomes the chosen protocol's own port.
        const int own = defaultTargetPort(p);
        const int port = m_port->value();
        // Has to be worked out before m_shownProtocol is overwritten at the end.
        const bool chosenNow = p != m_shownProtocol;
        const bool ownPortOfAProtocol =
            port == defaultTargetPort(int(DmxProtocol::ArtNet)) || port == defaultTargetPort(int(DmxProtocol::sACN));
        // For example, a record on ArtNet's own port that is switched to sACN gets sACN's port,
        // while 7000 stays 7000. A port the operator typed stays too, even if it equals one of the
        // protocols' own, unless it is 0. A protocol with no port of its own (0) changes nothing.
        if (own != 0 && (port == 0 || (chosenNow && !m_portTyped && ownPortOfAProtocol))) {
            m_settingPort = true;
            m_port->setValue(own);
            m_settingPort = false;
            // A typed 0 had set the flag; now that the value comes from the controller, the next
            // change of protocol may replace it again.
            m_portTyped = false;
        }
        m_shownProtocol = p;
    }

private:
    QPointer<QComboBox> m_protocol;
    QPointer<QComboBox> m_direction;
    QPointer<QSpinBox> m_outputIndex;
    QPointer<QLineEdit> m_address;
    QPointer<QSpinBox> m_port;
    QPointer<QLineEdit> m_serialPort;
    // The protocol at the last update, kept to tell a real change from a repeated call.
    int m_shownProtocol = 0;
    // Set when the port changes by any hand but the controller's.
    bool m_portTyped = false;
    bool m_settingPort = false;
};

// Under the form: why the chosen protocol sends nothing, shown only then.
void showSendingNotice(QLabel *notice, int protocol)
{
    const QString text = LightPreferencesWindow::protocolSendsNothingMessage(protocol);
    notice->setText(text);
    notice->setVisible(!text.isEmpty());
}

QSpinBox *spinBox(QWidget *parent, const char *name, int minimum, int maximum, int value)
{
    auto *spin = new QSpinBox(parent);
    spin->setObjectName(QLatin1String(name));
    // The range goes first because setValue clamps to it: with a spin box's default range of 0 to
    // 99, a port of 6454 would become 99. A stored value outside the range is shown as the nearest
    // limit, and that limit is what the dialog returns.
    spin->setRange(minimum, maximum);
    spin->setValue(value);
    return spin;
}

QLineEdit *lineEdit(QWidget *parent, const char *name, const QString &text)
{
    auto *edit = new QLineEdit(text, parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

// A value with no item selects the first one, so the caller must find out for itself whether the
// value was really there.
void selectData(QComboBox *combo, int value)
{
    const int index = combo->findData(value);
    combo->setCurrentIndex(index >= 0 ? index : 0);
}

} // namespace

// values is both input and output: it fills the editors, and is written to only if the dialog is
// accepted. An empty offeredProtocols means all five protocols.
bool runInterfaceDialog(QWidget *parent, const QString &title, InterfaceDialogValues &values, bool protocolEditable,
                        const QList<int> &offeredProtocols)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("interfaceDialog"));
    dialog.setWindowTitle(title);
    auto *layout = new QVBoxLayout(&dialog);
    auto *form = new QFormLayout();
    layout->addLayout(form);

    QLineEdit *nameEdit = lineEdit(&dialog, "nameEdit", values.name);

    auto *protocolCombo = new QComboBox(&dialog);
    protocolCombo->setObjectName(QStringLiteral("protocolCombo"));
    // This is the order on screen. Each item carries its protocol number as data, so lookups do
    // not depend on the position.
    const QList<int> offered = offeredProtocols.isEmpty() ? QList<int>{0, 3, 4, 1, 2} : offeredProtocols;
    for (int protocol : offered) {
        if (protocol >= 0 && protocol <= 4)
            protocolCombo->addItem(protocolItemText(protocol), protocol);
    }
    selectData(protocolCombo, values.protocol);
    protocolCombo->setEnabled(protocolEditable);
    // The record's protocol is kept unless the combo box shows it, is the
    // one choice offered (confirming a candidate), or the operator picks one:
    // a protocol with no item must not turn into the first item unasked.
    const bool protocolShown =
        protocolCombo->findData(values.protocol) >= 0 || protocolCombo->count() == 1;

    auto *directionCombo = new QComboBox(&dialog);
    directionCombo->setObjectName(QStringLiteral("directionCombo"));
    directionCombo->addItem(QCoreApplication::translate("QObject", "Output"), 0);
    directionCombo->addItem(QCoreApplication::translate("QObject", "Input"), 1);
    directionCombo->addItem(genericText("Input+Output"), 2);
    selectData(directionCombo, values.direction);

    auto *enabledBox = new QCheckBox(&dialog);
    enabledBox->setObjectName(QStringLiteral("enabledCheck"));
    enabledBox->setChecked(values.enabled);

    QSpinBox *universeSpin = spinBox(&dialog, "universeSpin", 1, 32768, values.universe);
    QSpinBox *outputIndexSpin = spinBox(&dialog, "outputIndexSpin", 0, 1024, values.outputIndex);
    QLineEdit *addressEdit = lineEdit(&dialog, "targetAddressEdit", values.targetAddress);
    QSpinBox *portSpin = spinBox(&dialog, "targetPortSpin", 0, 65535, values.targetPort);
    QLineEdit *serialPortEdit = lineEdit(&dialog, "serialPortEdit", values.targetSerialPort);
    QSpinBox *refreshSpin = spinBox(&dialog, "refreshRateSpin", 1, 200, values.refreshRate);

    form->addRow(genericText("Nom"), nameEdit);
    form->addRow(genericText("Protocole"), protocolCombo);
    form->addRow(genericText("Direction"), directionCombo);
    form->addRow(genericText("Activée"), enabledBox);
    form->addRow(genericText("Univers"), universeSpin);
    form->addRow(genericText("Output index"), outputIndexSpin);
    form->addRow(genericText("Adresse IP cible"), addressEdit);
    form->addRow(genericText("Port"), portSpin);
    form->addRow(genericText("Port série"), serialPortEdit);
    form->addRow(genericText("Refresh (Hz)"), refreshSpin);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto *notice = new QLabel(&dialog);
    notice->setObjectName(QStringLiteral("protocolNotice"));
    notice->setWordWrap(true);
    layout->addWidget(notice);
    layout->addWidget(buttons);

    // Built after the combo box is preset, as its constructor reads the current protocol. The
    // dialog is its parent and deletes it.
    auto *controller = new ProtocolDialogController(protocolCombo, directionCombo, outputIndexSpin, addressEdit,
                                                    portSpin, serialPortEdit, &dialog);
    bool protocolPicked = false;
    // Connected after selectData, so presetting the record's protocol does not count as a pick by
    // the operator.
    QObject::connect(protocolCombo, &QComboBox::currentIndexChanged, controller,
                     [controller, &protocolPicked, protocolCombo, notice] {
                         protocolPicked = true;
                         controller->updateFields();
                         showSendingNotice(notice, protocolCombo->currentData().toInt());
                     });
    // No signal has fired yet for the preset protocol, so the editors and the notice are brought
    // into line by hand.
    controller->updateFields();
    showSendingNotice(notice, protocolCombo->currentData().toInt());

    if (WindowDialogs::exec(&dialog) != QDialog::Accepted)
        return false;

    values.name = nameEdit->text().trimmed();
    // With no item at all the index is -1 and currentData would read as protocol 0, so the
    // record's protocol is kept instead.
    if ((protocolShown || protocolPicked) && protocolCombo->currentIndex() >= 0)
        values.protocol = protocolCombo->currentData().toInt();
    values.direction = directionCombo->currentData().toInt();
    values.enabled = enabledBox->isChecked();
    values.universe = universeSpin->value();
    values.outputIndex = outputIndexSpin->value();
    values.targetAddress = addressEdit->text().trimmed();
    values.targetPort = portSpin->value();
    values.targetSerialPort = serialPortEdit->text().trimmed();
    values.refreshRate = refreshSpin->value();
    return true;
}

// Nothing reaches the manager until the dialog is accepted and an interface object exists, so
// leaving early changes no settings.
void LightPreferencesWindow::addNewInterface()
{
    if (!m_interfaceManager)
        return;
    InterfaceDialogValues values;
    values.name = pageText("Nouvelle interface");
    values.protocol = int(DmxProtocol::Virtual);
    values.direction = int(DmxDirection::Output);
    values.enabled = true;
    values.universe = 1;
    values.outputIndex = 0;
    values.targetAddress = QStringLiteral("127.0.0.1");
    values.targetPort = 6454;
    values.refreshRate = 40;
    if (!runInterfaceDialog(this, pageText("Ajouter interface DMX"), values, true, {0, 3, 4}))
        return;

    DmxInterfaceDescriptor descriptor;
    // The UUID keeps two interfaces of the same protocol apart. The prefix counts as well: the
    // routing tab fills in ArtNet addresses for ids that start with "artnet:".
    descriptor.id = QStringLiteral("%1:%2").arg(dmxProtocolToString(values.protocol).toLower(),
                                                QUuid::createUuid().toString(QUuid::WithoutBraces));
    descriptor.name = values.name;
    descriptor.protocolType = values.protocol;
    descriptor.model = dmxProtocolToString(values.protocol);
    descriptor.directionMode = values.direction;
    // What the protocol's back end can do, as a detected interface gets it;
    // without it the row's direction box would be empty.
    descriptor.supportedDirections = supportedDirectionsFor(values.protocol);
    descriptor.enabled = values.enabled;
    descriptor.universe = std::clamp(values.universe, 1, 32768);
    descriptor.targetAddress = values.targetAddress;
    // Clamped before the cast, because quint16 wraps: 70000 would become 4464.
    descriptor.targetPort = quint16(std::clamp(values.targetPort, 0, 65535));
    descriptor.targetSerialPort = values.targetSerialPort;
    descriptor.refreshRate = std::clamp(values.refreshRate, 1, 200);
    descriptor.available = true;
    // Only a virtual interface counts as connected from the start.
    descriptor.connected = values.protocol == int(DmxProtocol::Virtual);
    descriptor.origin = int(values.protocol == int(DmxProtocol::Virtual) ? DmxInterfaceOrigin::Virtual
                                                                         : DmxInterfaceOrigin::NetworkConfigured);
    descriptor.statusText = QStringLiteral("Configured");

    DmxInterface *created = nullptr;
    switch (DmxProtocol(values.protocol)) {
    case DmxProtocol::Virtual:
        // The manager is passed as the Qt parent, so it deletes the object if nothing else does so
        // first.
        created = new VirtualDmxInterface(descriptor, m_interfaceManager);
        break;
    case DmxProtocol::OpenDmxUsb:
        created = new EnttecOpenDmxInterface(descriptor, m_interfaceManager);
        break;
    case DmxProtocol::EnttecPro:
        created = new EnttecUsbProInterface(descriptor, m_interfaceManager);
        break;
    case DmxProtocol::ArtNet:
        created = new ArtNetDmxInterface(descriptor, m_interfaceManager);
        break;
    case DmxProtocol::sACN:
        created = new SacnDmxInterface(descriptor, m_interfaceManager);
        break;
    default:
        break;
    }
    // The manager has not been touched yet, so there is nothing to undo here.
    if (!created) {
        WindowDialogs::ask(this, QMessageBox::Warning, pageText("Interface non supportee"),
                           pageText("Le protocole selectionne ne peut pas etre instancie automatiquement."),
                           QMessageBox::Ok);
        return;
    }
    m_interfaceManager->addInterface(created);

    // The new interface gets a route on its own universe, split into net, subnet and universe. It
    // is set after addInterface so that the id it names is already registered.
    const ArtNetAddress address = artNetAddressForUniverse(descriptor.universe);
    m_interfaceManager->setRouteWithArtNetAddress(descriptor.universe, descriptor.id, address.net, address.subnet,
                                                  address.universe, QStringLiteral("Output"), true);
    m_interfaceManager->notifySettingsChanged();
}

void LightPreferencesWindow::editSelectedInterface()
{
    if (!m_interfaceManager || !m_interfacesTable)
        return;
    const QString id = selectedInterfaceId(m_interfacesTable->currentRow());
    if (id.isEmpty())
        return;
    // The match is copied because it is needed after the loop and after the dialog, during which
    // the event loop runs and the manager's list may change. The checks below therefore compare
    // with the state at the time of opening.
    std::optional<DmxInterfaceDescriptor> found;
    for (const DmxInterfaceDescriptor &d : m_interfaceManager->interfaces()) {
        if (d.id == id) {
            found = d;
            break;
        }
    }
    if (!found)
        return;
    const DmxInterfaceDescriptor descriptor = *found;

    InterfaceDialogValues values;
    values.name = descriptor.name;
    values.protocol = descriptor.protocolType;
    values.direction = descriptor.directionMode;
    values.enabled = descriptor.enabled;
    values.universe = descriptor.universe;
    values.outputIndex = 0;
    values.targetAddress = descriptor.targetAddress;
    values.targetPort = descriptor.targetPort;
    values.targetSerialPort = descriptor.targetSerialPort;
    values.refreshRate = descriptor.refreshRate;

    // The protocol can be changed for a candidate or an interface awaiting confirmation. In the
    // latter case OpenDMX is the single item, which runInterfaceDialog treats as shown, so
    // pressing OK is enough to take it on. Otherwise the list is empty and all five protocols
    // appear.
    const bool protocolEditable =
        descriptor.protocolType == int(DmxProtocol::OpenDmxCandidate) || descriptor.requiresConfirmation;
    const QList<int> offered =
        descriptor.requiresConfirmation ? QList<int>{int(DmxProtocol::OpenDmxUsb)} : QList<int>();
    if (!runInterfaceDialog(this, pageText("Éditer interface DMX"), values, protocolEditable, offered))
        return;

    // An absent device cannot be enabled, but the other edits are still saved below.
    if (values.enabled && !descriptor.available) {
        WindowDialogs::ask(this, QMessageBox::Warning, pageText("Interface DMX USB absente"),
                           interfaceUnavailableMessage(descriptor), QMessageBox::Ok);
        values.enabled = false;
    }

    // The setters go by id, not by table row, so they reach the right interface even if the table
    // has been rebuilt in the meantime.
    m_interfaceManager->setInterfaceName(id, values.name);
    m_interfaceManager->setInterfaceDirection(id, values.direction);
    m_interfaceManager->setInterfaceEnabled(id, values.enabled);
    m_interfaceManager->setInterfaceUniverse(id, std::clamp(values.universe, 1, 32768));
    m_interfaceManager->setInterfaceTargetAddress(id, values.targetAddress);
    m_interfaceManager->setInterfaceTargetPort(id, quint16(std::clamp(values.targetPort, 0, 65535)));
    m_interfaceManager->setInterfaceTargetSerialPort(id, values.targetSerialPort);
    m_interfaceManager->setInterfaceRefreshRate(id, std::clamp(values.refreshRate, 1, 200));
    if (protocolEditable && values.protocol != descriptor.protocolType)
        m_interfaceManager->setInterfaceProtocol(id, values.protocol);
    m_interfaceManager->notifySettingsChanged();
}
