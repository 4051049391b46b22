#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class FtdiUSBWidget;

// Front of the FTDI-based USB-DMX widgets: owns the widgets of the latest
// rescan, sorted into outputs, inputs and Arduino boxes, and offers them by
// position. Out-of-range positions give false, an empty text or -1.
class DMXUSB : public QObject
{
    Q_OBJECT
public:
    explicit DMXUSB(QObject *parent = nullptr);
    // Deletes every widget.
    ~DMXUSB() override;

    QString pluginName() const;
    // The next rescan builds serial-port widgets (true) or driver widgets.
    void setSerialPortMode(bool on) { m_serialPortMode = on; }

    // Opening of an HTML page; outputInfo() and inputInfo() close it.
    QString pluginInfo() const;

    QStringList outputNames();
    QStringList inputNames();
    QStringList arduinoNames();
    QString outputInfo(int index);
    QString inputInfo(int index);

    bool openOutput(int index);
    bool closeOutput(int index);
    bool isOutputOpen(int index);
    bool openArduino(int index);
    bool closeArduino(int index);
    bool isArduinoOpen(int index);

    QString outputName(int index);
    QString arduinoName(int index);
    int outputIndex(const QString &displayName);
    int arduinoIndex(const QString &displayName);

    // Pads data to 512 bytes; refused while the output's input side is on.
    bool writeOutput(quint32 universe, quint32 output, const QByteArray &data);
    void writeArduino(int index, const QByteArray &data);

    bool isInputEnabled(int index);
    // Switches the input side of an Enttec Pro output on line 1 and opens or
    // closes the input widget of the same device.
    bool setInputEnabled(int index, bool on);

    // Replaces all widgets; open outputs and Arduino boxes whose name comes
    // back are opened again.
    bool rescanWidgets();
    bool rescan() { return rescanWidgets(); }

    // Outputs followed by inputs.
    QList<FtdiUSBWidget *> allWidgets() const;

signals:
    void InvalueChanged(quint32 universe, quint32 input, const QByteArray &dmx);
    void InArduinoChanged(quint32 universe, quint32 input, const QByteArray &dmx);

private:
    // The input widget of the same device as the output, or null.
    FtdiUSBWidget *inputFor(FtdiUSBWidget *output) const;

    QList<FtdiUSBWidget *> m_outputs;
    QList<FtdiUSBWidget *> m_inputs;
    QList<FtdiUSBWidget *> m_arduinos;
    bool m_serialPortMode = false;
};
