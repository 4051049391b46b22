/*
 * Shows the inserts of a rack as rows and turns row signals into calls on the rack. The rows are
 * not edited in place: the rack is changed, its rackChanged signal runs rebuildUI, and the rows
 * are created again from the rack's current order. The rack is held through a QPointer, so a
 * destroyed rack reads as null and the handlers test it before use. setRack moves the signal
 * connection from one rack to the next.
 */
#include "audio/windows/AudioInsertRackWidget.h"

#include "audio/AudioInsertCompressor.h"
#include "audio/AudioInsertEQ.h"
#include "audio/AudioInsertRack.h"
#include "audio/windows/AudioInsertCompressorWidget.h"
#include "audio/windows/AudioInsertEQWidget.h"
#include "audio/windows/InsertSlotWidget.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

// A null rack is accepted; the list then stays empty until setRack supplies one.
AudioInsertRackWidget::AudioInsertRackWidget(AudioInsertRack *rack, QWidget *parent)
    : QWidget(parent)
    , m_rack(rack)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *title = new QLabel(tr("Insert Rack"), this);
    title->setStyleSheet(QStringLiteral("font-weight: bold; padding: 4px;"));
    layout->addWidget(title);

    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Created without a parent because setWidget below gives the container to the scroll area,
    // which then owns it.
    m_slotsContainer = new QWidget;
    m_slotsLayout = new QVBoxLayout(m_slotsContainer);
    m_slotsLayout->setContentsMargins(0, 0, 0, 0);
    m_slotsLayout->setSpacing(2);
    m_scrollArea->setWidget(m_slotsContainer);
    layout->addWidget(m_scrollArea, 1);

    m_addButton = new QPushButton(tr("+ Add Insert"), this);
    m_addButton->setStyleSheet(QStringLiteral("QPushButton { padding: 8px; font-weight: bold; }"));
    connect(m_addButton, &QPushButton::clicked, this, &AudioInsertRackWidget::onAddInsert);
    layout->addWidget(m_addButton);

    if (m_rack) {
        rebuildUI();
        connect(m_rack, &AudioInsertRack::rackChanged, this, &AudioInsertRackWidget::rebuildUI);
    }
}

AudioInsertRack *AudioInsertRackWidget::rack() const
{
    return m_rack;
}

void AudioInsertRackWidget::setRack(AudioInsertRack *rack)
{
    // Cuts the old rack's connections to this widget, so its later changes no longer rebuild the
    // list. Setting the same rack twice therefore doesn't leave two connections and two rebuilds
    // per change.
    if (m_rack)
        disconnect(m_rack, nullptr, this, nullptr);
    m_rack = rack;
    if (m_rack)
        connect(m_rack, &AudioInsertRack::rackChanged, this, &AudioInsertRackWidget::rebuildUI);
    // Runs for a null rack as well, which clears the rows of the old one.
    rebuildUI();
}

// Reads the layout and not the container's children, since rows dropped by rebuildUI remain
// children until their deferred deletion. The stretch at the end has no widget, so the cast gives
// null and it is skipped.
QList<InsertSlotWidget *> AudioInsertRackWidget::slotWidgets() const
{
    QList<InsertSlotWidget *> rows;
    for (int i = 0; i < m_slotsLayout->count(); ++i) {
        if (auto *row = qobject_cast<InsertSlotWidget *>(m_slotsLayout->itemAt(i)->widget()))
            rows.append(row);
    }
    return rows;
}

void AudioInsertRackWidget::updateTrackName(const QString &name)
{
    setWindowTitle(tr("Insert Rack - %1").arg(name));
}

void AudioInsertRackWidget::rebuildUI()
{
    // Rows go later, as the row whose button started this rebuild is still
    // in its signal; meanwhile they no longer reach the rack.
    while (QLayoutItem *item = m_slotsLayout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            disconnect(w, nullptr, this, nullptr);
            w->hide();
            w->deleteLater();
        }
        // takeAt hands the layout item to the caller. Deleting it doesn't delete the widget it
        // held.
        delete item;
    }

    if (m_rack) {
        const int count = m_rack->count();
        for (int i = 0; i < count; ++i) {
            AudioInsert *insert = m_rack->insertAt(i);
            if (!insert)
                continue;
            // The row is given the insert's position in the rack, not its place among the rows. If
            // insert 1 of three is null, the two rows get 0 and 2.
            auto *row = new InsertSlotWidget(insert, i, m_slotsContainer);
            connect(row, &InsertSlotWidget::removeRequested, this, [this](int index) {
                if (m_rack)
                    m_rack->removeInsert(index);
            });
            connect(row, &InsertSlotWidget::moveUpRequested, this, [this](int index) {
                if (m_rack && index > 0)
                    m_rack->moveInsert(index, index - 1);
            });
            connect(row, &InsertSlotWidget::moveDownRequested, this, [this](int index) {
                // With three inserts the last index is 2, and 2 < 2 fails, so the bottom insert
                // stays where it is.
                if (m_rack && index < m_rack->count() - 1)
                    m_rack->moveInsert(index, index + 1);
            });
            connect(row, &InsertSlotWidget::bypassToggled, this, [this](int index, bool on) {
                if (m_rack)
                    m_rack->setInsertBypassed(index, on);
            });
            connect(row, &InsertSlotWidget::editRequested, this, [this](int index) {
                if (m_rack)
                    showInsertEditor(index);
            });
            m_slotsLayout->addWidget(row);
        }
    }
    // Keeps the rows packed at the top. The loop above removed the previous stretch too, so it is
    // added again each time.
    m_slotsLayout->addStretch();
}

void AudioInsertRackWidget::onAddInsert()
{
    if (!m_rack)
        return;
    QMenu menu(this);
    QAction *eq = menu.addAction(tr("EQ8"));
    QAction *compressor = menu.addAction(tr("Compressor"));
    QAction *vst = menu.addAction(tr("VST Plugin..."));
    QAction *chosen = menu.exec(m_addButton->mapToGlobal(QPoint(0, m_addButton->height())));
    // exec returns null when the menu is dismissed. It also runs its own event loop, during which
    // the rack may be destroyed, so the earlier test isn't enough.
    if (!chosen || !m_rack)
        return;
    AudioInsert::InsertType type;
    if (chosen == eq)
        type = AudioInsert::EQ8;
    else if (chosen == compressor)
        type = AudioInsert::Compressor;
    else if (chosen == vst)
        type = AudioInsert::VST;
    else
        return;
    m_rack->addInsert(type, -1);
}

void AudioInsertRackWidget::showInsertEditor(int index)
{
    if (!m_rack)
        return;
    AudioInsert *insert = m_rack->insertAt(index);
    if (!insert)
        return;

    QWidget *editor = insert->createEditor(this);
    auto *dialog = new QDialog(this);
    dialog->setWindowTitle(insert->name());
    auto *layout = new QVBoxLayout(dialog);
    if (editor) {
        // Makes the dialog the owner, so the editor is destroyed with it and not kept until the
        // rack widget goes.
        editor->setParent(dialog);
        layout->addWidget(editor);
    } else {
        layout->addWidget(new QLabel(tr("Editor for: %1").arg(insert->name()), dialog));
        // Without an editor from the insert, these two types get a form built here; other types
        // show only the label.
        if (insert->type() == AudioInsert::EQ8)
            layout->addWidget(new AudioInsertEQWidget(qobject_cast<AudioInsertEQ *>(insert), dialog), 1);
        else if (insert->type() == AudioInsert::Compressor)
            layout->addWidget(
                new AudioInsertCompressorWidget(qobject_cast<AudioInsertCompressor *>(insert), dialog), 1);
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}
