/*
 * Turns a click on a tagged control and the next MIDI message into a mapping. The event filter
 * finds the control's address and sets it as target, then learnFromMessage combines that target
 * with the message, hands back the mapping and disarms. The on/off state and the target are
 * mirrored in ControllableParameterRegistry, and either side can switch learning on or off. A
 * target is only accepted while learning is armed.
 */
#include "control/MidiLearnManager.h"

#include "base/Logging.h"
#include "control/ControllableParameterRegistry.h"

#include <QApplication>
#include <QDebug>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace {
// The transport keypad's buttons: clicking them while learning runs them.
bool isTransportButton(const QWidget *widget, QString *role)
{
    static const QStringList roles = {QStringLiteral("go"),    QStringLiteral("goback"), QStringLiteral("replay"),
                                      QStringLiteral("pause"), QStringLiteral("stop"),   QStringLiteral("fadeall")};
    // The nearest ancestor with a "transportRole" decides, even when its role is not in the list;
    // widgets further up are not asked.
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const QVariant value = w->property("transportRole");
        if (!value.isValid())
            continue;
        *role = value.toString();
        return roles.contains(*role);
    }
    return false;
}

QString describe(MidiMapping::MessageType type, int channel, int number)
{
    switch (type) {
    case MidiMapping::CC:
        // Channels count from 0 inside and from 1 in the log: channel 0 with number 7 reads "CC
        // ch=1 cc=7".
        return QStringLiteral("CC ch=%1 cc=%2").arg(channel + 1).arg(number);
    case MidiMapping::Note:
        return QStringLiteral("NOTE ch=%1 note=%2").arg(channel + 1).arg(number);
    case MidiMapping::Pitchbend:
        return QStringLiteral("PITCHBEND ch=%1").arg(channel + 1);
    default:
        return QStringLiteral("UNKNOWN ch=%1").arg(channel + 1);
    }
}
} // namespace

MidiLearnManager *MidiLearnManager::instance()
{
    static MidiLearnManager *manager = new MidiLearnManager;
    return manager;
}

MidiLearnManager::MidiLearnManager(QObject *parent)
    : QObject(parent)
{
    // Lets a switch made on the registry arm or disarm this manager as well.
    connect(ControllableParameterRegistry::instance(), &ControllableParameterRegistry::midiLearnEnabledChanged, this,
            &MidiLearnManager::setLearnEnabled);
    // Installed on the application so that presses on any widget pass through eventFilter before
    // they are delivered.
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
}

void MidiLearnManager::setLearnEnabled(bool enabled)
{
    if (m_learnEnabled == enabled)
        return;
    // Set before the registry is told, because the registry signals straight back into this slot
    // and the check above must then stop it.
    m_learnEnabled = enabled;
    if (!enabled) {
        m_pendingRow = -1;
        clearCurrentTargetAddress();
        // Needed besides the call above, which returns early when no target is set.
        removeHighlight();
    }
    ControllableParameterRegistry *registry = ControllableParameterRegistry::instance();
    if (registry->isMidiLearnEnabled() != enabled)
        registry->setMidiLearnEnabled(enabled);
    qCDebug(lcPerf).noquote() << (enabled ? "[MIDI LEARN] enabled" : "[MIDI LEARN] disabled");
    emit learnEnabledChanged(enabled);
}

void MidiLearnManager::setCurrentTargetAddress(const QString &address)
{
    if (!m_learnEnabled || address.isEmpty())
        return;
    ControllableParameterRegistry *registry = ControllableParameterRegistry::instance();
    // Keeps a tag whose id is no longer registered from becoming the target.
    if (!registry->contains(address)) {
        qWarning().noquote() << QStringLiteral("[MIDI LEARN] target refused, unknown parameter: %1").arg(address);
        return;
    }
    m_currentTargetAddress = address;
    registry->setPendingLearnParameter(address);
    qCDebug(lcPerf).noquote() << QStringLiteral("[MIDI LEARN] target selected: %1").arg(address);
    qCDebug(lcPerf).noquote() << "[MIDI LEARN] waiting input";
    emit currentTargetAddressChanged(address);
    emit targetSelected(address);
}

void MidiLearnManager::clearCurrentTargetAddress()
{
    // Lets the disarm path call this again after learnFromMessage without a second signal.
    if (m_currentTargetAddress.isEmpty())
        return;
    m_currentTargetAddress.clear();
    ControllableParameterRegistry::instance()->clearPendingLearnParameter();
    removeHighlight();
    emit currentTargetAddressChanged(QString());
}

void MidiLearnManager::startRowLearn(int row, const QString &targetParameterId)
{
    if (row < 0 || targetParameterId.isEmpty()) {
        qWarning().noquote() << "[MIDI LEARN] cannot arm invalid mapping row" << row << targetParameterId;
        return;
    }
    // Set first, so listeners to the signals below already see the row. Arming must come before
    // the target, since setCurrentTargetAddress ignores calls while learning is off.
    m_pendingRow = row;
    setLearnEnabled(true);
    setCurrentTargetAddress(targetParameterId);
    qCDebug(lcPerf).noquote() << "[MIDI LEARN] armed for existing mapping row" << row << targetParameterId;
}

