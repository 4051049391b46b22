<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>AboutWindow</name>
    <message>
        <location filename="../../src/windows/Ui_AboutWindow.cpp" line="119"/>
        <source>About Orvalis</source>
        <translation>A propos d&apos;Orvalis</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_AboutWindow.cpp" line="120"/>
        <source>About</source>
        <translation>A propos</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_AboutWindow.cpp" line="121"/>
        <source>ORVALIS</source>
        <translation>ORVALIS</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_AboutWindow.cpp" line="122"/>
        <source>Version:</source>
        <translation>Version :</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_AboutWindow.cpp" line="123"/>
        <source>1.0.0</source>
        <translation>1.0.0</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_AboutWindow.cpp" line="124"/>
        <source>Copyright © Orvalis</source>
        <translation>Copyright © Orvalis</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_AboutWindow.cpp" line="125"/>
        <source>Created by:</source>
        <translation>Créé par :</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_AboutWindow.cpp" line="126"/>
        <source>Orvalis</source>
        <translation>Orvalis</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_AboutWindow.cpp" line="127"/>
        <source>All rights reserved.</source>
        <translation>Tous droits réservés.</translation>
    </message>
</context>
<context>
    <name>AllClocks</name>
    <message>
        <location filename="../../src/core/controls/Clocks.cpp" line="80"/>
        <source>Form</source>
        <translation>Formulaire</translation>
    </message>
    <message>
        <location filename="../../src/core/controls/Clocks.cpp" line="81"/>
        <source>analogClock</source>
        <translation>analogClock</translation>
    </message>
    <message>
        <location filename="../../src/core/controls/Clocks.cpp" line="82"/>
        <source>digitalClock</source>
        <translation>digitalClock</translation>
    </message>
</context>
<context>
    <name>AnalogClock</name>
    <message>
        <location filename="../../src/core/controls/AnalogClock.cpp" line="24"/>
        <source>E&amp;xit</source>
        <translation>&amp;Quitter</translation>
    </message>
    <message>
        <location filename="../../src/core/controls/AnalogClock.cpp" line="25"/>
        <source>Ctrl+Q</source>
        <translation>Ctrl+Q</translation>
    </message>
    <message>
        <location filename="../../src/core/controls/AnalogClock.cpp" line="40"/>
        <source>Drag the clock with the left mouse button.
Use the right mouse button to open a context menu.</source>
        <translation>Déplacez l&apos;horloge avec le bouton gauche de la souris.
Utilisez le bouton droit pour ouvrir un menu contextuel.</translation>
    </message>
    <message>
        <location filename="../../src/core/controls/AnalogClock.cpp" line="42"/>
        <source>Analog Clock</source>
        <translation>Horloge analogique</translation>
    </message>
</context>
<context>
    <name>AudioInsertCompressorWidget</name>
    <message>
        <location filename="../../src/audio/windows/AudioInsertCompressorWidget.cpp" line="54"/>
        <location filename="../../src/audio/windows/AudioInsertCompressorWidget.cpp" line="106"/>
        <source>Compressor</source>
        <translation>Compresseur</translation>
    </message>
</context>
<context>
    <name>AudioInsertEQWidget</name>
    <message>
        <location filename="../../src/audio/windows/AudioInsertEQWidget.cpp" line="78"/>
        <location filename="../../src/audio/windows/AudioInsertEQWidget.cpp" line="143"/>
        <source>Bands</source>
        <translation>Bandes</translation>
    </message>
</context>
<context>
    <name>AudioInsertRackWidget</name>
    <message>
        <location filename="../../src/audio/windows/AudioInsertRackWidget.cpp" line="25"/>
        <source>Insert Rack</source>
        <translation>Rack d&apos;inserts</translation>
    </message>
    <message>
        <location filename="../../src/audio/windows/AudioInsertRackWidget.cpp" line="39"/>
        <source>+ Add Insert</source>
        <translation>+ Ajouter un insert</translation>
    </message>
    <message>
        <location filename="../../src/audio/windows/AudioInsertRackWidget.cpp" line="77"/>
        <source>Insert Rack - %1</source>
        <translation>Rack d&apos;inserts - %1</translation>
    </message>
    <message>
        <location filename="../../src/audio/windows/AudioInsertRackWidget.cpp" line="131"/>
        <source>EQ8</source>
        <translation>EQ8</translation>
    </message>
    <message>
        <location filename="../../src/audio/windows/AudioInsertRackWidget.cpp" line="132"/>
        <source>Compressor</source>
        <translation>Compresseur</translation>
    </message>
    <message>
        <location filename="../../src/audio/windows/AudioInsertRackWidget.cpp" line="133"/>
        <source>VST Plugin...</source>
        <translation>Plug-in VST...</translation>
    </message>
    <message>
        <location filename="../../src/audio/windows/AudioInsertRackWidget.cpp" line="165"/>
        <source>Editor for: %1</source>
        <translation>Éditeur de : %1</translation>
    </message>
</context>
<context>
    <name>AudioInsertWidget</name>
    <message>
        <location filename="../../src/tracks/AudioInsertWidget.cpp" line="71"/>
        <source>Form</source>
        <translation>Formulaire</translation>
    </message>
    <message>
        <location filename="../../src/tracks/AudioInsertWidget.cpp" line="72"/>
        <source>Insert</source>
        <translation>Insert</translation>
    </message>
    <message>
        <location filename="../../src/tracks/AudioInsertWidget.cpp" line="73"/>
        <source>insertControlScroll</source>
        <translation>insertControlScroll</translation>
    </message>
    <message>
        <location filename="../../src/tracks/AudioInsertWidget.cpp" line="74"/>
        <source>insertControl</source>
        <translation>insertControl</translation>
    </message>
    <message>
        <location filename="../../src/tracks/AudioInsertWidget.cpp" line="75"/>
        <location filename="../../src/tracks/AudioInsertWidget.cpp" line="76"/>
        <source>On</source>
        <translation>On</translation>
    </message>
    <message>
        <location filename="../../src/tracks/AudioInsertWidget.cpp" line="77"/>
        <location filename="../../src/tracks/AudioInsertWidget.cpp" line="78"/>
        <source>Up</source>
        <translation>Monter</translation>
    </message>
    <message>
        <location filename="../../src/tracks/AudioInsertWidget.cpp" line="79"/>
        <location filename="../../src/tracks/AudioInsertWidget.cpp" line="80"/>
        <source>Down</source>
        <translation>Descendre</translation>
    </message>
    <message>
        <location filename="../../src/tracks/AudioInsertWidget.cpp" line="81"/>
        <location filename="../../src/tracks/AudioInsertWidget.cpp" line="82"/>
        <source>Delete</source>
        <translation>Supprimer</translation>
    </message>
</context>
<context>
    <name>AudioInsertsWindow</name>
    <message>
        <location filename="../../src/tracks/AudioInsertsWindow.cpp" line="67"/>
        <source>Insert</source>
        <translation>Insert</translation>
    </message>
    <message>
        <location filename="../../src/tracks/AudioInsertsWindow.cpp" line="68"/>
        <source>InsertWindow</source>
        <translation>InsertWindow</translation>
    </message>
    <message>
        <location filename="../../src/tracks/AudioInsertsWindow.cpp" line="69"/>
        <source>InsertList</source>
        <translation>InsertList</translation>
    </message>
    <message>
        <location filename="../../src/tracks/AudioInsertsWindow.cpp" line="70"/>
        <location filename="../../src/tracks/AudioInsertsWindow.cpp" line="71"/>
        <source>Add</source>
        <translation>Ajouter</translation>
    </message>
    <message>
        <location filename="../../src/tracks/AudioInsertsWindow.cpp" line="72"/>
        <source>InsertScrool</source>
        <translation>InsertScrool</translation>
    </message>
    <message>
        <location filename="../../src/tracks/AudioInsertsWindow.cpp" line="73"/>
        <source>Inserts</source>
        <translation>Inserts</translation>
    </message>
</context>
<context>
    <name>AudioPatchWindows</name>
    <message>
        <location filename="../../src/audio/windows/AudioPatchWindows.cpp" line="71"/>
        <location filename="../../src/audio/windows/AudioPatchWindows.cpp" line="229"/>
        <source>Stéréo par défaut</source>
        <translation>Stéréo par défaut</translation>
    </message>
    <message>
        <location filename="../../src/audio/windows/AudioPatchWindows.cpp" line="192"/>
        <source>+</source>
        <translation>+</translation>
    </message>
    <message>
        <location filename="../../src/audio/windows/AudioPatchWindows.cpp" line="193"/>
        <source>–</source>
        <translation>–</translation>
    </message>
    <message>
        <location filename="../../src/audio/windows/AudioPatchWindows.cpp" line="194"/>
        <source>Patches :</source>
        <translation>Patches :</translation>
    </message>
    <message>
        <location filename="../../src/audio/windows/AudioPatchWindows.cpp" line="195"/>
        <source>Reset</source>
        <translation>Réinitialiser</translation>
    </message>
    <message>
        <location filename="../../src/audio/windows/AudioPatchWindows.cpp" line="196"/>
        <source>Nom :</source>
        <translation>Nom :</translation>
    </message>
    <message>
        <location filename="../../src/audio/windows/AudioPatchWindows.cpp" line="197"/>
        <source>Device :</source>
        <translation>Périphérique :</translation>
    </message>
    <message>
        <location filename="../../src/audio/windows/AudioPatchWindows.cpp" line="198"/>
        <source>Nombre d&apos;entrées du patch :</source>
        <translation>Nombre d&apos;entrées du patch :</translation>
    </message>
    <message>
        <location filename="../../src/audio/windows/AudioPatchWindows.cpp" line="475"/>
        <source>Par défaut</source>
        <translation>Par défaut</translation>
    </message>
</context>
<context>
    <name>AudioTrack</name>
    <message>
        <location filename="../../src/tracks/AudioTrack.cpp" line="88"/>
        <location filename="../../src/tracks/AudioTrack.cpp" line="675"/>
        <source>Insert</source>
        <translation>Insert</translation>
    </message>
    <message>
        <location filename="../../src/tracks/AudioTrack.cpp" line="129"/>
        <location filename="../../src/tracks/AudioTrack.cpp" line="680"/>
        <source>Direct</source>
        <translation>Direct</translation>
    </message>
    <message>
        <location filename="../../src/tracks/AudioTrack.cpp" line="129"/>
        <location filename="../../src/tracks/AudioTrack.cpp" line="681"/>
        <source>Send</source>
        <translation>Envoi</translation>
    </message>
    <message>
        <location filename="../../src/tracks/AudioTrack.cpp" line="129"/>
        <location filename="../../src/tracks/AudioTrack.cpp" line="682"/>
        <source>Surround</source>
        <translation>Surround</translation>
    </message>
    <message>
        <location filename="../../src/tracks/AudioTrack.cpp" line="132"/>
        <location filename="../../src/tracks/AudioTrack.cpp" line="687"/>
        <source>Spat</source>
        <translation>Spat</translation>
    </message>
    <message>
        <location filename="../../src/tracks/AudioTrack.cpp" line="665"/>
        <source>Audio Track</source>
        <translation>Piste audio</translation>
    </message>
    <message>
        <location filename="../../src/tracks/AudioTrack.cpp" line="782"/>
        <source>Track %1 Pan</source>
        <translation>Piste %1 panoramique</translation>
    </message>
    <message>
        <location filename="../../src/tracks/AudioTrack.cpp" line="783"/>
        <source>Average audio pan</source>
        <translation>Panoramique audio moyen</translation>
    </message>
    <message>
        <location filename="../../src/tracks/AudioTrack.cpp" line="797"/>
        <source>Track %1 Pan Left</source>
        <translation>Piste %1 panoramique gauche</translation>
    </message>
    <message>
        <location filename="../../src/tracks/AudioTrack.cpp" line="798"/>
        <source>Left audio pan</source>
        <translation>Panoramique audio gauche</translation>
    </message>
    <message>
        <location filename="../../src/tracks/AudioTrack.cpp" line="808"/>
        <source>Track %1 Pan Right</source>
        <translation>Piste %1 panoramique droit</translation>
    </message>
    <message>
        <location filename="../../src/tracks/AudioTrack.cpp" line="809"/>
        <source>Right audio pan</source>
        <translation>Panoramique audio droit</translation>
    </message>
    <message>
        <location filename="../../src/tracks/AudioTrack.cpp" line="821"/>
        <source>Track %1 Send %2</source>
        <translation>Piste %1 envoi %2</translation>
    </message>
    <message>
        <location filename="../../src/tracks/AudioTrack.cpp" line="822"/>
        <source>Track send level</source>
        <translation>Niveau d&apos;envoi de la piste</translation>
    </message>
    <message>
        <location filename="../../src/tracks/AudioTrack.cpp" line="836"/>
        <source>Track %1 Meter Left</source>
        <translation>Piste %1 vumètre gauche</translation>
    </message>
    <message>
        <location filename="../../src/tracks/AudioTrack.cpp" line="836"/>
        <source>Track %1 Meter Right</source>
        <translation>Piste %1 vumètre droit</translation>
    </message>
    <message>
        <location filename="../../src/tracks/AudioTrack.cpp" line="838"/>
        <source>Left audio meter</source>
        <translation>Vumètre audio gauche</translation>
    </message>
    <message>
        <location filename="../../src/tracks/AudioTrack.cpp" line="838"/>
        <source>Right audio meter</source>
        <translation>Vumètre audio droit</translation>
    </message>
</context>
<context>
    <name>AutomTrack</name>
    <message>
        <location filename="../../src/tracks/AutomTrack.cpp" line="37"/>
        <source>Autom Track</source>
        <translation>Piste Autom</translation>
    </message>
</context>
<context>
    <name>BassEngine</name>
    <message>
        <location filename="../../src/audio/BassEngine.cpp" line="331"/>
        <source>Vous avez perdu une sortie audio.
Vérifiez vos périphériques audio et la configuration.</source>
        <translation>Vous avez perdu une sortie audio.
Vérifiez vos périphériques audio et la configuration.</translation>
    </message>
    <message>
        <location filename="../../src/audio/BassEngine.cpp" line="338"/>
        <source>Plus aucune sortie audio valide n&apos;est active.
Vérifiez vos périphériques audio et la configuration.</source>
        <translation>Plus aucune sortie audio valide n&apos;est active.
Vérifiez vos périphériques audio et la configuration.</translation>
    </message>
    <message>
        <location filename="../../src/audio/BassEngine.cpp" line="413"/>
        <source>Problème audio Orvalis</source>
        <translation>Problème audio Orvalis</translation>
    </message>
</context>
<context>
    <name>ChanelWidget</name>
    <message>
        <location filename="../../src/lightwindows/programmer/Ui_ChanelWidget.cpp" line="45"/>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/programmer/Ui_ChanelWidget.cpp" line="46"/>
        <source>Dimmer</source>
        <translation>Dimmer</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/programmer/Ui_ChanelWidget.cpp" line="47"/>
        <source>Position</source>
        <translation>Position</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/programmer/Ui_ChanelWidget.cpp" line="48"/>
        <source>Color</source>
        <translation>Couleur</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/programmer/Ui_ChanelWidget.cpp" line="49"/>
        <source>Beam</source>
        <translation>Faisceau</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/programmer/Ui_ChanelWidget.cpp" line="50"/>
        <source>Focus</source>
        <translation>Focus</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/programmer/Ui_ChanelWidget.cpp" line="51"/>
        <source>Control</source>
        <translation>Contrôle</translation>
    </message>
</context>
<context>
    <name>ChannelSheet</name>
    <message>
        <location filename="../../src/lightwindows/sheets/ChannelSheet.cpp" line="169"/>
        <source>%1: %2 is no choice of the channel sheet, not read</source>
        <translation>%1 : %2 n&apos;est pas un choix de la feuille des canaux, non lu</translation>
    </message>
</context>
<context>
    <name>Clip</name>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="160"/>
        <location filename="../../src/cues/Clip.cpp" line="756"/>
        <source>Evenement</source>
        <translation>Evenement</translation>
    </message>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="213"/>
        <location filename="../../src/cues/Clip.cpp" line="358"/>
        <location filename="../../src/cues/Clip.cpp" line="386"/>
        <location filename="../../src/cues/Clip.cpp" line="523"/>
        <source>Play</source>
        <translation>Lecture</translation>
    </message>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="215"/>
        <location filename="../../src/cues/Clip.cpp" line="364"/>
        <location filename="../../src/cues/Clip.cpp" line="387"/>
        <location filename="../../src/cues/Clip.cpp" line="525"/>
        <source>Stop</source>
        <translation>Stop</translation>
    </message>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="990"/>
        <source>Clip non lisible</source>
        <translation>Clip non lisible</translation>
    </message>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="992"/>
        <source>Clip JSON is empty</source>
        <translation>Le JSON du clip est vide</translation>
    </message>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="997"/>
        <source> (invalid conversion)</source>
        <translation> (conversion invalide)</translation>
    </message>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="1032"/>
        <source>Unable to restore clip id</source>
        <translation>Impossible de restaurer l&apos;identifiant du clip</translation>
    </message>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="1038"/>
        <location filename="../../src/cues/Clip.cpp" line="1044"/>
        <source>Unable to restore type</source>
        <translation>Impossible de restaurer le type</translation>
    </message>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="1047"/>
        <source>Unable to restore row</source>
        <translation>Impossible de restaurer la ligne</translation>
    </message>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="1048"/>
        <source>Unable to restore column</source>
        <translation>Impossible de restaurer la colonne</translation>
    </message>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="1055"/>
        <source>Unable to restore gain</source>
        <translation>Impossible de restaurer le gain</translation>
    </message>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="1058"/>
        <location filename="../../src/cues/Clip.cpp" line="1060"/>
        <source>Unable to restore file path</source>
        <translation>Impossible de restaurer le chemin du fichier</translation>
    </message>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="1073"/>
        <source>Unable to restore start point</source>
        <translation>Impossible de restaurer le point de départ</translation>
    </message>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="1074"/>
        <source>Unable to restore end point</source>
        <translation>Impossible de restaurer le point de fin</translation>
    </message>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="1076"/>
        <source>Unable to restore loop start point</source>
        <translation>Impossible de restaurer le début de boucle</translation>
    </message>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="1078"/>
        <source>Unable to restore loop end point</source>
        <translation>Impossible de restaurer la fin de boucle</translation>
    </message>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="1094"/>
        <source>Unable to restore length</source>
        <translation>Impossible de restaurer la durée</translation>
    </message>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="1115"/>
        <location filename="../../src/cues/Clip.cpp" line="1117"/>
        <source>Unable to restore loop</source>
        <translation>Impossible de restaurer la boucle</translation>
    </message>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="1121"/>
        <source>Unable to restore loop count</source>
        <translation>Impossible de restaurer le nombre de boucles</translation>
    </message>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="1124"/>
        <location filename="../../src/cues/Clip.cpp" line="1126"/>
        <source>Unable to restore name</source>
        <translation>Impossible de restaurer le nom</translation>
    </message>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="1140"/>
        <source>Unable to restore fade in time</source>
        <translation>Impossible de restaurer le temps d&apos;entrée</translation>
    </message>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="1141"/>
        <source>Unable to restore fade out time</source>
        <translation>Impossible de restaurer le temps de sortie</translation>
    </message>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="1144"/>
        <location filename="../../src/cues/Clip.cpp" line="1146"/>
        <location filename="../../src/cues/Clip.cpp" line="1148"/>
        <source>Unable to restore fade in delay</source>
        <translation>Impossible de restaurer le délai d&apos;entrée</translation>
    </message>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="1150"/>
        <location filename="../../src/cues/Clip.cpp" line="1152"/>
        <location filename="../../src/cues/Clip.cpp" line="1154"/>
        <source>Unable to restore fade out delay</source>
        <translation>Impossible de restaurer le délai de sortie</translation>
    </message>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="1156"/>
        <source>Unable to restore follow time</source>
        <translation>Impossible de restaurer le temps d&apos;enchaînement</translation>
    </message>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="1173"/>
        <source>Unable to restore fade in curve</source>
        <translation>Impossible de restaurer la courbe d&apos;entrée</translation>
    </message>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="1175"/>
        <source>Unable to restore fade out curve</source>
        <translation>Impossible de restaurer la courbe de sortie</translation>
    </message>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="1180"/>
        <source>Unable to restore track id</source>
        <translation>Impossible de restaurer l&apos;identifiant de piste</translation>
    </message>
</context>
<context>
    <name>ClipInspector</name>
    <message>
        <location filename="../../src/windows/inspector/ClipInspector.cpp" line="230"/>
        <source>Afficher tout le clip</source>
        <translation>Afficher tout le clip</translation>
    </message>
    <message>
        <location filename="../../src/windows/inspector/ClipInspector.cpp" line="245"/>
        <source>Fade In:</source>
        <translation>Fondu d&apos;entrée :</translation>
    </message>
    <message>
        <location filename="../../src/windows/inspector/ClipInspector.cpp" line="250"/>
        <source>Fade Out:</source>
        <translation>Fondu de sortie :</translation>
    </message>
    <message>
        <location filename="../../src/windows/inspector/ClipInspector.cpp" line="260"/>
        <source>Clip Parameters</source>
        <translation>Paramètres du clip</translation>
    </message>
    <message>
        <location filename="../../src/windows/inspector/ClipInspector.cpp" line="266"/>
        <source>Name:</source>
        <translation>Nom :</translation>
    </message>
    <message>
        <location filename="../../src/windows/inspector/ClipInspector.cpp" line="272"/>
        <source>Gain:</source>
        <translation>Gain :</translation>
    </message>
    <message>
        <location filename="../../src/windows/inspector/ClipInspector.cpp" line="279"/>
        <source>Loops:</source>
        <translation>Boucles :</translation>
    </message>
    <message>
        <location filename="../../src/windows/inspector/ClipInspector.cpp" line="282"/>
        <source>infinite</source>
        <translation>infini</translation>
    </message>
    <message>
        <location filename="../../src/windows/inspector/ClipInspector.cpp" line="283"/>
        <source>0 = infinite loop</source>
        <translation>0 = boucle infinie</translation>
    </message>
    <message>
        <location filename="../../src/windows/inspector/ClipInspector.cpp" line="286"/>
        <source>Loop</source>
        <translation>Boucle</translation>
    </message>
    <message>
        <location filename="../../src/windows/inspector/ClipInspector.cpp" line="287"/>
        <source>Enable/disable loop playback</source>
        <translation>Activer/désactiver la lecture en boucle</translation>
    </message>
    <message>
        <location filename="../../src/windows/inspector/ClipInspector.cpp" line="294"/>
        <source>Fin de lecture</source>
        <translation>Fin de lecture</translation>
    </message>
    <message>
        <location filename="../../src/windows/inspector/ClipInspector.cpp" line="296"/>
        <source>Noir</source>
        <translation>Noir</translation>
    </message>
    <message>
        <location filename="../../src/windows/inspector/ClipInspector.cpp" line="297"/>
        <source>Freeze dernière image</source>
        <translation>Freeze dernière image</translation>
    </message>
    <message>
        <location filename="../../src/windows/inspector/ClipInspector.cpp" line="298"/>
        <source>Boucle</source>
        <translation>Boucle</translation>
    </message>
    <message>
        <location filename="../../src/windows/inspector/ClipInspector.cpp" line="303"/>
        <source>Positions vidéo</source>
        <translation>Positions vidéo</translation>
    </message>
    <message>
        <location filename="../../src/windows/inspector/ClipInspector.cpp" line="303"/>
        <source>Positions média</source>
        <translation>Positions média</translation>
    </message>
    <message>
        <location filename="../../src/windows/inspector/ClipInspector.cpp" line="305"/>
        <source>Entrée vidéo</source>
        <translation>Entrée vidéo</translation>
    </message>
    <message>
        <location filename="../../src/windows/inspector/ClipInspector.cpp" line="305"/>
        <source>Entrée</source>
        <translation>Entrée</translation>
    </message>
    <message>
        <location filename="../../src/windows/inspector/ClipInspector.cpp" line="305"/>
        <source>Sortie vidéo</source>
        <translation>Sortie vidéo</translation>
    </message>
    <message>
        <location filename="../../src/windows/inspector/ClipInspector.cpp" line="305"/>
        <source>Sortie</source>
        <translation>Sortie</translation>
    </message>
    <message>
        <location filename="../../src/windows/inspector/ClipInspector.cpp" line="306"/>
        <source>Début de boucle</source>
        <translation>Début de boucle</translation>
    </message>
    <message>
        <location filename="../../src/windows/inspector/ClipInspector.cpp" line="306"/>
        <source>Fin de boucle</source>
        <translation>Fin de boucle</translation>
    </message>
    <message>
        <location filename="../../src/windows/inspector/ClipInspector.cpp" line="311"/>
        <source>Réinitialiser aux limites du média</source>
        <translation>Réinitialiser aux limites du média</translation>
    </message>
    <message>
        <location filename="../../src/windows/inspector/ClipInspector.cpp" line="315"/>
        <location filename="../../src/windows/inspector/ClipInspector.cpp" line="410"/>
        <location filename="../../src/windows/inspector/ClipInspector.cpp" line="418"/>
        <source>Curves</source>
        <translation>Courbes</translation>
    </message>
    <message>
        <location filename="../../src/windows/inspector/ClipInspector.cpp" line="317"/>
        <source>Durées</source>
        <translation>Durées</translation>
    </message>
    <message>
        <location filename="../../src/windows/inspector/ClipInspector.cpp" line="322"/>
        <source>Durée du média</source>
        <translation>Durée du média</translation>
    </message>
    <message>
        <location filename="../../src/windows/inspector/ClipInspector.cpp" line="323"/>
        <source>Durée utile du clip</source>
        <translation>Durée utile du clip</translation>
    </message>
    <message>
        <location filename="../../src/windows/inspector/ClipInspector.cpp" line="324"/>
        <source>Durée de la boucle</source>
        <translation>Durée de la boucle</translation>
    </message>
    <message>
        <location filename="../../src/windows/inspector/ClipInspector.cpp" line="328"/>
        <source>Position:</source>
        <translation>Position :</translation>
    </message>
    <message>
        <location filename="../../src/windows/inspector/ClipInspector.cpp" line="368"/>
        <source>Transform source</source>
        <translation>Transformation source</translation>
    </message>
    <message>
        <location filename="../../src/windows/inspector/ClipInspector.cpp" line="370"/>
        <source>Size X / Y / Z</source>
        <translation>Taille X / Y / Z</translation>
    </message>
    <message>
        <location filename="../../src/windows/inspector/ClipInspector.cpp" line="370"/>
        <source>Translation X / Y / Z</source>
        <translation>Translation X / Y / Z</translation>
    </message>
    <message>
        <location filename="../../src/windows/inspector/ClipInspector.cpp" line="370"/>
        <source>Rotation X / Y / Z</source>
        <translation>Rotation X / Y / Z</translation>
    </message>
    <message>
        <location filename="../../src/windows/inspector/ClipInspector.cpp" line="381"/>
        <source>Reset transform</source>
        <translation>Réinitialiser la transformation</translation>
    </message>
    <message>
        <location filename="../../src/windows/inspector/ClipInspector.cpp" line="397"/>
        <source>Select a clip to edit</source>
        <translation>Sélectionnez un clip à éditer</translation>
    </message>
    <message>
        <location filename="../../src/windows/inspector/ClipInspectorMarkers.cpp" line="54"/>
        <location filename="../../src/windows/inspector/ClipInspectorMarkers.cpp" line="194"/>
        <source>Relier un fichier audio/vidéo</source>
        <translation>Relier un fichier audio/vidéo</translation>
    </message>
    <message>
        <location filename="../../src/windows/inspector/ClipInspectorMarkers.cpp" line="185"/>
        <source>Move Markers</source>
        <translation>Déplacer les marqueurs</translation>
    </message>
    <message>
        <location filename="../../src/windows/inspector/ClipInspectorMarkers.cpp" line="195"/>
        <source>Audio/Video (*.wav *.mp3 *.flac *.ogg *.aiff *.aif *.mp4 *.mov *.mkv *.avi *.webm);;Audio (*.wav *.mp3 *.flac *.ogg *.aiff *.aif);;Video (*.mp4 *.mov *.mkv *.avi *.webm);;Tous les fichiers (*.*)</source>
        <translation>Audio/Vidéo (*.wav *.mp3 *.flac *.ogg *.aiff *.aif *.mp4 *.mov *.mkv *.avi *.webm);;Audio (*.wav *.mp3 *.flac *.ogg *.aiff *.aif);;Vidéo (*.mp4 *.mov *.mkv *.avi *.webm);;Tous les fichiers (*.*)</translation>
    </message>
</context>
<context>
    <name>ClipLight</name>
    <message>
        <location filename="../../src/lightwindows/strips/ClipLight.cpp" line="61"/>
        <source>Palette introuvable : ce cue ne joue rien.</source>
        <translation>Palette introuvable : ce cue ne joue rien.</translation>
    </message>
</context>
<context>
    <name>ClipVideo</name>
    <message>
        <location filename="../../src/cues/ClipVideo.cpp" line="44"/>
        <source>Cannot play: %1</source>
        <translation>Lecture impossible : %1</translation>
    </message>
</context>
<context>
    <name>Clocks</name>
    <message>
        <location filename="../../src/core/controls/Clocks.cpp" line="85"/>
        <source>analog/digital</source>
        <translation>analogique/numérique</translation>
    </message>
    <message>
        <location filename="../../src/core/controls/Clocks.cpp" line="86"/>
        <source>Switch between the analog and digital view</source>
        <translation>Basculer entre l&apos;affichage analogique et numérique</translation>
    </message>
    <message>
        <location filename="../../src/core/controls/Clocks.cpp" line="89"/>
        <source>Change Analog Background</source>
        <translation>Changer le fond de l&apos;horloge analogique</translation>
    </message>
    <message>
        <location filename="../../src/core/controls/Clocks.cpp" line="90"/>
        <location filename="../../src/core/controls/Clocks.cpp" line="94"/>
        <source>Change the image background file</source>
        <translation>Changer le fichier image de fond</translation>
    </message>
    <message>
        <location filename="../../src/core/controls/Clocks.cpp" line="93"/>
        <source>Change Digital Background</source>
        <translation>Changer le fond de l&apos;horloge numérique</translation>
    </message>
    <message>
        <location filename="../../src/core/controls/Clocks.cpp" line="149"/>
        <location filename="../../src/core/controls/Clocks.cpp" line="159"/>
        <source>Open Background</source>
        <translation>Ouvrir un fond</translation>
    </message>
</context>
<context>
    <name>ConduiteDeclarationEntry</name>
    <message>
        <location filename="../../src/windows/runningorder/ConduiteDeclarationDock.cpp" line="428"/>
        <source>The running order is not a list: it is left empty</source>
        <translation>La conduite n&apos;est pas une liste : elle reste vide</translation>
    </message>
    <message>
        <location filename="../../src/windows/runningorder/ConduiteDeclarationEntry.cpp" line="48"/>
        <source>%1 is not a number: read as 0</source>
        <translation>%1 n&apos;est pas un nombre : lu comme 0</translation>
    </message>
    <message>
        <location filename="../../src/windows/runningorder/ConduiteDeclarationEntry.cpp" line="55"/>
        <source>%1 %2 lies beyond %3: read as 0</source>
        <translation>%1 %2 dépasse %3 : lu comme 0</translation>
    </message>
    <message>
        <location filename="../../src/windows/runningorder/ConduiteDeclarationEntry.cpp" line="150"/>
        <source>date &quot;%1&quot; is unreadable: left unset</source>
        <translation>date &quot;%1&quot; illisible : laissée non définie</translation>
    </message>
    <message>
        <location filename="../../src/windows/runningorder/ConduiteDeclarationEntry.cpp" line="177"/>
        <source>%1 &quot;%2&quot; lies beyond %3: the replay reads it as 0</source>
        <translation>%1 &quot;%2&quot; dépasse %3 : la relecture le lit comme 0</translation>
    </message>
    <message>
        <location filename="../../src/windows/runningorder/ConduiteDeclarationModel.cpp" line="225"/>
        <source>Running order entry %1 is not an object: an empty entry takes its place</source>
        <translation>L&apos;entrée %1 de la conduite n&apos;est pas un objet : une entrée vide la remplace</translation>
    </message>
    <message>
        <location filename="../../src/windows/runningorder/ConduiteDeclarationModel.cpp" line="234"/>
        <source>Running order entry %1: %2</source>
        <translation>Entrée %1 de la conduite : %2</translation>
    </message>
</context>
<context>
    <name>CopyDialog</name>
    <message>
        <location filename="../../src/core/CopyDialog.cpp" line="155"/>
        <source>Copy files</source>
        <translation>Copie des fichiers</translation>
    </message>
    <message>
        <location filename="../../src/core/CopyDialog.cpp" line="155"/>
        <source>/</source>
        <translation>/</translation>
    </message>
    <message>
        <location filename="../../src/core/CopyDialog.cpp" line="177"/>
        <location filename="../../src/core/CopyDialog.cpp" line="205"/>
        <source>Error:</source>
        <translation>Erreur :</translation>
    </message>
    <message>
        <location filename="../../src/core/CopyDialog.cpp" line="178"/>
        <source>An error occurred during transfer. Please run the save again.</source>
        <translation>Une erreur s&apos;est produite pendant le transfert. Relancez la sauvegarde.</translation>
    </message>
    <message>
        <location filename="../../src/core/CopyDialog.cpp" line="192"/>
        <source>These files could not be copied:</source>
        <translation>Ces fichiers n&apos;ont pas pu etre copies :</translation>
    </message>
    <message numerus="yes">
        <location filename="../../src/core/CopyDialog.cpp" line="200"/>
        <source>and %n more</source>
        <translation>
            <numerusform>et %n de plus</numerusform>
            <numerusform>et %n de plus</numerusform>
        </translation>
    </message>
    <message>
        <location filename="../../src/core/CopyDialog.cpp" line="203"/>
        <source>%1 leads outside the show folder: nothing is copied into it.</source>
        <translation>%1 mène hors du dossier du spectacle : rien n&apos;y est copié.</translation>
    </message>
