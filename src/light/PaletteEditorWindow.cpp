/*
 * Keeps a palette by value as the working copy, which loadPalette replaces with the manager's
 * answer. The manager therefore has to be set before loadPalette can fetch anything. The manager,
 * patch and programmer are held in QPointers, which turn null when the object is destroyed.
 */
#include "light/PaletteEditorWindow.h"

#include "light/LightPaletteManager.h"
#include "light/LightPatch.h"
#include "light/LightProgrammer.h"

#include <QEvent>

namespace Orvalis::Light {

// Qt::Window keeps this a separate window even with a parent, which still deletes it.
PaletteEditorWindow::PaletteEditorWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    buildUi();
    retranslateUi();
}

PaletteEditorWindow::~PaletteEditorWindow() = default;

void PaletteEditorWindow::setPaletteManager(LightPaletteManager *manager)
{
    m_paletteManager = manager;
}

void PaletteEditorWindow::setPatch(LightPatch *patch)
{
    m_patch = patch;
    refresh();
}

void PaletteEditorWindow::setProgrammer(LightProgrammer *programmer)
{
    m_programmer = programmer;
}

void PaletteEditorWindow::loadPalette(const QString &uuid)
{
    // Without a manager, or for a blank uuid, the previous working copy stays.
    if (m_paletteManager && !uuid.trimmed().isEmpty())
        m_palette = m_paletteManager->palette(uuid);
    refresh();
}

QString PaletteEditorWindow::paletteUuid() const
{
    return m_palette.uuid;
}

// Keeps the order of the list, and an empty list gives an empty one.
QList<LightPaletteEntry> PaletteEditorWindow::entriesForType(const QList<LightPaletteEntry> &entries,
                                                             LightPaletteType type)
{
    QList<LightPaletteEntry> kept;
    for (const LightPaletteEntry &entry : entries) {
        if (LightPalette::typeAcceptsParameter(type, entry.parameterType))
            kept.append(entry);
    }
    return kept;
}

void PaletteEditorWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QWidget::changeEvent(event);
}

void PaletteEditorWindow::buildUi() {}
void PaletteEditorWindow::retranslateUi() {}
void PaletteEditorWindow::refresh() {}

} // namespace Orvalis::Light
