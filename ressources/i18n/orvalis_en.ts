<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB">
<context>
    <name>AllClocks</name>
    <message>
        <location filename="../../src/core/Clocks.cpp" line="80"/>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <location filename="../../src/core/Clocks.cpp" line="81"/>
        <source>analogClock</source>
        <translation>analogClock</translation>
    </message>
    <message>
        <location filename="../../src/core/Clocks.cpp" line="82"/>
        <source>digitalClock</source>
        <translation>digitalClock</translation>
    </message>
</context>
<context>
    <name>AnalogClock</name>
    <message>
        <location filename="../../src/core/AnalogClock.cpp" line="23"/>
        <source>E&amp;xit</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <location filename="../../src/core/AnalogClock.cpp" line="24"/>
        <source>Ctrl+Q</source>
        <translation>Ctrl+Q</translation>
    </message>
    <message>
        <location filename="../../src/core/AnalogClock.cpp" line="28"/>
        <source>Drag the clock with the left mouse button.
Use the right mouse button to open a context menu.</source>
        <translation>Drag the clock with the left mouse button.
Use the right mouse button to open a context menu.</translation>
    </message>
    <message>
        <location filename="../../src/core/AnalogClock.cpp" line="30"/>
        <source>Analog Clock</source>
        <translation>Analog Clock</translation>
    </message>
</context>
<context>
    <name>Clip</name>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="114"/>
        <source>Evenement</source>
        <translation>Event</translation>
    </message>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="131"/>
        <source>Play</source>
        <translation>Play</translation>
    </message>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="132"/>
        <source>Stop</source>
        <translation>Stop</translation>
    </message>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="579"/>
        <source>Clip non lisible</source>
        <translation>Unreadable clip</translation>
    </message>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="581"/>
        <source>Clip JSON is empty</source>
        <translation>Clip JSON is empty</translation>
    </message>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="586"/>
        <source> (invalid conversion)</source>
        <translation> (invalid conversion)</translation>
    </message>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="621"/>
        <source>Unable to restore clip id</source>
        <translation>Unable to restore clip id</translation>
    </message>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="627"/>
        <location filename="../../src/cues/Clip.cpp" line="633"/>
        <source>Unable to restore type</source>
        <translation>Unable to restore type</translation>
    </message>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="636"/>
        <source>Unable to restore row</source>
        <translation>Unable to restore row</translation>
    </message>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="637"/>
        <source>Unable to restore column</source>
        <translation>Unable to restore column</translation>
    </message>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="644"/>
        <source>Unable to restore gain</source>
        <translation>Unable to restore gain</translation>
    </message>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="647"/>
        <location filename="../../src/cues/Clip.cpp" line="649"/>
        <source>Unable to restore file path</source>
        <translation>Unable to restore file path</translation>
    </message>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="662"/>
        <source>Unable to restore start point</source>
        <translation>Unable to restore start point</translation>
    </message>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="663"/>
        <source>Unable to restore end point</source>
        <translation>Unable to restore end point</translation>
    </message>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="665"/>
        <source>Unable to restore loop start point</source>
        <translation>Unable to restore loop start point</translation>
    </message>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="667"/>
        <source>Unable to restore loop end point</source>
        <translation>Unable to restore loop end point</translation>
    </message>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="683"/>
        <source>Unable to restore length</source>
        <translation>Unable to restore length</translation>
    </message>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="704"/>
        <location filename="../../src/cues/Clip.cpp" line="706"/>
        <source>Unable to restore loop</source>
        <translation>Unable to restore loop</translation>
    </message>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="710"/>
        <source>Unable to restore loop count</source>
        <translation>Unable to restore loop count</translation>
    </message>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="713"/>
        <location filename="../../src/cues/Clip.cpp" line="715"/>
        <source>Unable to restore name</source>
        <translation>Unable to restore name</translation>
    </message>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="719"/>
        <source>Unable to restore fade in time</source>
        <translation>Unable to restore fade in time</translation>
    </message>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="720"/>
        <source>Unable to restore fade out time</source>
        <translation>Unable to restore fade out time</translation>
    </message>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="723"/>
        <location filename="../../src/cues/Clip.cpp" line="725"/>
        <location filename="../../src/cues/Clip.cpp" line="727"/>
        <source>Unable to restore fade in delay</source>
        <translation>Unable to restore fade in delay</translation>
    </message>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="729"/>
        <location filename="../../src/cues/Clip.cpp" line="731"/>
        <location filename="../../src/cues/Clip.cpp" line="733"/>
        <source>Unable to restore fade out delay</source>
        <translation>Unable to restore fade out delay</translation>
    </message>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="735"/>
        <source>Unable to restore follow time</source>
        <translation>Unable to restore follow time</translation>
    </message>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="750"/>
        <source>Unable to restore fade in curve</source>
        <translation>Unable to restore fade in curve</translation>
    </message>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="752"/>
        <source>Unable to restore fade out curve</source>
        <translation>Unable to restore fade out curve</translation>
    </message>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="757"/>
        <source>Unable to restore track id</source>
        <translation>Unable to restore track id</translation>
    </message>
