#pragma once

// The show's list of audio patches and their editor: patch names on the
// left; name, output device, number of inputs and the gain matrix of the
// selected patch on the right. Saved as the show's "AudioPatches" section.

#include "audio/AudioPatchSource.h"
#include "core/OrvWidget.h"

#include <QIcon>
#include <QList>
#include <QPointer>

#include <functional>

class AudioPatch;
class BassEngine;
class QComboBox;
class QDoubleSpinBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

class AudioPatchWindows : public OrvWidget, public AudioPatchSource
{
    Q_OBJECT

public:
    explicit AudioPatchWindows(BassEngine *engine, QWidget *parent = nullptr);
    ~AudioPatchWindows() override;

    QString load(const QJsonObject &object) override;
    QString save(QJsonObject &object) override;
    void retranslateUi() override;

    // AudioPatchSource
    int patchCount() const override;
    AudioPatch *patchAt(int index) const override;
    QStringList patchNames() const override;
    QObject *patchSignals() override { return this; }

    // In list order; an entry is null when its patch was deleted elsewhere.
    QList<AudioPatch *> patches() const;
    int currentIndex() const { return m_currentIndex; }

    // Largest patch dimension read from a show file.
    static constexpr int kMaxChannels = 32;

    struct LoadedDevice
    {
        int device = 1;
        int outputs = 2;
    };
    // Device and output count of a loaded patch: a device without channels
    // (count 0 or less) is replaced by firstUsable; the outputs follow the
    // device's channel count, else the stored count (1..kMaxChannels), else 2.
    static LoadedDevice loadedDevice(int storedDevice, int storedOutputs, int firstUsable,
                                     const std::function<int(int)> &channelCount);

    // The editor's controls, for the strips' patch selector and for tests.
    QListWidget *patchList() const { return m_patchList; }
    QLineEdit *nameEdit() const { return m_nameEdit; }
    QComboBox *deviceCombo() const { return m_deviceCombo; }
    QSpinBox *inputsSpin() const { return m_inputsSpin; }
    QPushButton *addButton() const { return m_addButton; }
    QPushButton *removeButton() const { return m_removeButton; }
    QPushButton *resetButton() const { return m_resetButton; }
    QList<QDoubleSpinBox *> matrixCells() const { return m_matrixCells; }
    QIcon warningIcon() const { return m_warningIcon; }

signals:
    void patchListChanged();
    void patchUpdated(AudioPatch *patch);
    void patchStructureChanged();
    void matrixChanged();
    void deviceChanged(int patchIndex, int bassDeviceIndex);

public slots:
    void bassReady();
    void refreshPatchList();
    void selectPatch(int index);

private slots:
    void onEngineDeviceReset();
    void onDeviceHealthChanged(int bassIndex, bool ok);
    void onAddPatch();
    void onRemovePatch();
    void onListRowChanged(int row);
    void onNameEdited();
    void onDeviceChanged(int comboIdx);
    void onDriverChanged(int driver);
    void onPatchStructureChanged();
    void onNumOutputsChanged(int n);
    void onMatrixCellChanged(double val);
    void onResetMatrix();

private:
    void buildUi();
    AudioPatch *createDefaultPatch(const QString &name);
    void ensureDefaultPatch();
    void refreshListWidget();
    void loadPatch(int index);
    void buildMatrixUI();
    void updateFromPatch();
    void rebuildDeviceCombo();
    void refreshDeviceListAfterRecovery();
    AudioPatch *currentPatch() const;

    QPointer<BassEngine> m_engine;
    QList<QPointer<AudioPatch>> m_patches;
    int m_currentIndex = -1;
    QListWidget *m_patchList = nullptr;
    QLineEdit *m_nameEdit = nullptr;
    QComboBox *m_deviceCombo = nullptr;
    QPushButton *m_addButton = nullptr;
    QPushButton *m_removeButton = nullptr;
    QPushButton *m_resetButton = nullptr;
    QLabel *m_patchesLabel = nullptr;
    QLabel *m_nameLabel = nullptr;
    QLabel *m_deviceLabel = nullptr;
    QLabel *m_inputsLabel = nullptr;
    QIcon m_warningIcon;
    bool m_updating = false;
    QSpinBox *m_inputsSpin = nullptr;
    QWidget *m_matrixContainer = nullptr;
    QGridLayout *m_matrixLayout = nullptr;
    QList<QDoubleSpinBox *> m_matrixCells;
};