</context>
<context>
    <name>DMXUSB</name>
    <message>
        <location filename="../../src/light/output/usbdmx/DmxUsbPlugin.cpp" line="92"/>
        <source>This plugin provides DMX output support for</source>
        <translation>Ce module fournit la sortie DMX pour</translation>
    </message>
    <message>
        <location filename="../../src/light/output/usbdmx/DmxUsbPlugin.cpp" line="95"/>
        <source>and compatible devices.</source>
        <translation>et les appareils compatibles.</translation>
    </message>
    <message>
        <location filename="../../src/light/output/usbdmx/DmxUsbPlugin.cpp" line="144"/>
        <source>No output support available.</source>
        <translation>Aucune sortie disponible.</translation>
    </message>
    <message>
        <location filename="../../src/light/output/usbdmx/DmxUsbPlugin.cpp" line="146"/>
        <source>Make sure that you have your hardware firmly plugged in. NOTE: FTDI VCP interface is not supported by this plugin.</source>
        <translation>Vérifiez que le matériel est bien branché. NOTE : l&apos;interface FTDI VCP n&apos;est pas prise en charge par ce module.</translation>
    </message>
    <message>
        <location filename="../../src/light/output/usbdmx/DmxUsbPlugin.cpp" line="152"/>
        <location filename="../../src/light/output/usbdmx/DmxUsbPlugin.cpp" line="171"/>
        <source>Device is operating correctly.</source>
        <translation>L&apos;appareil fonctionne correctement.</translation>
    </message>
    <message>
        <location filename="../../src/light/output/usbdmx/DmxUsbPlugin.cpp" line="167"/>
        <source>No input support available.</source>
        <translation>Aucune entrée disponible.</translation>
    </message>
</context>
<context>
    <name>DefaultTable</name>
    <message>
        <location filename="../../src/cues/DefaultTable.cpp" line="729"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="754"/>
        <source>Create a clip</source>
        <translation>Créer un clip</translation>
    </message>
    <message>
        <location filename="../../src/cues/DefaultTable.cpp" line="745"/>
        <source>Create Clips Stop</source>
        <translation>Créer des clips Stop</translation>
    </message>
    <message>
        <location filename="../../src/cues/DefaultTable.cpp" line="958"/>
        <source>Change Clip Time</source>
        <translation>Changer le temps du clip</translation>
    </message>
    <message>
        <location filename="../../src/cues/DefaultTable.cpp" line="963"/>
        <source>change a clip time</source>
        <translation>changer le temps d&apos;un clip</translation>
    </message>
    <message>
        <location filename="../../src/cues/DefaultTable.cpp" line="1090"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1124"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1152"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1183"/>
        <source>Error to save</source>
        <translation>Erreur d&apos;enregistrement</translation>
    </message>
    <message>
        <location filename="../../src/cues/DefaultTable.cpp" line="1090"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1152"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1183"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1242"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1256"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1270"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1274"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1285"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1294"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1411"/>
        <source>row</source>
        <translation>ligne</translation>
    </message>
    <message>
        <location filename="../../src/cues/DefaultTable.cpp" line="1090"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1124"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1152"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1183"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1256"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1270"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1274"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1285"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1294"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1316"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1321"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1328"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1343"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1352"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1411"/>
        <source>at</source>
        <translation>à</translation>
    </message>
    <message>
        <location filename="../../src/cues/DefaultTable.cpp" line="1090"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1125"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1256"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1270"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1274"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1317"/>
        <source>is out of range</source>
        <translation>est hors limites</translation>
    </message>
    <message>
        <location filename="../../src/cues/DefaultTable.cpp" line="1124"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1125"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1153"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1184"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1307"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1316"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1321"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1328"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1343"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1352"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1412"/>
        <source>column</source>
        <translation>colonne</translation>
    </message>
    <message>
        <location filename="../../src/cues/DefaultTable.cpp" line="1124"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1328"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1329"/>
        <source>name</source>
        <translation>nom</translation>
    </message>
    <message>
        <location filename="../../src/cues/DefaultTable.cpp" line="1152"/>
        <source>item</source>
        <translation>élément</translation>
    </message>
    <message>
        <location filename="../../src/cues/DefaultTable.cpp" line="1153"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1184"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1411"/>
        <source>and at</source>
        <translation>et à</translation>
    </message>
    <message>
        <location filename="../../src/cues/DefaultTable.cpp" line="1153"/>
        <source>not exist</source>
        <translation>n&apos;existe pas</translation>
    </message>
    <message>
        <location filename="../../src/cues/DefaultTable.cpp" line="1183"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1411"/>
        <source>clip</source>
        <translation>clip</translation>
    </message>
    <message>
        <location filename="../../src/cues/DefaultTable.cpp" line="1184"/>
        <source>Clip not exist.</source>
        <translation>Le clip n&apos;existe pas.</translation>
    </message>
    <message>
        <location filename="../../src/cues/DefaultTable.cpp" line="1242"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1256"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1270"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1285"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1294"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1307"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1316"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1321"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1328"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1343"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1352"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1411"/>
        <source>Error to load</source>
        <translation>Erreur de chargement</translation>
    </message>
    <message>
        <location filename="../../src/cues/DefaultTable.cpp" line="1242"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1307"/>
        <source>No infos.</source>
        <translation>Pas d&apos;informations.</translation>
    </message>
    <message>
        <location filename="../../src/cues/DefaultTable.cpp" line="1274"/>
        <source>Error to move</source>
        <translation>Erreur de déplacement</translation>
    </message>
    <message>
        <location filename="../../src/cues/DefaultTable.cpp" line="1285"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1343"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1344"/>
        <source>clips</source>
        <translation>clips</translation>
    </message>
    <message>
        <location filename="../../src/cues/DefaultTable.cpp" line="1286"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1295"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1322"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1329"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1344"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1353"/>
        <source>is not defined</source>
        <translation>n&apos;est pas défini</translation>
    </message>
    <message>
        <location filename="../../src/cues/DefaultTable.cpp" line="1294"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1352"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1353"/>
        <source>items</source>
        <translation>éléments</translation>
    </message>
    <message>
        <location filename="../../src/cues/DefaultTable.cpp" line="1321"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1322"/>
        <source>width</source>
        <translation>largeur</translation>
    </message>
    <message>
        <location filename="../../src/cues/DefaultTable.cpp" line="1415"/>
        <source>Cell not exist.</source>
        <translation>La cellule n&apos;existe pas.</translation>
    </message>
    <message>
        <location filename="../../src/cues/DefaultTable.cpp" line="1421"/>
        <source>Invalid clip entry.</source>
        <translation>Entrée de clip invalide.</translation>
    </message>
    <message>
        <location filename="../../src/cues/DefaultTable.cpp" line="1424"/>
        <source>Unknown clip type</source>
        <translation>Type de clip inconnu</translation>
    </message>
</context>
<context>
    <name>DeleteClipCommand</name>
    <message>
        <location filename="../../src/cues/commands/DeleteClipCommand.cpp" line="16"/>
        <source>Delete a clip</source>
        <translation>Supprimer un clip</translation>
    </message>
</context>
<context>
    <name>DigitalClock</name>
    <message>
        <location filename="../../src/core/controls/DigitalClock.cpp" line="18"/>
        <source>Digital Clock</source>
        <translation>Horloge numérique</translation>
    </message>
</context>
<context>
    <name>DmxInterfaceManager</name>
    <message>
        <location filename="../../src/light/output/DmxInterfaceManagerDiscovery.cpp" line="26"/>
        <source>Interface DMX virtuelle</source>
        <translation>Interface DMX virtuelle</translation>
    </message>
    <message>
        <location filename="../../src/light/output/DmxInterfaceManagerDiscovery.cpp" line="27"/>
        <source>Virtuelle</source>
        <translation>Virtuelle</translation>
    </message>
    <message>
        <location filename="../../src/light/output/DmxInterfaceManagerDiscovery.cpp" line="34"/>
        <source>Pret</source>
        <translation>Pret</translation>
    </message>
    <message>
        <location filename="../../src/light/output/DmxInterfaceManagerDiscovery.cpp" line="305"/>
        <location filename="../../src/light/output/DmxInterfaceManagerDiscovery.cpp" line="342"/>
        <source>Configured</source>
        <translation>Configurée</translation>
    </message>
    <message>
        <location filename="../../src/light/output/DmxInterfaceManagerDiscovery.cpp" line="325"/>
        <location filename="../../src/light/output/DmxInterfaceManagerLifecycle.cpp" line="586"/>
        <source>Deconnectee</source>
        <translation>Deconnectee</translation>
    </message>
    <message>
        <location filename="../../src/light/output/DmxInterfaceManagerDiscovery.cpp" line="326"/>
        <source>Materiel absent</source>
        <translation>Materiel absent</translation>
    </message>
    <message>
        <location filename="../../src/light/output/DmxInterfaceManagerLifecycle.cpp" line="189"/>
        <source>Perte de communication DMX
La communication avec l&apos;interface reseau %1 (cible %2) a echoue : %3
Orvalis l&apos;a placee en echec propre et va tenter une reconnexion automatique.</source>
        <translation>Perte de communication DMX
La communication avec l&apos;interface reseau %1 (cible %2) a echoue : %3
Orvalis l&apos;a placee en echec propre et va tenter une reconnexion automatique.</translation>
    </message>
    <message>
        <location filename="../../src/light/output/DmxInterfaceManagerLifecycle.cpp" line="194"/>
        <source>Perte de communication DMX
La communication avec l&apos;interface DMX USB active a echoue.
Orvalis l&apos;a placee en echec propre et va tenter une reconnexion automatique.</source>
        <translation>Perte de communication DMX
La communication avec l&apos;interface DMX USB active a echoue.
Orvalis l&apos;a placee en echec propre et va tenter une reconnexion automatique.</translation>
    </message>
    <message>
        <location filename="../../src/light/output/DmxInterfaceManagerLifecycle.cpp" line="585"/>
        <source>Interface indisponible</source>
        <translation>Interface indisponible</translation>
    </message>
    <message>
        <location filename="../../src/light/output/DmxInterfaceManagerLifecycle.cpp" line="590"/>
        <source>Impossible d&apos;activer cette interface DMX USB maintenant. Orvalis va la surveiller et tentera une reconnexion automatique des qu&apos;elle reapparaitra.</source>
        <translation>Impossible d&apos;activer cette interface DMX USB maintenant. Orvalis va la surveiller et tentera une reconnexion automatique des qu&apos;elle reapparaitra.</translation>
    </message>
</context>
<context>
    <name>DmxSheet</name>
    <message>
        <location filename="../../src/lightwindows/sheets/Ui_DmxSheet.cpp" line="41"/>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/sheets/Ui_DmxSheet.cpp" line="42"/>
        <source>Univers</source>
        <translation>Univers</translation>
    </message>
</context>
<context>
    <name>DockWorkspaceManager</name>
    <message>
        <location filename="../../src/windows/DockWorkspaceManager.cpp" line="219"/>
        <source>Fermer l&apos;espace de travail</source>
        <translation>Fermer l&apos;espace de travail</translation>
    </message>
    <message>
        <location filename="../../src/windows/DockWorkspaceManager.cpp" line="220"/>
        <source>Cet espace contient plusieurs panneaux. Les renvoyer vers la fenêtre principale ?</source>
        <translation>Cet espace contient plusieurs panneaux. Les renvoyer vers la fenêtre principale ?</translation>
    </message>
    <message>
        <location filename="../../src/windows/DockWorkspaceManager.cpp" line="273"/>
        <source>Workspace %1</source>
        <translation>Espace %1</translation>
    </message>
    <message>
        <location filename="../../src/windows/DockWorkspaceManager.cpp" line="309"/>
        <source>Créer une fenêtre de docks autour de ce panneau</source>
        <translation>Créer une fenêtre de docks autour de ce panneau</translation>
    </message>
    <message>
        <location filename="../../src/windows/DockWorkspaceManager.cpp" line="311"/>
        <source>Renvoyer vers la fenêtre principale</source>
        <translation>Renvoyer vers la fenêtre principale</translation>
    </message>
    <message>
        <location filename="../../src/windows/DockWorkspaceManager.cpp" line="313"/>
        <source>Déplacer vers</source>
        <translation>Déplacer vers</translation>
    </message>
    <message>
        <location filename="../../src/windows/DockWorkspaceManager.cpp" line="352"/>
        <source>Main window</source>
        <translation>Fenetre principale</translation>
    </message>
    <message>
        <location filename="../../src/windows/DockWorkspaceManager.cpp" line="367"/>
        <source>New dock window</source>
        <translation>Nouvelle fenetre de docks</translation>
    </message>
</context>
<context>
    <name>EnttecDMXUSBOpen</name>
    <message>
        <location filename="../../src/light/output/usbdmx/EnttecDmxUsbOpen.cpp" line="81"/>
        <source>Bad</source>
        <translation>Mauvaise</translation>
    </message>
    <message>
        <location filename="../../src/light/output/usbdmx/EnttecDmxUsbOpen.cpp" line="84"/>
        <source>Good</source>
        <translation>Bonne</translation>
    </message>
    <message>
        <location filename="../../src/light/output/usbdmx/EnttecDmxUsbOpen.cpp" line="87"/>
        <source>Patch this widget to a universe to find out.</source>
        <translation>Patchez cette interface sur un univers pour le savoir.</translation>
    </message>
    <message>
        <location filename="../../src/light/output/usbdmx/EnttecDmxUsbOpen.cpp" line="92"/>
        <source>Protocol</source>
        <translation>Protocole</translation>
    </message>
    <message>
        <location filename="../../src/light/output/usbdmx/EnttecDmxUsbOpen.cpp" line="96"/>
        <source>DMX Channels</source>
        <translation>Canaux DMX</translation>
    </message>
    <message>
        <location filename="../../src/light/output/usbdmx/EnttecDmxUsbOpen.cpp" line="98"/>
        <source>DMX Frame Frequency</source>
        <translation>Fréquence des trames DMX</translation>
    </message>
    <message>
        <location filename="../../src/light/output/usbdmx/EnttecDmxUsbOpen.cpp" line="100"/>
        <source>System Timer Accuracy</source>
        <translation>Précision de l&apos;horloge système</translation>
    </message>
</context>
<context>
    <name>FadeCurve</name>
    <message>
        <location filename="../../src/base/FadeCurve.cpp" line="20"/>
        <source>Linear (Linear)</source>
        <translation>Linéaire (Linear)</translation>
    </message>
    <message>
        <location filename="../../src/base/FadeCurve.cpp" line="21"/>
        <source>Ease In (EaseIn)</source>
        <translation>Entrée douce (EaseIn)</translation>
    </message>
    <message>
        <location filename="../../src/base/FadeCurve.cpp" line="22"/>
        <source>Ease Out (EaseOut)</source>
        <translation>Sortie douce (EaseOut)</translation>
    </message>
    <message>
        <location filename="../../src/base/FadeCurve.cpp" line="23"/>
        <source>Ease In/Out (EaseInOut)</source>
        <translation>Entrée/sortie douces (EaseInOut)</translation>
    </message>
    <message>
        <location filename="../../src/base/FadeCurve.cpp" line="24"/>
        <source>Sine In (SineIn)</source>
        <translation>Sinus entrée (SineIn)</translation>
    </message>
    <message>
        <location filename="../../src/base/FadeCurve.cpp" line="25"/>
        <source>Sine Out (SineOut)</source>
        <translation>Sinus sortie (SineOut)</translation>
    </message>
    <message>
        <location filename="../../src/base/FadeCurve.cpp" line="26"/>
        <source>Sine In/Out (SineInOut)</source>
        <translation>Sinus entrée/sortie (SineInOut)</translation>
    </message>
    <message>
        <location filename="../../src/base/FadeCurve.cpp" line="27"/>
        <source>Logarithmic (Log)</source>
        <translation>Logarithmique (Log)</translation>
    </message>
    <message>
        <location filename="../../src/base/FadeCurve.cpp" line="28"/>
        <source>Exponential (Exp)</source>
        <translation>Exponentielle (Exp)</translation>
    </message>
    <message>
        <location filename="../../src/base/FadeCurve.cpp" line="29"/>
        <source>S-Curve Cubic (S-Cubic)</source>
        <translation>Courbe en S cubique (S-Cubic)</translation>
    </message>
    <message>
        <location filename="../../src/windows/inspector/ClipInspector.cpp" line="59"/>
        <source>Default / Use preference</source>
        <translation>Par défaut / Préférence</translation>
    </message>
</context>
<context>
    <name>ImportPartielDialog</name>
    <message>
        <location filename="../../src/windows/ImportPartielDialog.cpp" line="93"/>
        <source>Partial import</source>
        <translation>Import partiel</translation>
    </message>
    <message>
        <location filename="../../src/windows/ImportPartielDialog.cpp" line="94"/>
        <source>Choose the components to import from the backup.</source>
        <translation>Choisissez les éléments à importer depuis la sauvegarde.</translation>
    </message>
    <message>
        <location filename="../../src/windows/ImportPartielDialog.cpp" line="95"/>
        <source>Select all</source>
        <translation>Tout sélectionner</translation>
    </message>
    <message>
        <location filename="../../src/windows/ImportPartielDialog.cpp" line="96"/>
        <source>Clear all</source>
        <translation>Tout désélectionner</translation>
    </message>
    <message>
        <location filename="../../src/windows/ImportPartielDialog.cpp" line="97"/>
        <source>Import</source>
        <translation>Importer</translation>
    </message>
    <message>
        <location filename="../../src/windows/ImportPartielDialog.cpp" line="98"/>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <location filename="../../src/windows/PartialImport.cpp" line="26"/>
        <source>Audio tracks</source>
        <translation>Pistes audio</translation>
    </message>
    <message>
        <location filename="../../src/windows/PartialImport.cpp" line="28"/>
        <source>Video tracks</source>
        <translation>Pistes vidéo</translation>
    </message>
    <message>
        <location filename="../../src/windows/PartialImport.cpp" line="30"/>
        <source>Light tracks</source>
        <translation>Pistes lumière</translation>
    </message>
    <message>
        <location filename="../../src/windows/PartialImport.cpp" line="32"/>
        <source>Clips / cues</source>
        <translation>Clips / cues</translation>
    </message>
    <message>
        <location filename="../../src/windows/PartialImport.cpp" line="34"/>
        <source>Palettes</source>
        <translation>Palettes</translation>
    </message>
    <message>
        <location filename="../../src/windows/PartialImport.cpp" line="36"/>
        <source>Audio patch</source>
        <translation>Patch audio</translation>
    </message>
    <message>
        <location filename="../../src/windows/PartialImport.cpp" line="38"/>
        <source>Light patch</source>
        <translation>Patch lumière</translation>
    </message>
    <message>
        <location filename="../../src/windows/PartialImport.cpp" line="41"/>
        <source>Scenes / master tableau</source>
        <translation>Scènes / tableau master</translation>
    </message>
    <message>
        <location filename="../../src/windows/PartialImport.cpp" line="42"/>
        <source>MIDI mappings</source>
        <translation>Affectations MIDI</translation>
    </message>
    <message>
        <location filename="../../src/windows/PartialImport.cpp" line="44"/>
        <source>OSC mappings</source>
        <translation>Affectations OSC</translation>
    </message>
    <message>
        <location filename="../../src/windows/PartialImport.cpp" line="46"/>
        <source>Project preferences</source>
        <translation>Préférences du projet</translation>
    </message>
    <message>
        <location filename="../../src/windows/PartialImport.cpp" line="49"/>
        <source>Routing / matrices</source>
        <translation>Routage / matrices</translation>
    </message>
    <message>
        <location filename="../../src/windows/PartialImport.cpp" line="51"/>
        <source>Audio inserts / EQ / compressors</source>
        <translation>Inserts audio / EQ / compresseurs</translation>
    </message>
</context>
<context>
    <name>InsertSlotWidget</name>
    <message>
        <location filename="../../src/audio/windows/InsertSlotWidget.cpp" line="21"/>
        <source>B</source>
        <translation>B</translation>
    </message>
    <message>
        <location filename="../../src/audio/windows/InsertSlotWidget.cpp" line="29"/>
        <source>E</source>
        <translation>E</translation>
    </message>
    <message>
        <location filename="../../src/audio/windows/InsertSlotWidget.cpp" line="33"/>
        <source>▲</source>
        <translation>▲</translation>
    </message>
    <message>
        <location filename="../../src/audio/windows/InsertSlotWidget.cpp" line="37"/>
        <source>▼</source>
        <translation>▼</translation>
    </message>
    <message>
        <location filename="../../src/audio/windows/InsertSlotWidget.cpp" line="41"/>
        <source>✖</source>
        <translation>✖</translation>
    </message>
</context>
<context>
    <name>LevelMeter</name>
    <message>
        <location filename="../../src/core/controls/LevelMeterScale.cpp" line="53"/>
        <source> dB</source>
        <translation> dB</translation>
    </message>
</context>
<context>
    <name>LightChanel</name>
    <message>
        <location filename="../../src/lightwindows/sheets/Ui_LightChanel.cpp" line="53"/>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/sheets/Ui_LightChanel.cpp" line="54"/>
        <source>Channel</source>
        <translation>Canal</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/sheets/Ui_LightChanel.cpp" line="55"/>
        <source>chanelNum</source>
        <translation>chanelNum</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/sheets/Ui_LightChanel.cpp" line="56"/>
        <source>1</source>
        <translation>1</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/sheets/Ui_LightChanel.cpp" line="57"/>
        <source>chanelValue</source>
        <translation>chanelValue</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/sheets/Ui_LightChanel.cpp" line="58"/>
        <source>0</source>
        <translation>0</translation>
    </message>
</context>
<context>
    <name>LightCommandExecutor</name>
    <message>
        <location filename="../../src/light/command/LightCommandExecutor.cpp" line="95"/>
        <source> (%1 ignorees)</source>
        <translation> (%1 ignorees)</translation>
    </message>
    <message>
        <location filename="../../src/light/command/LightCommandExecutor.cpp" line="136"/>
        <source>Ligne de commande videe</source>
        <translation>Ligne de commande videe</translation>
    </message>
    <message>
        <location filename="../../src/light/command/LightCommandExecutor.cpp" line="143"/>
        <source>Commande invalide</source>
        <translation>Commande invalide</translation>
    </message>
    <message>
        <location filename="../../src/light/command/LightCommandExecutor.cpp" line="146"/>
        <source>Type de commande non supporte</source>
        <translation>Type de commande non supporte</translation>
    </message>
    <message>
        <location filename="../../src/light/command/LightCommandExecutor.cpp" line="158"/>
        <location filename="../../src/light/command/LightCommandExecutor.cpp" line="187"/>
        <location filename="../../src/light/command/LightCommandExecutor.cpp" line="261"/>
        <source>Programmer indisponible</source>
        <translation>Programmer indisponible</translation>
    </message>
    <message>
        <location filename="../../src/light/command/LightCommandExecutor.cpp" line="166"/>
        <source>Aucune fixture ciblee pour le niveau</source>
        <translation>Aucune fixture ciblee pour le niveau</translation>
    </message>
    <message>
        <location filename="../../src/light/command/LightCommandExecutor.cpp" line="173"/>
        <source>Dimmer %1% sur %2 fixtures</source>
        <translation>Dimmer %1% sur %2 fixtures</translation>
    </message>
    <message>
        <location filename="../../src/light/command/LightCommandExecutor.cpp" line="189"/>
        <source>Nom de parametre manquant</source>
        <translation>Nom de parametre manquant</translation>
    </message>
    <message>
        <location filename="../../src/light/command/LightCommandExecutor.cpp" line="198"/>
        <source>Aucune fixture ciblee pour le parametre</source>
        <translation>Aucune fixture ciblee pour le parametre</translation>
    </message>
    <message>
        <location filename="../../src/light/command/LightCommandExecutor.cpp" line="205"/>
        <source>%1 %2% sur %3 fixtures</source>
        <translation>%1 %2% sur %3 fixtures</translation>
    </message>
    <message>
        <location filename="../../src/light/command/LightCommandExecutor.cpp" line="209"/>
        <source>%1 parametres appliques sur %2 fixtures</source>
        <translation>%1 parametres appliques sur %2 fixtures</translation>
    </message>
    <message>
        <location filename="../../src/light/command/LightCommandExecutor.cpp" line="224"/>
        <source>Selection manager indisponible ou aucune fixture</source>
        <translation>Selection manager indisponible ou aucune fixture</translation>
    </message>
    <message>
        <location filename="../../src/light/command/LightCommandExecutor.cpp" line="228"/>
        <source>%1 fixtures selectionnees</source>
        <translation>%1 fixtures selectionnees</translation>
    </message>
    <message>
        <location filename="../../src/light/command/LightCommandExecutor.cpp" line="236"/>
        <source>Patch/selection manager indisponible ou aucun groupe</source>
        <translation>Patch/selection manager indisponible ou aucun groupe</translation>
    </message>
    <message>
        <location filename="../../src/light/command/LightCommandExecutor.cpp" line="240"/>
        <source>Les groupes selectionnes ne contiennent aucune fixture</source>
        <translation>Les groupes selectionnes ne contiennent aucune fixture</translation>
    </message>
    <message>
        <location filename="../../src/light/command/LightCommandExecutor.cpp" line="245"/>
        <source>Groupe selectionne - %1 fixtures</source>
        <translation>Groupe selectionne - %1 fixtures</translation>
    </message>
    <message>
        <location filename="../../src/light/command/LightCommandExecutor.cpp" line="252"/>
        <source>Selection manager indisponible</source>
        <translation>Selection manager indisponible</translation>
    </message>
    <message>
        <location filename="../../src/light/command/LightCommandExecutor.cpp" line="255"/>
        <source>Selection videe</source>
        <translation>Selection videe</translation>
    </message>
    <message>
        <location filename="../../src/light/command/LightCommandExecutor.cpp" line="264"/>
        <source>Programmer vide</source>
        <translation>Programmer vide</translation>
    </message>
</context>
<context>
    <name>LightCommandParser</name>
    <message>
        <location filename="../../src/light/command/LightCommandParser.cpp" line="143"/>
        <source>Command line too long: %1 characters (at most %2)</source>
        <translation>Ligne de commande trop longue : %1 caractères (au plus %2)</translation>
    </message>
    <message>
        <location filename="../../src/light/command/LightCommandParser.cpp" line="150"/>
        <source>Too many fixture numbers: a command selects and subtracts at most %1 each (THRU ranges counted whole)</source>
        <translation>Trop de numéros de projecteurs : une commande en sélectionne et en retire au plus %1 chacun (plages THRU comptées en entier)</translation>
    </message>
    <message>
        <location filename="../../src/light/command/LightCommandParser.cpp" line="160"/>
        <source>Number out of range: %1 (from %2 to %3)</source>
        <translation>Nombre hors limites : %1 (de %2 à %3)</translation>
    </message>
    <message>
        <location filename="../../src/light/command/LightCommandParser.cpp" line="211"/>
        <location filename="../../src/light/command/LightCommandParser.cpp" line="247"/>
        <source>Empty command</source>
        <translation>Commande vide</translation>
    </message>
    <message>
        <location filename="../../src/light/command/LightCommandParser.cpp" line="218"/>
        <source>PLEASE manquant</source>
        <translation>PLEASE manquant</translation>
    </message>
    <message>
        <location filename="../../src/light/command/LightCommandParser.cpp" line="255"/>
        <source>FIXTURE requires a number</source>
        <translation>FIXTURE demande un numéro</translation>
    </message>
    <message>
        <location filename="../../src/light/command/LightCommandParser.cpp" line="265"/>
        <source>Token inconnu: %1</source>
        <translation>Token inconnu: %1</translation>
    </message>
    <message>
        <location filename="../../src/light/command/LightCommandParser.cpp" line="309"/>
        <source>Nombre inattendu: %1</source>
        <translation>Nombre inattendu: %1</translation>
    </message>
    <message>
        <location filename="../../src/light/command/LightCommandParser.cpp" line="338"/>
        <source>THRU requires a number before it</source>
        <translation>THRU demande un numéro avant lui</translation>
    </message>
    <message>
        <location filename="../../src/light/command/LightCommandParser.cpp" line="341"/>
        <source>THRU requires a number after it</source>
        <translation>THRU demande un numéro après lui</translation>
    </message>
    <message>
        <location filename="../../src/light/command/LightCommandParser.cpp" line="348"/>
        <source>Plage THRU trop grande: %1 a %2</source>
        <translation>Plage THRU trop grande: %1 a %2</translation>
    </message>
    <message>
        <location filename="../../src/light/command/LightCommandParser.cpp" line="380"/>
        <source>GROUP requires a number after it</source>
        <translation>GROUP demande un numéro après lui</translation>
    </message>
    <message>
        <location filename="../../src/light/command/LightCommandParser.cpp" line="392"/>
        <location filename="../../src/light/command/LightCommandParser.cpp" line="462"/>
        <source>Token inattendu: %1</source>
        <translation>Token inattendu: %1</translation>
    </message>
    <message>
        <location filename="../../src/light/command/LightCommandParser.cpp" line="405"/>
        <source>No fixture numbers remaining after subtraction</source>
        <translation>Aucun numéro de fixture ne reste après la soustraction</translation>
    </message>
    <message>
        <location filename="../../src/light/command/LightCommandParser.cpp" line="417"/>
        <source>GROUP requires a number</source>
        <translation>GROUP demande un numéro</translation>
    </message>
    <message>
        <location filename="../../src/light/command/LightCommandParser.cpp" line="440"/>
        <source>Token inattendu dans GROUP: %1</source>
        <translation>Token inattendu dans GROUP: %1</translation>
    </message>
    <message>
        <location filename="../../src/light/command/LightCommandParser.cpp" line="444"/>
        <source>No group number specified</source>
        <translation>Aucun numéro de groupe indiqué</translation>
    </message>
    <message>
        <location filename="../../src/light/command/LightCommandParser.cpp" line="471"/>
        <source>Commande incomplete: AT ou parametre requis</source>
        <translation>Commande incomplete: AT ou parametre requis</translation>
    </message>
    <message>
        <location filename="../../src/light/command/LightCommandParser.cpp" line="501"/>
        <source>AT requires a value</source>
        <translation>AT demande une valeur</translation>
    </message>
    <message>
        <location filename="../../src/light/command/LightCommandParser.cpp" line="536"/>
        <source>Valeur manquante pour %1</source>
        <translation>Valeur manquante pour %1</translation>
    </message>
    <message>
        <location filename="../../src/light/command/LightCommandParser.cpp" line="542"/>
        <source>Valeur invalide pour %1: %2</source>
        <translation>Valeur invalide pour %1: %2</translation>
    </message>
    <message>
        <location filename="../../src/light/command/LightCommandParser.cpp" line="553"/>
        <source>Aucune affectation de parametre</source>
        <translation>Aucune affectation de parametre</translation>
    </message>
    <message>
        <location filename="../../src/light/command/LightCommandParser.cpp" line="570"/>
        <source>Valeur invalide: %1</source>
        <translation>Valeur invalide: %1</translation>
    </message>
</context>
<context>
    <name>LightCommandResolver</name>
    <message>
        <location filename="../../src/light/command/LightCommandResolver.cpp" line="61"/>
        <source>Fixture %1 introuvable</source>
        <translation>Fixture %1 introuvable</translation>
    </message>
    <message>
        <location filename="../../src/light/command/LightCommandResolver.cpp" line="73"/>
        <source>Aucun fixture patche dans la plage %1 a %2</source>
        <translation>Aucun fixture patche dans la plage %1 a %2</translation>
    </message>
    <message>
        <location filename="../../src/light/command/LightCommandResolver.cpp" line="76"/>
        <source>Aucune fixture correspondante trouvee</source>
        <translation>Aucune fixture correspondante trouvee</translation>
    </message>
    <message>
        <location filename="../../src/light/command/LightCommandResolver.cpp" line="99"/>
        <location filename="../../src/light/command/LightCommandResolver.cpp" line="138"/>
        <source>Groupe %1 introuvable</source>
        <translation>Groupe %1 introuvable</translation>
    </message>
    <message>
        <location filename="../../src/light/command/LightCommandResolver.cpp" line="106"/>
        <source>Aucun groupe correspondant trouve</source>
        <translation>Aucun groupe correspondant trouve</translation>
    </message>
    <message>
        <location filename="../../src/light/command/LightCommandResolver.cpp" line="147"/>
        <source>Aucune selection courante</source>
        <translation>Aucune selection courante</translation>
    </message>
    <message>
        <location filename="../../src/light/command/LightCommandResolver.cpp" line="162"/>
        <source>Aucune cible (fixture ou groupe) specifiee</source>
        <translation>Aucune cible (fixture ou groupe) specifiee</translation>
    </message>
</context>
<context>
    <name>LightFxTrack</name>
    <message>
        <location filename="../../src/lightwindows/strips/LightFxTrack.cpp" line="24"/>
        <source>LightFx Track</source>
        <translation>Piste effets lumière</translation>
    </message>