</context>
<context>
    <name>Clocks</name>
    <message>
        <location filename="../../src/core/Clocks.cpp" line="85"/>
        <source>analog/digital</source>
        <translation>analog/digital</translation>
    </message>
    <message>
        <location filename="../../src/core/Clocks.cpp" line="86"/>
        <source>Switch between the analog and digital view</source>
        <translation>Switch between the analog and digital view</translation>
    </message>
    <message>
        <location filename="../../src/core/Clocks.cpp" line="89"/>
        <source>Change Analog Background</source>
        <translation>Change Analog Background</translation>
    </message>
    <message>
        <location filename="../../src/core/Clocks.cpp" line="90"/>
        <location filename="../../src/core/Clocks.cpp" line="94"/>
        <source>Change the image background file</source>
        <translation>Change the image background file</translation>
    </message>
    <message>
        <location filename="../../src/core/Clocks.cpp" line="93"/>
        <source>Change Digital Background</source>
        <translation>Change Digital Background</translation>
    </message>
    <message>
        <location filename="../../src/core/Clocks.cpp" line="149"/>
        <location filename="../../src/core/Clocks.cpp" line="159"/>
        <source>Open Background</source>
        <translation>Open Background</translation>
    </message>
</context>
<context>
    <name>DigitalClock</name>
    <message>
        <location filename="../../src/core/DigitalClock.cpp" line="18"/>
        <source>Digital Clock</source>
        <translation>Digital Clock</translation>
    </message>
</context>
<context>
    <name>FadeCurve</name>
    <message>
        <location filename="../../src/core/FadeCurve.cpp" line="20"/>
        <source>Linear (Linear)</source>
        <translation>Linear (Linear)</translation>
    </message>
    <message>
        <location filename="../../src/core/FadeCurve.cpp" line="21"/>
        <source>Ease In (EaseIn)</source>
        <translation>Ease In (EaseIn)</translation>
    </message>
    <message>
        <location filename="../../src/core/FadeCurve.cpp" line="22"/>
        <source>Ease Out (EaseOut)</source>
        <translation>Ease Out (EaseOut)</translation>
    </message>
    <message>
        <location filename="../../src/core/FadeCurve.cpp" line="23"/>
        <source>Ease In/Out (EaseInOut)</source>
        <translation>Ease In/Out (EaseInOut)</translation>
    </message>
    <message>
        <location filename="../../src/core/FadeCurve.cpp" line="24"/>
        <source>Sine In (SineIn)</source>
        <translation>Sine In (SineIn)</translation>
    </message>
    <message>
        <location filename="../../src/core/FadeCurve.cpp" line="25"/>
        <source>Sine Out (SineOut)</source>
        <translation>Sine Out (SineOut)</translation>
    </message>
    <message>
        <location filename="../../src/core/FadeCurve.cpp" line="26"/>
        <source>Sine In/Out (SineInOut)</source>
        <translation>Sine In/Out (SineInOut)</translation>
    </message>
    <message>
        <location filename="../../src/core/FadeCurve.cpp" line="27"/>
        <source>Logarithmic (Log)</source>
        <translation>Logarithmic (Log)</translation>
    </message>
    <message>
        <location filename="../../src/core/FadeCurve.cpp" line="28"/>
        <source>Exponential (Exp)</source>
        <translation>Exponential (Exp)</translation>
    </message>
    <message>
        <location filename="../../src/core/FadeCurve.cpp" line="29"/>
        <source>S-Curve Cubic (S-Cubic)</source>
        <translation>S-Curve Cubic (S-Cubic)</translation>
    </message>
</context>
<context>
    <name>LevelMeter</name>
    <message>
        <location filename="../../src/core/LevelMeterScale.cpp" line="53"/>
        <source> dB</source>
        <translation> dB</translation>
    </message>
