#include "lightwindows/cueeditor/LightCueEditor.h"

#include "base/Logging.h"
#include "light/programmer/LightProgrammer.h"
#include "light/render/LightClipState.h"
#include "light/render/LightCue.h"
#include "light/render/LightRenderEngine.h"
#include "lightwindows/strips/ClipLight.h"

#include <QDebug>

#include <utility>

using Orvalis::Light::LightClipState;
using Orvalis::Light::LightCue;
using Orvalis::Light::LightCueState;
using Orvalis::Light::LightRenderEngine;
using Orvalis::Light::ProgrammerEntry;

namespace {

// Writes one entry into the clip under its entry key: value, timing, then
// the active flag (which the value write has just set).
void writeEntry(ClipLight &clip, const ProgrammerEntry &entry)
{
    if (entry.fixtureUuid.trimmed().isEmpty() || entry.parameterName.trimmed().isEmpty())
        return;
    const QString key = entry.key();
    clip.setCueEntryValue(key, entry.normalizedValue);
    clip.setCueEntryTiming(key, entry.fadeInMs, entry.fadeOutMs, entry.delayInMs, entry.delayOutMs,
                           entry.hasCustomFadeIn, entry.hasCustomFadeOut, entry.hasCustomDelay);
    clip.setCueEntryActive(key, entry.active);
}

bool isPaletteLinked(const ClipLight &clip)
{
    return clip.cueSource() == ClipLight::LinkedPalette;
}

} // namespace

LightCueEditor::~LightCueEditor()
{
    if (!isTesting())
        return;
    // The removal renders at once: no render may reach this editor now.
    disconnect(LightRenderEngine::instance(), nullptr, this, nullptr);
    stopTest();
}

void LightCueEditor::onSendToProgrammerClicked()
{
    logButton("btnCueSendToProgrammer");
    if (!m_programmer || !m_clip)
        return;
    const LightCue cue = m_clip->effectiveCue();
    m_programmer->replaceEntries(cue.state.entries);
    qCDebug(lcLight) << "Send cue to Programmer" << cue.state.entries.size();
    emit sendToProgrammerRequested();
}

void LightCueEditor::onReplaceFromProgrammerClicked()
{
    logButton("btnCueReplaceFromProgrammer");
    if (!m_programmer || !m_clip || isPaletteLinked(*m_clip)) {
        qWarning() << "Replace cue from Programmer rejected for palette-linked cue";
        return;
    }
    const LightCueState state = m_programmer->toCueState();
    m_clip->clearCue();
    for (const ProgrammerEntry &entry : state.activeEntries())
        writeEntry(*m_clip, entry);
    qCDebug(lcLight) << "Replace cue from Programmer" << state.entries.size();
    refresh();
    emit replaceFromProgrammerRequested();
}

void LightCueEditor::onMergeFromProgrammerClicked()
{
    logButton("btnCueMergeFromProgrammer");
    if (!m_programmer || !m_clip)
        return;
    const LightCueState state = m_programmer->toCueState();
    for (const ProgrammerEntry &entry : state.activeEntries())
        writeEntry(*m_clip, entry);
    qCDebug(lcLight) << "Merge cue from Programmer" << state.entries.size();
    refresh();
    emit mergeFromProgrammerRequested();
}

void LightCueEditor::onConvertToFixedClicked()
{
    logButton("btnCueConvertToFixed");
    if (!m_clip)
        return;
    if (isPaletteLinked(*m_clip)) {
        qCDebug(lcLight) << "Convert PaletteCue to FixedCue" << m_clip->linkedPaletteId();
        // The palette's entries, or the clip's own while it is not found.
        const LightCue cue = m_clip->effectiveCue();
        m_clip->clearCue();
        for (const ProgrammerEntry &entry : cue.state.entries)
            writeEntry(*m_clip, entry);
        m_clip->setLinkedPaletteId(QString());
    }
    m_clip->setCueSource(ClipLight::FixedProgrammer);
    refresh();
    emit cueChanged();
}

void LightCueEditor::onDetachFromPaletteClicked()
{
    logButton("btnCueDetachFromPalette");
    if (!m_clip)
        return;
    if (!isPaletteLinked(*m_clip)) {
        qWarning() << "[LightCueEditor] Detach From Palette ignored: cue is not palette-linked";
        return;
    }
    m_clip->setLinkedPaletteId(QString());
    refresh();
    emit cueChanged();
}

void LightCueEditor::onOpenPaletteEditorClicked()
{
    logButton("btnCueOpenPaletteEditor");
    if (!m_clip || !isPaletteLinked(*m_clip))
        return;
    emit openPaletteEditorRequested(m_clip->linkedPaletteId());
}

void LightCueEditor::onTestClicked()
{
    logButton("btnCueTest");
    startTest();
}

void LightCueEditor::onStopTestClicked()
{
    logButton("btnCueStopTest");
    stopTest();
}

void LightCueEditor::startTest()
{
    if (!m_clip)
        return;
    const LightCue cue = m_clip->effectiveCue();
    if (cue.state.entries.isEmpty()) {
        qWarning() << "Test cue requested but cue is empty";
        return;
    }
    LightRenderEngine *engine = LightRenderEngine::instance();
    const LightClipState state = Orvalis::Light::cuePreviewState(cue, *m_clip, engine->nextPlayOrder());
    const bool replay = m_previewClipId == state.clipId;
    if (replay) {
        // The same clip again: replaced without a render in between, so the
        // stage does not blink through the levels beneath the preview.
        engine->removeClipWithoutRender(m_previewClipId);
        qCDebug(lcLight) << "Stop test requested" << m_previewClipId;
        m_previewClipId.clear();
    } else {
        stopTest();
    }
    engine->publishClipState(state);
    m_previewClipId = state.clipId;
    if (!replay) {
        // A deleted clip takes its preview along: with the clip gone no
        // button could stop it. Not tied to the editor's own connections to
        // the clip, which a new binding drops.
        connect(m_clip, &QObject::destroyed, engine, [editor = QPointer<LightCueEditor>(this), id = state.clipId] {
            if (editor && editor->m_previewClipId == id)
                editor->stopTest();
        });
    }
    qCDebug(lcLight) << "Test cue requested" << m_previewClipId << state.cueValues.size();
}

void LightCueEditor::stopTest()
{
    if (m_previewClipId.isEmpty())
        return;
    // Emptied first: the removal renders, and what that render refreshes
    // sees no test running.
    const QString id = std::exchange(m_previewClipId, QString());
    LightRenderEngine::instance()->removeClip(id);
    qCDebug(lcLight) << "Stop test requested" << id;
}