</context>
<context>
    <name>LightKeyBoard</name>
    <message>
        <location filename="../../src/windows/keyboards/LightKeyBoard.cpp" line="479"/>
        <source>Empty command</source>
        <translation>Commande vide</translation>
    </message>
    <message>
        <location filename="../../src/windows/keyboards/LightKeyBoard.cpp" line="620"/>
        <source>Refused: %1</source>
        <translation>Refusée : %1</translation>
    </message>
    <message>
        <location filename="../../src/windows/keyboards/LightKeyBoard.cpp" line="635"/>
        <location filename="../../src/windows/keyboards/LightKeyBoard.cpp" line="641"/>
        <source>Fixtures --</source>
        <translation>Projecteurs --</translation>
    </message>
    <message>
        <location filename="../../src/windows/keyboards/LightKeyBoard.cpp" line="641"/>
        <source>Fixtures %1</source>
        <translation>Projecteurs %1</translation>
    </message>
    <message>
        <location filename="../../src/windows/keyboards/LightKeyBoard.cpp" line="663"/>
        <source>ON</source>
        <translation>ON</translation>
    </message>
    <message>
        <location filename="../../src/windows/keyboards/LightKeyBoard.cpp" line="664"/>
        <source>OFF</source>
        <translation>OFF</translation>
    </message>
    <message>
        <location filename="../../src/windows/keyboards/LightKeyBoard.cpp" line="667"/>
        <source>no intensity channel in the selection</source>
        <translation>aucun canal d&apos;intensité dans la sélection</translation>
    </message>
    <message>
        <location filename="../../src/windows/keyboards/LightKeyBoard.cpp" line="668"/>
        <source>Fixtures: %1 | Groups: %2 | Highlight: %3 | Programmer: %4 params</source>
        <translation>Projecteurs : %1 | Groupes : %2 | Surbrillance : %3 | Programmeur : %4 paramètres</translation>
    </message>
</context>
<context>
    <name>LightKeyboard</name>
    <message>
        <location filename="../../src/windows/keyboards/Ui_LightKeyboard.cpp" line="15"/>
        <source>FIXTURE</source>
        <translation>FIXTURE</translation>
    </message>
    <message>
        <location filename="../../src/windows/keyboards/Ui_LightKeyboard.cpp" line="16"/>
        <source>GROUP</source>
        <translation>GROUP</translation>
    </message>
    <message>
        <location filename="../../src/windows/keyboards/Ui_LightKeyboard.cpp" line="17"/>
        <source>THRU</source>
        <translation>THRU</translation>
    </message>
    <message>
        <location filename="../../src/windows/keyboards/Ui_LightKeyboard.cpp" line="18"/>
        <source>@</source>
        <translation>@</translation>
    </message>
    <message>
        <location filename="../../src/windows/keyboards/Ui_LightKeyboard.cpp" line="19"/>
        <source>+</source>
        <translation>+</translation>
    </message>
    <message>
        <location filename="../../src/windows/keyboards/Ui_LightKeyboard.cpp" line="20"/>
        <source>-</source>
        <translation>-</translation>
    </message>
    <message>
        <location filename="../../src/windows/keyboards/Ui_LightKeyboard.cpp" line="21"/>
        <source>FULL</source>
        <translation>FULL</translation>
    </message>
    <message>
        <location filename="../../src/windows/keyboards/Ui_LightKeyboard.cpp" line="22"/>
        <source>ZERO</source>
        <translation>ZERO</translation>
    </message>
    <message>
        <location filename="../../src/windows/keyboards/Ui_LightKeyboard.cpp" line="23"/>
        <source>DIMMER</source>
        <translation>DIMMER</translation>
    </message>
    <message>
        <location filename="../../src/windows/keyboards/Ui_LightKeyboard.cpp" line="24"/>
        <source>RED</source>
        <translation>RED</translation>
    </message>
    <message>
        <location filename="../../src/windows/keyboards/Ui_LightKeyboard.cpp" line="25"/>
        <source>GREEN</source>
        <translation>GREEN</translation>
    </message>
    <message>
        <location filename="../../src/windows/keyboards/Ui_LightKeyboard.cpp" line="26"/>
        <source>BLUE</source>
        <translation>BLUE</translation>
    </message>
    <message>
        <location filename="../../src/windows/keyboards/Ui_LightKeyboard.cpp" line="27"/>
        <source>WHITE</source>
        <translation>WHITE</translation>
    </message>
    <message>
        <location filename="../../src/windows/keyboards/Ui_LightKeyboard.cpp" line="28"/>
        <source>PAN</source>
        <translation>PAN</translation>
    </message>
    <message>
        <location filename="../../src/windows/keyboards/Ui_LightKeyboard.cpp" line="29"/>
        <source>TILT</source>
        <translation>TILT</translation>
    </message>
    <message>
        <location filename="../../src/windows/keyboards/Ui_LightKeyboard.cpp" line="30"/>
        <source>STROBE</source>
        <translation>STROBE</translation>
    </message>
    <message>
        <location filename="../../src/windows/keyboards/Ui_LightKeyboard.cpp" line="31"/>
        <source>ZOOM</source>
        <translation>ZOOM</translation>
    </message>
    <message>
        <location filename="../../src/windows/keyboards/Ui_LightKeyboard.cpp" line="32"/>
        <source>FOCUS</source>
        <translation>FOCUS</translation>
    </message>
    <message>
        <location filename="../../src/windows/keyboards/Ui_LightKeyboard.cpp" line="33"/>
        <source>SEL</source>
        <translation>SEL</translation>
    </message>
    <message>
        <location filename="../../src/windows/keyboards/Ui_LightKeyboard.cpp" line="34"/>
        <source>PROG</source>
        <translation>PROG</translation>
    </message>
    <message>
        <location filename="../../src/windows/keyboards/Ui_LightKeyboard.cpp" line="35"/>
        <source>HIGHLIGHT</source>
        <translation>HIGHLIGHT</translation>
    </message>
    <message>
        <location filename="../../src/windows/keyboards/Ui_LightKeyboard.cpp" line="36"/>
        <source>PREVIOUS</source>
        <translation>PREVIOUS</translation>
    </message>
    <message>
        <location filename="../../src/windows/keyboards/Ui_LightKeyboard.cpp" line="37"/>
        <source>NEXT</source>
        <translation>NEXT</translation>
    </message>
    <message>
        <location filename="../../src/windows/keyboards/Ui_LightKeyboard.cpp" line="38"/>
        <source>Fn</source>
        <translation>Fn</translation>
    </message>
    <message>
        <location filename="../../src/windows/keyboards/Ui_LightKeyboard.cpp" line="39"/>
        <source>7</source>
        <translation>7</translation>
    </message>
    <message>
        <location filename="../../src/windows/keyboards/Ui_LightKeyboard.cpp" line="40"/>
        <source>8</source>
        <translation>8</translation>
    </message>
    <message>
        <location filename="../../src/windows/keyboards/Ui_LightKeyboard.cpp" line="41"/>
        <source>9</source>
        <translation>9</translation>
    </message>
    <message>
        <location filename="../../src/windows/keyboards/Ui_LightKeyboard.cpp" line="42"/>
        <source>&lt;-</source>
        <translation>&lt;-</translation>
    </message>
    <message>
        <location filename="../../src/windows/keyboards/Ui_LightKeyboard.cpp" line="43"/>
        <source>4</source>
        <translation>4</translation>
    </message>
    <message>
        <location filename="../../src/windows/keyboards/Ui_LightKeyboard.cpp" line="44"/>
        <source>5</source>
        <translation>5</translation>
    </message>
    <message>
        <location filename="../../src/windows/keyboards/Ui_LightKeyboard.cpp" line="45"/>
        <source>6</source>
        <translation>6</translation>
    </message>
    <message>
        <location filename="../../src/windows/keyboards/Ui_LightKeyboard.cpp" line="46"/>
        <source>CLEAR</source>
        <translation>CLEAR</translation>
    </message>
    <message>
        <location filename="../../src/windows/keyboards/Ui_LightKeyboard.cpp" line="47"/>
        <source>1</source>
        <translation>1</translation>
    </message>
    <message>
        <location filename="../../src/windows/keyboards/Ui_LightKeyboard.cpp" line="48"/>
        <source>2</source>
        <translation>2</translation>
    </message>
    <message>
        <location filename="../../src/windows/keyboards/Ui_LightKeyboard.cpp" line="49"/>
        <source>3</source>
        <translation>3</translation>
    </message>
    <message>
        <location filename="../../src/windows/keyboards/Ui_LightKeyboard.cpp" line="50"/>
        <source>PLEASE</source>
        <translation>PLEASE</translation>
    </message>
    <message>
        <location filename="../../src/windows/keyboards/Ui_LightKeyboard.cpp" line="51"/>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <location filename="../../src/windows/keyboards/Ui_LightKeyboard.cpp" line="52"/>
        <source>.</source>
        <translation>.</translation>
    </message>
    <message>
        <location filename="../../src/windows/keyboards/Ui_LightKeyboard.cpp" line="113"/>
        <source>Light Keyboard</source>
        <translation>Clavier lumière</translation>
    </message>
    <message>
        <location filename="../../src/windows/keyboards/Ui_LightKeyboard.cpp" line="108"/>
        <source>Enter command...</source>
        <translation>Saisir une commande...</translation>
    </message>
</context>
<context>
    <name>LightPatch</name>
    <message>
        <location filename="../../src/lightwindows/patch/Ui_LightPatch.cpp" line="54"/>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/Ui_LightPatch.cpp" line="56"/>
        <source>Channel</source>
        <translation>Canal</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/Ui_LightPatch.cpp" line="57"/>
        <source>nom</source>
        <translation>nom</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/Ui_LightPatch.cpp" line="58"/>
        <source>univers</source>
        <translation>univers</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/Ui_LightPatch.cpp" line="59"/>
        <source>adresse</source>
        <translation>adresse</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/Ui_LightPatch.cpp" line="60"/>
        <source>Appareils</source>
        <translation>Appareils</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/Ui_LightPatch.cpp" line="62"/>
        <source>Num</source>
        <translation>Num</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/Ui_LightPatch.cpp" line="63"/>
        <source>Nom</source>
        <translation>Nom</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/Ui_LightPatch.cpp" line="64"/>
        <source>Groupe</source>
        <translation>Groupe</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/Ui_LightPatch.cpp" line="65"/>
        <source>+</source>
        <translation>+</translation>
    </message>
</context>
<context>
    <name>LightPatchWindow</name>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowReplace.cpp" line="29"/>
        <source>Remplacer projecteur</source>
        <translation>Remplacer projecteur</translation>
    </message>
</context>
<context>
    <name>LightPreferencesWindow</name>
    <message>
        <location filename="../../src/lightwindows/preferences/LightPreferencesWindow.cpp" line="486"/>
        <source>%1 sends nothing: this version cannot send DMX with this protocol. Choose ArtNet to send DMX over the network.</source>
        <translation>%1 n&apos;envoie rien : cette version ne sait pas envoyer de DMX avec ce protocole. Choisissez ArtNet pour envoyer le DMX sur le réseau.</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/preferences/LightPreferencesWindow.cpp" line="498"/>
        <source>No DMX output</source>
        <translation>Aucune sortie DMX</translation>
    </message>
</context>
<context>
    <name>LightTrack</name>
    <message>
        <location filename="../../src/lightwindows/strips/LightTrack.cpp" line="238"/>
        <source>Light Track</source>
        <translation>Piste lumière</translation>
    </message>
</context>
<context>
    <name>MainKeyBoard</name>
    <message>
        <location filename="../../src/windows/keyboards/MainKeyBoard.cpp" line="85"/>
        <location filename="../../src/windows/keyboards/MainKeyBoard.cpp" line="200"/>
        <location filename="../../src/windows/keyboards/MainKeyBoard.cpp" line="210"/>
        <source>EDIT</source>
        <translation>ÉDITION</translation>
    </message>
    <message>
        <location filename="../../src/windows/keyboards/MainKeyBoard.cpp" line="89"/>
        <location filename="../../src/windows/keyboards/MainKeyBoard.cpp" line="369"/>
        <source>Basculer le mode du TableauCue</source>
        <translation>Basculer le mode du TableauCue</translation>
    </message>
    <message>
        <location filename="../../src/windows/keyboards/MainKeyBoard.cpp" line="152"/>
        <source>CPU --</source>
        <translation>CPU --</translation>
    </message>
    <message>
        <location filename="../../src/windows/keyboards/MainKeyBoard.cpp" line="154"/>
        <source>GPU act. --</source>
        <translation>Act. GPU --</translation>
    </message>
    <message>
        <location filename="../../src/windows/keyboards/MainKeyBoard.cpp" line="156"/>
        <location filename="../../src/windows/keyboards/MainKeyBoard.cpp" line="246"/>
        <source>Light cmd --</source>
        <translation>Commande lumiere --</translation>
    </message>
    <message>
        <location filename="../../src/windows/keyboards/MainKeyBoard.cpp" line="157"/>
        <location filename="../../src/windows/keyboards/MainKeyBoard.cpp" line="260"/>
        <source>Fixtures --</source>
        <translation>Projecteurs --</translation>
    </message>
    <message>
        <location filename="../../src/windows/keyboards/MainKeyBoard.cpp" line="200"/>
        <location filename="../../src/windows/keyboards/MainKeyBoard.cpp" line="210"/>
        <source>SHOW LOCK</source>
        <translation>SPECTACLE VERROUILLÉ</translation>
    </message>
    <message>
        <location filename="../../src/windows/keyboards/MainKeyBoard.cpp" line="249"/>
        <source>Light cmd %1</source>
        <translation>Commande lumiere %1</translation>
    </message>
    <message>
        <location filename="../../src/windows/keyboards/MainKeyBoard.cpp" line="296"/>
        <source>CPU n/d</source>
        <translation>CPU n/d</translation>
    </message>
    <message>
        <location filename="../../src/windows/keyboards/MainKeyBoard.cpp" line="298"/>
        <source>Mesure CPU indisponible sur cette plateforme.</source>
        <translation>Mesure CPU indisponible sur cette plateforme.</translation>
    </message>
    <message>
        <location filename="../../src/windows/keyboards/MainKeyBoard.cpp" line="306"/>
        <source>CPU ...</source>
        <translation>CPU ...</translation>
    </message>
    <message>
        <location filename="../../src/windows/keyboards/MainKeyBoard.cpp" line="321"/>
        <source>CPU %1%</source>
        <translation>CPU %1 %</translation>
    </message>
    <message>
        <location filename="../../src/windows/keyboards/MainKeyBoard.cpp" line="322"/>
        <source>Charge processeur d&apos;Orvalis normalisee sur %1 coeurs.
Equivalent charge brute: %2%.</source>
        <translation>Charge processeur d&apos;Orvalis normalisee sur %1 coeurs.
Equivalent charge brute: %2%.</translation>
    </message>
    <message>
        <location filename="../../src/windows/keyboards/MainKeyBoard.cpp" line="356"/>
        <source>GPU act. %1%</source>
        <translation>Act. GPU %1 %</translation>
    </message>
    <message>
        <location filename="../../src/windows/keyboards/MainKeyBoard.cpp" line="357"/>
        <source>Indicateur d&apos;activite graphique estime a partir des sorties video actives et du debit d&apos;images.
Canaux video actifs: %1
FPS moyen: %2
Ce n&apos;est pas un pourcentage GPU macOS direct.</source>
        <translation>Indicateur d&apos;activite graphique estime a partir des sorties video actives et du debit d&apos;images.
Canaux video actifs: %1
FPS moyen: %2
Ce n&apos;est pas un pourcentage GPU macOS direct.</translation>
    </message>
</context>
<context>
    <name>MainKeyboard</name>
    <message>
        <location filename="../../src/windows/keyboards/Ui_MainKeyboard.cpp" line="86"/>
        <source>REPLAY</source>
        <translation>REJOUER</translation>
    </message>
    <message>
        <location filename="../../src/windows/keyboards/Ui_MainKeyboard.cpp" line="86"/>
        <source>Replay</source>
        <translation>Replay</translation>
    </message>
    <message>
        <location filename="../../src/windows/keyboards/Ui_MainKeyboard.cpp" line="87"/>
        <source>PAUSE</source>
        <translation>PAUSE</translation>
    </message>
    <message>
        <location filename="../../src/windows/keyboards/Ui_MainKeyboard.cpp" line="87"/>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <location filename="../../src/windows/keyboards/Ui_MainKeyboard.cpp" line="89"/>
        <source>FADE ALL</source>
        <translation>FONDU GÉNÉRAL</translation>
    </message>
    <message>
        <location filename="../../src/windows/keyboards/Ui_MainKeyboard.cpp" line="89"/>
        <source>FadeAll</source>
        <translation>FadeAll</translation>
    </message>
    <message>
        <location filename="../../src/windows/keyboards/Ui_MainKeyboard.cpp" line="90"/>
        <source>GoBack</source>
        <translation>GO ARRIÈRE</translation>
    </message>
    <message>
        <location filename="../../src/windows/keyboards/Ui_MainKeyboard.cpp" line="91"/>
        <source>GO</source>
        <translation>GO</translation>
    </message>
    <message>
        <location filename="../../src/windows/keyboards/Ui_MainKeyboard.cpp" line="91"/>
        <source>Go</source>
        <translation>Go</translation>
    </message>
    <message>
        <location filename="../../src/windows/keyboards/Ui_MainKeyboard.cpp" line="92"/>
        <source>STOP</source>
        <translation>STOP</translation>
    </message>
    <message>
        <location filename="../../src/windows/keyboards/Ui_MainKeyboard.cpp" line="92"/>
        <source>StopAll</source>
        <translation>StopAll</translation>
    </message>
    <message>
        <location filename="../../src/windows/keyboards/Ui_MainKeyboard.cpp" line="95"/>
        <source>Midi</source>
        <translation>MIDI</translation>
    </message>
    <message>
        <location filename="../../src/windows/keyboards/Ui_MainKeyboard.cpp" line="95"/>
        <source>MidiAffect</source>
        <translation>MidiAffect</translation>
    </message>
    <message>
        <location filename="../../src/windows/keyboards/Ui_MainKeyboard.cpp" line="96"/>
        <source>Back To Autom</source>
        <translation>Retour autom.</translation>
    </message>
    <message>
        <location filename="../../src/windows/keyboards/Ui_MainKeyboard.cpp" line="97"/>
        <source>BackToAutom</source>
        <translation>BackToAutom</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <location filename="../../src/windows/MainWindowMenus.cpp" line="270"/>
        <source>OSC Cmd</source>
        <translation>Commandes OSC</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindow.cpp" line="898"/>
        <source>Light Cue</source>
        <translation>Light Cue</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindow.cpp" line="934"/>
        <source>Installed version: %1
Available version: %2</source>
        <translation>Version installée : %1
Version disponible : %2</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindow.cpp" line="940"/>
        <source>Update available</source>
        <translation>Mise à jour disponible</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindow.cpp" line="941"/>
        <source>A new version of Orvalis is available.</source>
        <translation>Une nouvelle version d&apos;Orvalis est disponible.</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindow.cpp" line="945"/>
        <source>Download</source>
        <translation>Télécharger</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindow.cpp" line="946"/>
        <source>Later</source>
        <translation>Plus tard</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindow.cpp" line="955"/>
        <source>Updates</source>
        <translation>Mises a jour</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindow.cpp" line="956"/>
        <source>You already have the latest version (%1).</source>
        <translation>Vous avez deja la derniere version (%1).</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindow.cpp" line="965"/>
        <source>Update check</source>
        <translation>Verification des mises a jour</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindow.cpp" line="966"/>
        <source>Unable to check for updates.
%1</source>
        <translation>Impossible de verifier les mises a jour.
%1</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindow.cpp" line="492"/>
        <source>Palette</source>
        <translation>Palette</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowAppearance.cpp" line="76"/>
        <source>Language</source>
        <translation>Langue</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowAppearance.cpp" line="78"/>
        <source>English</source>
        <translation>Anglais</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowAppearance.cpp" line="82"/>
        <source>French</source>
        <translation>Francais</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowAppearance.cpp" line="86"/>
        <source>Window</source>
        <translation>Fenetre</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowAppearance.cpp" line="89"/>
        <location filename="../../src/windows/MainWindowMenus.cpp" line="476"/>
        <source>New dock window</source>
        <translation>Nouvelle fenetre de docks</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowAppearance.cpp" line="91"/>
        <source>Restore default layout</source>
        <translation>Restaurer la disposition par defaut</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowAppearance.cpp" line="94"/>
        <source>Workspaces</source>
        <translation>Espaces de travail</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowAppearance.cpp" line="96"/>
        <source>Move panel</source>
        <translation>Deplacer un panneau</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowAppearance.cpp" line="136"/>
        <source>Sceen size </source>
        <translation>Taille de l&apos;ecran </translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowAppearance.cpp" line="136"/>
        <source> Large font size:</source>
        <translation> grande taille de police :</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowAppearance.cpp" line="137"/>
        <source> normal font size:</source>
        <translation> taille de police normale :</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowAppearance.cpp" line="137"/>
        <source> small font size:</source>
        <translation> petite taille de police :</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="385"/>
        <source>Save</source>
        <translation>Enregistrer</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowMenus.cpp" line="45"/>
        <source>Track Color...</source>
        <translation>Couleur de la piste...</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowMenus.cpp" line="46"/>
        <source>Reset Track Color</source>
        <translation>Réinitialiser la couleur de la piste</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowMenus.cpp" line="42"/>
        <source>Fade All 3s</source>
        <translation>Fondu général 3 s</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowMenus.cpp" line="43"/>
        <source>Fade All 5s</source>
        <translation>Fondu général 5 s</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowMenus.cpp" line="44"/>
        <source>Fade All 10s</source>
        <translation>Fondu général 10 s</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowMenus.cpp" line="47"/>
        <source>Check for updates</source>
        <translation>Verifier les mises a jour</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowMenus.cpp" line="59"/>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowMenus.cpp" line="60"/>
        <source>1</source>
        <translation>1</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowMenus.cpp" line="61"/>
        <source>2</source>
        <translation>2</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowMenus.cpp" line="62"/>
        <source>3</source>
        <translation>3</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowMenus.cpp" line="63"/>
        <source>4</source>
        <translation>4</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowMenus.cpp" line="64"/>
        <source>5</source>
        <translation>5</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowMenus.cpp" line="65"/>
        <source>6</source>
        <translation>6</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowMenus.cpp" line="66"/>
        <source>7</source>
        <translation>7</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowMenus.cpp" line="67"/>
        <source>8</source>
        <translation>8</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowMenus.cpp" line="68"/>
        <source>9</source>
        <translation>9</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowMenus.cpp" line="69"/>
        <source>THRU</source>
        <translation>THRU</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowMenus.cpp" line="70"/>
        <source>AT</source>
        <translation>AT</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowMenus.cpp" line="71"/>
        <source>AT FULL</source>
        <translation>AT FULL</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowMenus.cpp" line="72"/>
        <source>AT 0</source>
        <translation>AT 0</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowMenus.cpp" line="73"/>
        <source>PLEASE</source>
        <translation>PLEASE</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowMenus.cpp" line="74"/>
        <source>BACKSPACE</source>
        <translation>BACKSPACE</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowMenus.cpp" line="76"/>
        <source>CLEAR</source>
        <translation>CLEAR</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowMenus.cpp" line="77"/>
        <source>RED</source>
        <translation>RED</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowMenus.cpp" line="78"/>
        <source>GREEN</source>
        <translation>GREEN</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowMenus.cpp" line="79"/>
        <source>BLUE</source>
        <translation>BLUE</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowMenus.cpp" line="80"/>
        <source>WHITE</source>
        <translation>WHITE</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowMenus.cpp" line="81"/>
        <source>UV</source>
        <translation>UV</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowMenus.cpp" line="82"/>
        <source>AMBER</source>
        <translation>AMBER</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowMenus.cpp" line="83"/>
        <source>PAN</source>
        <translation>PAN</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowMenus.cpp" line="84"/>
        <source>TILT</source>
        <translation>TILT</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowMenus.cpp" line="85"/>
        <source>DIMMER</source>
        <translation>DIMMER</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowMenus.cpp" line="86"/>
        <source>STROBE</source>
        <translation>STROBE</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowMenus.cpp" line="87"/>
        <source>ZOOM</source>
        <translation>ZOOM</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowMenus.cpp" line="88"/>
        <source>FOCUS</source>
        <translation>FOCUS</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowMenus.cpp" line="280"/>
        <source>Undo %1</source>
        <translation>Annuler %1</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowMenus.cpp" line="284"/>
        <source>Redo %1</source>
        <translation>Rétablir %1</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowMenus.cpp" line="414"/>
        <source>Main</source>
        <translation>Principal</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowMenus.cpp" line="410"/>
        <source>Open</source>
        <translation>Ouvrir</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowMenus.cpp" line="410"/>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="402"/>
        <source>Rename</source>
        <translation>Renommer</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowMenus.cpp" line="410"/>
        <source>Delete</source>
        <translation>Supprimer</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowMenus.cpp" line="475"/>
        <source>Main window</source>
        <translation>Fenetre principale</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowMenus.cpp" line="486"/>
        <source>Rename workspace</source>
        <translation>Renommer l&apos;espace</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowMenus.cpp" line="486"/>
        <source>Workspace name</source>
        <translation>Nom de l&apos;espace</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowMenus.cpp" line="37"/>
        <location filename="../../src/windows/MainWindowWiring.cpp" line="467"/>
        <source>Stop All</source>
        <translation>Tout arrêter</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowMenus.cpp" line="38"/>
        <location filename="../../src/windows/MainWindowWiring.cpp" line="445"/>
        <source>Go</source>
        <translation>Go</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowMenus.cpp" line="39"/>
        <location filename="../../src/windows/MainWindowWiring.cpp" line="449"/>
        <source>Go Back</source>
        <translation>Go arrière</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowMenus.cpp" line="40"/>
        <location filename="../../src/windows/MainWindowWiring.cpp" line="465"/>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowMenus.cpp" line="41"/>
        <location filename="../../src/windows/MainWindowWiring.cpp" line="469"/>
        <source>Fade All</source>
        <translation>Fondu général</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowWiring.cpp" line="453"/>
        <source>Replay</source>
        <translation>Rejouer</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowWiring.cpp" line="457"/>
        <source>Next</source>
        <translation>Suivant</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowWiring.cpp" line="461"/>
        <source>Previous</source>
        <translation>Précédent</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="384"/>
        <source>Orvalis</source>
        <translation>Orvalis</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="386"/>
        <source>Ctrl+S</source>
        <translation>Ctrl+S</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="387"/>
        <source>Save as ...</source>
        <translation>Enregistrer sous...</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="388"/>
        <source>Ctrl+Shift+S</source>
        <translation>Ctrl+Shift+S</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="389"/>
        <source>Save and build</source>
        <translation>Enregistrer et compiler</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="390"/>
        <source>Ctrl+Alt+Shift+S</source>
        <translation>Ctrl+Alt+Shift+S</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="391"/>
        <source>Load</source>
        <translation>Charger</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="392"/>
        <source>Ctrl+O</source>
        <translation>Ctrl+O</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowShowFile.cpp" line="963"/>
        <location filename="../../src/windows/MainWindowShowFile.cpp" line="969"/>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="393"/>
        <source>Import ASCII</source>
        <translation>Importer ASCII</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="394"/>
        <source>Ctrl+Alt+Shift+O</source>
        <translation>Ctrl+Alt+Shift+O</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowShowFile.cpp" line="938"/>
        <location filename="../../src/windows/MainWindowShowFile.cpp" line="954"/>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="395"/>
        <source>Export ASCII</source>
        <translation>Exporter ASCII</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="396"/>
        <source>Ctrl+Alt+Shift+E</source>
        <translation>Ctrl+Alt+Shift+E</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="397"/>
        <source>Quit</source>
        <translation>Quitter</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="398"/>
        <source>Partial Load</source>
        <translation>Chargement partiel</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="399"/>
        <source>Ctrl+Shift+O</source>
        <translation>Ctrl+Shift+O</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowMenus.cpp" line="280"/>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="400"/>
        <source>Undo</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowMenus.cpp" line="284"/>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="401"/>
        <source>Redo</source>
        <translation>Rétablir</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="403"/>
        <source>Ctrl+R</source>
        <translation>Ctrl+R</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="404"/>
        <source>Cut</source>
        <translation>Couper</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="405"/>
        <source>Ctrl+X</source>
        <translation>Ctrl+X</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="406"/>
        <source>Copy</source>
        <translation>Copier</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="407"/>
        <source>Ctrl+C</source>
        <translation>Ctrl+C</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="408"/>
        <source>Paste</source>
        <translation>Coller</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="409"/>
        <source>Ctrl+V</source>
        <translation>Ctrl+V</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="410"/>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="458"/>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="515"/>
        <source>Preferences</source>
        <translation>Préférences</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="411"/>
        <source>Ctrl+Shift+P</source>
        <translation>Ctrl+Shift+P</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="412"/>
        <source>Add Light Track</source>
        <translation>Ajouter une piste lumière</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="413"/>
        <source>Add Light Grid Track</source>
        <translation>Ajouter une piste grille lumière</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="414"/>
        <source>Add Automation Track</source>
        <translation>Ajouter une piste d&apos;automatisation</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="415"/>
        <source>Delete Tracks</source>
        <translation>Supprimer les pistes</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="416"/>
        <source>Ctrl+Shift+Backspace</source>
        <translation>Ctrl+Shift+Backspace</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="417"/>
        <source>Delete Cue</source>
        <translation>Supprimer le cue</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="418"/>
        <source>Backspace</source>
        <translation>Backspace</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="419"/>
        <source>Add Stop</source>
        <translation>Ajouter un stop</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="420"/>
        <source>Ctrl+E</source>
        <translation>Ctrl+E</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="421"/>
        <source>Set Time</source>
        <translation>Régler le temps</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="422"/>
        <source>Ctrl+T</source>
        <translation>Ctrl+T</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="423"/>
        <source>Add Scene</source>
        <translation>Ajouter une scene</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="424"/>
        <source>Ctrl+I</source>
        <translation>Ctrl+I</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="425"/>
        <source>Delete Scene</source>
        <translation>Supprimer la scene</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="426"/>
        <source>Store</source>
        <translation>Memoriser</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="427"/>
        <source>F1</source>
        <translation>F1</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="428"/>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="479"/>
        <source>Mixer</source>
        <translation>Mixeur</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="429"/>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="473"/>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="482"/>
        <source>Cue</source>
        <translation>Cue</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="430"/>
        <source>Light Channels</source>
        <translation>Canaux lumière</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="431"/>
        <source>Midi Affectation</source>
        <translation>Affectation MIDI</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="432"/>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="494"/>
        <source>Light Patch</source>
        <translation>Patch lumière</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="433"/>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="492"/>
        <source>Audio Patch</source>
        <translation>Patch audio</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="434"/>
        <source>Curves</source>
        <translation>Courbes</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="435"/>
        <source>DMX Control</source>
        <translation>Contrôle DMX</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="436"/>
        <source>Arduino</source>
        <translation>Arduino</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="437"/>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="506"/>
        <source>History</source>
        <translation>Historique</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="438"/>
        <source>Default</source>
        <translation>Par defaut</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="439"/>
        <source>Main Buttons</source>
        <translation>Boutons principaux</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="440"/>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="514"/>
        <source>Shortcut</source>
        <translation>Raccourcis</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="441"/>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="451"/>
        <source>Audio</source>
        <translation>Audio</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="442"/>
        <source>Ctrl+Shift+T</source>
        <translation>Ctrl+Shift+T</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="443"/>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="452"/>
        <source>Light</source>
        <translation>Lumiere</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="444"/>
        <source>Ctrl+L</source>
        <translation>Ctrl+L</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="445"/>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="453"/>
        <source>Video</source>
        <translation>Vidéo</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="446"/>
        <source>Ctrl+Shift+V</source>
        <translation>Ctrl+Shift+V</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="447"/>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="454"/>
        <source>Automation</source>
        <translation>Automatisation</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="448"/>
        <source>Ctrl+Shift+A</source>
        <translation>Ctrl+Shift+A</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="449"/>
        <source>Light Fx</source>
        <translation>Effets lumiere</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="450"/>
        <source>Ctrl+Shift+L</source>
        <translation>Ctrl+Shift+L</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="455"/>
        <source>LightFx</source>
        <translation>Effets lumière</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="456"/>
        <source>Update</source>
        <translation>Mettre a jour</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="457"/>
        <source>F2</source>
        <translation>F2</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="459"/>
        <source>About Orvalis</source>
        <translation>A propos d&apos;Orvalis</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="460"/>
        <source>Add Cue</source>
        <translation>Ajouter un cue</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="461"/>
        <source>OSC In Cmd</source>
        <translation>Commandes OSC entrantes</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="462"/>
        <source>Video surfaces</source>
        <translation>Surfaces vidéo</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="463"/>
        <source>New</source>
        <translation>Nouveau</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="464"/>
        <source>Save template</source>
        <translation>Enregistrer le modele</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="466"/>
        <source>main</source>
        <translation>main</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="467"/>
        <source>tableauCue</source>
        <translation>tableauCue</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="469"/>
        <source>File</source>
        <translation>Fichier</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="470"/>
        <source>Edition</source>
        <translation>Édition</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="471"/>
        <source>Track</source>
        <translation>Piste</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="472"/>
        <source>Add Track</source>
        <translation>Ajouter une piste</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="474"/>
        <source>View</source>
        <translation>Affichage</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="475"/>
        <source>Style</source>
        <translation>Style</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="476"/>
        <source>Help</source>
        <translation>Aide</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="478"/>
        <source>mixerDock</source>
        <translation>mixerDock</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="480"/>
        <source>mixerWidget</source>
        <translation>mixerWidget</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="481"/>
        <source>cueDock</source>
        <translation>cueDock</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="483"/>
        <source>lightChannelsDock</source>
        <translation>lightChannelsDock</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="484"/>
        <source>Channels Sheet</source>
        <translation>Feuille des canaux</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="485"/>
        <source>programmerDock</source>
        <translation>programmerDock</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="486"/>
        <source>Programmer</source>
        <translation>Programmeur</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="487"/>
        <source>dmxDock</source>
        <translation>dmxDock</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="488"/>
        <source>DMX Sheet</source>
        <translation>Feuille DMX</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="489"/>
        <source>lightControlDock</source>
        <translation>lightControlDock</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="490"/>
        <source>Channel</source>
        <translation>Canal</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="491"/>
        <source>audioPatch</source>
        <translation>audioPatch</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="493"/>
        <source>lightPatchDock</source>
        <translation>lightPatchDock</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="495"/>
        <source>lightGroupDock</source>
        <translation>lightGroupDock</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="496"/>
        <source>Groups</source>
        <translation>Groupes</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="497"/>
        <source>videoSurfaceDock</source>
        <translation>videoSurfaceDock</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="498"/>
        <source>Video Surfaces</source>
        <translation>Surfaces vidéo</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="499"/>
        <source>mainKeyboardDock</source>
        <translation>mainKeyboardDock</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="500"/>
        <source>Main Key</source>
        <translation>Clavier principal</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="501"/>
        <source>clockDock</source>
        <translation>clockDock</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="502"/>
        <source>Clock</source>
        <translation>Horloge</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="503"/>
        <source>LightKeyBoardDock</source>
        <translation>LightKeyBoardDock</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="504"/>
        <source>Light Keyboard</source>
        <translation>Clavier lumière</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="505"/>
        <source>historyDock</source>
        <translation>historyDock</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="507"/>
        <source>presetsDock</source>
        <translation>presetsDock</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="508"/>
        <source>Palettes</source>
        <translation>Palettes</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="509"/>
        <source>midiDock</source>
        <translation>midiDock</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="510"/>
        <source>Midi</source>
        <translation>Midi</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="511"/>
        <source>masterDock</source>
        <translation>masterDock</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="512"/>
        <source>Masters</source>
        <translation>Masters</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_MainWindow.cpp" line="513"/>
        <source>shortcutDock</source>
        <translation>shortcutDock</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowShowFile.cpp" line="298"/>
        <source>The file contains no information</source>
        <translation>Le fichier ne contient aucune information</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowShowFile.cpp" line="325"/>
        <location filename="../../src/windows/MainWindowShowFile.cpp" line="329"/>
        <source>Unable to restore the cue board</source>
        <translation>Impossible de restaurer le tableau des cues</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowShowFile.cpp" line="340"/>
        <source>Unable to restore the mixer</source>
        <translation>Impossible de restaurer le mixer</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowShowFile.cpp" line="367"/>
        <source>Unable to restore window geometry from Base64</source>
        <translation>Impossible de restaurer la geometrie des fenetres depuis Base64</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowShowFile.cpp" line="369"/>
        <source>Unable to restore window geometry</source>
        <translation>Impossible de restaurer la geometrie des fenetres</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowShowFile.cpp" line="373"/>
        <source>Unable to restore window state</source>
        <translation>Impossible de restaurer l&apos;etat des fenetres</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowShowFile.cpp" line="377"/>
        <source>Unable to restore multi-window state</source>
        <translation>Impossible de restaurer l&apos;état multi-fenêtres</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowShowFile.cpp" line="444"/>
        <location filename="../../src/windows/MainWindowShowFile.cpp" line="448"/>
        <source>Save File</source>
        <translation>Enregistrer</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowShowFile.cpp" line="561"/>
        <location filename="../../src/windows/MainWindowShowFile.cpp" line="834"/>
        <source>The show could not be saved to %1:
