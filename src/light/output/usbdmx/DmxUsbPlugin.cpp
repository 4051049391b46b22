/*
 * Keeps the USB-DMX widgets in three lists and forwards calls by list position to the widget found
 * there. rescanWidgets() fills the lists from orvftdi::widgets(), sorts by type() and connects the
 * receiving widgets to the plugin's own signals, so the lists are empty until the first rescan. An
 * output and an input belong together when their device indexes are equal, and setInputEnabled()
 * uses that pair to switch between sending and receiving. Positions and widget pointers hold only
 * until the next rescan, which deletes the old widgets.
 */
#include "light/output/usbdmx/DmxUsbPlugin.h"

#include "light/output/usbdmx/ArduinoFtdi.h"
#include "light/output/usbdmx/ArduinoSerial.h"
#include "light/output/usbdmx/EnttecDMXUSBPro.h"
#include "light/output/usbdmx/EnttecDMXUSBProRX.h"
#include "light/output/usbdmx/EnttecDMXUSBProSerial.h"
#include "light/output/usbdmx/OrvFtdi.h"

#include <QPair>

namespace {

constexpr int UniverseSize = 512;

// These types can have an input side; the input functions below refuse other outputs.
bool isProOutputType(int type)
{
    return type == FtdiUSBWidget::ProOutput || type == FtdiUSBWidget::ProMk2Output
        || type == FtdiUSBWidget::UltraProOutput;
}

bool isArduinoType(int type)
{
    return type == FtdiUSBWidget::ArduinoSerial || type == FtdiUSBWidget::ArduinoFtdi;
}

int outputLineOf(FtdiUSBWidget *widget)
{
    if (auto *pro = dynamic_cast<EnttecDMXUSBPro *>(widget))
        return pro->outputLine();
    if (auto *serial = dynamic_cast<EnttecDMXUSBProSerial *>(widget))
        return serial->outputLine();
    return 0;
}

// A widget without a device counts as index 0.
quint32 deviceIndexOf(FtdiUSBWidget *widget)
{
    // Widgets without a device therefore compare as equal in inputFor().
    return widget->device() ? widget->device()->deviceIndex() : 0;
}

// Bounds-checked lookup for lists of pointers. A negative or too large index gives null, which
// callers test instead of checking the range themselves.
template<typename List>
typename List::value_type at(const List &list, int index)
{
    return index >= 0 && index < list.size() ? list.at(index) : nullptr;
}

using OpenState = QList<QPair<QString, bool>>;

// Closes and deletes every widget of the list; remembers name and open state.
void release(QList<FtdiUSBWidget *> &list, OpenState *state)
{
    // Each widget leaves the list before it is deleted, so the list never holds a dangling
    // pointer. The open state has to be read before close() changes it.
    while (!list.isEmpty()) {
        FtdiUSBWidget *widget = list.takeFirst();
        if (state)
            state->append(qMakePair(widget->name(), widget->isOpen()));
        widget->close();
        delete widget;
    }
}

} // namespace

DMXUSB::DMXUSB(QObject *parent)
    : QObject(parent)
{
}

DMXUSB::~DMXUSB()
{
    // Deleting here, while this object is still whole, also takes a widget that is a QObject child
    // of the plugin out of its child list, so ~QObject() does not delete it a second time.
    for (QList<FtdiUSBWidget *> *list : {&m_outputs, &m_inputs, &m_arduinos}) {
        while (!list->isEmpty())
            delete list->takeFirst();
    }
}

QString DMXUSB::pluginName() const
{
    return QStringLiteral("DMX USB");
}

QString DMXUSB::pluginInfo() const
{
    QString str;
    str += QLatin1String("<HTML>");
    str += QLatin1String("<HEAD>");
    str += QStringLiteral("<TITLE>%1</TITLE>").arg(pluginName());
    str += QLatin1String("</HEAD>");
    str += QLatin1String("<BODY>");
    str += QLatin1String("<P>");
    str += QStringLiteral("<H3>%1</H3>").arg(pluginName());
    str += tr("This plugin provides DMX output support for");
    str += QLatin1String(" DMXKing ultraDMX range, Enttec DMX USB Pro, Enttec Open DMX USB, FTDI USB COM485 Plus1, "
                         "Vince USB-DMX512 ");
    str += tr("and compatible devices.");
    str += QLatin1String("</P>");
    return str;
}

FtdiUSBWidget *DMXUSB::inputFor(FtdiUSBWidget *output) const
{
    // The first input with the same index wins, so the order of m_inputs matters if several share
    // one.
    const quint32 index = deviceIndexOf(output);
    for (FtdiUSBWidget *input : m_inputs) {
        if (deviceIndexOf(input) == index)
            return input;
    }
    return nullptr;
}

