#pragma once

#include "core/OrvWidget.h"

#include <QPointer>

class AudioPatch;
class AudioPatchWindows;
class QComboBox;
class QHBoxLayout;
class QVBoxLayout;

// The main window's patch selector: the names of the show's audio patches
// in a combo box, with the patch list owner's editor below it. Choosing a
// patch selects it in the owner and announces it.
class AudioPatchWidget : public OrvWidget
{
    Q_OBJECT
public:
    explicit AudioPatchWidget(QWidget *parent = nullptr);
    ~AudioPatchWidget() override;

    // Binds the selector to the patch list owner and hosts its editor.
    void setPatchWindows(AudioPatchWindows *patchWindows);
    // The owner's patch at the combo's index, or null.
    AudioPatch *currentPatch() const;

signals:
    void patchChanged(AudioPatch *patch);

private slots:
    void rebuildPatchList();
    void onPatchIndexChanged(int index);

private:
    QPointer<AudioPatchWindows> m_patchWindows;
    QComboBox *m_patchCombo = nullptr;
    QVBoxLayout *m_layout = nullptr;
    QHBoxLayout *m_rowLayout = nullptr;
};