bool MidiLearnManager::learnFromMessage(const QString &interfaceId, const QString &interfaceName,
                                        MidiMapping::MessageType type, int channel, int number, MidiMapping &mapping,
                                        int *row)
{
    if (!m_learnEnabled)
        return false;
    const ControllableParameter parameter = ControllableParameterRegistry::instance()->parameter(m_currentTargetAddress);
    // With no target chosen yet, or one that has since left the registry, the message makes no
    // mapping and learning stays armed.
    if (parameter.id.isEmpty())
        return false;
    const QString description = describe(type, channel, number);
    qCDebug(lcPerf).noquote() << QStringLiteral("[MIDI LEARN] received %1").arg(description);

    MidiMapping learned;
    learned.sourceInterfaceId = interfaceId;
    learned.sourceInterfaceName = interfaceName;
    learned.messageType = type;
    learned.channel = channel;
    learned.number = number;
    // The id under which the registry holds the entry, which can differ from the address that was
    // selected.
    learned.targetParameterId = parameter.id;
    learned.targetParameterName = parameter.name;
    learned.sourceMinimum = 0.0;
    learned.sourceMaximum = 1.0;
    learned.destinationMinimum = parameter.minimum;
    learned.destinationMaximum = parameter.maximum;
    learned.inverted = false;
    learned.mode = MidiMapping::Absolute;
    learned.enabled = true;
    // Handed out before the reset below; by the time mappingCreated is emitted, pendingRow() is
    // already -1.
    if (row)
        *row = m_pendingRow;
    mapping = learned;
    qCDebug(lcPerf).noquote()
        << QStringLiteral("[MIDI LEARN] mapping created: %1 -> %2").arg(description, learned.targetParameterId);

    clearCurrentTargetAddress();
    m_pendingRow = -1;
    emit mappingCreated(learned);
    // Comes last, so listeners receive the mapping before they hear that learning has ended.
    setLearnEnabled(false);
    return true;
}

bool MidiLearnManager::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_learnEnabled || !event)
        return QObject::eventFilter(watched, event);
    // Escape is swallowed so that it does not also act on the focused widget; other keys go
    // through untouched.
    if (event->type() == QEvent::KeyPress) {
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            qCDebug(lcPerf).noquote() << "[MIDI LEARN] cancelled via Escape";
            setLearnEnabled(false);
            return true;
        }
        return false;
    }
    if (event->type() != QEvent::MouseButtonPress || !watched || !watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    auto *mouse = static_cast<QMouseEvent *>(event);
    // One click is one choice: a press that a widget passes on to its
    // parent comes by again.
    if (mouse == m_lastPress && mouse->timestamp() == m_lastPressTime)
        return false;
    // The address alone would not do, as a later event can be built in the same place; the
    // timestamp tells the two apart.
    m_lastPress = mouse;
    m_lastPressTime = mouse->timestamp();

    qCDebug(lcPerf).noquote() << "[MIDI LEARN] eventFilter mouse press detected";
    const QPoint global = mouse->points().isEmpty() ? mouse->globalPosition().toPoint()
                                                    : mouse->points().first().globalPosition().toPoint();
    // Looked up by screen position and not taken from watched, so the search starts at the
    // innermost widget under the pointer.
    QWidget *under = QApplication::widgetAt(global);
    QString role;
    if (under && isTransportButton(under, &role)) {
        qCDebug(lcPerf).noquote() << "[MIDI LEARN] eventFilter skipping transport button:" << role;
        return false;
    }
    QWidget *tagged = nullptr;
    QString address;
    // Climbs to the nearest tagged widget, because a child created after its parent was bound
    // carries no address of its own.
    for (QWidget *w = under; w; w = w->parentWidget()) {
        const QVariant value = w->property("orvalisParameterAddress");
        if (value.isValid() && !value.toString().isEmpty()) {
            tagged = w;
            address = value.toString();
            break;
        }
    }
    // A click where nothing is tagged leaves the earlier target and its frame in place.
    if (!address.isEmpty()) {
        setCurrentTargetAddress(address);
        highlight(tagged);
    }
    qCDebug(lcPerf).noquote() << "[MIDI LEARN] event passed through";
    return false;
}

void MidiLearnManager::highlight(QWidget *widget)
{
    if (!widget)
        return;
    // Only one control is framed at a time.
    removeHighlight();
    m_highlightedWidget = widget;
    // A child of the control, so it is deleted along with it; the QPointer members then turn null
    // by themselves.
    auto *frame = new QWidget(widget);
    m_highlightFrame = frame;
    // Without this the frame, lying on top, would take the clicks meant for the control.
    frame->setAttribute(Qt::WA_TransparentForMouseEvents);
    frame->setObjectName(QStringLiteral("MidiLearnYellowHighlight"));
    frame->setStyleSheet(QStringLiteral("QWidget#MidiLearnYellowHighlight { background-color: rgba(255, 230, 0, "
                                        "95); border: 2px solid rgb(255, 220, 0);}"));
    // The frame's coordinates are relative to the control, so the control's own rect covers it
    // exactly.
    frame->setGeometry(widget->rect());
    frame->show();
    frame->raise();
    qCDebug(lcPerf).noquote() << "[MIDI LEARN] widget highlighted yellow";
}

void MidiLearnManager::removeHighlight()
{
    // Deletion waits for the event loop, as this can run while an event is being handled. The
    // pointers are cleared at once, so highlightedWidget() is null right away.
    if (m_highlightFrame)
        m_highlightFrame->deleteLater();
    m_highlightFrame = nullptr;
    m_highlightedWidget = nullptr;
}