%2</source>
        <translation>Le spectacle n&apos;a pas pu être enregistré dans %1 :
%2</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowShowFile.cpp" line="447"/>
        <location filename="../../src/windows/MainWindowShowFile.cpp" line="568"/>
        <location filename="../../src/windows/MainWindowShowFile.cpp" line="578"/>
        <location filename="../../src/windows/MainWindowShowFile.cpp" line="582"/>
        <source>Save File As</source>
        <translation>Enregistrer sous</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowShowFile.cpp" line="381"/>
        <source>%1 workspaces were not opened: a show opens at most %2.</source>
        <translation>%1 espaces de travail n&apos;ont pas été ouverts : un spectacle en ouvre au plus %2.</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowShowFile.cpp" line="458"/>
        <source>%1 opened with errors: saving now replaces it with the show as it was loaded.</source>
        <translation>%1 s&apos;est ouvert avec des erreurs : l&apos;enregistrer maintenant le remplace par le spectacle tel qu&apos;il a été chargé.</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowShowFile.cpp" line="460"/>
        <source>Replace the file?</source>
        <translation>Remplacer le fichier ?</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowShowFile.cpp" line="463"/>
        <source>Save As…</source>
        <translation>Enregistrer sous…</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowShowFile.cpp" line="477"/>
        <source>Untitled</source>
        <translation>Sans titre</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowShowFile.cpp" line="509"/>
        <source>… and %1 more</source>
        <translation>… et %1 de plus</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowShowFile.cpp" line="583"/>
        <source>The template could not be saved to %1:
%2</source>
        <translation>Le modèle n&apos;a pas pu être enregistré dans %1 :
%2</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowShowFile.cpp" line="585"/>
        <source>Template saved to %1</source>
        <translation>Modèle enregistré dans %1</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowShowFile.cpp" line="594"/>
        <location filename="../../src/windows/MainWindowShowFile.cpp" line="702"/>
        <location filename="../../src/windows/MainWindowShowFile.cpp" line="714"/>
        <location filename="../../src/windows/MainWindowShowFile.cpp" line="724"/>
        <location filename="../../src/windows/MainWindowShowFile.cpp" line="729"/>
        <location filename="../../src/windows/MainWindowShowFile.cpp" line="746"/>
        <source>Open File</source>
        <translation>Ouvrir</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowShowFile.cpp" line="722"/>
        <location filename="../../src/windows/MainWindowShowFile.cpp" line="730"/>
        <source>%1 is not a show file that can be opened:
%2</source>
        <translation>%1 n&apos;est pas un fichier de spectacle lisible :
%2</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowShowFile.cpp" line="731"/>
        <source>It holds no section of a show.</source>
        <translation>Il ne contient aucune section d&apos;un spectacle.</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowShowFile.cpp" line="747"/>
        <source>%1 opened with errors; what could not be read is missing from the show.</source>
        <translation>%1 s&apos;est ouvert avec des erreurs ; ce qui n&apos;a pas pu être lu manque au spectacle.</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowShowFile.cpp" line="761"/>
        <source>Unable to open %1
%2</source>
        <translation>Impossible d&apos;ouvrir %1
%2</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowShowFile.cpp" line="769"/>
        <source>JSON error in %1: %2</source>
        <translation>Erreur JSON dans %1 : %2</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowShowFile.cpp" line="774"/>
        <source>The file %1 does not contain a valid project.</source>
        <translation>Le fichier %1 ne contient pas de projet valide.</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowShowFile.cpp" line="810"/>
        <source>Save File and Build</source>
        <translation>Enregistrer et construire</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowShowFile.cpp" line="823"/>
        <source>%1 is a symbolic link: Save and Build writes nothing through it.</source>
        <translation>%1 est un lien symbolique : Enregistrer et compiler n&apos;écrit rien à travers lui.</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowShowFile.cpp" line="854"/>
        <source>The show was saved to %1 but could not be moved to %2.</source>
        <translation>Le spectacle a été enregistré dans %1 mais n&apos;a pas pu être déplacé vers %2.</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowShowFile.cpp" line="939"/>
        <location filename="../../src/windows/MainWindowShowFile.cpp" line="964"/>
        <source>ASCII/Text Files (*.asc *.txt *.json)</source>
        <translation>Fichiers ASCII/texte (*.asc *.txt *.json)</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowShowFile.cpp" line="955"/>
        <source>%1 could not be exported:
%2</source>
        <translation>%1 n&apos;a pas pu être exporté :
%2</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowShowFile.cpp" line="970"/>
        <source>%1 could not be imported:
%2</source>
        <translation>%1 n&apos;a pas pu être importé :
%2</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowShowFile.cpp" line="982"/>
        <source>It holds no JSON object.</source>
        <translation>Il ne contient aucun objet JSON.</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowImport.cpp" line="42"/>
        <location filename="../../src/windows/MainWindowImport.cpp" line="72"/>
        <location filename="../../src/windows/MainWindowImport.cpp" line="129"/>
        <source>Partial import</source>
        <translation>Import partiel</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowImport.cpp" line="43"/>
        <source>The source show holds %1 scenes; a cue table holds at most %2. Nothing was imported.</source>
        <translation>La sauvegarde source contient %1 scènes ; une table de cues en contient au plus %2. Rien n&apos;a été importé.</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowImport.cpp" line="82"/>
        <source>No importable component was detected in this save.</source>
        <translation>Aucun élément importable n&apos;a été trouvé dans cette sauvegarde.</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowImport.cpp" line="100"/>
        <source>Imported scenes without matching clips/cues can be displayed but not played.</source>
        <translation>Les scènes importées sans clips/cues correspondants peuvent être affichées mais pas jouées.</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowImport.cpp" line="115"/>
        <source>Confirm partial import</source>
        <translation>Confirmer l&apos;import partiel</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowImport.cpp" line="116"/>
        <source>The following components will replace existing data:
- %1

Continue?</source>
        <translation>Les éléments suivants vont remplacer les données existantes :
- %1

Continuer ?</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowImport.cpp" line="209"/>
        <source>Some imported clips could not be reconnected to a track or a runtime player.</source>
        <translation>Certains clips importés n&apos;ont pas pu être reconnectés à une piste ou à un lecteur.</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowImport.cpp" line="213"/>
        <source>Import completed with warnings: %1</source>
        <translation>Import terminé avec des avertissements : %1</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowOsc.cpp" line="372"/>
        <source>Transport Play</source>
        <translation>Transport Play</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowOsc.cpp" line="373"/>
        <source>Trigger GO</source>
        <translation>Trigger GO</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowOsc.cpp" line="377"/>
        <source>Transport Stop</source>
        <translation>Transport Stop</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowOsc.cpp" line="378"/>
        <source>Stop transport</source>
        <translation>Stop transport</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowOsc.cpp" line="382"/>
        <source>Transport Pause</source>
        <translation>Transport Pause</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowOsc.cpp" line="383"/>
        <source>Pause transport</source>
        <translation>Pause transport</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowOsc.cpp" line="388"/>
        <source>Transport Fade All</source>
        <translation>Transport Fade All</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowOsc.cpp" line="389"/>
        <source>Fade all media</source>
        <translation>Fade all media</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowOsc.cpp" line="393"/>
        <source>Transport Stop All</source>
        <translation>Transport Stop All</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowOsc.cpp" line="394"/>
        <source>Stop all media</source>
        <translation>Stop all media</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowOsc.cpp" line="398"/>
        <source>Transport State</source>
        <translation>Transport State</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowOsc.cpp" line="399"/>
        <source>Global transport state</source>
        <translation>Global transport state</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowOsc.cpp" line="403"/>
        <source>Track Count</source>
        <translation>Track Count</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowOsc.cpp" line="404"/>
        <source>Number of non-master tracks</source>
        <translation>Number of non-master tracks</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowOsc.cpp" line="410"/>
        <source>Master Volume</source>
        <translation>Master Volume</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowOsc.cpp" line="411"/>
        <source>Master audio volume</source>
        <translation>Master audio volume</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowOsc.cpp" line="432"/>
        <source>Master Mute</source>
        <translation>Master Mute</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowOsc.cpp" line="433"/>
        <source>Master audio mute</source>
        <translation>Master audio mute</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowOsc.cpp" line="441"/>
        <source>Master Solo</source>
        <translation>Master Solo</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowOsc.cpp" line="442"/>
        <source>Master solo is not applicable</source>
        <translation>Master solo is not applicable</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowOsc.cpp" line="446"/>
        <source>Master Name</source>
        <translation>Master Name</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowOsc.cpp" line="447"/>
        <source>Master track name</source>
        <translation>Master track name</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowOsc.cpp" line="451"/>
        <source>Master Status</source>
        <translation>Master Status</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowOsc.cpp" line="452"/>
        <source>Master track status</source>
        <translation>Master track status</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowOsc.cpp" line="470"/>
        <source>Light Master</source>
        <translation>Light Master</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowOsc.cpp" line="471"/>
        <source>Light grand master</source>
        <translation>Light grand master</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowOsc.cpp" line="478"/>
        <source>Light Blackout</source>
        <translation>Light Blackout</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowOsc.cpp" line="479"/>
        <source>Light blackout</source>
        <translation>Light blackout</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowOsc.cpp" line="492"/>
        <source>Programmer Clear</source>
        <translation>Programmer Clear</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowOsc.cpp" line="493"/>
        <source>Clear programmer</source>
        <translation>Clear programmer</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowOsc.cpp" line="277"/>
        <source>Fixture %1 %2</source>
        <translation>Fixture %1 %2</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowOsc.cpp" line="279"/>
        <source>Fixture artistic parameter</source>
        <translation>Fixture artistic parameter</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowOsc.cpp" line="278"/>
        <source>Programmer %1 %2</source>
        <translation>Programmer %1 %2</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowOsc.cpp" line="508"/>
        <source>Group %1</source>
        <translation>Group %1</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowOsc.cpp" line="509"/>
        <source>Select group</source>
        <translation>Select group</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowOsc.cpp" line="520"/>
        <source>Palette %1</source>
        <translation>Palette %1</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowOsc.cpp" line="521"/>
        <source>Apply palette</source>
        <translation>Apply palette</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowOsc.cpp" line="531"/>
        <source>Automation Parameter Count</source>
        <translation>Automation Parameter Count</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowOsc.cpp" line="533"/>
        <source>Registered automation parameters</source>
        <translation>Registered automation parameters</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowOsc.cpp" line="537"/>
        <source>Automation State</source>
        <translation>Automation State</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowOsc.cpp" line="538"/>
        <source>Global automation state</source>
        <translation>Global automation state</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowOsc.cpp" line="542"/>
        <source>DMX Status</source>
        <translation>DMX Status</translation>
    </message>
    <message>
        <location filename="../../src/windows/MainWindowOsc.cpp" line="543"/>
        <source>DMX patch summary</source>
        <translation>DMX patch summary</translation>
    </message>
</context>
<context>
    <name>MasterTrack</name>
    <message>
        <location filename="../../src/tracks/MasterTrack.cpp" line="44"/>
        <source>A+L+V</source>
        <translation>A+L+V</translation>
    </message>
    <message>
        <location filename="../../src/tracks/MasterTrack.cpp" line="44"/>
        <source>Audio + Light + Video</source>
        <translation>Audio + Lumière + Vidéo</translation>
    </message>
    <message>
        <location filename="../../src/tracks/MasterTrack.cpp" line="45"/>
        <source>A</source>
        <translation>A</translation>
    </message>
    <message>
        <location filename="../../src/tracks/MasterTrack.cpp" line="45"/>
        <location filename="../../src/tracks/MasterTrack.cpp" line="74"/>
        <source>Audio</source>
        <translation>Audio</translation>
    </message>
    <message>
        <location filename="../../src/tracks/MasterTrack.cpp" line="46"/>
        <location filename="../../src/tracks/MasterTrack.cpp" line="81"/>
        <location filename="../../src/tracks/MasterTrack.cpp" line="469"/>
        <source>L</source>
        <translation>L</translation>
    </message>
    <message>
        <location filename="../../src/tracks/MasterTrack.cpp" line="46"/>
        <location filename="../../src/tracks/MasterTrack.cpp" line="74"/>
        <source>Light</source>
        <translation>Lumière</translation>
    </message>
    <message>
        <location filename="../../src/tracks/MasterTrack.cpp" line="47"/>
        <source>V</source>
        <translation>V</translation>
    </message>
    <message>
        <location filename="../../src/tracks/MasterTrack.cpp" line="47"/>
        <location filename="../../src/tracks/MasterTrack.cpp" line="74"/>
        <source>Video</source>
        <translation>Vidéo</translation>
    </message>
    <message>
        <location filename="../../src/tracks/MasterTrack.cpp" line="48"/>
        <source>A+V</source>
        <translation>A+V</translation>
    </message>
    <message>
        <location filename="../../src/tracks/MasterTrack.cpp" line="48"/>
        <source>Audio + Video</source>
        <translation>Audio + Vidéo</translation>
    </message>
    <message>
        <location filename="../../src/tracks/MasterTrack.cpp" line="49"/>
        <source>A+L</source>
        <translation>A+L</translation>
    </message>
    <message>
        <location filename="../../src/tracks/MasterTrack.cpp" line="49"/>
        <source>Audio + Light</source>
        <translation>Audio + Lumière</translation>
    </message>
    <message>
        <location filename="../../src/tracks/MasterTrack.cpp" line="50"/>
        <source>V+L</source>
        <translation>V+L</translation>
    </message>
    <message>
        <location filename="../../src/tracks/MasterTrack.cpp" line="50"/>
        <source>Video + Light</source>
        <translation>Vidéo + Lumière</translation>
    </message>
    <message>
        <location filename="../../src/tracks/MasterTrack.cpp" line="74"/>
        <source>Audio+Light+Video</source>
        <translation>Audio+Lumière+Vidéo</translation>
    </message>
    <message>
        <location filename="../../src/tracks/MasterTrack.cpp" line="75"/>
        <source>Audio+Video</source>
        <translation>Audio+Vidéo</translation>
    </message>
    <message>
        <location filename="../../src/tracks/MasterTrack.cpp" line="75"/>
        <source>Audio+Light</source>
        <translation>Audio+Lumière</translation>
    </message>
    <message>
        <location filename="../../src/tracks/MasterTrack.cpp" line="75"/>
        <source>Video+Light</source>
        <translation>Vidéo+Lumière</translation>
    </message>
    <message>
        <location filename="../../src/tracks/MasterTrack.cpp" line="82"/>
        <location filename="../../src/tracks/MasterTrack.cpp" line="217"/>
        <location filename="../../src/tracks/MasterTrack.cpp" line="470"/>
        <source>Link</source>
        <translation>Lien</translation>
    </message>
    <message>
        <location filename="../../src/tracks/MasterTrack.cpp" line="207"/>
        <location filename="../../src/tracks/MasterTrack.cpp" line="463"/>
        <source>Frame</source>
        <translation>Cadre</translation>
    </message>
    <message>
        <location filename="../../src/tracks/MasterTrack.cpp" line="208"/>
        <location filename="../../src/tracks/MasterTrack.cpp" line="464"/>
        <source>MasterTrack</source>
        <translation>MasterTrack</translation>
    </message>
    <message>
        <location filename="../../src/tracks/MasterTrack.cpp" line="209"/>
        <location filename="../../src/tracks/MasterTrack.cpp" line="465"/>
        <source>On</source>
        <translation>On</translation>
    </message>
    <message>
        <location filename="../../src/tracks/MasterTrack.cpp" line="210"/>
        <location filename="../../src/tracks/MasterTrack.cpp" line="466"/>
        <source>Master Audio On</source>
        <translation>Master audio actif</translation>
    </message>
    <message>
        <location filename="../../src/tracks/MasterTrack.cpp" line="211"/>
        <source>on</source>
        <translation>on</translation>
    </message>
    <message>
        <location filename="../../src/tracks/MasterTrack.cpp" line="212"/>
        <source>masterAudio</source>
        <translation>masterAudio</translation>
    </message>
    <message>
        <location filename="../../src/tracks/MasterTrack.cpp" line="213"/>
        <location filename="../../src/tracks/MasterTrack.cpp" line="467"/>
        <source>B.O</source>
        <translation>B.O</translation>
    </message>
    <message>
        <location filename="../../src/tracks/MasterTrack.cpp" line="214"/>
        <location filename="../../src/tracks/MasterTrack.cpp" line="468"/>
        <source>Master Black Out</source>
        <translation>Black-out général</translation>
    </message>
    <message>
        <location filename="../../src/tracks/MasterTrack.cpp" line="215"/>
        <source>blackout</source>
        <translation>blackout</translation>
    </message>
    <message>
        <location filename="../../src/tracks/MasterTrack.cpp" line="216"/>
        <source>masterLight</source>
        <translation>masterLight</translation>
    </message>
    <message>
        <location filename="../../src/tracks/MasterTrack.cpp" line="218"/>
        <source>link</source>
        <translation>link</translation>
    </message>
    <message>
        <location filename="../../src/tracks/MasterTrack.cpp" line="219"/>
        <source>linkOption</source>
        <translation>linkOption</translation>
    </message>
    <message>
        <location filename="../../src/tracks/MasterTrack.cpp" line="220"/>
        <source>crossIn</source>
        <translation>crossIn</translation>
    </message>
    <message>
        <location filename="../../src/tracks/MasterTrack.cpp" line="221"/>
        <source>crossOut</source>
        <translation>crossOut</translation>
    </message>
    <message>
        <location filename="../../src/tracks/MasterTrack.cpp" line="230"/>
        <source>Crossfade routing</source>
        <translation>Routage du fondu enchaîné</translation>
    </message>
    <message>
        <location filename="../../src/tracks/MasterTrack.cpp" line="412"/>
        <location filename="../../src/tracks/MasterTrack.cpp" line="472"/>
        <source>Master</source>
        <translation>Master</translation>
    </message>
    <message>
        <location filename="../../src/tracks/MasterTrack.cpp" line="445"/>
        <source>master audio volume is not defined</source>
        <translation>le volume audio master n&apos;est pas défini</translation>
    </message>
    <message>
        <location filename="../../src/tracks/MasterTrack.cpp" line="449"/>
        <source>master light value is not defined</source>
        <translation>la valeur lumière master n&apos;est pas définie</translation>
    </message>
    <message>
        <location filename="../../src/tracks/MasterTrack.cpp" line="453"/>
        <source>master link is not defined</source>
        <translation>le lien master n&apos;est pas défini</translation>
    </message>
    <message>
        <location filename="../../src/tracks/MasterTrack.cpp" line="457"/>
        <source>master link type is not defined</source>
        <translation>le type de lien master n&apos;est pas défini</translation>
    </message>
</context>
<context>
    <name>MasterWidget</name>
    <message>
        <location filename="../../src/cues/Masters.cpp" line="169"/>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <location filename="../../src/cues/Masters.cpp" line="170"/>
        <source>Masters</source>
        <translation>Masters</translation>
    </message>
    <message>
        <location filename="../../src/cues/Masters.cpp" line="171"/>
        <source>SceneTable</source>
        <translation>SceneTable</translation>
    </message>
</context>
<context>
    <name>Masters</name>
    <message>
        <location filename="../../src/cues/Masters.cpp" line="158"/>
        <source>no master track</source>
        <translation>pas de piste master</translation>
    </message>
    <message>
        <location filename="../../src/cues/Masters.cpp" line="163"/>
        <source>no master table</source>
        <translation>pas de table master</translation>
    </message>
</context>
<context>
    <name>MidiAffectations</name>
    <message>
        <location filename="../../src/control/MidiAffectations.cpp" line="54"/>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <location filename="../../src/control/MidiAffectations.cpp" line="55"/>
        <source>midi</source>
        <translation>midi</translation>
    </message>
</context>
<context>
    <name>MidiLearnOverlay</name>
    <message>
        <location filename="../../src/control/MidiLearnOverlay.cpp" line="24"/>
        <source>MIDI LEARN — cliquez sur un paramètre puis bougez un contrôleur MIDI</source>
        <translation>MIDI LEARN — cliquez sur un paramètre puis bougez un contrôleur MIDI</translation>
    </message>
</context>
<context>
    <name>MidiMapping</name>
    <message>
        <location filename="../../src/control/MidiMapping.cpp" line="18"/>
        <source>&quot;%1&quot; is not a number: %2 is used</source>
        <translation>&quot;%1&quot; n&apos;est pas un nombre : %2 est utilisé</translation>
    </message>
    <message>
        <location filename="../../src/control/MidiMapping.cpp" line="40"/>
        <source>&quot;%1&quot; holds no usable whole number: %2 is used</source>
        <translation>&quot;%1&quot; ne contient aucun nombre entier utilisable : %2 est utilisé</translation>
    </message>
    <message>
        <location filename="../../src/control/MidiMapping.cpp" line="134"/>
        <source>channel %1 is not a MIDI channel (1 to 16): the mapping never responds</source>
        <translation>le canal %1 n&apos;est pas un canal MIDI (1 à 16) : l&apos;affectation ne répond jamais</translation>
    </message>
    <message>
        <location filename="../../src/control/MidiMapping.cpp" line="139"/>
        <source>number %1 is not a MIDI controller or note number (0 to 127)</source>
        <translation>le numéro %1 n&apos;est pas un numéro de contrôleur ou de note MIDI (0 à 127)</translation>
    </message>
</context>
<context>
    <name>MidiMappingModel</name>
    <message>
        <location filename="../../src/control/MidiMappingModel.cpp" line="145"/>
        <source>Interface</source>
        <translation>Interface</translation>
    </message>
    <message>
        <location filename="../../src/control/MidiMappingModel.cpp" line="147"/>
        <source>Type</source>
        <translation>Type</translation>
    </message>
    <message>
        <location filename="../../src/control/MidiMappingModel.cpp" line="149"/>
        <source>Channel</source>
        <translation>Canal</translation>
    </message>
    <message>
        <location filename="../../src/control/MidiMappingModel.cpp" line="151"/>
        <source>CC/Note</source>
        <translation>CC/Note</translation>
    </message>
    <message>
        <location filename="../../src/control/MidiMappingModel.cpp" line="153"/>
        <source>Param ID</source>
        <translation>ID paramètre</translation>
    </message>
    <message>
        <location filename="../../src/control/MidiMappingModel.cpp" line="155"/>
        <source>Paramètre</source>
        <translation>Paramètre</translation>
    </message>
    <message>
        <location filename="../../src/control/MidiMappingModel.cpp" line="157"/>
        <source>Src Min</source>
        <translation>Src min</translation>
    </message>
    <message>
        <location filename="../../src/control/MidiMappingModel.cpp" line="159"/>
        <source>Src Max</source>
        <translation>Src max</translation>
    </message>
    <message>
        <location filename="../../src/control/MidiMappingModel.cpp" line="161"/>
        <source>Dest Min</source>
        <translation>Dest min</translation>
    </message>
    <message>
        <location filename="../../src/control/MidiMappingModel.cpp" line="163"/>
        <source>Dest Max</source>
        <translation>Dest max</translation>
    </message>
    <message>
        <location filename="../../src/control/MidiMappingModel.cpp" line="165"/>
        <source>Inversé</source>
        <translation>Inversé</translation>
    </message>
    <message>
        <location filename="../../src/control/MidiMappingModel.cpp" line="167"/>
        <source>Mode</source>
        <translation>Mode</translation>
    </message>
    <message>
        <location filename="../../src/control/MidiMappingModel.cpp" line="169"/>
        <source>Actif</source>
        <translation>Actif</translation>
    </message>
</context>
<context>
    <name>MidiTrack</name>
    <message>
        <location filename="../../src/tracks/MidiTrack.cpp" line="24"/>
        <source>Midi Track</source>
        <translation>Piste MIDI</translation>
    </message>
</context>
<context>
    <name>MidiWindow</name>
    <message>
        <location filename="../../src/control/MidiWindow.cpp" line="253"/>
        <source>MIDI</source>
        <translation>MIDI</translation>
    </message>
    <message>
        <location filename="../../src/control/MidiWindow.cpp" line="254"/>
        <source>MIDI realtime filter</source>
        <translation>Filtre MIDI temps réel</translation>
    </message>
    <message>
        <location filename="../../src/control/MidiWindow.cpp" line="255"/>
        <source>Min interval</source>
        <translation>Intervalle min</translation>
    </message>
    <message>
        <location filename="../../src/control/MidiWindow.cpp" line="256"/>
        <source> ms</source>
        <translation> ms</translation>
    </message>
    <message>
        <location filename="../../src/control/MidiWindow.cpp" line="257"/>
        <source>Small delta</source>
        <translation>Petit écart</translation>
    </message>
    <message>
        <location filename="../../src/control/MidiWindow.cpp" line="258"/>
        <source>MIDI interfaces</source>
        <translation>Interfaces MIDI</translation>
    </message>
    <message>
        <location filename="../../src/control/MidiWindow.cpp" line="259"/>
        <source>Refresh</source>
        <translation>Actualiser</translation>
    </message>
    <message>
        <location filename="../../src/control/MidiWindow.cpp" line="260"/>
        <source>Device</source>
        <translation>Périphérique</translation>
    </message>
    <message>
        <location filename="../../src/control/MidiWindow.cpp" line="260"/>
        <source>State</source>
        <translation>État</translation>
    </message>
    <message>
        <location filename="../../src/control/MidiWindow.cpp" line="260"/>
        <source>Listen</source>
        <translation>Écoute</translation>
    </message>
    <message>
        <location filename="../../src/control/MidiWindow.cpp" line="261"/>
        <source>MIDI mappings</source>
        <translation>Affectations MIDI</translation>
    </message>
    <message>
        <location filename="../../src/control/MidiWindow.cpp" line="262"/>
        <source>Delete</source>
        <translation>Supprimer</translation>
    </message>
    <message>
        <location filename="../../src/control/MidiWindow.cpp" line="263"/>
        <source>Learn selection</source>
        <translation>Apprendre la sélection</translation>
    </message>
    <message>
        <location filename="../../src/control/MidiWindow.cpp" line="264"/>
        <source>MIDI Debug / Monitor</source>
        <translation>Débogage / moniteur MIDI</translation>
    </message>
    <message>
        <location filename="../../src/control/MidiWindow.cpp" line="265"/>
        <source>MIDI IN</source>
        <translation>MIDI IN</translation>
    </message>
    <message>
        <location filename="../../src/control/MidiWindow.cpp" line="266"/>
        <source>Interface</source>
        <translation>Interface</translation>
    </message>
    <message>
        <location filename="../../src/control/MidiWindow.cpp" line="267"/>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <location filename="../../src/control/MidiWindow.cpp" line="268"/>
        <source>Auto-scroll</source>
        <translation>Défilement auto</translation>
    </message>
    <message>
        <location filename="../../src/control/MidiWindow.cpp" line="269"/>
        <source>Clear</source>
        <translation>Effacer</translation>
    </message>
    <message>
        <location filename="../../src/control/MidiWindow.cpp" line="299"/>
        <source>Available</source>
        <translation>Disponible</translation>
    </message>
    <message>
        <location filename="../../src/control/MidiWindow.cpp" line="299"/>
        <source>Disconnected</source>
        <translation>Déconnecté</translation>
    </message>
    <message>
        <location filename="../../src/control/MidiWindow.cpp" line="319"/>
        <source>All interfaces</source>
        <translation>Toutes les interfaces</translation>
    </message>
    <message>
        <location filename="../../src/control/MidiWindow.cpp" line="381"/>
        <source>MIDI Learn disabled</source>
        <translation>Apprentissage MIDI désactivé</translation>
    </message>
    <message>
        <location filename="../../src/control/MidiWindow.cpp" line="386"/>
        <source>MIDI Learn active: click a parameter</source>
        <translation>Apprentissage MIDI actif : cliquez sur un paramètre</translation>
    </message>
    <message>
        <location filename="../../src/control/MidiWindow.cpp" line="388"/>
        <source>Waiting for MIDI: %1</source>
        <translation>En attente MIDI : %1</translation>
    </message>
    <message>
        <location filename="../../src/control/MidiWindow.cpp" line="437"/>
        <source>[MIDI] %1 is back: listening again</source>
        <translation>[MIDI] %1 est de retour : écoute reprise</translation>
    </message>
    <message>
        <location filename="../../src/control/MidiWindow.cpp" line="438"/>
        <source>[MIDI] %1 disconnected: listening again when it is back</source>
        <translation>[MIDI] %1 déconnecté : l&apos;écoute reprendra à son retour</translation>
    </message>
    <message>
        <location filename="../../src/control/MidiWindow.cpp" line="550"/>
        <source>MIDI mapping %1 is not a mapping: skipped</source>
        <translation>L&apos;affectation MIDI %1 n&apos;en est pas une : ignorée</translation>
    </message>
    <message>
        <location filename="../../src/control/MidiWindow.cpp" line="557"/>
        <source>MIDI mapping %1: %2</source>
        <translation>Affectation MIDI %1 : %2</translation>
    </message>
    <message>
        <location filename="../../src/control/MidiWindow.cpp" line="562"/>
        <source>MIDI mappings %1 and %2 drive the same parameter %3: mapping %2 is kept, in place of %1</source>
        <translation>Les affectations MIDI %1 et %2 pilotent le même paramètre %3 : l&apos;affectation %2 est gardée, à la place de %1</translation>
    </message>
    <message>
        <location filename="../../src/control/MidiWindow.cpp" line="576"/>
        <source>MIDI filter: &quot;%1&quot; holds no usable whole number: %2 is used</source>
        <translation>Filtre MIDI : &quot;%1&quot; ne contient aucun nombre entier utilisable : %2 est utilisé</translation>
    </message>
    <message>
        <location filename="../../src/control/MidiWindow.cpp" line="578"/>
        <source>MIDI filter: &quot;%1&quot; %2 is not between 0 and %3: %4 is used</source>
        <translation>Filtre MIDI : &quot;%1&quot; %2 n&apos;est pas entre 0 et %3 : %4 est utilisé</translation>
    </message>
    <message numerus="yes">
        <location filename="../../src/control/MidiWindow.cpp" line="597"/>
        <source>MIDI set-up: %n more problem(s)</source>
        <translation>
            <numerusform>Configuration MIDI : %n problème de plus</numerusform>
            <numerusform>Configuration MIDI : %n problèmes de plus</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Mixer</name>
    <message>
        <location filename="../../src/tracks/Mixer.cpp" line="115"/>
        <location filename="../../src/tracks/Mixer.cpp" line="116"/>
        <source>Mixer</source>
        <translation>Mixeur</translation>
    </message>
    <message>
        <location filename="../../src/tracks/Mixer.cpp" line="208"/>
        <source>Track &quot;%1&quot; repeats the id of another track: it gets a new one</source>
        <translation>La piste « %1 » reprend l’identifiant d’une autre piste : elle en reçoit un nouveau</translation>
    </message>
    <message>
        <location filename="../../src/tracks/Mixer.cpp" line="239"/>
        <source>Warning</source>
        <translation>Attention</translation>
    </message>
    <message>
        <location filename="../../src/tracks/Mixer.cpp" line="240"/>
        <source>You have reached the maximum number of tracks. You cannot create a new track.</source>
        <translation>Vous avez atteint le nombre maximal de pistes. Vous ne pouvez pas créer de nouvelle piste.</translation>
    </message>
    <message>
        <location filename="../../src/tracks/Mixer.cpp" line="620"/>
        <source>mixer is not defined</source>
        <translation>le mixeur n&apos;est pas défini</translation>
    </message>
    <message>
        <location filename="../../src/tracks/Mixer.cpp" line="637"/>
        <source>track %1 is not an object</source>
        <translation>la piste %1 n&apos;est pas un objet</translation>
    </message>
    <message>
        <location filename="../../src/tracks/Mixer.cpp" line="659"/>
        <source>track %1 does not exist</source>
        <translation>la piste %1 n&apos;existe pas</translation>
    </message>
    <message>
        <location filename="../../src/tracks/Mixer.cpp" line="651"/>
        <location filename="../../src/tracks/Mixer.cpp" line="664"/>
        <source>track %1 repeats the id of an earlier track</source>
        <translation>la piste %1 reprend l&apos;identifiant d&apos;une piste précédente</translation>
    </message>
