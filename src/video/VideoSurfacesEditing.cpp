/*
 * Handles editing of surfaces in the panel: what is selected, adding, deleting and renaming, and
 * the values of the selected surface. Selections are stored as ids and looked up as list rows when
 * needed; the surface and window select methods can pull each other along, each with a flag that
 * stops the echo. Value slots find the surface of the current row and write to it. m_updatingUi
 * marks changes made by the code itself, which the selection and alpha slots then ignore. Windows
 * refer to surfaces by row, so a deletion has to shift their index lists.
 */
#include "video/VideoSurfaces.h"

#include "core/OrvDockWidget.h"
#include "video/VideoRenderDockContent.h"
#include "video/VideoSurface.h"
#include "video/VideoSurfaceRenderer.h"
#include "video/VideoSurfaceWindow.h"

#include <QColorDialog>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>

#include <cmath>

namespace {

// Holds the one hook shared by every VideoSurfaces object, empty until setColorDialogHook is
// called. While it is empty, chooseSelectedSurfaceBackgroundColor opens QColorDialog.
VideoSurfaces::ColorDialogHook &colorDialogHook()
{
    static VideoSurfaces::ColorDialogHook hook;
    return hook;
}

// Limited to 0..1; anything not above 0 (NaN included) becomes 0.
double limitedAlpha(double value)
{
    if (!(value > 0.0))
        return 0.0;
    return value > 1.0 ? 1.0 : value;
}

} // namespace

void VideoSurfaces::setColorDialogHook(ColorDialogHook hook)
{
    colorDialogHook() = std::move(hook);
}

// Stores the id of the surface found, so an unknown id clears the selection and the list's current
// row. With synchroniseWindow set, the render window selection moves along to a window that shows
// the surface.
void VideoSurfaces::selectSurfaceById(const QString &id, bool synchroniseWindow)
{
    const int k = indexOfSurfaceId(id);
    VideoSurface *surface = k >= 0 ? m_surfaces.at(k).data() : nullptr;
    m_selectedSurfaceId = surface ? surface->id() : QString();
    if (m_surfaceList) {
        // The flag makes onSurfaceListCurrentRowChanged return at once, and the blocker keeps the
        // list from sending its signals. Without them setCurrentRow could start a second
        // selection.
        const QScopedValueRollback<bool> guard(m_updatingUi, true);
        const QSignalBlocker blocker(m_surfaceList);
        m_surfaceList->setCurrentRow(surface ? k : -1);
    }
    if (surface) {
        focusSurfaceInRenderers(surface);
        if (synchroniseWindow) {
            VideoSurfaceWindow *selected = renderWindowAt(indexOfRenderWindowId(m_selectedRenderWindowId));
            // A selected window that already shows the surface is kept. Otherwise the first one in
            // list order is chosen: for surface 2 and windows showing {0}, {1, 2} and {2}, that is
            // the second. If no window shows it, the window selection stays.
            if (!selected || !selected->surfaceIndices().contains(k)) {
                for (const QPointer<VideoSurfaceWindow> &window : std::as_const(m_renderWindows)) {
                    if (window && window->surfaceIndices().contains(k)) {
                        // The false stops this call from choosing a surface in turn, which would
                        // lead back into selectSurfaceById.
                        selectRenderWindowById(window->id(), false);
                        break;
                    }
                }
            }
        }
    }
    updateSurfaceSelectionState();
}

void VideoSurfaces::selectRenderWindowById(const QString &id, bool synchroniseSurface)
{
    const int w = indexOfRenderWindowId(id);
    VideoSurfaceWindow *window = renderWindowAt(w);
    m_selectedRenderWindowId = window ? window->id() : QString();
    if (m_renderWindowList) {
        const QScopedValueRollback<bool> guard(m_updatingUi, true);
        const QSignalBlocker blocker(m_renderWindowList);
        m_renderWindowList->setCurrentRow(window ? w : -1);
    }
    if (window && synchroniseSurface) {
        const QList<int> indices = window->surfaceIndices();
        const int selected = indexOfSurfaceId(m_selectedSurfaceId);
        // A surface that is already selected and shown in this window stays selected. Otherwise
        // the window's first index decides: a window with {2, 0} while surface 1 is selected
        // switches to surface 2.
        if (selected >= 0 && indices.contains(selected)) {
            selectSurfaceById(m_selectedSurfaceId, false);
        } else if (!indices.isEmpty()) {
            const int first = indices.first();
            if (first >= 0 && first < m_surfaces.size() && m_surfaces.at(first))
                selectSurfaceById(m_surfaces.at(first)->id(), false);
        }
    }
    updateRenderSelectionState();
}

