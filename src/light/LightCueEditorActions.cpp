/*
 * Holds the editor's destructor and its programmer, palette and test slots, whose empty bodies
 * leave the clip untouched.
 */
#include "light/LightCueEditor.h"

// Defined here and not beside the constructor; a second definition would break the link.
LightCueEditor::~LightCueEditor() = default;

void LightCueEditor::onSendToProgrammerClicked()
{
}

void LightCueEditor::onReplaceFromProgrammerClicked()
{
}

void LightCueEditor::onMergeFromProgrammerClicked()
{
}

void LightCueEditor::onConvertToFixedClicked()
{
}

void LightCueEditor::onDetachFromPaletteClicked()
{
}

void LightCueEditor::onOpenPaletteEditorClicked()
{
}

void LightCueEditor::onTestClicked()
{
}

void LightCueEditor::onStopTestClicked()
{
}

void LightCueEditor::startTest()
{
}

void LightCueEditor::stopTest()
{
}
