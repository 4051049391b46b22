#pragma once

// The audio engine: settings of the group "Audio", the output devices, one
// running float mixer per device (the device mixer) and a health check every
// 2000 ms that warns the operator when an output is lost and opens it again
// once it can.
//
// The driver type is a stored setting: the number of one of this system's
// audio hosts (driverNames()). It is shown and logged; every type opens the
// same output devices of the audio library, those of every host.

#include "audio/engine/AudioLibrary.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QTimer;

class BassEngine : public QObject
{
    Q_OBJECT

public:
    struct OutputDevice
    {
        QString name;
        int device = 0;
        int speakers = 2;
    };

    // Shows one warning to the operator. The default opens a modal
    // QMessageBox; tests replace it.
    using WarningHook = std::function<void(const QString &title, const QString &text)>;

    // This system's audio hosts, the driver types in their order (at least one).
    static QStringList driverNames();

    // Process-wide settings, shared by every engine.
    inline static int driverType = -1;
    inline static int sampleRate = 48000;
    inline static int bufferSizeMs = 200;
    inline static int bufferMultiplier = 2;
    inline static int panLaw = 1;

    explicit BassEngine(QObject *parent = nullptr);
    ~BassEngine() override;

    bool initAllDevices();
    void switchAudioDriver(int type);
    // The running mixer of a device, created on first use; 0 on failure.
    DWORD deviceMixer(int device);
    int deviceChannelCount(int device);
    // The health check found the device's output stopped, and it has not
    // come back since.
    bool isDeviceLost(int device) const { return !m_deviceHealth.value(device, true); }
    // Opens again the lost outputs (the health check does so every 2000 ms);
    // true when device (0: every one) plays again.
    bool retryLostDevices(int device = 0);
    bool masterLevel(float *left, float *right);
    QList<OutputDevice> outputDevices() const { return m_outputDevices; }
    QMap<QString, int> outputDeviceIndexes() const { return m_outputDeviceIndexes; }
    void freeAllDevices();
    void freeDeviceMixers();

    // null restores the modal message box.
    void setWarningHook(WarningHook hook);

    static void panGains(float pan, float *left, float *right);
    static int storedSampleRate();
    static void loadSettings();
    static void saveSettings();

signals:
    void audioHealthChanged(bool ok);
    void frequencyChanged();
    void deviceReset();
    void deviceHealthChanged(int deviceIndex, bool ok);

public slots:
    void setAudioDriverType(int type);
    void setBufferMultiplier(int mult);
    void setAudioBufferSize(int milliseconds);
    void setFrequency(int freqindex);
    void setFrequencyValue(int frequency);
    void setPanLaw(int law);
    void setBassConfig();

private slots:
    void checkAudioHealth();

private:
    void showWarning(const QString &text);
    bool reopenDevice(int device);

    QList<OutputDevice> m_outputDevices;
    QMap<QString, int> m_outputDeviceIndexes;
    QMap<int, DWORD> m_deviceMixers;
    QTimer *m_healthTimer = nullptr;
    bool m_initialized = false;
    bool m_lastOverallHealthy = true;
    QMap<int, bool> m_deviceHealth;
    WarningHook m_warningHook;
    bool m_warningOpen = false;
};

// The device a new or loaded patch that names none is given.
int firstUsableOutputDevice(BassEngine *engine);
