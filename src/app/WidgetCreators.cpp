/*
 * Ties class-name strings to C++ types, one registerClass call per type, so that code holding only
 * a name can ask the factory for the matching widget. The template argument gives the type and the
 * string gives the key, and the two are spelled alike throughout the list. Once the list is done,
 * the cue table is handed a MIME type together with the function that reads that payload, which
 * joins the cue code to the light windows here. installProgramServices() runs this before its
 * other steps.
 */
#include "app/WidgetCreators.h"

#include "control/MidiAffectations.h"
#include "control/OscNetworkWindow.h"
#include "control/OscWindow.h"
#include "core/Factory.h"
#include "core/OrvContainer.h"
#include "core/OrvDockWidget.h"
#include "core/OrvWidget.h"
#include "core/OrvWindow.h"
#include "core/controls/AnalogClock.h"
#include "core/controls/CheckBox.h"
#include "core/controls/Clocks.h"
#include "core/controls/ComboBox.h"
#include "core/controls/DigitalClock.h"
#include "core/controls/DoubleSpinBox.h"
#include "core/controls/Label.h"
#include "core/controls/LineEdit.h"
#include "core/controls/MainBouton.h"
#include "core/controls/Potentiometer.h"
#include "core/controls/Radio.h"
#include "core/controls/ScrollArea.h"
#include "core/controls/Slider.h"
#include "core/controls/ToolButton.h"
#include "cues/ClipAudio.h"
#include "cues/ClipAutom.h"
#include "cues/ClipLightFx.h"
#include "cues/ClipMaster.h"
#include "cues/ClipMidi.h"
#include "cues/ClipOsc.h"
#include "cues/ClipStop.h"
#include "cues/ClipVideo.h"
#include "cues/Masters.h"
#include "cues/TableMaster.h"
#include "cues/TableauCue.h"
#include "lightwindows/palettes/PaletteDragPayload.h"
#include "lightwindows/programmer/ChanelWidget.h"
#include "lightwindows/strips/ClipLight.h"
#include "lightwindows/strips/LightFxTrack.h"
#include "lightwindows/strips/LightTrack.h"
#include "tracks/AudioInsertWidget.h"
#include "tracks/AudioInsertsWindow.h"
#include "tracks/AudioTrack.h"
#include "tracks/AutomTrack.h"
#include "tracks/MasterTrack.h"
#include "tracks/MidiTrack.h"
#include "tracks/Mixer.h"
#include "tracks/MixerWidget.h"
#include "tracks/OscTrack.h"
#include "tracks/OutsWindow.h"
#include "tracks/SendsWindow.h"
#include "tracks/SurroundWindow.h"
#include "video/VideoGLWidget.h"
#include "video/VideoInsertParametersWidget.h"
#include "video/VideoInsertSlotWidget.h"
#include "video/VideoRenderDockContent.h"
#include "video/VideoSurfaces.h"
#include "video/VideoTrack.h"
#include "windows/PreferenceWindow.h"
#include "windows/keyboards/LightKeyBoard.h"
#include "windows/keyboards/MainKeyBoard.h"

