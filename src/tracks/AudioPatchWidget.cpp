/*
 * Couples a combo box to the owner of the patch list. The owner's patchListChanged refills the
 * combo, and a new combo index goes to the owner through selectPatch and then out as patchChanged.
 * The owner is held in a QPointer, so the methods that use it later test it for null first.
 */
#include "tracks/AudioPatchWidget.h"

#include "audio/windows/AudioPatchWindows.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

AudioPatchWidget::AudioPatchWidget(QWidget *parent)
    : OrvWidget(parent)
{
    m_patchCombo = new QComboBox(this);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_rowLayout = new QHBoxLayout();
    m_rowLayout->setContentsMargins(0, 0, 0, 0);
    m_rowLayout->addWidget(m_patchCombo);
    m_layout->addLayout(m_rowLayout);

    connect(m_patchCombo, &QComboBox::currentIndexChanged, this, &AudioPatchWidget::onPatchIndexChanged);
}

AudioPatchWidget::~AudioPatchWidget() = default;

void AudioPatchWidget::setPatchWindows(AudioPatchWindows *patchWindows)
{
    if (m_patchWindows && m_patchWindows == patchWindows)
        return;
    m_patchWindows = patchWindows;
    if (!patchWindows)
        return;

    // The owner is itself the editor: host it below the combo.
    patchWindows->setParent(this);
    if (m_layout->indexOf(patchWindows) < 0)
        m_layout->addWidget(patchWindows);
    // Needed because setParent hides a widget, even one that was visible before.
    patchWindows->show();
    connect(patchWindows, &AudioPatchWindows::patchListChanged, this, &AudioPatchWidget::rebuildPatchList,
            Qt::UniqueConnection);
    rebuildPatchList();
}

AudioPatch *AudioPatchWidget::currentPatch() const
{
    if (!m_patchWindows)
        return nullptr;
    return m_patchWindows->patchAt(m_patchCombo->currentIndex());
}

// Keeps the position in the list, not the patch itself. An empty list ends the method before
// anything is selected or announced.
void AudioPatchWidget::rebuildPatchList()
{
    if (!m_patchWindows)
        return;

    const int previous = m_patchCombo->currentIndex();
    int index = -1;
    {
        // Without the blocker, clearing, filling and selecting could each run onPatchIndexChanged
        // with a passing index.
        const QSignalBlocker blocker(m_patchCombo);
        m_patchCombo->clear();
        m_patchCombo->addItems(m_patchWindows->patchNames());
        const int count = m_patchCombo->count();
        if (count == 0)
            return;
        // A vanished last item selects the new last one; none selects the first.
        index = qBound(0, previous, count - 1);
        m_patchCombo->setCurrentIndex(index);
    }
    // Called by hand because the combo was silenced. It also runs when the index is unchanged,
    // since another patch may now stand there.
    onPatchIndexChanged(index);
}

void AudioPatchWidget::onPatchIndexChanged(int index)
{
    if (!m_patchWindows)
        return;
    m_patchWindows->selectPatch(index);
    // selectPatch may have changed the list: read the owner again.
    emit patchChanged(m_patchWindows ? m_patchWindows->patchAt(index) : nullptr);
}