</context>
<context>
    <name>MixerWidget</name>
    <message>
        <location filename="../../src/tracks/MixerWidget.cpp" line="65"/>
        <location filename="../../src/tracks/MixerWidget.cpp" line="66"/>
        <source>MixerWindow</source>
        <translation>MixerWindow</translation>
    </message>
    <message>
        <location filename="../../src/tracks/MixerWidget.cpp" line="67"/>
        <source>MixerScrool</source>
        <translation>MixerScrool</translation>
    </message>
    <message>
        <location filename="../../src/tracks/MixerWidget.cpp" line="68"/>
        <source>Mixer</source>
        <translation>Mixer</translation>
    </message>
</context>
<context>
    <name>MoveSceneCommand</name>
    <message>
        <location filename="../../src/cues/commands/MoveSceneCommand.cpp" line="44"/>
        <source>Move scene</source>
        <translation>Déplacer la scène</translation>
    </message>
    <message>
        <location filename="../../src/cues/commands/MoveSceneCommand.cpp" line="45"/>
        <source> From </source>
        <translation> De </translation>
    </message>
    <message>
        <location filename="../../src/cues/commands/MoveSceneCommand.cpp" line="46"/>
        <source> To </source>
        <translation> À </translation>
    </message>
</context>
<context>
    <name>MultiSlider</name>
    <message>
        <location filename="../../src/core/controls/Slider.cpp" line="181"/>
        <source>Form</source>
        <translation>Formulaire</translation>
    </message>
    <message>
        <location filename="../../src/core/controls/Slider.cpp" line="182"/>
        <source>slider</source>
        <translation>slider</translation>
    </message>
    <message>
        <location filename="../../src/core/controls/Slider.cpp" line="183"/>
        <source>Vslider</source>
        <translation>Vslider</translation>
    </message>
    <message>
        <location filename="../../src/core/controls/Slider.cpp" line="184"/>
        <source>rotary</source>
        <translation>rotatif</translation>
    </message>
    <message>
        <location filename="../../src/core/controls/Slider.cpp" line="185"/>
        <source>Name</source>
        <translation>Nom</translation>
    </message>
    <message>
        <location filename="../../src/core/controls/Slider.cpp" line="186"/>
        <source>Volume</source>
        <translation>Volume</translation>
    </message>
    <message>
        <location filename="../../src/core/controls/Slider.cpp" line="187"/>
        <location filename="../../src/core/controls/Slider.cpp" line="188"/>
        <source>On</source>
        <translation>On</translation>
    </message>
    <message>
        <location filename="../../src/core/controls/Slider.cpp" line="189"/>
        <source>Hslider</source>
        <translation>Hslider</translation>
    </message>
    <message>
        <location filename="../../src/core/controls/Slider.cpp" line="190"/>
        <source>Slider</source>
        <translation>Curseur</translation>
    </message>
    <message>
        <location filename="../../src/core/controls/Slider.cpp" line="191"/>
        <source> %</source>
        <translation> %</translation>
    </message>
</context>
<context>
    <name>Orvalis::Light::ChannelPage</name>
    <message>
        <location filename="../../src/lightwindows/programmer/ChannelPage.cpp" line="104"/>
        <source>Fixture</source>
        <translation>Fixture</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/programmer/ChannelPage.cpp" line="104"/>
        <source>Univers</source>
        <translation>Univers</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/programmer/ChannelPage.cpp" line="104"/>
        <source>Adresse</source>
        <translation>Adresse</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/programmer/ChannelPage.cpp" line="104"/>
        <source>Canal DMX</source>
        <translation>Canal DMX</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/programmer/ChannelPage.cpp" line="105"/>
        <source>Paramètre</source>
        <translation>Paramètre</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/programmer/ChannelPage.cpp" line="105"/>
        <source>Type</source>
        <translation>Type</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/programmer/ChannelPage.cpp" line="105"/>
        <source>Rôle</source>
        <translation>Rôle</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/programmer/ChannelPage.cpp" line="105"/>
        <source>Consolidé</source>
        <translation>Consolidé</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/programmer/ChannelPage.cpp" line="106"/>
        <source>Final</source>
        <translation>Final</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/programmer/ChannelPage.cpp" line="116"/>
        <source>Aucune fixture sélectionnée.</source>
        <translation>Aucune fixture sélectionnée.</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/programmer/ChannelPage.cpp" line="118"/>
        <source>%1 canal(aux) DMX pour %2 fixture(s) sélectionnée(s).</source>
        <translation>%1 canal(aux) DMX pour %2 fixture(s) sélectionnée(s).</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/programmer/ChannelPageTable.cpp" line="388"/>
        <source>N/A</source>
        <translation>N/D</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/programmer/ChannelPageTable.cpp" line="389"/>
        <source>virtual</source>
        <translation>virtuel</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/programmer/ChannelPageTable.cpp" line="390"/>
        <source>fine</source>
        <translation>fin</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/programmer/ChannelPageTable.cpp" line="391"/>
        <source>coarse</source>
        <translation>grossier</translation>
    </message>
</context>
<context>
    <name>Orvalis::Light::ChannelSheetWindow</name>
    <message>
        <location filename="../../src/lightwindows/sheets/ChannelSheetWindow.cpp" line="131"/>
        <source>Filters &amp; Grouping</source>
        <translation>Filtres et regroupement</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/sheets/ChannelSheetWindow.cpp" line="134"/>
        <source>No grouping</source>
        <translation>Sans regroupement</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/sheets/ChannelSheetWindow.cpp" line="134"/>
        <source>Group identical values</source>
        <translation>Regrouper les valeurs identiques</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/sheets/ChannelSheetWindow.cpp" line="134"/>
        <source>Group identical values + sources</source>
        <translation>Regrouper valeurs identiques + sources</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/sheets/ChannelSheetWindow.cpp" line="137"/>
        <source>All fixtures</source>
        <translation>Tous les projecteurs</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/sheets/ChannelSheetWindow.cpp" line="137"/>
        <location filename="../../src/lightwindows/sheets/ChannelSheetWindow.cpp" line="295"/>
        <source>Active only</source>
        <translation>Actifs seulement</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/sheets/ChannelSheetWindow.cpp" line="137"/>
        <location filename="../../src/lightwindows/sheets/ChannelSheetWindow.cpp" line="296"/>
        <source>Selected only</source>
        <translation>Sélectionnés seulement</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/sheets/ChannelSheetWindow.cpp" line="142"/>
        <source>Grouping</source>
        <translation>Regroupement</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/sheets/ChannelSheetWindow.cpp" line="144"/>
        <source>Filter</source>
        <translation>Filtre</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/sheets/ChannelSheetWindow.cpp" line="151"/>
        <source>Columns</source>
        <translation>Colonnes</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/sheets/ChannelSheetWindow.cpp" line="297"/>
        <source>Include source in grouping</source>
        <translation>Inclure la source dans le regroupement</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/sheets/ChannelSheetWindow.cpp" line="298"/>
        <source>Dimmer</source>
        <translation>Dimmer</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/sheets/ChannelSheetWindow.cpp" line="299"/>
        <source>Color</source>
        <translation>Couleur</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/sheets/ChannelSheetWindow.cpp" line="300"/>
        <source>Position</source>
        <translation>Position</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/sheets/ChannelSheetWindow.cpp" line="301"/>
        <source>Beam</source>
        <translation>Faisceau</translation>
    </message>
</context>
<context>
    <name>Orvalis::Light::ChannelWindow</name>
    <message>
        <location filename="../../src/lightwindows/programmer/ChannelWindow.cpp" line="104"/>
        <source>&lt; Page</source>
        <translation>&lt; Page</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/programmer/ChannelWindow.cpp" line="105"/>
        <source>Page: --</source>
        <translation>Page: --</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/programmer/ChannelWindow.cpp" line="111"/>
        <source>Page &gt;</source>
        <translation>Page &gt;</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/programmer/ChannelWindow.cpp" line="112"/>
        <source>&lt; Bank</source>
        <translation>&lt; Banque</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/programmer/ChannelWindow.cpp" line="113"/>
        <location filename="../../src/lightwindows/programmer/ChannelWindow.cpp" line="338"/>
        <source>Bank: -</source>
        <translation>Banque : -</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/programmer/ChannelWindow.cpp" line="118"/>
        <source>Bank &gt;</source>
        <translation>Banque &gt;</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/programmer/ChannelWindow.cpp" line="130"/>
        <source>Clear Page</source>
        <translation>Effacer la page</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/programmer/ChannelWindow.cpp" line="131"/>
        <source>Clear Selection</source>
        <translation>Effacer la sélection</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/programmer/ChannelWindow.cpp" line="132"/>
        <source>Clear All</source>
        <translation>Tout effacer</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/programmer/ChannelWindow.cpp" line="133"/>
        <source>Store Palette</source>
        <translation>Mémoriser la palette</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/programmer/ChannelWindow.cpp" line="134"/>
        <source>Record Cue</source>
        <translation>Enregistrer le cue</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/programmer/ChannelWindow.cpp" line="143"/>
        <source>Selection</source>
        <translation>Sélection</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/programmer/ChannelWindow.cpp" line="145"/>
        <source>Aucune fixture selectionnee</source>
        <translation>Aucune fixture selectionnee</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/programmer/ChannelWindow.cpp" line="350"/>
        <source>Aucune fixture ou groupe selectionne</source>
        <translation>Aucune fixture ou groupe selectionne</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/programmer/ChannelWindow.cpp" line="351"/>
        <source>%1 fixtures selectionnees</source>
        <translation>%1 fixtures selectionnees</translation>
    </message>
</context>
<context>
    <name>Orvalis::Light::DMXSheetModel</name>
    <message>
        <location filename="../../src/lightwindows/sheets/DMXSheetModel.cpp" line="226"/>
        <source>Universe %1  Channel %2</source>
        <translation>Univers %1  Canal %2</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/sheets/DMXSheetModel.cpp" line="226"/>
        <source>Value: %1</source>
        <translation>Valeur : %1</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/sheets/DMXSheetModel.cpp" line="228"/>
        <source>No rendered frame yet</source>
        <translation>Pas encore de trame rendue</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/sheets/DMXSheetModel.cpp" line="230"/>
        <location filename="../../src/lightwindows/sheets/DMXSheetModel.cpp" line="242"/>
        <source>Source: %1</source>
        <translation>Source : %1</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/sheets/DMXSheetModel.cpp" line="239"/>
        <source>Fixture: %1</source>
        <translation>Projecteur : %1</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/sheets/DMXSheetModel.cpp" line="240"/>
        <source>Parameter: %1</source>
        <translation>Paramètre : %1</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/sheets/DMXSheetModel.cpp" line="240"/>
        <source>Parameter: %1 (fine)</source>
        <translation>Paramètre : %1 (fine)</translation>
    </message>
</context>
<context>
    <name>Orvalis::Light::DMXSheetWindow</name>
    <message>
        <location filename="../../src/lightwindows/sheets/DMXSheetWindow.cpp" line="81"/>
        <source>DMX Output</source>
        <translation>Sortie DMX</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/sheets/DMXSheetWindow.cpp" line="83"/>
        <source>Universe</source>
        <translation>Univers</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/sheets/DMXSheetWindow.cpp" line="89"/>
        <location filename="../../src/lightwindows/sheets/DMXSheetWindow.cpp" line="136"/>
        <source>Clear Overrides</source>
        <translation>Effacer les forçages</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/sheets/DMXSheetWindow.cpp" line="121"/>
        <location filename="../../src/lightwindows/sheets/DMXSheetWindow.cpp" line="137"/>
        <source>DMX Sheet - live DMX output view (editable)</source>
        <translation>Feuille DMX - sortie DMX en direct (modifiable)</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/sheets/DMXSheetWindow.cpp" line="249"/>
        <source>Universe %1 - No rendered frame yet</source>
        <translation>Univers %1 - pas encore de trame rendue</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/sheets/DMXSheetWindow.cpp" line="251"/>
        <source>Universe %1 - %2 active channels (seq %3)</source>
        <translation>Univers %1 - %2 canaux actifs (seq %3)</translation>
    </message>
</context>
<context>
    <name>Orvalis::Light::DmxChannelsWindow</name>
    <message>
        <location filename="../../src/lightwindows/sheets/DmxChannelsWindow.cpp" line="76"/>
        <source>Canaux DMX physiques du projecteur sélectionné.</source>
        <translation>Canaux DMX physiques du projecteur sélectionné.</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/sheets/DmxChannelsWindow.cpp" line="77"/>
        <source>Chaque canal correspond à une adresse DMX réelle.</source>
        <translation>Chaque canal correspond à une adresse DMX réelle.</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/sheets/DmxChannelsWindow.cpp" line="78"/>
        <source>Index</source>
        <translation>Index</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/sheets/DmxChannelsWindow.cpp" line="78"/>
        <source>Nom OFL</source>
        <translation>Nom OFL</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/sheets/DmxChannelsWindow.cpp" line="78"/>
        <source>Adresse relative</source>
        <translation>Adresse relative</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/sheets/DmxChannelsWindow.cpp" line="78"/>
        <source>Coarse/Fine</source>
        <translation>Coarse/Fine</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/sheets/DmxChannelsWindow.cpp" line="79"/>
        <source>Résolution</source>
        <translation>Résolution</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/sheets/DmxChannelsWindow.cpp" line="79"/>
        <source>Défaut</source>
        <translation>Défaut</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/sheets/DmxChannelsWindow.cpp" line="79"/>
        <source>Highlight</source>
        <translation>Highlight</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/sheets/DmxChannelsWindow.cpp" line="79"/>
        <source>Home</source>
        <translation>Home</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/sheets/DmxChannelsWindow.cpp" line="79"/>
        <source>Type</source>
        <translation>Type</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/sheets/DmxChannelsWindow.cpp" line="80"/>
        <source>Paramètre lié</source>
        <translation>Paramètre lié</translation>
    </message>
</context>
<context>
    <name>Orvalis::Light::FixtureEditorWindow</name>
    <message>
        <location filename="../../src/lightwindows/patch/FixtureEditorTables.cpp" line="159"/>
        <location filename="../../src/lightwindows/patch/FixtureEditorWindow.cpp" line="75"/>
        <location filename="../../src/lightwindows/patch/FixtureEditorWindow.cpp" line="155"/>
        <source>Modes</source>
        <translation>Modes</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/FixtureEditorTables.cpp" line="165"/>
        <location filename="../../src/lightwindows/patch/FixtureEditorWindow.cpp" line="158"/>
        <source>+</source>
        <translation>+</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/FixtureEditorTables.cpp" line="166"/>
        <location filename="../../src/lightwindows/patch/FixtureEditorWindow.cpp" line="159"/>
        <source>-</source>
        <translation>-</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/FixtureEditorTables.cpp" line="167"/>
        <location filename="../../src/lightwindows/patch/FixtureEditorWindow.cpp" line="160"/>
        <source>Dupliquer</source>
        <translation>Dupliquer</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/FixtureEditorTables.cpp" line="176"/>
        <source>Nom du mode</source>
        <translation>Nom du mode</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/FixtureEditorTables.cpp" line="180"/>
        <source>Footprint (canaux)</source>
        <translation>Footprint (canaux)</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/FixtureEditorTables.cpp" line="187"/>
        <source>Dimmer virtuel</source>
        <translation>Dimmer virtuel</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/FixtureEditorTables.cpp" line="190"/>
        <source>Ajouter un dimmer virtuel</source>
        <translation>Ajouter un dimmer virtuel</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/FixtureEditorTables.cpp" line="193"/>
        <location filename="../../src/lightwindows/patch/FixtureEditorTables.cpp" line="240"/>
        <location filename="../../src/lightwindows/patch/FixtureEditorTables.cpp" line="271"/>
        <source>Nom</source>
        <translation>Nom</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/FixtureEditorTables.cpp" line="196"/>
        <location filename="../../src/lightwindows/patch/FixtureEditorWindow.cpp" line="161"/>
        <source>Dimmer</source>
        <translation>Dimmer</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/FixtureEditorTables.cpp" line="198"/>
        <source>Paramètre virtuel - aucun canal DMX</source>
        <translation>Paramètre virtuel - aucun canal DMX</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/FixtureEditorTables.cpp" line="202"/>
        <source>Parametres controles</source>
        <translation>Parametres controles</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/FixtureEditorTables.cpp" line="239"/>
        <source>Canaux DMX du mode selectionne</source>
        <translation>Canaux DMX du mode selectionne</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/FixtureEditorTables.cpp" line="240"/>
        <location filename="../../src/lightwindows/patch/FixtureEditorTables.cpp" line="271"/>
        <source>Type</source>
        <translation>Type</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/FixtureEditorTables.cpp" line="240"/>
        <source>Index</source>
        <translation>Index</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/FixtureEditorTables.cpp" line="240"/>
        <location filename="../../src/lightwindows/patch/FixtureEditorTables.cpp" line="271"/>
        <source>Resolution</source>
        <translation>Resolution</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/FixtureEditorTables.cpp" line="240"/>
        <source>Default</source>
        <translation>Default</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/FixtureEditorTables.cpp" line="241"/>
        <source>Highlight</source>
        <translation>Highlight</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/FixtureEditorTables.cpp" line="241"/>
        <source>Blackout</source>
        <translation>Blackout</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/FixtureEditorTables.cpp" line="245"/>
        <location filename="../../src/lightwindows/patch/FixtureEditorWindow.cpp" line="162"/>
        <source>Ajouter canal</source>
        <translation>Ajouter canal</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/FixtureEditorTables.cpp" line="246"/>
        <location filename="../../src/lightwindows/patch/FixtureEditorWindow.cpp" line="163"/>
        <source>Supprimer canal</source>
        <translation>Supprimer canal</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/FixtureEditorTables.cpp" line="270"/>
        <source>Parametres du mode selectionne</source>
        <translation>Parametres du mode selectionne</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/FixtureEditorTables.cpp" line="271"/>
        <source>Canal Coarse</source>
        <translation>Canal Coarse</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/FixtureEditorTables.cpp" line="271"/>
        <source>Canal Fine</source>
        <translation>Canal Fine</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/FixtureEditorTables.cpp" line="275"/>
        <location filename="../../src/lightwindows/patch/FixtureEditorWindow.cpp" line="164"/>
        <source>Ajouter parametre</source>
        <translation>Ajouter parametre</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/FixtureEditorTables.cpp" line="276"/>
        <location filename="../../src/lightwindows/patch/FixtureEditorWindow.cpp" line="165"/>
        <source>Supprimer parametre</source>
        <translation>Supprimer parametre</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/FixtureEditorTables.cpp" line="554"/>
        <source>Impossible de supprimer le dernier mode.</source>
        <translation>Impossible de supprimer le dernier mode.</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/FixtureEditorWindow.cpp" line="56"/>
        <location filename="../../src/lightwindows/patch/FixtureEditorWindow.cpp" line="145"/>
        <source>Editeur de projecteur</source>
        <translation>Editeur de projecteur</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/FixtureEditorWindow.cpp" line="74"/>
        <location filename="../../src/lightwindows/patch/FixtureEditorWindow.cpp" line="154"/>
        <source>Informations</source>
        <translation>Informations</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/FixtureEditorWindow.cpp" line="76"/>
        <location filename="../../src/lightwindows/patch/FixtureEditorWindow.cpp" line="156"/>
        <source>Canaux</source>
        <translation>Canaux</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/FixtureEditorWindow.cpp" line="77"/>
        <location filename="../../src/lightwindows/patch/FixtureEditorWindow.cpp" line="157"/>
        <source>Parametres</source>
        <translation>Parametres</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/FixtureEditorWindow.cpp" line="81"/>
        <location filename="../../src/lightwindows/patch/FixtureEditorWindow.cpp" line="146"/>
        <source>Nouveau</source>
        <translation>Nouveau</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/FixtureEditorWindow.cpp" line="82"/>
        <location filename="../../src/lightwindows/patch/FixtureEditorWindow.cpp" line="147"/>
        <source>Charger...</source>
        <translation>Charger...</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/FixtureEditorWindow.cpp" line="83"/>
        <location filename="../../src/lightwindows/patch/FixtureEditorWindow.cpp" line="148"/>
        <source>Sauvegarder...</source>
        <translation>Sauvegarder...</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/FixtureEditorWindow.cpp" line="113"/>
        <location filename="../../src/lightwindows/patch/FixtureEditorWindow.cpp" line="149"/>
        <source>Fabricant</source>
        <translation>Fabricant</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/FixtureEditorWindow.cpp" line="114"/>
        <location filename="../../src/lightwindows/patch/FixtureEditorWindow.cpp" line="150"/>
        <source>Modele</source>
        <translation>Modele</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/FixtureEditorWindow.cpp" line="117"/>
        <source>Categories</source>
        <translation>Categories</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/FixtureEditorWindow.cpp" line="124"/>
        <location filename="../../src/lightwindows/patch/FixtureEditorWindow.cpp" line="152"/>
        <source>Ajouter</source>
        <translation>Ajouter</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/FixtureEditorWindow.cpp" line="125"/>
        <location filename="../../src/lightwindows/patch/FixtureEditorWindow.cpp" line="153"/>
        <source>Supprimer</source>
        <translation>Supprimer</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/FixtureEditorWindow.cpp" line="151"/>
        <source>Nouvelle categorie</source>
        <translation>Nouvelle categorie</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/FixtureEditorWindow.cpp" line="192"/>
        <source>Erreur</source>
        <translation>Erreur</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/FixtureEditorWindow.cpp" line="199"/>
        <source>Editeur de projecteur - %1</source>
        <translation>Editeur de projecteur - %1</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/FixtureEditorWindow.cpp" line="289"/>
        <source>Le fabricant ne peut pas etre vide.</source>
        <translation>Le fabricant ne peut pas etre vide.</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/FixtureEditorWindow.cpp" line="291"/>
        <source>Le modele ne peut pas etre vide.</source>
        <translation>Le modele ne peut pas etre vide.</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/FixtureEditorWindow.cpp" line="293"/>
        <source>Au moins un mode est requis.</source>
        <translation>Au moins un mode est requis.</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/FixtureEditorWindow.cpp" line="298"/>
        <source>Le mode %1 n&apos;a pas de nom.</source>
        <translation>Le mode %1 n&apos;a pas de nom.</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/FixtureEditorWindow.cpp" line="300"/>
        <source>Le mode %1 a un footprint invalide (%2).</source>
        <translation>Le mode %1 a un footprint invalide (%2).</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/FixtureEditorWindow.cpp" line="321"/>
        <source>Sauvegarder la definition de projecteur</source>
        <translation>Sauvegarder la definition de projecteur</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/FixtureEditorWindow.cpp" line="323"/>
        <location filename="../../src/lightwindows/patch/FixtureEditorWindow.cpp" line="346"/>
        <source>Definitions projecteur (*.json);;Tous les fichiers (*)</source>
        <translation>Definitions projecteur (*.json);;Tous les fichiers (*)</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/FixtureEditorWindow.cpp" line="335"/>
        <source>Impossible d&apos;ecrire le fichier:
%1</source>
        <translation>Impossible d&apos;ecrire le fichier:
%1</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/FixtureEditorWindow.cpp" line="338"/>
        <source>Projecteur sauvegarde</source>
        <translation>Projecteur sauvegarde</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/FixtureEditorWindow.cpp" line="339"/>
        <source>Definition sauvegardee:
%1</source>
        <translation>Definition sauvegardee:
%1</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/FixtureEditorWindow.cpp" line="345"/>
        <source>Charger une definition de projecteur</source>
        <translation>Charger une definition de projecteur</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/FixtureEditorWindow.cpp" line="352"/>
        <source>Impossible d&apos;ouvrir le fichier:
%1</source>
        <translation>Impossible d&apos;ouvrir le fichier:
%1</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/FixtureEditorWindow.cpp" line="358"/>
        <location filename="../../src/lightwindows/patch/FixtureEditorWindow.cpp" line="363"/>
        <source>Fichier JSON invalide:
%1</source>
        <translation>Fichier JSON invalide:
%1</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/FixtureEditorWindow.cpp" line="363"/>
        <source>le document n&apos;est pas un objet JSON</source>
        <translation>le document n&apos;est pas un objet JSON</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/FixtureEditorWindow.cpp" line="369"/>
        <source>Le fichier ne contient pas une definition de projecteur valide.</source>
        <translation>Le fichier ne contient pas une definition de projecteur valide.</translation>
    </message>
</context>
<context>
    <name>Orvalis::Light::FixtureParametersWindow</name>
    <message>
        <location filename="../../src/lightwindows/sheets/FixtureParametersWindow.cpp" line="138"/>
        <source>Paramètres utilisateur du projecteur sélectionné.</source>
        <translation>Paramètres utilisateur du projecteur sélectionné.</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/sheets/FixtureParametersWindow.cpp" line="139"/>
        <source>Un paramètre peut contrôler un ou plusieurs canaux DMX.</source>
        <translation>Un paramètre peut contrôler un ou plusieurs canaux DMX.</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/sheets/FixtureParametersWindow.cpp" line="140"/>
        <source>Nom affiché</source>
        <translation>Nom affiché</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/sheets/FixtureParametersWindow.cpp" line="140"/>
        <source>Nom OFL original</source>
        <translation>Nom OFL original</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/sheets/FixtureParametersWindow.cpp" line="140"/>
        <source>Catégorie</source>
        <translation>Catégorie</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/sheets/FixtureParametersWindow.cpp" line="140"/>
        <source>Type</source>
        <translation>Type</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/sheets/FixtureParametersWindow.cpp" line="141"/>
        <source>HTP/LTP</source>
        <translation>HTP/LTP</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/sheets/FixtureParametersWindow.cpp" line="141"/>
        <source>Défaut</source>
        <translation>Défaut</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/sheets/FixtureParametersWindow.cpp" line="141"/>
        <source>Canaux DMX liés</source>
        <translation>Canaux DMX liés</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/sheets/FixtureParametersWindow.cpp" line="141"/>
        <source>Résolution</source>
        <translation>Résolution</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/sheets/FixtureParametersWindow.cpp" line="142"/>
        <source>Adresse Coarse</source>
        <translation>Adresse Coarse</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/sheets/FixtureParametersWindow.cpp" line="142"/>
        <source>Adresse Fine</source>
        <translation>Adresse Fine</translation>
    </message>
</context>
<context>
    <name>Orvalis::Light::FixtureSearchModel</name>
    <message>
        <location filename="../../src/lightwindows/patch/FixtureSearchModel.cpp" line="61"/>
        <source>ID</source>
        <translation>ID</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/FixtureSearchModel.cpp" line="63"/>
        <source>Fabricant</source>
        <translation>Fabricant</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/FixtureSearchModel.cpp" line="65"/>
        <source>Modele</source>
        <translation>Modele</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/FixtureSearchModel.cpp" line="67"/>
        <source>Categories</source>
        <translation>Categories</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/FixtureSearchModel.cpp" line="69"/>
        <source>Modes</source>
        <translation>Modes</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/FixtureSearchModel.cpp" line="71"/>
        <source>Footprint</source>
        <translation>Footprint</translation>
    </message>
</context>
<context>
    <name>Orvalis::Light::LightPaletteManager</name>
    <message>
        <location filename="../../src/light/programmer/LightPaletteManager.cpp" line="114"/>
        <source>Nouvelle palette</source>
        <translation>Nouvelle palette</translation>
    </message>