// Makes the surface active in the windows that hold its row, then in the docked renderers.
// m_renderDocks is keyed by render window row, so each dock takes its surface list from the window
// of that row.
void VideoSurfaces::focusSurfaceInRenderers(VideoSurface *surface)
{
    if (!surface)
        return;
    const int k = indexOfSurfaceId(surface->id());
    if (k < 0)
        return;
    for (const QPointer<VideoSurfaceWindow> &window : std::as_const(m_renderWindows)) {
        if (window && window->surfaceIndices().contains(k))
            window->setActiveSurface(surface);
    }
    for (auto it = m_renderDocks.cbegin(); it != m_renderDocks.cend(); ++it) {
        VideoSurfaceWindow *window = renderWindowAt(it.key());
        if (!it.value() || !window || !window->surfaceIndices().contains(k))
            continue;
        auto *content = qobject_cast<VideoRenderDockContent *>(it.value()->contentWidget());
        if (!content || !content->renderer())
            continue;
        QList<VideoSurface *> surfaces;
        for (int index : window->surfaceIndices()) {
            if (index >= 0 && index < m_surfaces.size() && m_surfaces.at(index))
                surfaces.append(m_surfaces.at(index));
        }
        content->renderer()->setSurfaces(surfaces);
        content->renderer()->setActiveSurface(surface);
    }
}

void VideoSurfaces::onSurfaceListCurrentRowChanged(int row)
{
    if (m_updatingUi)
        return;
    if (row >= 0 && row < m_surfaces.size() && m_surfaces.at(row)) {
        selectSurfaceById(m_surfaces.at(row)->id(), true);
    } else {
        m_selectedSurfaceId.clear();
        updateSurfaceSelectionState();
    }
}

void VideoSurfaces::onRenderWindowListCurrentRowChanged(int row)
{
    if (m_updatingUi)
        return;
    if (VideoSurfaceWindow *window = renderWindowAt(row)) {
        selectRenderWindowById(window->id(), true);
    } else {
        m_selectedRenderWindowId.clear();
        updateRenderSelectionState();
    }
}

// Selects the window first and the surface second, both without synchronising. Otherwise the
// window could put its own surface in place of the activated one, or the surface could move the
// selection to another window that also shows it.
void VideoSurfaces::onRendererSurfaceActivated(const QString &rendererId, VideoSurface *surface)
{
    if (!surface)
        return;
    m_selectedRenderWindowId = rendererId;
    selectRenderWindowById(rendererId, false);
    selectSurfaceById(surface->id(), false);
    updateRenderSelectionState();
}

// Drops the removed row and moves later rows down by one, keeping the order: {3, 0, 2} without row
// 2 becomes {2, 0}. Repeats of the removed row all go.
QList<int> VideoSurfaces::indicesAfterRemoval(const QList<int> &indices, int removed)
{
    QList<int> result;
    result.reserve(indices.size());
    for (int index : indices) {
        if (index != removed)
            result.append(index > removed ? index - 1 : index);
    }
    return result;
}

void VideoSurfaces::createSurface()
{
    const int n = int(m_surfaces.size());
    VideoSurface *surface = ensureSurfaceAt(n);
    rebuildSurfaceList();
    rebuildRenderWindowList();
    if (surface)
        selectSurfaceById(surface->id(), true);
}

void VideoSurfaces::deleteSurface(int row)
{
    if (row < 0 || row >= m_surfaces.size())
        return;
    // The selection state is read now, since the removal shifts the rows and the list is rebuilt
    // further down.
    const QPointer<VideoSurface> surface = m_surfaces.at(row);
    const bool wasSelected = surface && surface->id() == m_selectedSurfaceId;
    const int current = m_surfaceList ? m_surfaceList->currentRow() : -1;
    const int count = int(m_surfaces.size());

    m_surfaces.removeAt(row);
    if (surface) {
        // Out of every list now: nothing can hand it out again.
        surface->disconnect(this);
        surface->deleteLater();
    }
    if (row < m_surfaceNames.size())
        m_surfaceNames.removeAt(row);
    for (int j = row; j < m_surfaceNames.size(); ++j) {
        // A name still on its default is renumbered, while a chosen name stays. After removing row
        // 0 from "Surface 1", "Surface 2", "Stage", row 0 holds "Surface 2", the default for its
        // old row, and gets the default for row 0. The comparison uses the current translation.
        if (m_surfaceNames.at(j) == tr("Surface %1").arg(j + 2))
            m_surfaceNames[j] = defaultSurfaceName(j);
    }
    // A surface's own index follows its list position.
    for (int j = row; j < m_surfaces.size(); ++j) {
        if (VideoSurface *later = m_surfaces.at(j))
            later->setIndex(j);
    }
    emit surfaceRemoved(row);

    for (const QPointer<VideoSurfaceWindow> &window : std::as_const(m_renderWindows)) {
        if (!window)
            continue;
        assignWindowSurfaces(window, indicesAfterRemoval(window->surfaceIndices(), row));
    }

    syncAllRenderDocks();
    rebuildSurfaceList();
    rebuildRenderWindowList();

    if (wasSelected) {
        // Only a deleted selection needs a successor; another selection is stored by id and
        // survives the shift of rows. count - 1 is the length after the removal.
        const int next = rowAfterRemoval(current, row, count - 1);
        if (next >= 0 && next < m_surfaces.size() && m_surfaces.at(next)) {
            selectSurfaceById(m_surfaces.at(next)->id(), true);
        } else {
            m_selectedSurfaceId.clear();
            updateSurfaceSelectionState();
        }
    }
}