</context>
<context>
    <name>MultiSlider</name>
    <message>
        <location filename="../../src/core/Slider.cpp" line="176"/>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <location filename="../../src/core/Slider.cpp" line="177"/>
        <source>slider</source>
        <translation>slider</translation>
    </message>
    <message>
        <location filename="../../src/core/Slider.cpp" line="178"/>
        <source>Vslider</source>
        <translation>Vslider</translation>
    </message>
    <message>
        <location filename="../../src/core/Slider.cpp" line="179"/>
        <source>rotary</source>
        <translation>rotary</translation>
    </message>
    <message>
        <location filename="../../src/core/Slider.cpp" line="180"/>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <location filename="../../src/core/Slider.cpp" line="181"/>
        <source>Volume</source>
        <translation>Volume</translation>
    </message>
    <message>
        <location filename="../../src/core/Slider.cpp" line="182"/>
        <location filename="../../src/core/Slider.cpp" line="183"/>
        <source>On</source>
        <translation>On</translation>
    </message>
    <message>
        <location filename="../../src/core/Slider.cpp" line="184"/>
        <source>Hslider</source>
        <translation>Hslider</translation>
    </message>
    <message>
        <location filename="../../src/core/Slider.cpp" line="185"/>
        <source>Slider</source>
        <translation>Slider</translation>
    </message>
    <message>
        <location filename="../../src/core/Slider.cpp" line="186"/>
        <source> %</source>
        <translation> %</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <location filename="../../src/core/OrvDockWidget.cpp" line="13"/>
        <source>Error: load %1</source>
        <translation>Error: load %1</translation>
    </message>
    <message>
        <location filename="../../src/core/OrvDockWidget.cpp" line="13"/>
        <source>is not defined.</source>
        <translation>is not defined.</translation>
    </message>
    <message>
        <location filename="../../src/core/Utility.cpp" line="52"/>
        <source>Stop</source>
        <translation>Stop</translation>
    </message>
    <message>
        <location filename="../../src/core/Utility.cpp" line="53"/>
        <location filename="../../src/core/Utility.cpp" line="93"/>
        <source>Audio</source>
        <translation>Audio</translation>
    </message>
    <message>
        <location filename="../../src/core/Utility.cpp" line="54"/>
        <source>Light</source>
        <translation>Light</translation>
    </message>
    <message>
        <location filename="../../src/core/Utility.cpp" line="55"/>
        <location filename="../../src/core/Utility.cpp" line="99"/>
        <source>Midi</source>
        <translation>Midi</translation>
    </message>
    <message>
        <location filename="../../src/core/Utility.cpp" line="56"/>
        <source>Master</source>
        <translation>Master</translation>
    </message>
    <message>
        <location filename="../../src/core/Utility.cpp" line="57"/>
        <source>Automation</source>
        <translation>Automation</translation>
    </message>
    <message>
        <location filename="../../src/core/Utility.cpp" line="58"/>
        <source>Lightfx</source>
        <translation>Lightfx</translation>
    </message>
    <message>
        <location filename="../../src/core/Utility.cpp" line="59"/>
        <location filename="../../src/core/Utility.cpp" line="95"/>
        <source>Video</source>
        <translation>Video</translation>
    </message>
    <message>
        <location filename="../../src/core/Utility.cpp" line="60"/>
        <source>OSC</source>
        <translation>OSC</translation>
    </message>
    <message>
        <location filename="../../src/core/Utility.cpp" line="61"/>
        <source>Arduino</source>
        <translation>Arduino</translation>
    </message>
    <message>
        <location filename="../../src/core/Utility.cpp" line="62"/>
        <source>Audio Bus</source>
        <translation>Audio Bus</translation>
    </message>
    <message>
        <location filename="../../src/core/Utility.cpp" line="63"/>
        <location filename="../../src/core/Utility.cpp" line="101"/>
        <source>Orvalis</source>
        <translation>Orvalis</translation>
    </message>
    <message>
        <location filename="../../src/core/Utility.cpp" line="64"/>
        <location filename="../../src/core/Utility.cpp" line="97"/>
        <source>Image</source>
        <translation>Image</translation>
    </message>
    <message>
        <location filename="../../src/cues/ClipLight.cpp" line="88"/>
        <source>impossible de restaurer le clip lumière</source>
        <translation>unable to restore the light clip</translation>
    </message>
</context>
<context>
    <name>Slider</name>
    <message>
        <location filename="../../src/core/Slider.cpp" line="195"/>
        <location filename="../../src/core/Slider.cpp" line="438"/>
        <source>%</source>
        <translation>%</translation>
    </message>
    <message>
        <location filename="../../src/core/Slider.cpp" line="196"/>
        <source>Switch between the value and % display</source>
        <translation>Switch between the value and % display</translation>
    </message>
    <message>
        <location filename="../../src/core/Slider.cpp" line="442"/>
        <source>dB</source>
        <translation>dB</translation>
    </message>
</context>
<context>
    <name>Utility</name>
    <message>
        <location filename="../../src/core/Utility.cpp" line="34"/>
        <source>Error:</source>
        <translation>Error:</translation>
    </message>
    <message>
        <location filename="../../src/core/Utility.cpp" line="139"/>
        <location filename="../../src/core/Utility.cpp" line="150"/>
        <source>Failed to open %1
%2</source>
        <translation>Failed to open %1
%2</translation>
    </message>
    <message>
        <location filename="../../src/core/Utility.cpp" line="181"/>
        <source>Failed to save %1
%2</source>
        <translation>Failed to save %1
%2</translation>
    </message>
    <message>
        <location filename="../../src/core/Utility.cpp" line="189"/>
        <source>Error writing to %1
%2</source>
        <translation>Error writing to %1
%2</translation>
    </message>
</context>
</TS>