</context>
<context>
    <name>Orvalis::Light::LightPatchWindow</name>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindow.cpp" line="116"/>
        <location filename="../../src/lightwindows/patch/LightPatchWindowLibrary.cpp" line="169"/>
        <source>Bibliotheque projecteurs vide</source>
        <translation>Bibliotheque projecteurs vide</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindow.cpp" line="139"/>
        <location filename="../../src/lightwindows/patch/LightPatchWindow.cpp" line="254"/>
        <source>Importer fichiers JSON</source>
        <translation>Importer fichiers JSON</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindow.cpp" line="141"/>
        <location filename="../../src/lightwindows/patch/LightPatchWindow.cpp" line="255"/>
        <source>Parcourir bibliotheque locale</source>
        <translation>Parcourir bibliotheque locale</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindow.cpp" line="143"/>
        <location filename="../../src/lightwindows/patch/LightPatchWindow.cpp" line="256"/>
        <source>Editeur projecteur custom</source>
        <translation>Editeur projecteur custom</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindow.cpp" line="151"/>
        <location filename="../../src/lightwindows/patch/LightPatchWindow.cpp" line="245"/>
        <source>Bibliotheque</source>
        <translation>Bibliotheque</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindow.cpp" line="168"/>
        <location filename="../../src/lightwindows/patch/LightPatchWindow.cpp" line="190"/>
        <source>Recherche</source>
        <translation>Recherche</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindow.cpp" line="173"/>
        <location filename="../../src/lightwindows/patch/LightPatchWindow.cpp" line="273"/>
        <source>Fabricant, modele, categorie, mode...</source>
        <translation>Fabricant, modele, categorie, mode...</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindow.cpp" line="176"/>
        <location filename="../../src/lightwindows/patch/LightPatchWindowLibrary.cpp" line="127"/>
        <source>Tous</source>
        <translation>Tous</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindow.cpp" line="179"/>
        <location filename="../../src/lightwindows/patch/LightPatchWindowLibrary.cpp" line="128"/>
        <source>Toutes</source>
        <translation>Toutes</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindow.cpp" line="192"/>
        <location filename="../../src/lightwindows/patch/LightPatchWindowSheet.cpp" line="251"/>
        <source>Fabricant</source>
        <translation>Fabricant</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindow.cpp" line="194"/>
        <source>Categorie</source>
        <translation>Categorie</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindow.cpp" line="196"/>
        <source>Footprint min</source>
        <translation>Footprint min</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindow.cpp" line="198"/>
        <source>Footprint max</source>
        <translation>Footprint max</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowAdd.cpp" line="91"/>
        <source>Parametres de patch</source>
        <translation>Parametres de patch</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowAdd.cpp" line="102"/>
        <location filename="../../src/lightwindows/patch/LightPatchWindowAdd.cpp" line="137"/>
        <location filename="../../src/lightwindows/patch/LightPatchWindowAdd.cpp" line="290"/>
        <location filename="../../src/lightwindows/patch/LightPatchWindowGroups.cpp" line="169"/>
        <location filename="../../src/lightwindows/patch/LightPatchWindowGroups.cpp" line="170"/>
        <source>Aucun groupe</source>
        <translation>Aucun groupe</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowAdd.cpp" line="104"/>
        <location filename="../../src/lightwindows/patch/LightPatchWindowAdd.cpp" line="279"/>
        <source>Auto</source>
        <translation>Auto</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowAdd.cpp" line="105"/>
        <source>Projecteur</source>
        <translation>Projecteur</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowAdd.cpp" line="107"/>
        <location filename="../../src/lightwindows/patch/LightPatchWindowSheet.cpp" line="231"/>
        <location filename="../../src/lightwindows/patch/LightPatchWindowSheet.cpp" line="252"/>
        <source>Mode</source>
        <translation>Mode</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowAdd.cpp" line="109"/>
        <location filename="../../src/lightwindows/patch/LightPatchWindowAdd.cpp" line="186"/>
        <location filename="../../src/lightwindows/patch/LightPatchWindowAdd.cpp" line="298"/>
        <location filename="../../src/lightwindows/patch/LightPatchWindowAdd.cpp" line="387"/>
        <location filename="../../src/lightwindows/patch/LightPatchWindowSheet.cpp" line="252"/>
        <source>Univers</source>
        <translation>Univers</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowAdd.cpp" line="111"/>
        <source>Adresse DMX</source>
        <translation>Adresse DMX</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowAdd.cpp" line="113"/>
        <location filename="../../src/lightwindows/patch/LightPatchWindowAdd.cpp" line="186"/>
        <location filename="../../src/lightwindows/patch/LightPatchWindowAdd.cpp" line="296"/>
        <location filename="../../src/lightwindows/patch/LightPatchWindowAdd.cpp" line="387"/>
        <location filename="../../src/lightwindows/patch/LightPatchWindowSheet.cpp" line="251"/>
        <source>Nom</source>
        <translation>Nom</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowAdd.cpp" line="115"/>
        <location filename="../../src/lightwindows/patch/LightPatchWindowAdd.cpp" line="149"/>
        <location filename="../../src/lightwindows/patch/LightPatchWindowAdd.cpp" line="187"/>
        <location filename="../../src/lightwindows/patch/LightPatchWindowAdd.cpp" line="302"/>
        <location filename="../../src/lightwindows/patch/LightPatchWindowAdd.cpp" line="388"/>
        <location filename="../../src/lightwindows/patch/LightPatchWindowSheet.cpp" line="251"/>
        <source>Group</source>
        <translation>Group</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowAdd.cpp" line="117"/>
        <source>Fixture ID Start</source>
        <translation>Fixture ID Start</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowAdd.cpp" line="124"/>
        <source>Patch multiple (Quantity &gt; 1)</source>
        <translation>Patch multiple (Quantity &gt; 1)</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowAdd.cpp" line="130"/>
        <source>Espacement automatique (footprint)</source>
        <translation>Espacement automatique (footprint)</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowAdd.cpp" line="138"/>
        <location filename="../../src/lightwindows/patch/LightPatchWindowAdd.cpp" line="295"/>
        <source>Quantite</source>
        <translation>Quantite</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowAdd.cpp" line="140"/>
        <source>Univers de depart</source>
        <translation>Univers de depart</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowAdd.cpp" line="142"/>
        <location filename="../../src/lightwindows/patch/LightPatchWindowAdd.cpp" line="299"/>
        <source>Adresse de depart</source>
        <translation>Adresse de depart</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowAdd.cpp" line="144"/>
        <location filename="../../src/lightwindows/patch/LightPatchWindowAdd.cpp" line="300"/>
        <source>Espacement</source>
        <translation>Espacement</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowAdd.cpp" line="147"/>
        <source>Nom de base</source>
        <translation>Nom de base</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowAdd.cpp" line="186"/>
        <location filename="../../src/lightwindows/patch/LightPatchWindowAdd.cpp" line="387"/>
        <location filename="../../src/lightwindows/patch/LightPatchWindowSheet.cpp" line="251"/>
        <source>Fixture ID</source>
        <translation>Fixture ID</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowAdd.cpp" line="186"/>
        <location filename="../../src/lightwindows/patch/LightPatchWindowAdd.cpp" line="387"/>
        <location filename="../../src/lightwindows/patch/LightPatchWindowSheet.cpp" line="252"/>
        <source>Adresse</source>
        <translation>Adresse</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowAdd.cpp" line="186"/>
        <location filename="../../src/lightwindows/patch/LightPatchWindowAdd.cpp" line="388"/>
        <location filename="../../src/lightwindows/patch/LightPatchWindowSheet.cpp" line="252"/>
        <source>End</source>
        <translation>End</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowAdd.cpp" line="187"/>
        <location filename="../../src/lightwindows/patch/LightPatchWindowAdd.cpp" line="388"/>
        <location filename="../../src/lightwindows/patch/LightPatchWindowSheet.cpp" line="252"/>
        <source>Footprint</source>
        <translation>Footprint</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowAdd.cpp" line="187"/>
        <location filename="../../src/lightwindows/patch/LightPatchWindowAdd.cpp" line="388"/>
        <source>Conflict</source>
        <translation>Conflict</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowAdd.cpp" line="215"/>
        <location filename="../../src/lightwindows/patch/LightPatchWindowAdd.cpp" line="331"/>
        <location filename="../../src/lightwindows/patch/LightPatchWindowAdd.cpp" line="446"/>
        <source>Patch Lumiere</source>
        <translation>Patch Lumiere</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowAdd.cpp" line="218"/>
        <source>Selectionnez une definition de projecteur.</source>
        <translation>Selectionnez une definition de projecteur.</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowAdd.cpp" line="222"/>
        <source>Univers et adresse DMX doivent commencer a 1.</source>
        <translation>Univers et adresse DMX doivent commencer a 1.</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowAdd.cpp" line="59"/>
        <source>Definition invalide.</source>
        <translation>Definition invalide.</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowAdd.cpp" line="61"/>
        <source>Selectionnez un mode valide.</source>
        <translation>Selectionnez un mode valide.</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowAdd.cpp" line="247"/>
        <location filename="../../src/lightwindows/patch/LightPatchWindowAdd.cpp" line="260"/>
        <source>Impossible de patcher la fixture.</source>
        <translation>Impossible de patcher la fixture.</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowAdd.cpp" line="272"/>
        <source>Ajouter un dimmer</source>
        <translation>Ajouter un dimmer</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowAdd.cpp" line="276"/>
        <location filename="../../src/lightwindows/patch/LightPatchWindowAdd.cpp" line="324"/>
        <source>Gradateur</source>
        <translation>Gradateur</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowAdd.cpp" line="284"/>
        <source>Espacement automatique (1 canal)</source>
        <translation>Espacement automatique (1 canal)</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowAdd.cpp" line="297"/>
        <source>Fixture ID de depart</source>
        <translation>Fixture ID de depart</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowAdd.cpp" line="339"/>
        <source>%1 dimmers ajoutes.</source>
        <translation>%1 dimmers ajoutes.</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowAdd.cpp" line="367"/>
        <source>Selectionnez une definition.</source>
        <translation>Selectionnez une definition.</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowAdd.cpp" line="399"/>
        <location filename="../../src/lightwindows/patch/LightPatchWindowSheet.cpp" line="84"/>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowAdd.cpp" line="410"/>
        <source>Preview valide - aucun conflit detecte.</source>
        <translation>Preview valide - aucun conflit detecte.</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowAdd.cpp" line="424"/>
        <source>Generez d&apos;abord un preview.</source>
        <translation>Generez d&apos;abord un preview.</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowAdd.cpp" line="449"/>
        <source>%1 projecteurs ajoutes.</source>
        <translation>%1 projecteurs ajoutes.</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindow.cpp" line="246"/>
        <location filename="../../src/lightwindows/patch/LightPatchWindowAdd.cpp" line="198"/>
        <source>Ajout</source>
        <translation>Ajout</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowSheet.cpp" line="222"/>
        <source>Projecteur bibliotheque selectionne</source>
        <translation>Projecteur bibliotheque selectionne</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowSheet.cpp" line="251"/>
        <source>Modele</source>
        <translation>Modele</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowSheet.cpp" line="253"/>
        <source>Actif</source>
        <translation>Actif</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowSheet.cpp" line="253"/>
        <source>Conflit</source>
        <translation>Conflit</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowSheet.cpp" line="253"/>
        <source>Notes</source>
        <translation>Notes</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowSheet.cpp" line="331"/>
        <source>Oui</source>
        <translation>Oui</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowSheet.cpp" line="332"/>
        <source>Non</source>
        <translation>Non</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowSheet.cpp" line="343"/>
        <location filename="../../src/lightwindows/patch/LightPatchWindowSheet.cpp" line="429"/>
        <source>DMX conflict</source>
        <translation>DMX conflict</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowSheet.cpp" line="79"/>
        <source>User number missing</source>
        <translation>User number missing</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowSheet.cpp" line="431"/>
        <source>User number duplicate</source>
        <translation>User number duplicate</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowSheet.cpp" line="83"/>
        <location filename="../../src/lightwindows/patch/LightPatchWindowSheet.cpp" line="433"/>
        <source>Address out of range</source>
        <translation>Address out of range</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowSheet.cpp" line="77"/>
        <location filename="../../src/lightwindows/patch/LightPatchWindowSheet.cpp" line="435"/>
        <source>Invalid mode</source>
        <translation>Invalid mode</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowSheet.cpp" line="74"/>
        <location filename="../../src/lightwindows/patch/LightPatchWindowSheet.cpp" line="437"/>
        <source>Missing fixture definition</source>
        <translation>Missing fixture definition</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindow.cpp" line="270"/>
        <location filename="../../src/lightwindows/patch/LightPatchWindowSheet.cpp" line="239"/>
        <source>Remplacer</source>
        <translation>Remplacer</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindow.cpp" line="247"/>
        <location filename="../../src/lightwindows/patch/LightPatchWindowEditing.cpp" line="648"/>
        <location filename="../../src/lightwindows/patch/LightPatchWindowSheet.cpp" line="273"/>
        <source>Patch Sheet</source>
        <translation>Patch Sheet</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindow.cpp" line="248"/>
        <location filename="../../src/lightwindows/patch/LightPatchWindowGroups.cpp" line="55"/>
        <location filename="../../src/lightwindows/patch/LightPatchWindowGroups.cpp" line="103"/>
        <location filename="../../src/lightwindows/patch/LightPatchWindowGroups.cpp" line="134"/>
        <location filename="../../src/lightwindows/patch/LightPatchWindowGroups.cpp" line="239"/>
        <source>Groups</source>
        <translation>Groups</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindow.cpp" line="206"/>
        <location filename="../../src/lightwindows/patch/LightPatchWindowReplace.cpp" line="122"/>
        <source>Patch valide.</source>
        <translation>Patch valide.</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindow.cpp" line="257"/>
        <location filename="../../src/lightwindows/patch/LightPatchWindowAdd.cpp" line="161"/>
        <source>Patch (Qty=1)</source>
        <translation>Patch (Qty=1)</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindow.cpp" line="258"/>
        <location filename="../../src/lightwindows/patch/LightPatchWindowAdd.cpp" line="162"/>
        <source>Add Dimmer</source>
        <translation>Add Dimmer</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindow.cpp" line="259"/>
        <location filename="../../src/lightwindows/patch/LightPatchWindow.cpp" line="265"/>
        <location filename="../../src/lightwindows/patch/LightPatchWindowAdd.cpp" line="163"/>
        <location filename="../../src/lightwindows/patch/LightPatchWindowGroups.cpp" line="111"/>
        <source>Supprimer</source>
        <translation>Supprimer</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindow.cpp" line="260"/>
        <location filename="../../src/lightwindows/patch/LightPatchWindow.cpp" line="271"/>
        <location filename="../../src/lightwindows/patch/LightPatchWindowAdd.cpp" line="164"/>
        <location filename="../../src/lightwindows/patch/LightPatchWindowEditing.cpp" line="614"/>
        <location filename="../../src/lightwindows/patch/LightPatchWindowSheet.cpp" line="241"/>
        <source>Delete Selected</source>
        <translation>Delete Selected</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindow.cpp" line="261"/>
        <location filename="../../src/lightwindows/patch/LightPatchWindowAdd.cpp" line="165"/>
        <source>Verifier les conflits</source>
        <translation>Verifier les conflits</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindow.cpp" line="262"/>
        <location filename="../../src/lightwindows/patch/LightPatchWindowAdd.cpp" line="166"/>
        <location filename="../../src/lightwindows/patch/LightPatchWindowAdd.cpp" line="364"/>
        <location filename="../../src/lightwindows/patch/LightPatchWindowAdd.cpp" line="424"/>
        <location filename="../../src/lightwindows/patch/LightPatchWindowAdd.cpp" line="435"/>
        <source>Preview</source>
        <translation>Preview</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindow.cpp" line="263"/>
        <location filename="../../src/lightwindows/patch/LightPatchWindowAdd.cpp" line="167"/>
        <source>Appliquer</source>
        <translation>Appliquer</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindow.cpp" line="264"/>
        <location filename="../../src/lightwindows/patch/LightPatchWindowGroups.cpp" line="109"/>
        <source>Creer</source>
        <translation>Creer</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindow.cpp" line="266"/>
        <location filename="../../src/lightwindows/patch/LightPatchWindowGroups.cpp" line="120"/>
        <source>Ajouter selection au groupe</source>
        <translation>Ajouter selection au groupe</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindow.cpp" line="267"/>
        <location filename="../../src/lightwindows/patch/LightPatchWindowGroups.cpp" line="122"/>
        <source>Retirer selection du groupe</source>
        <translation>Retirer selection du groupe</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindow.cpp" line="268"/>
        <location filename="../../src/lightwindows/patch/LightPatchWindowGroups.cpp" line="124"/>
        <source>Gerer les membres du groupe</source>
        <translation>Gerer les membres du groupe</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindow.cpp" line="269"/>
        <location filename="../../src/lightwindows/patch/LightPatchWindowSheet.cpp" line="237"/>
        <source>Editer</source>
        <translation>Editer</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindow.cpp" line="275"/>
        <location filename="../../src/lightwindows/patch/LightPatchWindowAdd.cpp" line="101"/>
        <source>Nom de l&apos;instance</source>
        <translation>Nom de l&apos;instance</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindow.cpp" line="277"/>
        <location filename="../../src/lightwindows/patch/LightPatchWindowAdd.cpp" line="136"/>
        <source>Laisser vide pour utiliser le nom du projecteur</source>
        <translation>Laisser vide pour utiliser le nom du projecteur</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowLibrary.cpp" line="167"/>
        <source>Aucun resultat</source>
        <translation>Aucun resultat</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowLibrary.cpp" line="168"/>
        <source>Chargement de la bibliotheque projecteurs...</source>
        <translation>Chargement de la bibliotheque projecteurs...</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowLibrary.cpp" line="148"/>
        <source>Bibliotheque projecteurs : %1 probleme(s) de lecture :</source>
        <translation>Bibliotheque projecteurs : %1 probleme(s) de lecture :</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowLibrary.cpp" line="277"/>
        <source>Projecteur bibliotheque selectionne : aucun</source>
        <translation>Projecteur bibliotheque selectionne : aucun</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowLibrary.cpp" line="283"/>
        <source>Projecteur bibliotheque selectionne : definition invalide</source>
        <translation>Projecteur bibliotheque selectionne : definition invalide</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowLibrary.cpp" line="306"/>
        <source>-</source>
        <translation>-</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowLibrary.cpp" line="314"/>
        <source>Fabricant : %1
Modele : %2
Canaux : %3
Parametres : %4</source>
        <translation>Fabricant : %1
Modele : %2
Canaux : %3
Parametres : %4</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowLibrary.cpp" line="324"/>
        <source>Importer depuis Open Fixture Library</source>
        <translation>Importer depuis Open Fixture Library</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowLibrary.cpp" line="325"/>
        <source>Open Fixture Library JSON (*.json)</source>
        <translation>Open Fixture Library JSON (*.json)</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowLibrary.cpp" line="334"/>
        <source>Fichier ignore: %1</source>
        <translation>Fichier ignore: %1</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowLibrary.cpp" line="354"/>
        <source>%1 definitions importees.</source>
        <translation>%1 definitions importees.</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowLibrary.cpp" line="361"/>
        <source>Selectionner le dossier de la bibliotheque</source>
        <translation>Selectionner le dossier de la bibliotheque</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowLibrary.cpp" line="430"/>
        <source>Definition %1 sauvegardee.</source>
        <translation>Definition %1 sauvegardee.</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowLibrary.cpp" line="444"/>
        <source>Appliquer la definition</source>
        <translation>Appliquer la definition</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowLibrary.cpp" line="445"/>
        <source>Ce type est utilise par %1 fixture(s).</source>
        <translation>Ce type est utilise par %1 fixture(s).</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowLibrary.cpp" line="446"/>
        <source>Choisir la portee des modifications.</source>
        <translation>Choisir la portee des modifications.</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowLibrary.cpp" line="448"/>
        <source>Seulement cette fixture</source>
        <translation>Seulement cette fixture</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowLibrary.cpp" line="449"/>
        <source>Appliquer a tous du meme type</source>
        <translation>Appliquer a tous du meme type</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowLibrary.cpp" line="450"/>
        <source>Creer une copie locale</source>
        <translation>Creer une copie locale</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowLibrary.cpp" line="511"/>
        <source>%1 fixture(s) patchee(s) mise(s) a jour.</source>
        <translation>%1 fixture(s) patchee(s) mise(s) a jour.</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowLibrary.cpp" line="512"/>
        <source>Definition sauvegardee, mais mise a jour du patch refusee: %1</source>
        <translation>Definition sauvegardee, mais mise a jour du patch refusee: %1</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowLibrary.cpp" line="525"/>
        <source>Copie locale creee pour la fixture %1.</source>
        <translation>Copie locale creee pour la fixture %1.</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowLibrary.cpp" line="530"/>
        <source>Fixture %1 mise a jour.</source>
        <translation>Fixture %1 mise a jour.</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowLibrary.cpp" line="532"/>
        <source>Mise a jour refusee pour la fixture %1.</source>
        <translation>Mise a jour refusee pour la fixture %1.</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowLibrary.cpp" line="549"/>
        <source>Definition %1 non enregistree dans la bibliotheque utilisateur (%2) : %3</source>
        <translation>Definition %1 non enregistree dans la bibliotheque utilisateur (%2) : %3</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowLibrary.cpp" line="553"/>
        <source>aucun dossier de donnees utilisateur</source>
        <translation>aucun dossier de donnees utilisateur</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowLibrary.cpp" line="555"/>
        <source>le dossier ne peut pas etre cree</source>
        <translation>le dossier ne peut pas etre cree</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowLibrary.cpp" line="558"/>
        <source>ecriture refusee</source>
        <translation>ecriture refusee</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowLibrary.cpp" line="568"/>
        <source>Ancienne definition %1 non retiree de la bibliotheque utilisateur (%2).</source>
        <translation>Ancienne definition %1 non retiree de la bibliotheque utilisateur (%2).</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowEditing.cpp" line="138"/>
        <source>Supprimer du patch</source>
        <translation>Supprimer du patch</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowEditing.cpp" line="140"/>
        <source>Supprimer la fixture &apos;%1&apos; du patch ?</source>
        <translation>Supprimer la fixture &apos;%1&apos; du patch ?</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowEditing.cpp" line="141"/>
        <source>Supprimer %1 fixtures du patch ?</source>
        <translation>Supprimer %1 fixtures du patch ?</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowEditing.cpp" line="448"/>
        <source>No Group</source>
        <translation>No Group</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowEditing.cpp" line="611"/>
        <source>Editer projecteur</source>
        <translation>Editer projecteur</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowEditing.cpp" line="612"/>
        <source>Remplacer selection</source>
        <translation>Remplacer selection</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowEditing.cpp" line="649"/>
        <source>Fixture invalide ou definition introuvable.</source>
        <translation>Fixture invalide ou definition introuvable.</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowGroups.cpp" line="119"/>
        <source>Actions</source>
        <translation>Actions</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowGroups.cpp" line="196"/>
        <source>Creer un groupe</source>
        <translation>Creer un groupe</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowGroups.cpp" line="197"/>
        <source>Nom du groupe:</source>
        <translation>Nom du groupe:</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowGroups.cpp" line="219"/>
        <source>Supprimer le groupe</source>
        <translation>Supprimer le groupe</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowGroups.cpp" line="220"/>
        <source>Supprimer le groupe &apos;%1&apos;?</source>
        <translation>Supprimer le groupe &apos;%1&apos;?</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowGroups.cpp" line="239"/>
        <source>Select a group.</source>
        <translation>Select a group.</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowGroups.cpp" line="56"/>
        <source>No fixture selected in Orvalis.</source>
        <translation>No fixture selected in Orvalis.</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowGroups.cpp" line="277"/>
        <source>Gerer le groupe: %1</source>
        <translation>Gerer le groupe: %1</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowGroups.cpp" line="280"/>
        <source>Cochez les projecteurs a inclure dans le groupe:</source>
        <translation>Cochez les projecteurs a inclure dans le groupe:</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowReplace.cpp" line="57"/>
        <source>Selectionnez au moins une fixture dans la PatchSheet.</source>
        <translation>Selectionnez au moins une fixture dans la PatchSheet.</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowReplace.cpp" line="63"/>
        <source>Selectionnez un projecteur dans la bibliotheque.</source>
        <translation>Selectionnez un projecteur dans la bibliotheque.</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowReplace.cpp" line="68"/>
        <source>Definition bibliotheque invalide.</source>
        <translation>Definition bibliotheque invalide.</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowReplace.cpp" line="83"/>
        <source>Choisir le mode DMX</source>
        <translation>Choisir le mode DMX</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowReplace.cpp" line="84"/>
        <source>Mode a appliquer</source>
        <translation>Mode a appliquer</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowReplace.cpp" line="94"/>
        <source>Mode DMX invalide.</source>
        <translation>Mode DMX invalide.</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowReplace.cpp" line="113"/>
        <source>Remplacement refuse par le patch.</source>
        <translation>Remplacement refuse par le patch.</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/patch/LightPatchWindowReplace.cpp" line="123"/>
        <source>%1 fixture(s) remplacee(s) avec %2 / %3.</source>
        <translation>%1 fixture(s) remplacee(s) avec %2 / %3.</translation>
    </message>
</context>
<context>
    <name>Orvalis::Light::ProgrammerWindow</name>
    <message>
        <location filename="../../src/lightwindows/programmer/ProgrammerWindow.cpp" line="258"/>
        <source> s</source>
        <translation> s</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/programmer/ProgrammerWindow.cpp" line="259"/>
        <source>Fade:</source>
        <translation>Fondu :</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/programmer/ProgrammerWindow.cpp" line="260"/>
        <source>Mode:</source>
        <translation>Mode :</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/programmer/ProgrammerWindow.cpp" line="261"/>
        <source>Clear All</source>
        <translation>Tout effacer</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/programmer/ProgrammerWindow.cpp" line="262"/>
        <source>Clear Selected</source>
        <translation>Effacer la sélection</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/programmer/ProgrammerWindow.cpp" line="263"/>
        <source>Clear Fixture</source>
        <translation>Effacer le projecteur</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/programmer/ProgrammerWindow.cpp" line="264"/>
        <source>Clear Parameter</source>
        <translation>Effacer le paramètre</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/programmer/ProgrammerWindow.cpp" line="265"/>
        <source>Send To Cue</source>
        <translation>Envoyer vers le cue</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/programmer/ProgrammerWindow.cpp" line="266"/>
        <source>Store Palette</source>
        <translation>Mémoriser la palette</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/programmer/ProgrammerWindow.cpp" line="267"/>
        <source>Blind / Live</source>
        <translation>Aveugle / Direct</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/programmer/ProgrammerWindow.cpp" line="268"/>
        <source>Refresh</source>
        <translation>Actualiser</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/programmer/ProgrammerWindow.cpp" line="269"/>
        <source>Copy Programmer JSON</source>
        <translation>Copier le JSON du Programmer</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/programmer/ProgrammerWindow.cpp" line="270"/>
        <source>Programmer vide</source>
        <translation>Programmer vide</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/programmer/ProgrammerWindow.cpp" line="271"/>
        <source>Fixture</source>
        <translation>Projecteur</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/programmer/ProgrammerWindow.cpp" line="271"/>
        <source>Fixture ID</source>
        <translation>N° projecteur</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/programmer/ProgrammerWindow.cpp" line="271"/>
        <source>Group</source>
        <translation>Groupe</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/programmer/ProgrammerWindow.cpp" line="271"/>
        <source>Parameter</source>
        <translation>Paramètre</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/programmer/ProgrammerWindow.cpp" line="271"/>
        <source>Type</source>
        <translation>Type</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/programmer/ProgrammerWindow.cpp" line="272"/>
        <source>Value %</source>
        <translation>Valeur %</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/programmer/ProgrammerWindow.cpp" line="272"/>
        <source>DMX 8</source>
        <translation>DMX 8</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/programmer/ProgrammerWindow.cpp" line="272"/>
        <source>DMX 16</source>
        <translation>DMX 16</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/programmer/ProgrammerWindow.cpp" line="272"/>
        <source>Universe</source>
        <translation>Univers</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/programmer/ProgrammerWindow.cpp" line="272"/>
        <source>Address</source>
        <translation>Adresse</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/programmer/ProgrammerWindow.cpp" line="273"/>
        <source>Coarse</source>
        <translation>Grossier</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/programmer/ProgrammerWindow.cpp" line="273"/>
        <source>Fine</source>
        <translation>Fin</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/programmer/ProgrammerWindow.cpp" line="273"/>
        <source>Source</source>
        <translation>Source</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/programmer/ProgrammerWindow.cpp" line="273"/>
        <source>Updated</source>
        <translation>Mis à jour</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/programmer/ProgrammerWindow.cpp" line="273"/>
        <source>Active</source>
        <translation>Actif</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/programmer/ProgrammerWindow.cpp" line="274"/>
        <source>Error</source>
        <translation>Erreur</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/programmer/ProgrammerWindow.cpp" line="276"/>
        <location filename="../../src/lightwindows/programmer/ProgrammerWindow.cpp" line="400"/>
        <source>Selection: 0</source>
        <translation>Sélection : 0</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/programmer/ProgrammerWindow.cpp" line="278"/>
        <location filename="../../src/lightwindows/programmer/ProgrammerWindow.cpp" line="556"/>
        <location filename="../../src/lightwindows/programmer/ProgrammerWindow.cpp" line="564"/>
        <source>LIVE</source>
        <translation>DIRECT</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/programmer/ProgrammerWindow.cpp" line="399"/>
        <source>Selection: %1</source>
        <translation>Sélection : %1</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/programmer/ProgrammerWindow.cpp" line="431"/>
        <source>N/A</source>
        <translation>N/D</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/programmer/ProgrammerWindow.cpp" line="436"/>
        <source>-</source>
        <translation>-</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/programmer/ProgrammerWindow.cpp" line="560"/>
        <source>BLIND</source>
        <translation>AVEUGLE</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/programmer/ProgrammerWindow.cpp" line="562"/>
        <source>Switch to Live</source>
        <translation>Passer en direct</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/programmer/ProgrammerWindow.cpp" line="566"/>
        <source>Switch to Blind</source>
        <translation>Passer en aveugle</translation>
    </message>
</context>
<context>
    <name>Orvalis::Light::RotaryEncoderWidget</name>
    <message>
        <location filename="../../src/lightwindows/programmer/RotaryEncoderWidget.cpp" line="206"/>
        <location filename="../../src/lightwindows/programmer/RotaryEncoderWidget.cpp" line="229"/>
        <source>Vide</source>
        <translation>Vide</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/programmer/RotaryEncoderWidget.cpp" line="226"/>
        <source>Desactive</source>
        <translation>Desactive</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/programmer/RotaryEncoderWidget.cpp" line="230"/>
        <source>Actif</source>
        <translation>Actif</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/programmer/RotaryEncoderWidget.cpp" line="231"/>
        <source>Partiel</source>
        <translation>Partiel</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/programmer/RotaryEncoderWidget.cpp" line="232"/>
        <source>N/A</source>
        <translation>N/A</translation>
    </message>
</context>
<context>
    <name>OscApiServer</name>
    <message>
        <location filename="../../src/control/OscApiServer.cpp" line="230"/>
        <source>Listen address &quot;%1&quot; is not a host address</source>
        <translation>L&apos;adresse d&apos;écoute « %1 » n&apos;est pas une adresse d&apos;hôte</translation>
    </message>
</context>
<context>
    <name>OscNetworkWindow</name>
    <message>
        <location filename="../../src/control/OscNetworkWindow.cpp" line="149"/>
        <source>OSC Network</source>
        <translation>Réseau OSC</translation>
    </message>
    <message>
        <location filename="../../src/control/OscNetworkWindow.cpp" line="150"/>
        <source>Enable OSC</source>
        <translation>Activer OSC</translation>
    </message>
    <message>
        <location filename="../../src/control/OscNetworkWindow.cpp" line="151"/>
        <source>Allow LAN</source>
        <translation>Autoriser le LAN</translation>
    </message>
    <message>
        <location filename="../../src/control/OscNetworkWindow.cpp" line="152"/>
        <source>Listen IP</source>
        <translation>IP d&apos;écoute</translation>
    </message>
    <message>
        <location filename="../../src/control/OscNetworkWindow.cpp" line="153"/>
        <source>Listen Port</source>
        <translation>Port d&apos;écoute</translation>
    </message>
    <message>
        <location filename="../../src/control/OscNetworkWindow.cpp" line="154"/>
        <source>Response IP</source>
        <translation>IP de réponse</translation>
    </message>
    <message>
        <location filename="../../src/control/OscNetworkWindow.cpp" line="155"/>
        <source>Response Port</source>
        <translation>Port de réponse</translation>
    </message>
    <message>
        <location filename="../../src/control/OscNetworkWindow.cpp" line="156"/>
        <source>Allowed peers</source>
        <translation>Pairs autorisés</translation>
    </message>
    <message>
        <location filename="../../src/control/OscNetworkWindow.cpp" line="157"/>
        <source>Addresses or networks (CIDR) allowed besides this machine, separated by commas</source>
        <translation>Adresses ou réseaux (CIDR) autorisés en plus de cette machine, séparés par des virgules</translation>
    </message>
    <message>
        <location filename="../../src/control/OscNetworkWindow.cpp" line="158"/>
        <source>Apply</source>
        <translation>Appliquer</translation>
    </message>
    <message>
        <location filename="../../src/control/OscNetworkWindow.cpp" line="159"/>
        <source>Expose API</source>
        <translation>Exposer l&apos;API</translation>
    </message>
    <message>
        <location filename="../../src/control/OscNetworkWindow.cpp" line="160"/>
        <source>Copy OSC Address</source>
        <translation>Copier l&apos;adresse OSC</translation>
    </message>
    <message>
        <location filename="../../src/control/OscNetworkWindow.cpp" line="161"/>
        <location filename="../../src/control/OscNetworkWindow.cpp" line="164"/>
        <source>Category</source>
        <translation>Catégorie</translation>
    </message>
    <message>
        <location filename="../../src/control/OscNetworkWindow.cpp" line="162"/>
        <source>OSC Search</source>
        <translation>Recherche OSC</translation>
    </message>
    <message>
        <location filename="../../src/control/OscNetworkWindow.cpp" line="164"/>
        <source>Address</source>
        <translation>Adresse</translation>
    </message>
    <message>
        <location filename="../../src/control/OscNetworkWindow.cpp" line="164"/>
        <source>Type</source>
        <translation>Type</translation>
    </message>
    <message>
        <location filename="../../src/control/OscNetworkWindow.cpp" line="164"/>
        <source>Access</source>
        <translation>Accès</translation>
    </message>
    <message>
        <location filename="../../src/control/OscNetworkWindow.cpp" line="164"/>
        <source>Value</source>
        <translation>Valeur</translation>
    </message>
    <message>
        <location filename="../../src/control/OscNetworkWindow.cpp" line="164"/>
        <source>Description</source>
        <translation>Description</translation>
    </message>
    <message>
        <location filename="../../src/control/OscNetworkWindow.cpp" line="172"/>
        <location filename="../../src/control/OscNetworkWindow.cpp" line="209"/>
        <location filename="../../src/control/OscNetworkWindow.cpp" line="220"/>
        <source>Server inactive</source>
        <translation>Serveur inactif</translation>
    </message>
    <message>
        <location filename="../../src/control/OscNetworkWindow.cpp" line="167"/>
        <location filename="../../src/control/OscNetworkWindow.cpp" line="175"/>
        <location filename="../../src/control/OscNetworkWindow.cpp" line="271"/>
        <source>All</source>
        <translation>Tout</translation>
    </message>
    <message>
        <location filename="../../src/control/OscNetworkWindow.cpp" line="198"/>
        <source>Error: %1</source>
        <translation>Erreur : %1</translation>
    </message>
    <message>
        <location filename="../../src/control/OscNetworkWindow.cpp" line="220"/>
        <source>Server active</source>
        <translation>Serveur actif</translation>
    </message>
</context>
<context>
    <name>OscTrack</name>
    <message>
        <location filename="../../src/tracks/OscTrack.cpp" line="25"/>
        <source>OSC Track</source>
        <translation>Piste OSC</translation>
    </message>
</context>
<context>
    <name>OscWindow</name>
    <message>
        <location filename="../../src/control/OscWindow.cpp" line="24"/>
        <source>Form</source>
        <translation>Formulaire</translation>
    </message>
    <message>
        <location filename="../../src/control/OscWindow.cpp" line="25"/>
        <source>osc</source>
        <translation>osc</translation>
    </message>
</context>
<context>
    <name>OutsWindow</name>
    <message>
        <location filename="../../src/tracks/OutsWindow.cpp" line="52"/>
        <source>Out</source>
        <translation>Sortie</translation>
    </message>
    <message>
        <location filename="../../src/tracks/OutsWindow.cpp" line="53"/>
        <location filename="../../src/tracks/OutsWindow.cpp" line="55"/>
        <source>Outs</source>
        <translation>Sorties</translation>
    </message>
    <message>
        <location filename="../../src/tracks/OutsWindow.cpp" line="54"/>
        <source>OutScrool</source>
        <translation>OutScrool</translation>
    </message>
    <message>
        <location filename="../../src/tracks/OutsWindow.cpp" line="112"/>
        <source>out is not defined</source>
        <translation>la sortie n&apos;est pas définie</translation>
    </message>
    <message>
        <location filename="../../src/tracks/OutsWindow.cpp" line="124"/>
        <source>no value defined for send</source>
        <translation>aucune valeur définie pour l&apos;envoi</translation>
    </message>
    <message>
        <location filename="../../src/tracks/OutsWindow.cpp" line="131"/>
        <source>no on defined for send</source>
        <translation>aucun état actif défini pour l&apos;envoi</translation>
    </message>
</context>
<context>
    <name>PlayerVideo</name>
    <message>
        <location filename="../../src/video/PlayerVideo.cpp" line="366"/>
        <source>the file is truncated</source>
        <translation>le fichier est tronqué</translation>
    </message>
    <message>
        <location filename="../../src/video/PlayerVideo.cpp" line="405"/>
        <source>the file did not load</source>
        <translation>le fichier ne s&apos;est pas chargé</translation>
    </message>
    <message>
        <location filename="../../src/video/PlayerVideo.cpp" line="510"/>
        <location filename="../../src/video/PlayerVideo.cpp" line="572"/>
        <source>the file is damaged or not a video</source>
        <translation>le fichier est endommagé ou n&apos;est pas une vidéo</translation>
    </message>
    <message>
        <location filename="../../src/video/PlayerVideo.cpp" line="511"/>
        <location filename="../../src/video/PlayerVideo.cpp" line="570"/>
        <source>the file is missing</source>
        <translation>le fichier est introuvable</translation>
    </message>
    <message>
        <location filename="../../src/video/PlayerVideo.cpp" line="598"/>
        <source>Video &quot;%1&quot; cannot play: %2</source>
        <translation>La vidéo &quot;%1&quot; ne peut pas être lue : %2</translation>
    </message>
    <message>
        <location filename="../../src/video/PlayerVideo.cpp" line="622"/>
        <source>the picture is %1x%2, larger than %3x%3</source>
        <translation>l&apos;image fait %1x%2, plus que %3x%3</translation>
    </message>