QStringList DMXUSB::outputNames()
{
    QStringList names;
    for (int i = 0; i < m_outputs.size(); ++i) {
        FtdiUSBWidget *widget = m_outputs.at(i);
        const bool withInput = isProOutputType(widget->type()) && outputLineOf(widget) == 1 && inputFor(widget);
        names << QStringLiteral("%1/end/%2/end/%3").arg(i).arg(widget->displayName()).arg(withInput ? 1 : 0);
    }
    return names;
}

QStringList DMXUSB::inputNames()
{
    QStringList names;
    // The number shown counts from 1, while inputInfo() takes positions from 0: the entry starting
    // with 1: is position 0.
    for (int i = 0; i < m_inputs.size(); ++i)
        names << QStringLiteral("%1: %2").arg(i + 1).arg(m_inputs.at(i)->displayName());
    return names;
}

QStringList DMXUSB::arduinoNames()
{
    QStringList names;
    for (int i = 0; i < m_arduinos.size(); ++i) {
        FtdiUSBWidget *widget = m_arduinos.at(i);
        // The number is the position in m_arduinos, so it can be passed straight to openArduino()
        // or writeArduino().
        if (isArduinoType(widget->type()))
            names << QStringLiteral("%1/end/%2").arg(i).arg(widget->displayName());
    }
    return names;
}

QString DMXUSB::outputInfo(int index)
{
    QString str;
    // Three cases: no outputs gives a hint to the user, a valid position gives the widget's
    // details, and a bad position with outputs present adds just the closing tags.
    if (m_outputs.isEmpty()) {
        str += QStringLiteral("<BR><B>%1</B>").arg(tr("No output support available."));
        str += QLatin1String("<P>");
        str += tr("Make sure that you have your hardware firmly plugged in. "
                  "NOTE: FTDI VCP interface is not supported by this plugin.");
        str += QLatin1String("</P>");
    } else if (FtdiUSBWidget *widget = at(m_outputs, index)) {
        str += QStringLiteral("<H3>%1</H3>").arg(outputNames().at(index));
        str += QLatin1String("<P>");
        str += tr("Device is operating correctly.");
        str += QLatin1String("</P>");
        const QString info = widget->infoHtml();
        if (!info.isEmpty())
            str += info;
    }
    str += QLatin1String("</BODY>");
    str += QLatin1String("</HTML>");
    return str;
}

QString DMXUSB::inputInfo(int index)
{
    QString str;
    if (m_inputs.isEmpty()) {
        str += QStringLiteral("<BR><B>%1</B>").arg(tr("No input support available."));
    } else if (FtdiUSBWidget *widget = at(m_inputs, index)) {
        str += QStringLiteral("<H3>%1</H3>").arg(inputNames().at(index));
        str += QLatin1String("<P>");
        str += tr("Device is operating correctly.");
        str += QLatin1String("</P>");
        const QString info = widget->infoHtml();
        if (!info.isEmpty())
            str += info;
    }
    str += QLatin1String("</BODY>");
    str += QLatin1String("</HTML>");
    return str;
}

// False means either a bad position or a widget that failed to open; the close and state functions
// below merge the two cases in the same way.
bool DMXUSB::openOutput(int index)
{
    FtdiUSBWidget *widget = at(m_outputs, index);
    return widget && widget->open();
}

bool DMXUSB::closeOutput(int index)
{
    FtdiUSBWidget *widget = at(m_outputs, index);
    return widget && widget->close();
}

bool DMXUSB::isOutputOpen(int index)
{
    FtdiUSBWidget *widget = at(m_outputs, index);
    return widget && widget->isOpen();
}

bool DMXUSB::openArduino(int index)
{
    FtdiUSBWidget *widget = at(m_arduinos, index);
    return widget && widget->open();
}

bool DMXUSB::closeArduino(int index)
{
    FtdiUSBWidget *widget = at(m_arduinos, index);
    return widget && widget->close();
}

bool DMXUSB::isArduinoOpen(int index)
{
    FtdiUSBWidget *widget = at(m_arduinos, index);
    return widget && widget->isOpen();
}

QString DMXUSB::outputName(int index)
{
    FtdiUSBWidget *widget = at(m_outputs, index);
    return widget ? widget->displayName() : QString();
}

QString DMXUSB::arduinoName(int index)
{
    FtdiUSBWidget *widget = at(m_arduinos, index);
    return widget ? widget->displayName() : QString();
}