void VideoSurfaces::renameSelectedSurface()
{
    const int k = indexOfSurfaceId(m_selectedSurfaceId);
    if (k < 0 || !m_surfaceNameEdit)
        return;
    QString name = m_surfaceNameEdit->text().trimmed();
    if (name.isEmpty())
        name = defaultSurfaceName(k);
    // Names may be missing for rows up to k, so the gaps are filled with defaults first: with one
    // name and k = 3, rows 1, 2 and 3 are appended. Without this the write below could run past
    // the end.
    while (m_surfaceNames.size() <= k)
        m_surfaceNames.append(defaultSurfaceName(int(m_surfaceNames.size())));
    m_surfaceNames[k] = name;

    for (const QPointer<VideoSurfaceWindow> &window : std::as_const(m_renderWindows)) {
        if (!window || !window->surfaceIndices().contains(k))
            continue;
        QStringList names;
        for (int index : window->surfaceIndices())
            names.append(surfaceDisplayName(index));
        window->setSurfaceNames(names);
    }
    rebuildSurfaceList();
    rebuildRenderWindowList();
    syncAllRenderDocks();
    selectSurfaceById(m_selectedSurfaceId, true);
}

void VideoSurfaces::onSurfaceAlphaSliderChanged(int value)
{
    if (m_updatingUi)
        return;
    VideoSurface *surface = surfaceAtCurrentRow();
    if (!surface)
        return;
    const double alpha = limitedAlpha(value / 100.0);
    if (m_alphaSpin) {
        // The flag keeps the spin box's change from coming back through onSurfaceAlphaSpinChanged.
        const QScopedValueRollback<bool> guard(m_updatingUi, true);
        m_alphaSpin->setValue(alpha);
    }
    surface->setAlpha(alpha);
}

void VideoSurfaces::onSurfaceAlphaSpinChanged(double value)
{
    if (m_updatingUi)
        return;
    VideoSurface *surface = surfaceAtCurrentRow();
    if (!surface)
        return;
    const double alpha = limitedAlpha(value);
    if (m_alphaSlider) {
        const QScopedValueRollback<bool> guard(m_updatingUi, true);
        // Rounds rather than cuts: 0.29 * 100.0 is slightly below 29 in binary floating point and
        // would become 28 with a plain int conversion. The surface still gets the unrounded alpha,
        // which can be finer than the slider.
        m_alphaSlider->setValue(int(std::lround(alpha * 100.0)));
    }
    surface->setAlpha(alpha);
}

// Builds the whole transform anew from the nine spin boxes, whichever of them changed. A box that
// does not exist gives the neutral value, 1 for size and 0 for the rest, and not what the surface
// held before.
void VideoSurfaces::onSurfaceTransformChanged()
{
    VideoSurface *surface = surfaceAtCurrentRow();
    if (!surface)
        return;
    const auto value = [](QDoubleSpinBox *spin, float fallback) {
        return spin ? float(spin->value()) : fallback;
    };
    VideoTransform transform;
    transform.scaleX = value(m_sizeSpins[0], 1.0f);
    transform.scaleY = value(m_sizeSpins[1], 1.0f);
    transform.scaleZ = value(m_sizeSpins[2], 1.0f);
    transform.translationX = value(m_translationSpins[0], 0.0f);
    transform.translationY = value(m_translationSpins[1], 0.0f);
    transform.translationZ = value(m_translationSpins[2], 0.0f);
    transform.rotationX = value(m_rotationSpins[0], 0.0f);
    transform.rotationY = value(m_rotationSpins[1], 0.0f);
    transform.rotationZ = value(m_rotationSpins[2], 0.0f);
    surface->setSurfaceTransform(transform);
}