</context>
<context>
    <name>PreferenceWindow</name>
    <message>
        <location filename="../../src/windows/PreferenceWindow.cpp" line="596"/>
        <location filename="../../src/windows/Ui_PreferenceWindow.cpp" line="38"/>
        <location filename="../../src/windows/Ui_PreferenceWindow.cpp" line="39"/>
        <source>Preferences</source>
        <translation>Préférences</translation>
    </message>
    <message>
        <location filename="../../src/windows/PreferenceWindow.cpp" line="59"/>
        <location filename="../../src/windows/PreferenceWindow.cpp" line="64"/>
        <location filename="../../src/windows/Ui_PreferenceWindow.cpp" line="40"/>
        <source>Audio</source>
        <translation>Audio</translation>
    </message>
    <message>
        <location filename="../../src/windows/PreferenceWindow.cpp" line="425"/>
        <source>Moteur audio</source>
        <translation>Moteur audio</translation>
    </message>
    <message>
        <location filename="../../src/windows/PreferenceWindow.cpp" line="426"/>
        <source>Driver</source>
        <translation>Pilote</translation>
    </message>
    <message>
        <location filename="../../src/windows/PreferenceWindow.cpp" line="52"/>
        <source>44.1 kHz</source>
        <translation>44.1 kHz</translation>
    </message>
    <message>
        <location filename="../../src/windows/PreferenceWindow.cpp" line="53"/>
        <source>48 kHz</source>
        <translation>48 kHz</translation>
    </message>
    <message>
        <location filename="../../src/windows/PreferenceWindow.cpp" line="54"/>
        <source>96 kHz</source>
        <translation>96 kHz</translation>
    </message>
    <message>
        <location filename="../../src/windows/PreferenceWindow.cpp" line="55"/>
        <source>192 kHz</source>
        <translation>192 kHz</translation>
    </message>
    <message>
        <location filename="../../src/windows/PreferenceWindow.cpp" line="429"/>
        <source>Frequence d&apos;echantillonnage</source>
        <translation>Frequence d&apos;echantillonnage</translation>
    </message>
    <message>
        <location filename="../../src/windows/PreferenceWindow.cpp" line="430"/>
        <source> ms</source>
        <translation> ms</translation>
    </message>
    <message>
        <location filename="../../src/windows/PreferenceWindow.cpp" line="431"/>
        <source>Taille buffer audio</source>
        <translation>Taille buffer audio</translation>
    </message>
    <message>
        <location filename="../../src/windows/PreferenceWindow.cpp" line="57"/>
        <source>Lineaire</source>
        <translation>Lineaire</translation>
    </message>
    <message>
        <location filename="../../src/windows/PreferenceWindow.cpp" line="58"/>
        <source>Puissance constante (-3 dB)</source>
        <translation>Puissance constante (-3 dB)</translation>
    </message>
    <message>
        <location filename="../../src/windows/PreferenceWindow.cpp" line="434"/>
        <source>Loi de pan</source>
        <translation>Loi de pan</translation>
    </message>
    <message>
        <location filename="../../src/windows/PreferenceWindow.cpp" line="438"/>
        <source>Les changements sont enregistres dans les preferences utilisateur et appliques au moteur audio.</source>
        <translation>Les changements sont enregistres dans les preferences utilisateur et appliques au moteur audio.</translation>
    </message>
    <message>
        <location filename="../../src/windows/PreferenceWindow.cpp" line="441"/>
        <source>Courbes de fondu (Fade curves)</source>
        <translation>Courbes de fondu (Fade curves)</translation>
    </message>
    <message>
        <location filename="../../src/windows/PreferenceWindow.cpp" line="61"/>
        <location filename="../../src/windows/Ui_PreferenceWindow.cpp" line="41"/>
        <source>Light</source>
        <translation>Lumiere</translation>
    </message>
    <message>
        <location filename="../../src/windows/PreferenceWindow.cpp" line="60"/>
        <location filename="../../src/windows/PreferenceWindow.cpp" line="65"/>
        <location filename="../../src/windows/Ui_PreferenceWindow.cpp" line="42"/>
        <source>Video</source>
        <translation>Vidéo</translation>
    </message>
    <message>
        <location filename="../../src/windows/PreferenceWindow.cpp" line="62"/>
        <location filename="../../src/windows/PreferenceWindow.cpp" line="66"/>
        <source>Automation</source>
        <translation>Automatisation</translation>
    </message>
    <message>
        <location filename="../../src/windows/PreferenceWindow.cpp" line="447"/>
        <source>Temps par defaut des clips</source>
        <translation>Temps par defaut des clips</translation>
    </message>
    <message>
        <location filename="../../src/windows/PreferenceWindow.cpp" line="64"/>
        <source>Global / default</source>
        <translation>Global / par défaut</translation>
    </message>
    <message>
        <location filename="../../src/windows/PreferenceWindow.cpp" line="65"/>
        <source>Lumiere</source>
        <translation>Lumiere</translation>
    </message>
    <message>
        <location filename="../../src/windows/PreferenceWindow.cpp" line="68"/>
        <source>In</source>
        <translation>In</translation>
    </message>
    <message>
        <location filename="../../src/windows/PreferenceWindow.cpp" line="68"/>
        <source>Out</source>
        <translation>Out</translation>
    </message>
    <message>
        <location filename="../../src/windows/PreferenceWindow.cpp" line="69"/>
        <source>Delay in</source>
        <translation>Délai in</translation>
    </message>
    <message>
        <location filename="../../src/windows/PreferenceWindow.cpp" line="69"/>
        <source>Delay out</source>
        <translation>Délai out</translation>
    </message>
    <message>
        <location filename="../../src/windows/PreferenceWindow.cpp" line="435"/>
        <source> Mo</source>
        <translation> Mo</translation>
    </message>
    <message>
        <location filename="../../src/windows/PreferenceWindow.cpp" line="436"/>
        <source>Cache du son des videos</source>
        <translation>Cache du son des vidéos</translation>
    </message>
    <message>
        <location filename="../../src/windows/PreferenceWindow.cpp" line="451"/>
        <source> s</source>
        <translation> s</translation>
    </message>
    <message>
        <location filename="../../src/windows/PreferenceWindow.cpp" line="455"/>
        <source>Appliquer aux clips existants</source>
        <translation>Appliquer aux clips existants</translation>
    </message>
    <message>
        <location filename="../../src/windows/PreferenceWindow.cpp" line="456"/>
        <source>Les temps sont affiches en secondes dans l&apos;interface, stockes en millisecondes dans les preferences, et utilises uniquement pour les nouveaux clips sauf action explicite.</source>
        <translation>Les temps sont affiches en secondes dans l&apos;interface, stockes en millisecondes dans les preferences, et utilises uniquement pour les nouveaux clips sauf action explicite.</translation>
    </message>
    <message>
        <location filename="../../src/windows/PreferenceWindow.cpp" line="459"/>
        <source>Fade</source>
        <translation>Fondu</translation>
    </message>
    <message>
        <location filename="../../src/windows/PreferenceWindow.cpp" line="462"/>
        <source>Molette de la souris</source>
        <translation>Molette de la souris</translation>
    </message>
    <message>
        <location filename="../../src/windows/PreferenceWindow.cpp" line="463"/>
        <source>Protéger les réglages à la molette</source>
        <translation>Protéger les réglages à la molette</translation>
    </message>
    <message>
        <location filename="../../src/windows/PreferenceWindow.cpp" line="464"/>
        <source>Molette seule : aucune modification
Shift + molette : réglage lent et précis
Ctrl + molette : réglage normal
Ctrl + Shift + molette : réglage accéléré

Le défilement des listes, tableaux et zones de navigation reste possible.</source>
        <translation>Molette seule : aucune modification
Shift + molette : réglage lent et précis
Ctrl + molette : réglage normal
Ctrl + Shift + molette : réglage accéléré

Le défilement des listes, tableaux et zones de navigation reste possible.</translation>
    </message>
    <message>
        <location filename="../../src/windows/PreferenceWindow.cpp" line="470"/>
        <source>Multiplicateur appliqué en mode lent (Shift)</source>
        <translation>Multiplicateur appliqué en mode lent (Shift)</translation>
    </message>
    <message>
        <location filename="../../src/windows/PreferenceWindow.cpp" line="471"/>
        <source>Multiplicateur lent</source>
        <translation>Multiplicateur lent</translation>
    </message>
    <message>
        <location filename="../../src/windows/PreferenceWindow.cpp" line="472"/>
        <source>Multiplicateur appliqué en mode rapide (Ctrl+Shift)</source>
        <translation>Multiplicateur appliqué en mode rapide (Ctrl+Shift)</translation>
    </message>
    <message>
        <location filename="../../src/windows/PreferenceWindow.cpp" line="473"/>
        <source>Multiplicateur rapide</source>
        <translation>Multiplicateur rapide</translation>
    </message>
    <message>
        <location filename="../../src/windows/PreferenceWindow.cpp" line="474"/>
        <source>Interface</source>
        <translation>Interface</translation>
    </message>
    <message>
        <location filename="../../src/windows/PreferenceWindow.cpp" line="599"/>
        <source>Aucune grille de cues n&apos;est disponible pour appliquer les temps par defaut.</source>
        <translation>Aucune grille de cues n&apos;est disponible pour appliquer les temps par defaut.</translation>
    </message>
    <message>
        <location filename="../../src/windows/PreferenceWindow.cpp" line="618"/>
        <source>%1 clip(s) mis a jour avec les temps par defaut courants.</source>
        <translation>%1 clip(s) mis a jour avec les temps par defaut courants.</translation>
    </message>
</context>
<context>
    <name>PresetPool</name>
    <message>
        <location filename="../../src/lightwindows/palettes/Ui_PresetPool.cpp" line="43"/>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/palettes/Ui_PresetPool.cpp" line="44"/>
        <source>All</source>
        <translation>Tout</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/palettes/Ui_PresetPool.cpp" line="45"/>
        <source>Dimmer</source>
        <translation>Dimmer</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/palettes/Ui_PresetPool.cpp" line="46"/>
        <source>Position</source>
        <translation>Position</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/palettes/Ui_PresetPool.cpp" line="47"/>
        <source>Color</source>
        <translation>Couleur</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/palettes/Ui_PresetPool.cpp" line="48"/>
        <source>Beam</source>
        <translation>Faisceau</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/palettes/Ui_PresetPool.cpp" line="49"/>
        <source>Focus</source>
        <translation>Focus</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/palettes/Ui_PresetPool.cpp" line="50"/>
        <source>Control</source>
        <translation>Contrôle</translation>
    </message>
</context>
<context>
    <name>PresetPoolList</name>
    <message>
        <location filename="../../src/lightwindows/palettes/Ui_PresetPoolList.cpp" line="30"/>
        <source>Form</source>
        <translation>Form</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <location filename="../../src/core/OrvDockWidget.cpp" line="14"/>
        <source>Error: load %1</source>
        <translation>Erreur : chargement de %1</translation>
    </message>
    <message>
        <location filename="../../src/core/OrvDockWidget.cpp" line="14"/>
        <source>is not defined.</source>
        <translation>n&apos;est pas défini.</translation>
    </message>
    <message>
        <location filename="../../src/core/Utility.cpp" line="95"/>
        <source>All files</source>
        <translation>Tous les fichiers</translation>
    </message>
    <message>
        <location filename="../../src/core/Utility.cpp" line="120"/>
        <source>Stop</source>
        <translation>Stop</translation>
    </message>
    <message>
        <location filename="../../src/automation/AutomationCatalogue.cpp" line="87"/>
        <location filename="../../src/automation/AutomationCatalogue.cpp" line="337"/>
        <source>Intensity</source>
        <translation>Intensité</translation>
    </message>
    <message>
        <location filename="../../src/automation/AutomationCatalogue.cpp" line="87"/>
        <location filename="../../src/automation/AutomationCatalogue.cpp" line="332"/>
        <location filename="../../src/automation/AutomationEditorWidget.cpp" line="54"/>
        <source>Volume</source>
        <translation>Volume</translation>
    </message>
    <message>
        <location filename="../../src/automation/AutomationCatalogue.cpp" line="87"/>
        <location filename="../../src/automation/AutomationCatalogue.cpp" line="161"/>
        <location filename="../../src/automation/AutomationCatalogue.cpp" line="164"/>
        <location filename="../../src/automation/AutomationCatalogue.cpp" line="167"/>
        <location filename="../../src/automation/AutomationCatalogue.cpp" line="305"/>
        <source>Main</source>
        <translation>Principal</translation>
    </message>
    <message>
        <location filename="../../src/automation/AutomationCatalogue.cpp" line="125"/>
        <location filename="../../src/automation/AutomationCatalogue.cpp" line="128"/>
        <source>Pan</source>
        <translation>Pan</translation>
    </message>
    <message>
        <location filename="../../src/automation/AutomationCatalogue.cpp" line="125"/>
        <source>Left</source>
        <translation>Gauche</translation>
    </message>
    <message>
        <location filename="../../src/automation/AutomationCatalogue.cpp" line="128"/>
        <source>Right</source>
        <translation>Droite</translation>
    </message>
    <message>
        <location filename="../../src/automation/AutomationCatalogue.cpp" line="138"/>
        <source>Send</source>
        <translation>Envoi</translation>
    </message>
    <message>
        <location filename="../../src/automation/AutomationCatalogue.cpp" line="151"/>
        <source>HpOut</source>
        <translation>Sortie casque</translation>
    </message>
    <message>
        <location filename="../../src/automation/AutomationCatalogue.cpp" line="161"/>
        <location filename="../../src/automation/AutomationCatalogue.cpp" line="362"/>
        <location filename="../../src/automation/AutomationCatalogue.cpp" line="366"/>
        <source>On</source>
        <translation>On</translation>
    </message>
    <message>
        <location filename="../../src/automation/AutomationCatalogue.cpp" line="164"/>
        <source>Solo</source>
        <translation>Solo</translation>
    </message>
    <message>
        <location filename="../../src/automation/AutomationCatalogue.cpp" line="167"/>
        <source>Rec</source>
        <translation>Enr.</translation>
    </message>
    <message>
        <location filename="../../src/automation/AutomationCatalogue.cpp" line="183"/>
        <location filename="../../src/automation/AutomationCatalogue.cpp" line="190"/>
        <source>Surround</source>
        <translation>Surround</translation>
    </message>
    <message>
        <location filename="../../src/automation/AutomationCatalogue.cpp" line="240"/>
        <source>Insert</source>
        <translation>Insert</translation>
    </message>
    <message>
        <location filename="../../src/automation/AutomationCatalogue.cpp" line="250"/>
        <source>Bypass</source>
        <translation>Bypass</translation>
    </message>
    <message>
        <location filename="../../src/automation/AutomationCatalogue.cpp" line="257"/>
        <source>Active</source>
        <translation>Actif</translation>
    </message>
    <message>
        <location filename="../../src/automation/AutomationCatalogue.cpp" line="305"/>
        <source>Alpha</source>
        <translation>Alpha</translation>
    </message>
    <message>
        <location filename="../../src/automation/AutomationCatalogue.cpp" line="317"/>
        <location filename="../../src/automation/AutomationCatalogue.cpp" line="380"/>
        <location filename="../../src/automation/AutomationRegistry.cpp" line="368"/>
        <source>Global</source>
        <translation>Global</translation>
    </message>
    <message>
        <location filename="../../src/automation/AutomationCatalogue.cpp" line="332"/>
        <location filename="../../src/automation/AutomationCatalogue.cpp" line="362"/>
        <location filename="../../src/automation/AutomationRegistry.cpp" line="367"/>
        <location filename="../../src/core/Utility.cpp" line="121"/>
        <location filename="../../src/core/Utility.cpp" line="161"/>
        <source>Audio</source>
        <translation>Audio</translation>
    </message>
    <message>
        <location filename="../../src/automation/AutomationCatalogue.cpp" line="337"/>
        <location filename="../../src/automation/AutomationCatalogue.cpp" line="366"/>
        <location filename="../../src/core/Utility.cpp" line="122"/>
        <source>Light</source>
        <translation>Lumière</translation>
    </message>
    <message>
        <location filename="../../src/automation/AutomationCatalogue.cpp" line="342"/>
        <location filename="../../src/automation/AutomationCatalogue.cpp" line="350"/>
        <source>CrossFade</source>
        <translation>Fondu enchaîné</translation>
    </message>
    <message>
        <location filename="../../src/automation/AutomationCatalogue.cpp" line="342"/>
        <source>In</source>
        <translation>In</translation>
    </message>
    <message>
        <location filename="../../src/automation/AutomationCatalogue.cpp" line="350"/>
        <source>Out</source>
        <translation>Out</translation>
    </message>
    <message>
        <location filename="../../src/automation/AutomationCatalogue.cpp" line="370"/>
        <source>Routing</source>
        <translation>Routage</translation>
    </message>
    <message>
        <location filename="../../src/automation/AutomationCatalogue.cpp" line="370"/>
        <source>CrossLink</source>
        <translation>CrossLink</translation>
    </message>
    <message>
        <location filename="../../src/automation/AutomationCatalogue.cpp" line="381"/>
        <source>Transport</source>
        <translation>Transport</translation>
    </message>
    <message>
        <location filename="../../src/automation/AutomationCatalogue.cpp" line="383"/>
        <source>Button</source>
        <translation>Bouton</translation>
    </message>
    <message>
        <location filename="../../src/core/Utility.cpp" line="123"/>
        <location filename="../../src/core/Utility.cpp" line="167"/>
        <source>Midi</source>
        <translation>Midi</translation>
    </message>
    <message>
        <location filename="../../src/automation/AutomationCatalogue.cpp" line="318"/>
        <location filename="../../src/automation/AutomationRegistry.cpp" line="387"/>
        <location filename="../../src/core/Utility.cpp" line="124"/>
        <source>Master</source>
        <translation>Master</translation>
    </message>
    <message>
        <location filename="../../src/core/Utility.cpp" line="125"/>
        <source>Automation</source>
        <translation>Automatisation</translation>
    </message>
    <message>
        <location filename="../../src/core/Utility.cpp" line="126"/>
        <source>Lightfx</source>
        <translation>Effet lumière</translation>
    </message>
    <message>
        <location filename="../../src/core/Utility.cpp" line="127"/>
        <location filename="../../src/core/Utility.cpp" line="163"/>
        <source>Video</source>
        <translation>Vidéo</translation>
    </message>
    <message>
        <location filename="../../src/core/Utility.cpp" line="128"/>
        <source>OSC</source>
        <translation>OSC</translation>
    </message>
    <message>
        <location filename="../../src/core/Utility.cpp" line="129"/>
        <source>Arduino</source>
        <translation>Arduino</translation>
    </message>
    <message>
        <location filename="../../src/core/Utility.cpp" line="130"/>
        <source>Audio Bus</source>
        <translation>Bus audio</translation>
    </message>
    <message>
        <location filename="../../src/core/Utility.cpp" line="131"/>
        <location filename="../../src/core/Utility.cpp" line="169"/>
        <source>Orvalis</source>
        <translation>Orvalis</translation>
    </message>
    <message>
        <location filename="../../src/core/Utility.cpp" line="132"/>
        <location filename="../../src/core/Utility.cpp" line="165"/>
        <source>Image</source>
        <translation>Image</translation>
    </message>
    <message>
        <location filename="../../src/lightwindows/strips/ClipLight.cpp" line="385"/>
        <source>impossible de restaurer le clip lumière</source>
        <translation>impossible de restaurer le clip lumière</translation>
    </message>
    <message>
        <location filename="../../src/light/output/usbdmx/ArduinoFtdi.cpp" line="91"/>
        <location filename="../../src/light/output/usbdmx/ArduinoSerial.cpp" line="81"/>
        <location filename="../../src/light/output/usbdmx/EnttecDMXUSBProRX.cpp" line="68"/>
        <location filename="../../src/light/output/usbdmx/EnttecDMXUSBProRX.cpp" line="74"/>
        <location filename="../../src/lightwindows/preferences/LightPreferencesInterfaceDialog.cpp" line="202"/>
        <source>Input</source>
        <translation>Entrée</translation>
    </message>
    <message>
        <location filename="../../src/light/output/usbdmx/Dmx4All.cpp" line="62"/>
        <location filename="../../src/light/output/usbdmx/EnttecDMXUSBPro.cpp" line="74"/>
        <location filename="../../src/light/output/usbdmx/EnttecDMXUSBProSerial.cpp" line="101"/>
        <location filename="../../src/lightwindows/preferences/LightPreferencesInterfaceDialog.cpp" line="201"/>
        <source>Output</source>
        <translation>Sortie</translation>
    </message>
    <message>
        <location filename="../../src/light/output/usbdmx/EnttecDmxUsbOpen.cpp" line="94"/>
        <location filename="../../src/light/output/usbdmx/EnttecProMessage.cpp" line="112"/>
        <source>Manufacturer</source>
        <translation>Fabricant</translation>
    </message>
    <message>
        <location filename="../../src/light/output/usbdmx/EnttecProMessage.cpp" line="110"/>
        <source>Protocol</source>
        <translation>Protocole</translation>
    </message>
    <message>
        <location filename="../../src/light/output/usbdmx/EnttecProMessage.cpp" line="114"/>
        <source>Serial number</source>
        <translation>Numéro de série</translation>
    </message>
    <message>
        <location filename="../../src/windows/PartialImport.cpp" line="27"/>
        <source>audio tracks</source>
        <translation>pistes audio</translation>
    </message>
    <message>
        <location filename="../../src/windows/PartialImport.cpp" line="29"/>
        <source>video tracks</source>
        <translation>pistes vidéo</translation>
    </message>
    <message>
        <location filename="../../src/windows/PartialImport.cpp" line="31"/>
        <source>light tracks</source>
        <translation>pistes lumière</translation>
    </message>
    <message>
        <location filename="../../src/windows/PartialImport.cpp" line="33"/>
        <source>clips / cues</source>
        <translation>clips / cues</translation>
    </message>
    <message>
        <location filename="../../src/windows/PartialImport.cpp" line="35"/>
        <source>palettes</source>
        <translation>palettes</translation>
    </message>
    <message>
        <location filename="../../src/windows/PartialImport.cpp" line="37"/>
        <source>audio patch</source>
        <translation>patch audio</translation>
    </message>
    <message>
        <location filename="../../src/windows/PartialImport.cpp" line="39"/>
        <source>light patch</source>
        <translation>patch lumière</translation>
    </message>
    <message>
        <location filename="../../src/windows/PartialImport.cpp" line="41"/>
        <source>master scenes</source>
        <translation>scènes master</translation>
    </message>
    <message>
        <location filename="../../src/windows/PartialImport.cpp" line="43"/>
        <source>MIDI mappings</source>
        <translation>affectations MIDI</translation>
    </message>
    <message>
        <location filename="../../src/windows/PartialImport.cpp" line="47"/>
        <source>project preferences</source>
        <translation>préférences du projet</translation>
    </message>
    <message>
        <location filename="../../src/windows/PartialImport.cpp" line="49"/>
        <source>routing / matrices</source>
        <translation>routage / matrices</translation>
    </message>
    <message>
        <location filename="../../src/automation/AutomationRegistry.cpp" line="361"/>
        <source>Vidéo</source>
        <translation>Vidéo</translation>
    </message>
    <message>
        <location filename="../../src/automation/AutomationRegistry.cpp" line="363"/>
        <source>Lumière FX</source>
        <translation>Lumière FX</translation>
    </message>
    <message>
        <location filename="../../src/automation/AutomationRegistry.cpp" line="365"/>
        <source>Lumière</source>
        <translation>Lumière</translation>
    </message>
    <message>
        <location filename="../../src/automation/AutomationRegistry.cpp" line="395"/>
        <source>Piste</source>
        <translation>Piste</translation>
    </message>
</context>
<context>
    <name>SafeWrite</name>
    <message>
        <location filename="../../src/base/SafeWrite.cpp" line="13"/>
        <source>the file was not written whole</source>
        <translation>le fichier n&apos;a pas été écrit en entier</translation>
    </message>
    <message>
        <location filename="../../src/base/SafeWrite.cpp" line="14"/>
        <source>%1 is a symbolic link: nothing is written through it.</source>
        <translation>%1 est un lien symbolique : rien n&apos;est écrit à travers lui.</translation>
    </message>
    <message>
        <location filename="../../src/base/SafeWrite.cpp" line="15"/>
        <source>%1 lies outside %2: nothing is written there.</source>
        <translation>%1 est hors de %2 : rien n&apos;y est écrit.</translation>
    </message>
    <message>
        <location filename="../../src/base/SafeWrite.cpp" line="16"/>
        <source>The folder %1 could not be made.</source>
        <translation>Le dossier %1 n&apos;a pas pu être créé.</translation>
    </message>
    <message>
        <location filename="../../src/base/SafeWrite.cpp" line="17"/>
        <source>%1 already exists.</source>
        <translation>%1 existe déjà.</translation>
    </message>
    <message>
        <location filename="../../src/base/SafeWrite.cpp" line="18"/>
        <source>The write was cancelled.</source>
        <translation>L&apos;écriture a été annulée.</translation>
    </message>
</context>
<context>
    <name>SectionKeys</name>
    <message>
        <location filename="../../src/base/SectionKeys.cpp" line="133"/>
        <source>%1: unknown key, not read</source>
        <translation>%1 : clé inconnue, non lue</translation>
    </message>
    <message>
        <location filename="../../src/base/SectionKeys.cpp" line="138"/>
        <source>%1: missing</source>
        <translation>%1 : absent</translation>
    </message>
    <message>
        <location filename="../../src/base/SectionKeys.cpp" line="145"/>
        <source>%1: not an object, not read</source>
        <translation>%1 : n&apos;est pas un objet, non lu</translation>
    </message>
    <message>
        <location filename="../../src/base/SectionKeys.cpp" line="147"/>
        <source>%1: not a list, not read</source>
        <translation>%1 : n&apos;est pas une liste, non lu</translation>
    </message>
    <message>
        <location filename="../../src/base/SectionKeys.cpp" line="149"/>
        <source>%1: not a text, not read</source>
        <translation>%1 : n&apos;est pas un texte, non lu</translation>
    </message>
    <message>
        <location filename="../../src/base/SectionKeys.cpp" line="151"/>
        <source>%1: not a number, not read</source>
        <translation>%1 : n&apos;est pas un nombre, non lu</translation>
    </message>
    <message>
        <location filename="../../src/base/SectionKeys.cpp" line="153"/>
        <source>%1: not true or false, not read</source>
        <translation>%1 : n&apos;est ni vrai ni faux, non lu</translation>
    </message>
</context>
<context>
    <name>SendsWindow</name>
    <message>
        <location filename="../../src/tracks/SendsWindow.cpp" line="50"/>
        <source>Sends</source>
        <translation>Envois</translation>
    </message>
</context>
<context>
    <name>Shortcuts</name>
    <message>
        <location filename="../../src/windows/Shortcuts.cpp" line="114"/>
        <source>General</source>
        <translation>Général</translation>
    </message>
    <message>
        <location filename="../../src/windows/Shortcuts.cpp" line="213"/>
        <location filename="../../src/windows/Shortcuts.cpp" line="214"/>
        <source>Disabled</source>
        <translation>Désactivé</translation>
    </message>
    <message>
        <location filename="../../src/windows/Shortcuts.cpp" line="216"/>
        <source>%1 [Conflict]</source>
        <translation>%1 [Conflit]</translation>
    </message>
    <message>
        <location filename="../../src/windows/Shortcuts.cpp" line="217"/>
        <source>Shortcut conflict detected. Reassign one of the actions using %1.</source>
        <translation>Conflit de raccourci détecté. Réaffectez l&apos;une des actions qui utilisent %1.</translation>
    </message>
    <message>
        <location filename="../../src/windows/Shortcuts.cpp" line="249"/>
        <source>[press new shortcut]</source>
        <translation>[appuyez sur le nouveau raccourci]</translation>
    </message>
    <message>
        <location filename="../../src/windows/Shortcuts.cpp" line="392"/>
        <source>Importer les raccourcis</source>
        <translation>Importer les raccourcis</translation>
    </message>
    <message>
        <location filename="../../src/windows/Shortcuts.cpp" line="393"/>
        <location filename="../../src/windows/Shortcuts.cpp" line="419"/>
        <source>Fichiers JSON (*.json)</source>
        <translation>Fichiers JSON (*.json)</translation>
    </message>
    <message>
        <location filename="../../src/windows/Shortcuts.cpp" line="396"/>
        <source>Import des raccourcis</source>
        <translation>Import des raccourcis</translation>
    </message>
    <message>
        <location filename="../../src/windows/Shortcuts.cpp" line="399"/>
        <source>Impossible d&apos;ouvrir le fichier %1.</source>
        <translation>Impossible d&apos;ouvrir le fichier %1.</translation>
    </message>
    <message>
        <location filename="../../src/windows/Shortcuts.cpp" line="408"/>
        <source>Fichier JSON invalide: %1</source>
        <translation>Fichier JSON invalide: %1</translation>
    </message>
    <message>
        <location filename="../../src/windows/Shortcuts.cpp" line="418"/>
        <source>Exporter les raccourcis</source>
        <translation>Exporter les raccourcis</translation>
    </message>
    <message>
        <location filename="../../src/windows/Shortcuts.cpp" line="422"/>
        <source>Export des raccourcis</source>
        <translation>Export des raccourcis</translation>
    </message>
    <message>
        <location filename="../../src/windows/Shortcuts.cpp" line="438"/>
        <source>Impossible d&apos;écrire le fichier %1.</source>
        <translation>Impossible d&apos;écrire le fichier %1.</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_Shortcuts.cpp" line="62"/>
        <source>Shortcuts</source>
        <translation>Raccourcis</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_Shortcuts.cpp" line="63"/>
        <source>Search shortcuts...</source>
        <translation>Rechercher des raccourcis...</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_Shortcuts.cpp" line="66"/>
        <source>Action</source>
        <translation>Action</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_Shortcuts.cpp" line="65"/>
        <source>Shortcut</source>
        <translation>Raccourci</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_Shortcuts.cpp" line="67"/>
        <source>Import</source>
        <translation>Importer</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_Shortcuts.cpp" line="68"/>
        <source>Export</source>
        <translation>Exporter</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_Shortcuts.cpp" line="69"/>
        <source>Disable Selected</source>
        <translation>Désactiver la sélection</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_Shortcuts.cpp" line="70"/>
        <source>Reset All to Defaults</source>
        <translation>Tout réinitialiser par défaut</translation>
    </message>
</context>
<context>
    <name>Slider</name>
    <message>
        <location filename="../../src/core/controls/Slider.cpp" line="200"/>
        <location filename="../../src/core/controls/Slider.cpp" line="448"/>
        <source>%</source>
        <translation>%</translation>
    </message>
    <message>
        <location filename="../../src/core/controls/Slider.cpp" line="201"/>
        <source>Switch between the value and % display</source>
        <translation>Basculer entre l&apos;affichage en valeur et en %</translation>
    </message>
    <message>
        <location filename="../../src/core/controls/Slider.cpp" line="452"/>
        <source>dB</source>
        <translation>dB</translation>
    </message>
</context>
<context>
    <name>SurroundPanWindows</name>
    <message>
        <location filename="../../src/audio/windows/SurroundPanWindows.cpp" line="104"/>
        <location filename="../../src/audio/windows/SurroundPanWindows.cpp" line="323"/>
        <location filename="../../src/audio/windows/SurroundPanWindows.cpp" line="491"/>
        <source>Track name</source>
        <translation>Nom de la piste</translation>
    </message>
    <message>
        <location filename="../../src/audio/windows/SurroundPanWindows.cpp" line="305"/>
        <source>Inputs %1</source>
        <translation>Entrées %1</translation>
    </message>
    <message>
        <location filename="../../src/audio/windows/SurroundPanWindows.cpp" line="317"/>
        <source>Outputs %1</source>
        <translation>Sorties %1</translation>
    </message>
    <message>
        <location filename="../../src/audio/windows/SurroundPanWindows.cpp" line="488"/>
        <source>Surround Pan</source>
        <translation>Panoramique surround</translation>
    </message>
    <message>
        <location filename="../../src/audio/windows/SurroundPanWindows.cpp" line="489"/>
        <source>Move Speakers</source>
        <translation>Déplacer les enceintes</translation>
    </message>
    <message>
        <location filename="../../src/audio/windows/SurroundPanWindows.cpp" line="492"/>
        <source>Input link</source>
        <translation>Lien d&apos;entrée</translation>
    </message>
    <message>
        <location filename="../../src/audio/windows/SurroundPanWindows.cpp" line="496"/>
        <source>Custom</source>
        <translation>Personnalisé</translation>
    </message>
    <message>
        <location filename="../../src/audio/windows/SurroundPanWindows.cpp" line="496"/>
        <source>2in/2out</source>
        <translation>2in/2out</translation>
    </message>
    <message>
        <location filename="../../src/audio/windows/SurroundPanWindows.cpp" line="496"/>
        <source>2in/4out</source>
        <translation>2in/4out</translation>
    </message>
    <message>
        <location filename="../../src/audio/windows/SurroundPanWindows.cpp" line="497"/>
        <source>2in/5out</source>
        <translation>2in/5out</translation>
    </message>
    <message>
        <location filename="../../src/audio/windows/SurroundPanWindows.cpp" line="497"/>
        <source>2in/8out</source>
        <translation>2in/8out</translation>
    </message>
    <message>
        <location filename="../../src/audio/windows/SurroundPanWindows.cpp" line="497"/>
        <source>2in/8outrounded</source>
        <translation>2in/8outrounded</translation>
    </message>
    <message>
        <location filename="../../src/audio/windows/SurroundPanWindows.cpp" line="503"/>
        <source>%1: Area</source>
        <translation>%1 : Zone</translation>
    </message>
    <message>
        <location filename="../../src/audio/windows/SurroundPanWindows.cpp" line="504"/>
        <source>%1 X:</source>
        <translation>%1 X :</translation>
    </message>
    <message>
        <location filename="../../src/audio/windows/SurroundPanWindows.cpp" line="505"/>
        <source>%1 Y:</source>
        <translation>%1 Y :</translation>
    </message>