// Compares the display name, not name(), and returns the first exact match. A display name can
// hold more than the name, such as the line and serial of a Pro output.
int DMXUSB::outputIndex(const QString &displayName)
{
    for (int i = 0; i < m_outputs.size(); ++i) {
        if (m_outputs.at(i)->displayName() == displayName)
            return i;
    }
    return -1;
}

int DMXUSB::arduinoIndex(const QString &displayName)
{
    for (int i = 0; i < m_arduinos.size(); ++i) {
        if (m_arduinos.at(i)->displayName() == displayName)
            return i;
    }
    return -1;
}

bool DMXUSB::writeOutput(quint32 universe, quint32 output, const QByteArray &data)
{
    Q_UNUSED(universe);
    // The comparison is made unsigned before the cast to int, so a huge position can't turn into a
    // negative index.
    FtdiUSBWidget *widget = output < quint32(m_outputs.size()) ? m_outputs.at(int(output)) : nullptr;
    if (!widget)
        return false;
    // A short universe is filled up with zeros: 3 values become those 3 and 509 zeros. Data above
    // 512 bytes is passed on whole, not cut.
    QByteArray buffer(UniverseSize, '\0');
    if (data.size() > UniverseSize)
        buffer = data;
    else
        buffer.replace(0, data.size(), data);
    // While the input side is on, the device is receiving, so output data is dropped and the
    // caller gets false.
    if (widget->inputEnabled())
        return false;
    return widget->writeUniverse(buffer);
}

void DMXUSB::writeArduino(int index, const QByteArray &data)
{
    // A bad position gives null, on which both casts yield null, so the call does nothing. The
    // data is not padded here, unlike in writeOutput().
    FtdiUSBWidget *widget = at(m_arduinos, index);
    if (auto *ftdi = dynamic_cast<arduinoftdi *>(widget))
        ftdi->setOutputData(data);
    else if (auto *serial = dynamic_cast<arduinoserial *>(widget))
        serial->sendOutput(data);
}

bool DMXUSB::isInputEnabled(int index)
{
    FtdiUSBWidget *widget = at(m_outputs, index);
    return widget && isProOutputType(widget->type()) && widget->inputEnabled();
}

bool DMXUSB::setInputEnabled(int index, bool on)
{
    FtdiUSBWidget *widget = at(m_outputs, index);
    if (!widget || !isProOutputType(widget->type()) || outputLineOf(widget) != 1)
        return false;
    // Looked up before the flag is changed, so an output without a matching input stays able to
    // send.
    FtdiUSBWidget *input = inputFor(widget);
    if (!input)
        return false;
    // Only the driver-side Pro widget carries an input side.
    if (auto *pro = dynamic_cast<EnttecDMXUSBPro *>(widget))
        pro->setInputEnabled(on);
    // The result is that of the input widget. The flag set above stays as it is even when the
    // input fails to open.
    return on ? input->open() : input->close();
}

bool DMXUSB::rescanWidgets()
{
    OpenState outputsOpen;
    OpenState arduinosOpen;
    // The old widgets are closed and deleted before new ones are built, so old and new never hold
    // the same port together. Inputs are released without a record and come back closed.
    release(m_outputs, &outputsOpen);
    release(m_arduinos, &arduinosOpen);
    release(m_inputs, nullptr);

    const QList<FtdiUSBWidget *> widgets = orvftdi::widgets(this, m_serialPortMode);
    for (FtdiUSBWidget *widget : widgets) {
        const int type = widget->type();
        if (type == FtdiUSBWidget::ProInput) {
            m_inputs.append(widget);
            if (auto *rx = dynamic_cast<EnttecDMXUSBProRX *>(widget))
                connect(rx, &EnttecDMXUSBProRX::valueChanged, this, &DMXUSB::InvalueChanged);
        } else if (isArduinoType(type)) {
            m_arduinos.append(widget);
            // Widgets are matched by name() alone. If two share a name and one of them was open,
            // both are opened.
            if (arduinosOpen.contains(qMakePair(widget->name(), true)))
                widget->open();
            if (auto *ftdi = dynamic_cast<arduinoftdi *>(widget))
                connect(ftdi, &arduinoftdi::valueChanged, this, &DMXUSB::InArduinoChanged);
            else if (auto *serial = dynamic_cast<arduinoserial *>(widget))
                connect(serial, &arduinoserial::valueChanged, this, &DMXUSB::InArduinoChanged);
        } else {
            // Types that are neither input nor Arduino count as outputs, so a new widget type
            // lands here unless it gets its own branch.
            m_outputs.append(widget);
            if (outputsOpen.contains(qMakePair(widget->name(), true)))
                widget->open();
        }
    }
    return true;
}

QList<FtdiUSBWidget *> DMXUSB::allWidgets() const
{
    return m_outputs + m_inputs;
}