void VideoSurfaces::resetSelectedSurfaceTransform()
{
    VideoSurface *surface = surfaceAtCurrentRow();
    if (!surface)
        return;
    surface->resetSurfaceTransform();
    updateSurfaceSelectionState();
}

void VideoSurfaces::chooseSelectedSurfaceBackgroundColor()
{
    VideoSurface *surface = surfaceAtCurrentRow();
    if (!surface)
        return;
    const QPointer<VideoSurface> guard(surface);
    const QString title = tr("Background Color");
    // The hook, if set, answers instead of the dialog and gets the same arguments. An invalid
    // colour, which QColorDialog returns on cancel, changes nothing.
    const QColor color = colorDialogHook() ? colorDialogHook()(surface->backgroundColor(), this, title)
                                           : QColorDialog::getColor(surface->backgroundColor(), this, title);
    // The dialog runs an event loop: the surface may be gone by now.
    if (!color.isValid() || !guard)
        return;
    guard->setBackgroundColor(color);
    showColorSwatch(m_colorSwatch, color);
}

void VideoSurfaces::resetSelectedSurfaceBackgroundColor()
{
    VideoSurface *surface = surfaceAtCurrentRow();
    if (!surface)
        return;
    surface->resetBackgroundColor();
    showColorSwatch(m_colorSwatch, surface->backgroundColor());
}

void VideoSurfaces::onSurfaceLayerOrderChanged(int value)
{
    if (VideoSurface *surface = surfaceAtCurrentRow())
        surface->setLayerOrder(value);
}

void VideoSurfaces::moveSelectedSurfaceForward()
{
    VideoSurface *surface = surfaceAtCurrentRow();
    // Changes the spin box, not the surface; the new value reaches the surface through
    // onSurfaceLayerOrderChanged. The box also keeps the value within its own range.
    if (m_layerSpin && surface)
        m_layerSpin->setValue(surface->layerOrder() + 1);
}

void VideoSurfaces::moveSelectedSurfaceBackward()
{
    VideoSurface *surface = surfaceAtCurrentRow();
    if (m_layerSpin && surface)
        m_layerSpin->setValue(surface->layerOrder() - 1);
}

void VideoSurfaces::moveSelectedSurfaceToFront()
{
    if (!m_layerSpin || !surfaceAtCurrentRow())
        return;
    // Starting at 0 means the result is at least 1: layers -3 and -1 give 1, layers 0 and 4 give
    // 5. The selected surface is counted too, so one already on top moves up by another step.
    int highest = 0;
    for (const QPointer<VideoSurface> &surface : std::as_const(m_surfaces)) {
        if (surface)
            highest = qMax(highest, surface->layerOrder());
    }
    m_layerSpin->setValue(highest + 1);
}

void VideoSurfaces::moveSelectedSurfaceToBack()
{
    if (!m_layerSpin || !surfaceAtCurrentRow())
        return;
    // The flag lets the first existing surface set the minimum. Layers 3 and 5 give 2; starting
    // from a fixed 0 would give -1.
    bool any = false;
    int lowest = 0;
    for (const QPointer<VideoSurface> &surface : std::as_const(m_surfaces)) {
        if (!surface)
            continue;
        lowest = any ? qMin(lowest, surface->layerOrder()) : surface->layerOrder();
        any = true;
    }
    m_layerSpin->setValue(lowest - 1);
}

void VideoSurfaces::updateSelectedSurfaceTargets(QListWidgetItem *item)
{
    if (!item)
        return;
    const int s = indexOfSurfaceId(m_selectedSurfaceId);
    if (s < 0)
        return;
    VideoSurface *surface = m_surfaces.at(s);
    bool ok = false;
    const int k = item->data(Qt::UserRole).toInt(&ok);
    VideoSurfaceWindow *window = ok ? renderWindowAt(k) : nullptr;
    if (!surface || !window)
        return;

    QList<int> indices = window->surfaceIndices();
    if (item->checkState() == Qt::Checked) {
        if (!indices.contains(s))
            indices.append(s);
    } else {
        indices.removeAll(s);
    }
    QStringList names;
    QList<VideoSurface *> surfaces;
    for (int index : std::as_const(indices)) {
        names.append(surfaceDisplayName(index));
        surfaces.append(ensureSurfaceAt(index));
    }
    window->setSurfaceIndices(indices);
    window->setSurfaceNames(names);
    window->setSurfaces(sortedByLayer(surfaces));
    window->setActiveSurface(surface);
    syncRenderDock(k);
    rebuildRenderWindowList();
    // The false keeps the window selection where it is, although the tick may have changed which
    // windows show the surface.
    selectSurfaceById(m_selectedSurfaceId, false);
}