</context>
<context>
    <name>SurroundWindow</name>
    <message>
        <location filename="../../src/tracks/SurroundWindow.cpp" line="36"/>
        <source>Surround</source>
        <translation>Surround</translation>
    </message>
    <message>
        <location filename="../../src/tracks/SurroundWindow.cpp" line="37"/>
        <source>InLink</source>
        <translation>InLink</translation>
    </message>
    <message>
        <location filename="../../src/tracks/SurroundWindow.cpp" line="38"/>
        <source>InIink</source>
        <translation>InIink</translation>
    </message>
</context>
<context>
    <name>TableMaster</name>
    <message>
        <location filename="../../src/cues/TableMaster.cpp" line="57"/>
        <source>Error to load</source>
        <translation>Erreur de chargement</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableMaster.cpp" line="57"/>
        <source>row</source>
        <translation>ligne</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableMaster.cpp" line="57"/>
        <source>at</source>
        <translation>à</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableMaster.cpp" line="57"/>
        <source>is out of range</source>
        <translation>est hors limites</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableMaster.cpp" line="154"/>
        <source>Scene</source>
        <translation>Scène</translation>
    </message>
</context>
<context>
    <name>TableauCue</name>
    <message>
        <location filename="../../src/cues/TableauCue.cpp" line="1069"/>
        <source>Add Scene</source>
        <translation>Ajouter une scène</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCue.cpp" line="1071"/>
        <source>Add a Scene </source>
        <translation>Ajouter une scène </translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCue.cpp" line="1081"/>
        <source>Delete Scene</source>
        <translation>Supprimer la scène</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCue.cpp" line="1099"/>
        <source>Move a Scene</source>
        <translation>Déplacer une scène</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCue.cpp" line="1106"/>
        <source>Resize a Scene</source>
        <translation>Redimensionner une scène</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCue.cpp" line="1117"/>
        <source>Add a Track </source>
        <translation>Ajouter une piste </translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCue.cpp" line="1192"/>
        <source>Delete a Track </source>
        <translation>Supprimer une piste </translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCue.cpp" line="1260"/>
        <source>Move a Track </source>
        <translation>Déplacer une piste </translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCue.cpp" line="1267"/>
        <source>Resize a Track</source>
        <translation>Redimensionner une piste</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCue.cpp" line="1356"/>
        <source>Track color</source>
        <translation>Couleur de piste</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCue.cpp" line="1477"/>
        <location filename="../../src/cues/TableauCue.cpp" line="1479"/>
        <location filename="../../src/cues/TableauCue.cpp" line="1569"/>
        <location filename="../../src/cues/TableauCue.cpp" line="1571"/>
        <location filename="../../src/cues/TableauCue.cpp" line="1580"/>
        <source>Error to load</source>
        <translation>Erreur de chargement</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCue.cpp" line="1477"/>
        <location filename="../../src/cues/TableauCue.cpp" line="1479"/>
        <location filename="../../src/cues/TableauCue.cpp" line="1510"/>
        <location filename="../../src/cues/TableauCue.cpp" line="1580"/>
        <source>row</source>
        <translation>ligne</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCue.cpp" line="1477"/>
        <location filename="../../src/cues/TableauCue.cpp" line="1542"/>
        <source>No infos.</source>
        <translation>Pas d&apos;informations.</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCue.cpp" line="1479"/>
        <location filename="../../src/cues/TableauCue.cpp" line="1510"/>
        <location filename="../../src/cues/TableauCue.cpp" line="1548"/>
        <location filename="../../src/cues/TableauCue.cpp" line="1580"/>
        <source>at</source>
        <translation>à</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCue.cpp" line="1479"/>
        <location filename="../../src/cues/TableauCue.cpp" line="1510"/>
        <location filename="../../src/cues/TableauCue.cpp" line="1549"/>
        <location filename="../../src/cues/TableauCue.cpp" line="1580"/>
        <source>is out of range</source>
        <translation>est hors limites</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCue.cpp" line="1510"/>
        <location filename="../../src/cues/TableauCue.cpp" line="1542"/>
        <location filename="../../src/cues/TableauCue.cpp" line="1548"/>
        <source>Error to move</source>
        <translation>Erreur de déplacement</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCue.cpp" line="1520"/>
        <location filename="../../src/cues/TableauCue.cpp" line="1525"/>
        <location filename="../../src/cues/TableauCue.cpp" line="1530"/>
        <source>Error to create track</source>
        <translation>Erreur de création de piste</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCue.cpp" line="1520"/>
        <source>No type.</source>
        <translation>Pas de type.</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCue.cpp" line="1525"/>
        <source>Invalid track.</source>
        <translation>Piste invalide.</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCue.cpp" line="1530"/>
        <source>No track.</source>
        <translation>Pas de piste.</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCue.cpp" line="1542"/>
        <location filename="../../src/cues/TableauCue.cpp" line="1548"/>
        <source>column</source>
        <translation>colonne</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCue.cpp" line="1569"/>
        <location filename="../../src/cues/TableauCue.cpp" line="1571"/>
        <source>is not defined</source>
        <translation>n&apos;est pas défini</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCue.cpp" line="1652"/>
        <source>Warning</source>
        <translation>Attention</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCue.cpp" line="1653"/>
        <source>You have reached the maximum number of tracks. Columns not loaded (%1): %2</source>
        <translation>Vous avez atteint le nombre maximum de pistes. Colonnes non chargées (%1) : %2</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCueDragDrop.cpp" line="312"/>
        <source>Drag and Drop</source>
        <translation>Glisser-déposer</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCueMedia.cpp" line="78"/>
        <source>Relink and save</source>
        <translation>Relier et sauvegarder</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCueMedia.cpp" line="78"/>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCueMedia.cpp" line="108"/>
        <source>Relink File</source>
        <translation>Relier le fichier</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCueOsc.cpp" line="72"/>
        <source>Table Row Count</source>
        <translation>Nombre de lignes de la table</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCueOsc.cpp" line="72"/>
        <source>Number of cue rows</source>
        <translation>Nombre de lignes de cues</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCueOsc.cpp" line="74"/>
        <source>Table Column Count</source>
        <translation>Nombre de colonnes de la table</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCueOsc.cpp" line="74"/>
        <source>Number of track columns</source>
        <translation>Nombre de colonnes de pistes</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCueOsc.cpp" line="76"/>
        <source>Table Active Row</source>
        <translation>Ligne active de la table</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCueOsc.cpp" line="76"/>
        <source>Current active cue row</source>
        <translation>Ligne de cue active</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCueOsc.cpp" line="78"/>
        <source>Table Current Row</source>
        <translation>Ligne courante de la table</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCueOsc.cpp" line="78"/>
        <source>Current selected table row</source>
        <translation>Ligne sélectionnée de la table</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCueOsc.cpp" line="80"/>
        <source>Table Current Column</source>
        <translation>Colonne courante de la table</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCueOsc.cpp" line="80"/>
        <source>Current selected table column</source>
        <translation>Colonne sélectionnée de la table</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCueOsc.cpp" line="109"/>
        <source>Play row %1 column %2</source>
        <translation>Lecture ligne %1 colonne %2</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCueOsc.cpp" line="109"/>
        <source>Play table cell</source>
        <translation>Lire la cellule</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCueOsc.cpp" line="118"/>
        <source>Stop row %1 column %2</source>
        <translation>Stop ligne %1 colonne %2</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCueOsc.cpp" line="118"/>
        <source>Stop table cell</source>
        <translation>Arrêter la cellule</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCueOsc.cpp" line="126"/>
        <source>Pause row %1 column %2</source>
        <translation>Pause ligne %1 colonne %2</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCueOsc.cpp" line="126"/>
        <source>Pause track hosting the table cell</source>
        <translation>Mettre en pause la piste de la cellule</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCueOsc.cpp" line="142"/>
        <source>Status row %1 column %2</source>
        <translation>État ligne %1 colonne %2</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCueOsc.cpp" line="142"/>
        <source>Cell status</source>
        <translation>État de la cellule</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCueOsc.cpp" line="154"/>
        <source>Fade in row %1 column %2</source>
        <translation>Fondu entrant ligne %1 colonne %2</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCueOsc.cpp" line="154"/>
        <source>Clip fade in time</source>
        <translation>Durée du fondu entrant du clip</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCueOsc.cpp" line="156"/>
        <source>Fade out row %1 column %2</source>
        <translation>Fondu sortant ligne %1 colonne %2</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCueOsc.cpp" line="156"/>
        <source>Clip fade out time</source>
        <translation>Durée du fondu sortant du clip</translation>
    </message>
</context>
<context>
    <name>TimeWindows</name>
    <message>
        <location filename="../../src/windows/Ui_TimeWindows.cpp" line="66"/>
        <source>Dialog</source>
        <translation>Dialogue</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_TimeWindows.cpp" line="67"/>
        <source>mm&quot;ss&quot;z</source>
        <translation>mm&quot;ss&quot;z</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_TimeWindows.cpp" line="68"/>
        <source>In</source>
        <translation>In</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_TimeWindows.cpp" line="69"/>
        <source>Out</source>
        <translation>Out</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_TimeWindows.cpp" line="70"/>
        <source>DIn</source>
        <translation>DIn</translation>
    </message>
    <message>
        <location filename="../../src/windows/Ui_TimeWindows.cpp" line="71"/>
        <source>Dout</source>
        <translation>Dout</translation>
    </message>
</context>
<context>
    <name>Track</name>
    <message>
        <location filename="../../src/tracks/Track.cpp" line="248"/>
        <source>Piste</source>
        <translation>Piste</translation>
    </message>
    <message>
        <location filename="../../src/tracks/Track.cpp" line="253"/>
        <location filename="../../src/tracks/Track.cpp" line="254"/>
        <source>Track</source>
        <translation>Piste</translation>
    </message>
    <message>
        <location filename="../../src/tracks/Track.cpp" line="255"/>
        <source>ON</source>
        <translation>ON</translation>
    </message>
    <message>
        <location filename="../../src/tracks/Track.cpp" line="256"/>
        <source>on</source>
        <translation>on</translation>
    </message>
    <message>
        <location filename="../../src/tracks/Track.cpp" line="257"/>
        <source>Solo</source>
        <translation>Solo</translation>
    </message>
    <message>
        <location filename="../../src/tracks/Track.cpp" line="258"/>
        <source>solo</source>
        <translation>solo</translation>
    </message>
    <message>
        <location filename="../../src/tracks/Track.cpp" line="259"/>
        <source>Rec</source>
        <translation>Enr.</translation>
    </message>
    <message>
        <location filename="../../src/tracks/Track.cpp" line="260"/>
        <source>rec</source>
        <translation>rec</translation>
    </message>
    <message>
        <location filename="../../src/tracks/Track.cpp" line="261"/>
        <source>outPatch</source>
        <translation>outPatch</translation>
    </message>
    <message>
        <location filename="../../src/tracks/Track.cpp" line="262"/>
        <source>Out</source>
        <translation>Sortie</translation>
    </message>
    <message>
        <location filename="../../src/tracks/Track.cpp" line="263"/>
        <source>outButton</source>
        <translation>outButton</translation>
    </message>
    <message>
        <location filename="../../src/tracks/Track.cpp" line="264"/>
        <source>Insert</source>
        <translation>Insert</translation>
    </message>
    <message>
        <location filename="../../src/tracks/Track.cpp" line="265"/>
        <source>insertButton</source>
        <translation>insertButton</translation>
    </message>
    <message>
        <location filename="../../src/tracks/Track.cpp" line="266"/>
        <source>volume</source>
        <translation>volume</translation>
    </message>
    <message>
        <location filename="../../src/tracks/Track.cpp" line="267"/>
        <source>name</source>
        <translation>nom</translation>
    </message>
    <message>
        <location filename="../../src/tracks/Track.cpp" line="556"/>
        <source>on is not defined</source>
        <translation>on n&apos;est pas défini</translation>
    </message>
    <message>
        <location filename="../../src/tracks/Track.cpp" line="561"/>
        <source>solo is not defined</source>
        <translation>solo n&apos;est pas défini</translation>
    </message>
    <message>
        <location filename="../../src/tracks/Track.cpp" line="566"/>
        <source>rec is not defined</source>
        <translation>rec n&apos;est pas défini</translation>
    </message>
    <message>
        <location filename="../../src/tracks/Track.cpp" line="571"/>
        <source>name is not defined</source>
        <translation>le nom n&apos;est pas défini</translation>
    </message>
    <message>
        <location filename="../../src/tracks/Track.cpp" line="576"/>
        <source>volume is not defined</source>
        <translation>le volume n&apos;est pas défini</translation>
    </message>
    <message>
        <location filename="../../src/tracks/Track.cpp" line="581"/>
        <source>the patch is not defined</source>
        <translation>le patch n&apos;est pas défini</translation>
    </message>
    <message>
        <location filename="../../src/tracks/Track.cpp" line="616"/>
        <source>Track %1 Volume</source>
        <translation>Piste %1 volume</translation>
    </message>
    <message>
        <location filename="../../src/tracks/Track.cpp" line="617"/>
        <source>Track volume</source>
        <translation>Volume de piste</translation>
    </message>
    <message>
        <location filename="../../src/tracks/Track.cpp" line="631"/>
        <source>Track %1 Mute</source>
        <translation>Piste %1 muet</translation>
    </message>
    <message>
        <location filename="../../src/tracks/Track.cpp" line="632"/>
        <source>Track mute state</source>
        <translation>État muet de la piste</translation>
    </message>
    <message>
        <location filename="../../src/tracks/Track.cpp" line="642"/>
        <source>Track %1 Solo</source>
        <translation>Piste %1 solo</translation>
    </message>
    <message>
        <location filename="../../src/tracks/Track.cpp" line="643"/>
        <source>Track solo state</source>
        <translation>État solo de la piste</translation>
    </message>
    <message>
        <location filename="../../src/tracks/Track.cpp" line="653"/>
        <source>Track %1 Name</source>
        <translation>Piste %1 nom</translation>
    </message>
    <message>
        <location filename="../../src/tracks/Track.cpp" line="654"/>
        <source>Track name</source>
        <translation>Nom de piste</translation>
    </message>
    <message>
        <location filename="../../src/tracks/Track.cpp" line="658"/>
        <source>Track %1 Type</source>
        <translation>Piste %1 type</translation>
    </message>
    <message>
        <location filename="../../src/tracks/Track.cpp" line="659"/>
        <source>Track type</source>
        <translation>Type de piste</translation>
    </message>
    <message>
        <location filename="../../src/tracks/Track.cpp" line="663"/>
        <source>Track %1 Status</source>
        <translation>Piste %1 état</translation>
    </message>
    <message>
        <location filename="../../src/tracks/Track.cpp" line="664"/>
        <source>Track status</source>
        <translation>État de la piste</translation>
    </message>
</context>
<context>
    <name>UpdateChecker</name>
    <message>
        <location filename="../../src/windows/UpdateChecker.cpp" line="115"/>
        <source>The update address %1 is refused: only https addresses are used.</source>
        <translation>L&apos;adresse de mise à jour %1 est refusée : seules les adresses https sont utilisées.</translation>
    </message>
    <message>
        <location filename="../../src/windows/UpdateChecker.cpp" line="151"/>
        <source>The reply of the update server is larger than 64 KB.</source>
        <translation>La réponse du serveur de mise à jour dépasse 64 Ko.</translation>
    </message>
    <message>
        <location filename="../../src/windows/UpdateChecker.cpp" line="161"/>
        <source>Erreur reseau inconnue.</source>
        <translation>Erreur reseau inconnue.</translation>
    </message>
    <message>
        <location filename="../../src/windows/UpdateChecker.cpp" line="174"/>
        <source>Reponse serveur invalide.</source>
        <translation>Reponse serveur invalide.</translation>
    </message>
    <message>
        <location filename="../../src/windows/UpdateChecker.cpp" line="197"/>
        <source>Réponse serveur invalide : champ latest_version manquant</source>
        <translation>Réponse serveur invalide : champ latest_version manquant</translation>
    </message>
</context>
<context>
    <name>Utility</name>
    <message>
        <location filename="../../src/core/Utility.cpp" line="43"/>
        <source>Error:</source>
        <translation>Erreur :</translation>
    </message>
    <message>
        <location filename="../../src/core/Utility.cpp" line="217"/>
        <location filename="../../src/core/Utility.cpp" line="231"/>
        <source>Failed to open %1
%2</source>
        <translation>Impossible d&apos;ouvrir %1
%2</translation>
    </message>
    <message>
        <location filename="../../src/core/Utility.cpp" line="314"/>
        <source>Failed to save %1
%2</source>
        <translation>Impossible d&apos;enregistrer %1
%2</translation>
    </message>
    <message>
        <location filename="../../src/core/Utility.cpp" line="315"/>
        <source>Error writing to %1
%2</source>
        <translation>Erreur d&apos;écriture dans %1
%2</translation>
    </message>
</context>
<context>
    <name>VideoGLWidget</name>
    <message>
        <location filename="../../src/video/VideoGLWidget.cpp" line="116"/>
        <source>No video frame</source>
        <translation>Aucune image vidéo</translation>
    </message>
</context>
<context>
    <name>VideoInsertParametersWidget</name>
    <message>
        <location filename="../../src/video/VideoInsertParametersWidget.cpp" line="23"/>
        <source>Red gain</source>
        <translation>Gain rouge</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoInsertParametersWidget.cpp" line="24"/>
        <source>Green gain</source>
        <translation>Gain vert</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoInsertParametersWidget.cpp" line="25"/>
        <source>Blue gain</source>
        <translation>Gain bleu</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoInsertParametersWidget.cpp" line="26"/>
        <source>Brightness</source>
        <translation>Luminosité</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoInsertParametersWidget.cpp" line="27"/>
        <source>Contrast</source>
        <translation>Contraste</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoInsertParametersWidget.cpp" line="28"/>
        <source>Saturation</source>
        <translation>Saturation</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoInsertParametersWidget.cpp" line="29"/>
        <source>Gamma</source>
        <translation>Gamma</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoInsertParametersWidget.cpp" line="30"/>
        <source>Hue shift</source>
        <translation>Décalage de teinte</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoInsertParametersWidget.cpp" line="31"/>
        <source>Opacity</source>
        <translation>Opacité</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoInsertParametersWidget.cpp" line="32"/>
        <location filename="../../src/video/VideoInsertParametersWidget.cpp" line="33"/>
        <source>Amount</source>
        <translation>Intensité</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoInsertParametersWidget.cpp" line="63"/>
        <source>Aucun insert</source>
        <translation>Aucun insert</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoInsertParametersWidget.cpp" line="84"/>
        <source>Cet insert n&apos;a pas de parametres.</source>
        <translation>Cet insert n&apos;a pas de parametres.</translation>
    </message>
</context>
<context>
    <name>VideoInsertSlotWidget</name>
    <message>
        <location filename="../../src/video/VideoInsertSlotWidget.cpp" line="15"/>
        <location filename="../../src/video/VideoInsertSlotWidget.cpp" line="62"/>
        <source>Insert video</source>
        <translation>Insert video</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoInsertSlotWidget.cpp" line="20"/>
        <source>B</source>
        <translation>B</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoInsertSlotWidget.cpp" line="27"/>
        <source>E</source>
        <translation>E</translation>
    </message>
</context>
<context>
    <name>VideoInsertWindow</name>
    <message>
        <location filename="../../src/video/VideoInsertWindow.cpp" line="20"/>
        <source>Correction couleur</source>
        <translation>Correction couleur</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoInsertWindow.cpp" line="21"/>
        <source>Luminosite / contraste</source>
        <translation>Luminosite / contraste</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoInsertWindow.cpp" line="22"/>
        <source>Saturation</source>
        <translation>Saturation</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoInsertWindow.cpp" line="23"/>
        <source>Gamma</source>
        <translation>Gamma</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoInsertWindow.cpp" line="24"/>
        <source>Teinte / hue</source>
        <translation>Teinte / hue</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoInsertWindow.cpp" line="25"/>
        <source>Noir et blanc</source>
        <translation>Noir et blanc</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoInsertWindow.cpp" line="26"/>
        <source>Inversion</source>
        <translation>Inversion</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoInsertWindow.cpp" line="27"/>
        <source>Opacite / alpha</source>
        <translation>Opacite / alpha</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoInsertWindow.cpp" line="28"/>
        <source>Flou leger</source>
        <translation>Flou leger</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoInsertWindow.cpp" line="29"/>
        <source>Nettete</source>
        <translation>Nettete</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoInsertWindow.cpp" line="40"/>
        <source>Inserts video</source>
        <translation>Inserts video</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoInsertWindow.cpp" line="54"/>
        <source>Ajouter insert</source>
        <translation>Ajouter insert</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoInsertWindow.cpp" line="81"/>
        <source>Video Inserts - %1</source>
        <translation>Inserts video - %1</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoInsertWindow.cpp" line="82"/>
        <source>Inserts video - %1</source>
        <translation>Inserts video - %1</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoInsertWindow.cpp" line="108"/>
        <source>Aucun rack video assigne.</source>
        <translation>Aucun rack video assigne.</translation>
    </message>
</context>
<context>
    <name>VideoSurfaceRenderer</name>
    <message>
        <location filename="../../src/video/VideoSurfaceRenderer.cpp" line="634"/>
        <source>No surface</source>
        <translation>Aucune surface</translation>
    </message>
</context>
<context>
    <name>VideoSurfaceWindow</name>
    <message>
        <location filename="../../src/video/VideoSurfaceWindow.cpp" line="86"/>
        <source>Unassigned</source>
        <translation>Non assigné</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoSurfaceWindow.cpp" line="87"/>
        <source>Render %1 - %2</source>
        <translation>Rendu %1 - %2</translation>
    </message>
</context>
<context>
    <name>VideoSurfaces</name>
    <message>
        <location filename="../../src/video/VideoSurfaces.cpp" line="277"/>
        <location filename="../../src/video/VideoSurfacesEditing.cpp" line="195"/>
        <source>Surface %1</source>
        <translation>Surface %1</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoSurfaces.cpp" line="283"/>
        <source>Unassigned</source>
        <translation>Non assignée</translation>
    </message>
    <message>
        <location filename="../../src/video/Ui_VideoSurfaces.cpp" line="29"/>
        <source>Form</source>
        <translation>Formulaire</translation>
    </message>
    <message>
        <location filename="../../src/video/Ui_VideoSurfaces.cpp" line="30"/>
        <source>+</source>
        <translation>+</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoSurfacesEditing.cpp" line="318"/>
        <location filename="../../src/video/VideoSurfacesPanel.cpp" line="211"/>
        <location filename="../../src/video/VideoSurfacesPanel.cpp" line="630"/>
        <source>Background Color</source>
        <translation>Couleur de fond</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoSurfacesPanel.cpp" line="185"/>
        <location filename="../../src/video/VideoSurfacesPanel.cpp" line="628"/>
        <source>+ Surface</source>
        <translation>+ Surface</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoSurfacesPanel.cpp" line="214"/>
        <location filename="../../src/video/VideoSurfacesPanel.cpp" line="631"/>
        <source>Reset</source>
        <translation>Réinitialiser</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoSurfacesPanel.cpp" line="215"/>
        <location filename="../../src/video/VideoSurfacesPanel.cpp" line="632"/>
        <source>Curve</source>
        <translation>Courbe</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoSurfacesPanel.cpp" line="217"/>
        <location filename="../../src/video/VideoSurfacesPanel.cpp" line="633"/>
        <source>Reset transform</source>
        <translation>Réinitialiser la transformation</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoSurfacesPanel.cpp" line="218"/>
        <location filename="../../src/video/VideoSurfacesPanel.cpp" line="634"/>
        <source>Move up</source>
        <translation>Monter</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoSurfacesPanel.cpp" line="219"/>
        <location filename="../../src/video/VideoSurfacesPanel.cpp" line="635"/>
        <source>Move down</source>
        <translation>Descendre</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoSurfacesPanel.cpp" line="220"/>
        <location filename="../../src/video/VideoSurfacesPanel.cpp" line="636"/>
        <source>Bring to front</source>
        <translation>Mettre au premier plan</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoSurfacesPanel.cpp" line="221"/>
        <location filename="../../src/video/VideoSurfacesPanel.cpp" line="637"/>
        <source>Send to back</source>
        <translation>Mettre à l&apos;arrière-plan</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoSurfacesPanel.cpp" line="224"/>
        <location filename="../../src/video/VideoSurfacesPanel.cpp" line="638"/>
        <source>+ Render Window</source>
        <translation>+ Fenêtre de rendu</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoSurfacesPanel.cpp" line="229"/>
        <location filename="../../src/video/VideoSurfacesPanel.cpp" line="639"/>
        <source>Show</source>
        <translation>Afficher</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoSurfacesPanel.cpp" line="230"/>
        <location filename="../../src/video/VideoSurfacesPanel.cpp" line="640"/>
        <source>Hide</source>
        <translation>Masquer</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoSurfacesPanel.cpp" line="231"/>
        <location filename="../../src/video/VideoSurfacesPanel.cpp" line="641"/>
        <source>Fullscreen</source>
        <translation>Plein écran</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoSurfacesPanel.cpp" line="232"/>
        <location filename="../../src/video/VideoSurfacesPanel.cpp" line="642"/>
        <source>Warp</source>
        <translation>Déformation</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoSurfacesPanel.cpp" line="233"/>
        <location filename="../../src/video/VideoSurfacesPanel.cpp" line="643"/>
        <source>Dock</source>
        <translation>Ancrer</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoSurfacesPanel.cpp" line="244"/>
        <location filename="../../src/video/VideoSurfacesPanel.cpp" line="645"/>
        <source>Surface Name</source>
        <translation>Nom de la surface</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoSurfacesPanel.cpp" line="245"/>
        <location filename="../../src/video/VideoSurfacesPanel.cpp" line="646"/>
        <source>Render Targets</source>
        <translation>Cibles de rendu</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoSurfacesPanel.cpp" line="246"/>
        <location filename="../../src/video/VideoSurfacesPanel.cpp" line="647"/>
        <source>Size X / Y / Z</source>
        <translation>Taille X / Y / Z</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoSurfacesPanel.cpp" line="247"/>
        <location filename="../../src/video/VideoSurfacesPanel.cpp" line="648"/>
        <source>Translation X / Y / Z</source>
        <translation>Translation X / Y / Z</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoSurfacesPanel.cpp" line="249"/>
        <location filename="../../src/video/VideoSurfacesPanel.cpp" line="649"/>
        <source>Rotation X / Y / Z</source>
        <translation>Rotation X / Y / Z</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoSurfacesPanel.cpp" line="251"/>
        <location filename="../../src/video/VideoSurfacesPanel.cpp" line="650"/>
        <source>Alpha</source>
        <translation>Alpha</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoSurfacesPanel.cpp" line="252"/>
        <location filename="../../src/video/VideoSurfacesPanel.cpp" line="651"/>
        <source>Order / Layer</source>
        <translation>Ordre / Calque</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoSurfacesPanel.cpp" line="254"/>
        <location filename="../../src/video/VideoSurfacesPanel.cpp" line="652"/>
        <source>Background</source>
        <translation>Fond</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoSurfacesPanel.cpp" line="261"/>
        <location filename="../../src/video/VideoSurfacesPanel.cpp" line="653"/>
        <source>Render Name</source>
        <translation>Nom du rendu</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoSurfacesPanel.cpp" line="262"/>
        <location filename="../../src/video/VideoSurfacesPanel.cpp" line="654"/>
        <source>Surfaces</source>
        <translation>Surfaces</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoSurfacesPanel.cpp" line="263"/>
        <location filename="../../src/video/VideoSurfacesPanel.cpp" line="655"/>
        <source>Screen</source>
        <translation>Écran</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoSurfacesPanel.cpp" line="371"/>
        <source> [active]</source>
        <translation> [actif]</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoSurfacesPanel.cpp" line="380"/>
        <source>Delete surface</source>
        <translation>Supprimer la surface</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoSurfacesPanel.cpp" line="414"/>
        <source> [visible]</source>
        <translation> [visible]</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoSurfacesPanel.cpp" line="416"/>
        <source> [fullscreen]</source>
        <translation> [plein écran]</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoSurfacesPanel.cpp" line="418"/>
        <source> [dock]</source>
        <translation> [ancré]</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoSurfacesPanel.cpp" line="426"/>
        <source>Delete render window</source>
        <translation>Supprimer la fenêtre de rendu</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoSurfacesPanel.cpp" line="585"/>
        <source>Primary screen</source>
        <translation>Écran principal</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoSurfacesPanel.cpp" line="607"/>
        <source>%1. %2</source>
        <translation>%1. %2</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoSurfacesOsc.cpp" line="78"/>
        <source>Surface %1 Visible</source>
        <translation>Surface %1 Visible</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoSurfacesOsc.cpp" line="79"/>
        <source>Surface visibility</source>
        <translation>Visibilité de la surface</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoSurfacesOsc.cpp" line="90"/>
        <source>Surface %1 Alpha</source>
        <translation>Surface %1 Alpha</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoSurfacesOsc.cpp" line="90"/>
        <source>Surface alpha</source>
        <translation>Alpha de la surface</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoSurfacesOsc.cpp" line="103"/>
        <source>Surface %1 Corner %2 X</source>
        <translation>Surface %1 Coin %2 X</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoSurfacesOsc.cpp" line="104"/>
        <source>Surface corner X</source>
        <translation>Coin X de la surface</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoSurfacesOsc.cpp" line="105"/>
        <source>Surface %1 Corner %2 Y</source>
        <translation>Surface %1 Coin %2 Y</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoSurfacesOsc.cpp" line="106"/>
        <source>Surface corner Y</source>
        <translation>Coin Y de la surface</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoSurfacesOsc.cpp" line="146"/>
        <source>Surface %1 Corners</source>
        <translation>Surface %1 Coins</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoSurfacesOsc.cpp" line="147"/>
        <source>Surface corner list</source>
        <translation>Liste des coins de la surface</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoSurfacesOsc.cpp" line="194"/>
        <source>Surface %1 Position X</source>
        <translation>Surface %1 Position X</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoSurfacesOsc.cpp" line="195"/>
        <source>Surface translation X</source>
        <translation>Translation X de la surface</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoSurfacesOsc.cpp" line="197"/>
        <source>Surface %1 Position Y</source>
        <translation>Surface %1 Position Y</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoSurfacesOsc.cpp" line="198"/>
        <source>Surface translation Y</source>
        <translation>Translation Y de la surface</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoSurfacesOsc.cpp" line="200"/>
        <source>Surface %1 Scale</source>
        <translation>Surface %1 Échelle</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoSurfacesOsc.cpp" line="201"/>
        <source>Uniform surface scale</source>
        <translation>Échelle uniforme de la surface</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoSurfacesOsc.cpp" line="207"/>
        <source>Surface %1 Rotation</source>
        <translation>Surface %1 Rotation</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoSurfacesOsc.cpp" line="208"/>
        <source>Surface Z rotation</source>
        <translation>Rotation Z de la surface</translation>
    </message>
</context>
<context>
    <name>VideoTrack</name>
    <message>
        <location filename="../../src/video/VideoTrack.cpp" line="46"/>
        <location filename="../../src/video/VideoTrack.cpp" line="285"/>
        <source>Video FX</source>
        <translation>Effets vidéo</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoTrack.cpp" line="60"/>
        <location filename="../../src/video/VideoTrack.cpp" line="287"/>
        <source>Alpha</source>
        <translation>Alpha</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoTrack.cpp" line="68"/>
        <location filename="../../src/video/VideoTrack.cpp" line="289"/>
        <source>Video surfaces</source>
        <translation>Surfaces vidéo</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoTrack.cpp" line="72"/>
        <location filename="../../src/video/VideoTrack.cpp" line="244"/>
        <source>FPS: --</source>
        <translation>IPS : --</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoTrack.cpp" line="246"/>
        <source>FPS: %1</source>
        <translation>IPS : %1</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoTrack.cpp" line="275"/>
        <source>Video Track</source>
        <translation>Piste vidéo</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoTrackJson.cpp" line="142"/>
        <source>Track %1 Alpha</source>
        <translation>Piste %1 alpha</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoTrackJson.cpp" line="142"/>
        <source>Video track alpha</source>
        <translation>Alpha de la piste vidéo</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoTrackJson.cpp" line="155"/>
        <source>Track %1 Visible</source>
        <translation>Piste %1 visible</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoTrackJson.cpp" line="156"/>
        <source>Video track visibility</source>
        <translation>Visibilité de la piste vidéo</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoTrackJson.cpp" line="196"/>
        <source>Track %1 Position X</source>
        <translation>Piste %1 position X</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoTrackJson.cpp" line="196"/>
        <source>Video source translation X</source>
        <translation>Translation X de la source vidéo</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoTrackJson.cpp" line="198"/>
        <source>Track %1 Position Y</source>
        <translation>Piste %1 position Y</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoTrackJson.cpp" line="198"/>
        <source>Video source translation Y</source>
        <translation>Translation Y de la source vidéo</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoTrackJson.cpp" line="200"/>
        <source>Track %1 Scale</source>
        <translation>Piste %1 échelle</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoTrackJson.cpp" line="200"/>
        <source>Uniform video source scale</source>
        <translation>Échelle uniforme de la source vidéo</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoTrackJson.cpp" line="202"/>
        <source>Track %1 Rotation</source>
        <translation>Piste %1 rotation</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoTrackJson.cpp" line="202"/>
        <source>Video source Z rotation</source>
        <translation>Rotation Z de la source vidéo</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoTrackJson.cpp" line="205"/>
        <source>Track %1 FPS</source>
        <translation>Piste %1 IPS</translation>
    </message>
    <message>
        <location filename="../../src/video/VideoTrackJson.cpp" line="206"/>
        <source>Current video FPS</source>
        <translation>IPS vidéo actuelles</translation>
    </message>
</context>
</TS>