// The only place that lists the classes created by name, in registry order.
void registerWidgetCreators()
{
    // The compiler checks the type between the angle brackets but not the text beside it, so a
    // misspelt string still builds and registers the class under the wrong name. A new class needs
    // its header included above and a line here carrying both. If Label were renamed, the build
    // would stop here until the template argument followed, while the string would silently stay
    // "Label".
    Factory::registerClass<OrvDockWidget>(QStringLiteral("OrvDockWidget"));
    Factory::registerClass<OrvWidget>(QStringLiteral("OrvWidget"));
    Factory::registerClass<OrvContainer>(QStringLiteral("OrvContainer"));
    Factory::registerClass<OrvWindow>(QStringLiteral("OrvWindow"));
    Factory::registerClass<ScrollArea>(QStringLiteral("ScrollArea"));
    // The controls are the program's own classes from core/controls, and their keys carry no Q
    // prefix: "CheckBox" is registered here, "QCheckBox" is not.
    Factory::registerClass<CheckBox>(QStringLiteral("CheckBox"));
    Factory::registerClass<ComboBox>(QStringLiteral("ComboBox"));
    Factory::registerClass<DoubleSpinBox>(QStringLiteral("DoubleSpinBox"));
    Factory::registerClass<MainBouton>(QStringLiteral("MainBouton"));
    Factory::registerClass<Radio>(QStringLiteral("Radio"));
    Factory::registerClass<ToolButton>(QStringLiteral("ToolButton"));
    Factory::registerClass<AnalogClock>(QStringLiteral("AnalogClock"));
    Factory::registerClass<DigitalClock>(QStringLiteral("DigitalClock"));
    Factory::registerClass<Clocks>(QStringLiteral("Clocks"));
    Factory::registerClass<Label>(QStringLiteral("Label"));
    Factory::registerClass<LineEdit>(QStringLiteral("LineEdit"));
    Factory::registerClass<Potentiometer>(QStringLiteral("Potentiometer"));
    Factory::registerClass<Slider>(QStringLiteral("Slider"));
    // Clip keys begin with "Clip" while track keys further down end with "Track", so audio has
    // "ClipAudio" and "AudioTrack". ClipStop is the one clip class here without a track class of
    // the matching name.
    Factory::registerClass<ClipAudio>(QStringLiteral("ClipAudio"));
    Factory::registerClass<ClipAutom>(QStringLiteral("ClipAutom"));
    Factory::registerClass<ClipLight>(QStringLiteral("ClipLight"));
    Factory::registerClass<ClipStop>(QStringLiteral("ClipStop"));
    Factory::registerClass<ClipVideo>(QStringLiteral("ClipVideo"));
    Factory::registerClass<ClipOsc>(QStringLiteral("ClipOsc"));
    Factory::registerClass<ClipMidi>(QStringLiteral("ClipMidi"));
    Factory::registerClass<ClipMaster>(QStringLiteral("ClipMaster"));
    Factory::registerClass<ClipLightFx>(QStringLiteral("ClipLightFx"));
    // This registers the type only. The palette reader at the end is set through a static call, so
    // no TableauCue has to exist by then.
    Factory::registerClass<TableauCue>(QStringLiteral("TableauCue"));
    // TableMaster, ClipMaster, MasterTrack and Masters are four separate classes with close names;
    // swapping two of their strings would still compile.
    Factory::registerClass<TableMaster>(QStringLiteral("TableMaster"));
    Factory::registerClass<LightKeyBoard>(QStringLiteral("LightKeyBoard"));
    Factory::registerClass<MainKeyBoard>(QStringLiteral("MainKeyBoard"));
    Factory::registerClass<Mixer>(QStringLiteral("Mixer"));
    Factory::registerClass<AudioTrack>(QStringLiteral("AudioTrack"));
    Factory::registerClass<AutomTrack>(QStringLiteral("AutomTrack"));
    Factory::registerClass<OscTrack>(QStringLiteral("OscTrack"));
    Factory::registerClass<MidiTrack>(QStringLiteral("MidiTrack"));
    Factory::registerClass<MasterTrack>(QStringLiteral("MasterTrack"));
    Factory::registerClass<Masters>(QStringLiteral("Masters"));
    Factory::registerClass<MixerWidget>(QStringLiteral("MixerWidget"));
    Factory::registerClass<LightTrack>(QStringLiteral("LightTrack"));
    Factory::registerClass<LightFxTrack>(QStringLiteral("LightFxTrack"));
    // The window's key has the plural "Inserts" and the widget's key the singular "Insert"; they
    // name different classes.
    Factory::registerClass<AudioInsertsWindow>(QStringLiteral("AudioInsertsWindow"));
    Factory::registerClass<AudioInsertWidget>(QStringLiteral("AudioInsertWidget"));
    Factory::registerClass<OutsWindow>(QStringLiteral("OutsWindow"));
    Factory::registerClass<SendsWindow>(QStringLiteral("SendsWindow"));
    Factory::registerClass<SurroundWindow>(QStringLiteral("SurroundWindow"));
    Factory::registerClass<PreferenceWindow>(QStringLiteral("PreferenceWindow"));
    // The single n is part of the class name, the header name and the key alike. Correcting the
    // string alone would change the key, and a lookup by the present spelling would no longer find
    // this entry.
    Factory::registerClass<ChanelWidget>(QStringLiteral("ChanelWidget"));
    Factory::registerClass<VideoSurfaces>(QStringLiteral("VideoSurfaces"));
    Factory::registerClass<VideoRenderDockContent>(QStringLiteral("VideoRenderDockContent"));
    Factory::registerClass<VideoInsertSlotWidget>(QStringLiteral("VideoInsertSlotWidget"));
    Factory::registerClass<VideoInsertParametersWidget>(QStringLiteral("VideoInsertParametersWidget"));
    Factory::registerClass<VideoGLWidget>(QStringLiteral("VideoGLWidget"));
    Factory::registerClass<VideoTrack>(QStringLiteral("VideoTrack"));
    Factory::registerClass<OscNetworkWindow>(QStringLiteral("OscNetworkWindow"));
    Factory::registerClass<OscWindow>(QStringLiteral("OscWindow"));
    Factory::registerClass<MidiAffectations>(QStringLiteral("MidiAffectations"));

    // The cue table takes palettes dragged from the light windows.
    TableauCue::setPaletteDragReader(QString::fromLatin1(Orvalis::Light::PaletteDragPayload::mimeType),
                                     &Orvalis::Light::readPaletteDragPayload);
}
