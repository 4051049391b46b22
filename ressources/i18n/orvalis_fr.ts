<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>AllClocks</name>
    <message>
        <location filename="../../src/core/Clocks.cpp" line="80"/>
        <source>Form</source>
        <translation>Formulaire</translation>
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
        <translation>&amp;Quitter</translation>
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
        <translation>Déplacez l&apos;horloge avec le bouton gauche de la souris.
Utilisez le bouton droit pour ouvrir un menu contextuel.</translation>
    </message>
    <message>
        <location filename="../../src/core/AnalogClock.cpp" line="30"/>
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
        <location filename="../../src/audio/windows/AudioPatchWindows.cpp" line="213"/>
        <source>Stéréo par défaut</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../src/audio/windows/AudioPatchWindows.cpp" line="142"/>
        <source>+</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../src/audio/windows/AudioPatchWindows.cpp" line="143"/>
        <source>–</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../src/audio/windows/AudioPatchWindows.cpp" line="145"/>
        <source>Patches :</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../src/audio/windows/AudioPatchWindows.cpp" line="158"/>
        <source>Reset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../src/audio/windows/AudioPatchWindows.cpp" line="160"/>
        <source>Nom :</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../src/audio/windows/AudioPatchWindows.cpp" line="162"/>
        <source>Device :</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../src/audio/windows/AudioPatchWindows.cpp" line="164"/>
        <source>Nombre d&apos;entrées du patch :</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../src/audio/windows/AudioPatchWindows.cpp" line="459"/>
        <source>Par défaut</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AudioTrack</name>
    <message>
        <location filename="../../src/tracks/AudioTrack.cpp" line="88"/>
        <location filename="../../src/tracks/AudioTrack.cpp" line="667"/>
        <source>Insert</source>
        <translation>Insert</translation>
    </message>
    <message>
        <location filename="../../src/tracks/AudioTrack.cpp" line="136"/>
        <location filename="../../src/tracks/AudioTrack.cpp" line="672"/>
        <source>Direct</source>
        <translation>Direct</translation>
    </message>
    <message>
        <location filename="../../src/tracks/AudioTrack.cpp" line="136"/>
        <location filename="../../src/tracks/AudioTrack.cpp" line="673"/>
        <source>Send</source>
        <translation>Envoi</translation>
    </message>
    <message>
        <location filename="../../src/tracks/AudioTrack.cpp" line="136"/>
        <location filename="../../src/tracks/AudioTrack.cpp" line="674"/>
        <source>Surround</source>
        <translation>Surround</translation>
    </message>
    <message>
        <location filename="../../src/tracks/AudioTrack.cpp" line="139"/>
        <location filename="../../src/tracks/AudioTrack.cpp" line="679"/>
        <source>Spat</source>
        <translation>Spat</translation>
    </message>
    <message>
        <location filename="../../src/tracks/AudioTrack.cpp" line="657"/>
        <source>Audio Track</source>
        <translation>Piste audio</translation>
    </message>
    <message>
        <location filename="../../src/tracks/AudioTrack.cpp" line="774"/>
        <source>Track %1 Pan</source>
        <translation>Piste %1 panoramique</translation>
    </message>
    <message>
        <location filename="../../src/tracks/AudioTrack.cpp" line="775"/>
        <source>Average audio pan</source>
        <translation>Panoramique audio moyen</translation>
    </message>
    <message>
        <location filename="../../src/tracks/AudioTrack.cpp" line="789"/>
        <source>Track %1 Pan Left</source>
        <translation>Piste %1 panoramique gauche</translation>
    </message>
    <message>
        <location filename="../../src/tracks/AudioTrack.cpp" line="790"/>
        <source>Left audio pan</source>
        <translation>Panoramique audio gauche</translation>
    </message>
    <message>
        <location filename="../../src/tracks/AudioTrack.cpp" line="800"/>
        <source>Track %1 Pan Right</source>
        <translation>Piste %1 panoramique droit</translation>
    </message>
    <message>
        <location filename="../../src/tracks/AudioTrack.cpp" line="801"/>
        <source>Right audio pan</source>
        <translation>Panoramique audio droit</translation>
    </message>
    <message>
        <location filename="../../src/tracks/AudioTrack.cpp" line="813"/>
        <source>Track %1 Send %2</source>
        <translation>Piste %1 envoi %2</translation>
    </message>
    <message>
        <location filename="../../src/tracks/AudioTrack.cpp" line="814"/>
        <source>Track send level</source>
        <translation>Niveau d&apos;envoi de la piste</translation>
    </message>
    <message>
        <location filename="../../src/tracks/AudioTrack.cpp" line="828"/>
        <source>Track %1 Meter Left</source>
        <translation>Piste %1 vumètre gauche</translation>
    </message>
    <message>
        <location filename="../../src/tracks/AudioTrack.cpp" line="828"/>
        <source>Track %1 Meter Right</source>
        <translation>Piste %1 vumètre droit</translation>
    </message>
    <message>
        <location filename="../../src/tracks/AudioTrack.cpp" line="830"/>
        <source>Left audio meter</source>
        <translation>Vumètre audio gauche</translation>
    </message>
    <message>
        <location filename="../../src/tracks/AudioTrack.cpp" line="830"/>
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
        <location filename="../../src/audio/BassEngine.cpp" line="312"/>
        <source>Vous avez perdu une sortie audio.
Vérifiez vos périphériques audio et la configuration.</source>
        <translation>Vous avez perdu une sortie audio.
Vérifiez vos périphériques audio et la configuration.</translation>
    </message>
    <message>
        <location filename="../../src/audio/BassEngine.cpp" line="318"/>
        <source>Plus aucune sortie audio valide n&apos;est active.
Vérifiez vos périphériques audio et la configuration.</source>
        <translation>Plus aucune sortie audio valide n&apos;est active.
Vérifiez vos périphériques audio et la configuration.</translation>
    </message>
    <message>
        <location filename="../../src/audio/BassEngine.cpp" line="329"/>
        <source>Problème audio Orvalis</source>
        <translation>Problème audio Orvalis</translation>
    </message>
</context>
<context>
    <name>Clip</name>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="118"/>
        <source>Evenement</source>
        <translation>Evenement</translation>
    </message>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="135"/>
        <source>Play</source>
        <translation>Lecture</translation>
    </message>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="136"/>
        <source>Stop</source>
        <translation>Stop</translation>
    </message>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="591"/>
        <source>Clip non lisible</source>
        <translation>Clip non lisible</translation>
    </message>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="593"/>
        <source>Clip JSON is empty</source>
        <translation>Le JSON du clip est vide</translation>
    </message>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="598"/>
        <source> (invalid conversion)</source>
        <translation> (conversion invalide)</translation>
    </message>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="633"/>
        <source>Unable to restore clip id</source>
        <translation>Impossible de restaurer l&apos;identifiant du clip</translation>
    </message>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="639"/>
        <location filename="../../src/cues/Clip.cpp" line="645"/>
        <source>Unable to restore type</source>
        <translation>Impossible de restaurer le type</translation>
    </message>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="648"/>
        <source>Unable to restore row</source>
        <translation>Impossible de restaurer la ligne</translation>
    </message>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="649"/>
        <source>Unable to restore column</source>
        <translation>Impossible de restaurer la colonne</translation>
    </message>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="656"/>
        <source>Unable to restore gain</source>
        <translation>Impossible de restaurer le gain</translation>
    </message>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="659"/>
        <location filename="../../src/cues/Clip.cpp" line="661"/>
        <source>Unable to restore file path</source>
        <translation>Impossible de restaurer le chemin du fichier</translation>
    </message>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="674"/>
        <source>Unable to restore start point</source>
        <translation>Impossible de restaurer le point de départ</translation>
    </message>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="675"/>
        <source>Unable to restore end point</source>
        <translation>Impossible de restaurer le point de fin</translation>
    </message>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="677"/>
        <source>Unable to restore loop start point</source>
        <translation>Impossible de restaurer le début de boucle</translation>
    </message>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="679"/>
        <source>Unable to restore loop end point</source>
        <translation>Impossible de restaurer la fin de boucle</translation>
    </message>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="695"/>
        <source>Unable to restore length</source>
        <translation>Impossible de restaurer la durée</translation>
    </message>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="716"/>
        <location filename="../../src/cues/Clip.cpp" line="718"/>
        <source>Unable to restore loop</source>
        <translation>Impossible de restaurer la boucle</translation>
    </message>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="722"/>
        <source>Unable to restore loop count</source>
        <translation>Impossible de restaurer le nombre de boucles</translation>
    </message>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="725"/>
        <location filename="../../src/cues/Clip.cpp" line="727"/>
        <source>Unable to restore name</source>
        <translation>Impossible de restaurer le nom</translation>
    </message>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="741"/>
        <source>Unable to restore fade in time</source>
        <translation>Impossible de restaurer le temps d&apos;entrée</translation>
    </message>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="742"/>
        <source>Unable to restore fade out time</source>
        <translation>Impossible de restaurer le temps de sortie</translation>
    </message>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="745"/>
        <location filename="../../src/cues/Clip.cpp" line="747"/>
        <location filename="../../src/cues/Clip.cpp" line="749"/>
        <source>Unable to restore fade in delay</source>
        <translation>Impossible de restaurer le délai d&apos;entrée</translation>
    </message>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="751"/>
        <location filename="../../src/cues/Clip.cpp" line="753"/>
        <location filename="../../src/cues/Clip.cpp" line="755"/>
        <source>Unable to restore fade out delay</source>
        <translation>Impossible de restaurer le délai de sortie</translation>
    </message>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="757"/>
        <source>Unable to restore follow time</source>
        <translation>Impossible de restaurer le temps d&apos;enchaînement</translation>
    </message>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="774"/>
        <source>Unable to restore fade in curve</source>
        <translation>Impossible de restaurer la courbe d&apos;entrée</translation>
    </message>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="776"/>
        <source>Unable to restore fade out curve</source>
        <translation>Impossible de restaurer la courbe de sortie</translation>
    </message>
    <message>
        <location filename="../../src/cues/Clip.cpp" line="781"/>
        <source>Unable to restore track id</source>
        <translation>Impossible de restaurer l&apos;identifiant de piste</translation>
    </message>
</context>
<context>
    <name>Clocks</name>
    <message>
        <location filename="../../src/core/Clocks.cpp" line="85"/>
        <source>analog/digital</source>
        <translation>analogique/numérique</translation>
    </message>
    <message>
        <location filename="../../src/core/Clocks.cpp" line="86"/>
        <source>Switch between the analog and digital view</source>
        <translation>Basculer entre l&apos;affichage analogique et numérique</translation>
    </message>
    <message>
        <location filename="../../src/core/Clocks.cpp" line="89"/>
        <source>Change Analog Background</source>
        <translation>Changer le fond de l&apos;horloge analogique</translation>
    </message>
    <message>
        <location filename="../../src/core/Clocks.cpp" line="90"/>
        <location filename="../../src/core/Clocks.cpp" line="94"/>
        <source>Change the image background file</source>
        <translation>Changer le fichier image de fond</translation>
    </message>
    <message>
        <location filename="../../src/core/Clocks.cpp" line="93"/>
        <source>Change Digital Background</source>
        <translation>Changer le fond de l&apos;horloge numérique</translation>
    </message>
    <message>
        <location filename="../../src/core/Clocks.cpp" line="149"/>
        <location filename="../../src/core/Clocks.cpp" line="159"/>
        <source>Open Background</source>
        <translation>Ouvrir un fond</translation>
    </message>
</context>
<context>
    <name>CopyDialog</name>
    <message>
        <location filename="../../src/core/CopyDialog.cpp" line="84"/>
        <source>Copy files</source>
        <translation>Copie des fichiers</translation>
    </message>
    <message>
        <location filename="../../src/core/CopyDialog.cpp" line="100"/>
        <source>Error:</source>
        <translation>Erreur :</translation>
    </message>
    <message>
        <location filename="../../src/core/CopyDialog.cpp" line="100"/>
        <source>An error occurred during transfer. Please run the save again.</source>
        <translation>Une erreur est survenue pendant le transfert. Veuillez relancer la sauvegarde.</translation>
    </message>
</context>
<context>
    <name>DMXUSB</name>
    <message>
        <location filename="../../src/light/usbdmx/DmxUsbPlugin.cpp" line="92"/>
        <source>This plugin provides DMX output support for</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../src/light/usbdmx/DmxUsbPlugin.cpp" line="95"/>
        <source>and compatible devices.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../src/light/usbdmx/DmxUsbPlugin.cpp" line="144"/>
        <source>No output support available.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../src/light/usbdmx/DmxUsbPlugin.cpp" line="146"/>
        <source>Make sure that you have your hardware firmly plugged in. NOTE: FTDI VCP interface is not supported by this plugin.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../src/light/usbdmx/DmxUsbPlugin.cpp" line="152"/>
        <location filename="../../src/light/usbdmx/DmxUsbPlugin.cpp" line="171"/>
        <source>Device is operating correctly.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../src/light/usbdmx/DmxUsbPlugin.cpp" line="167"/>
        <source>No input support available.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DefaultTable</name>
    <message>
        <location filename="../../src/cues/DefaultTable.cpp" line="536"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="561"/>
        <source>Create a clip</source>
        <translation>Créer un clip</translation>
    </message>
    <message>
        <location filename="../../src/cues/DefaultTable.cpp" line="552"/>
        <source>Create Clips Stop</source>
        <translation>Créer des clips Stop</translation>
    </message>
    <message>
        <location filename="../../src/cues/DefaultTable.cpp" line="765"/>
        <source>Change Clip Time</source>
        <translation>Changer le temps du clip</translation>
    </message>
    <message>
        <location filename="../../src/cues/DefaultTable.cpp" line="770"/>
        <source>change a clip time</source>
        <translation>changer le temps d&apos;un clip</translation>
    </message>
    <message>
        <location filename="../../src/cues/DefaultTable.cpp" line="897"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="931"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="959"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="988"/>
        <source>Error to save</source>
        <translation>Erreur d&apos;enregistrement</translation>
    </message>
    <message>
        <location filename="../../src/cues/DefaultTable.cpp" line="897"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="959"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="988"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1047"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1061"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1075"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1079"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1090"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1099"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1216"/>
        <source>row</source>
        <translation>ligne</translation>
    </message>
    <message>
        <location filename="../../src/cues/DefaultTable.cpp" line="897"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="931"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="959"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="988"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1061"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1075"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1079"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1090"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1099"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1121"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1126"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1133"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1148"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1157"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1216"/>
        <source>at</source>
        <translation>à</translation>
    </message>
    <message>
        <location filename="../../src/cues/DefaultTable.cpp" line="897"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="932"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1061"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1075"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1079"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1122"/>
        <source>is out of range</source>
        <translation>est hors limites</translation>
    </message>
    <message>
        <location filename="../../src/cues/DefaultTable.cpp" line="931"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="932"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="960"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="989"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1112"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1121"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1126"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1133"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1148"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1157"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1217"/>
        <source>column</source>
        <translation>colonne</translation>
    </message>
    <message>
        <location filename="../../src/cues/DefaultTable.cpp" line="931"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1133"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1134"/>
        <source>name</source>
        <translation>nom</translation>
    </message>
    <message>
        <location filename="../../src/cues/DefaultTable.cpp" line="959"/>
        <source>item</source>
        <translation>élément</translation>
    </message>
    <message>
        <location filename="../../src/cues/DefaultTable.cpp" line="960"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="989"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1216"/>
        <source>and at</source>
        <translation>et à</translation>
    </message>
    <message>
        <location filename="../../src/cues/DefaultTable.cpp" line="960"/>
        <source>not exist</source>
        <translation>n&apos;existe pas</translation>
    </message>
    <message>
        <location filename="../../src/cues/DefaultTable.cpp" line="988"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1216"/>
        <source>clip</source>
        <translation>clip</translation>
    </message>
    <message>
        <location filename="../../src/cues/DefaultTable.cpp" line="989"/>
        <source>Clip not exist.</source>
        <translation>Le clip n&apos;existe pas.</translation>
    </message>
    <message>
        <location filename="../../src/cues/DefaultTable.cpp" line="1047"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1061"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1075"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1090"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1099"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1112"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1121"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1126"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1133"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1148"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1157"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1216"/>
        <source>Error to load</source>
        <translation>Erreur de chargement</translation>
    </message>
    <message>
        <location filename="../../src/cues/DefaultTable.cpp" line="1047"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1112"/>
        <source>No infos.</source>
        <translation>Pas d&apos;informations.</translation>
    </message>
    <message>
        <location filename="../../src/cues/DefaultTable.cpp" line="1079"/>
        <source>Error to move</source>
        <translation>Erreur de déplacement</translation>
    </message>
    <message>
        <location filename="../../src/cues/DefaultTable.cpp" line="1090"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1148"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1149"/>
        <source>clips</source>
        <translation>clips</translation>
    </message>
    <message>
        <location filename="../../src/cues/DefaultTable.cpp" line="1091"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1100"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1127"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1134"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1149"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1158"/>
        <source>is not defined</source>
        <translation>n&apos;est pas défini</translation>
    </message>
    <message>
        <location filename="../../src/cues/DefaultTable.cpp" line="1099"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1157"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1158"/>
        <source>items</source>
        <translation>éléments</translation>
    </message>
    <message>
        <location filename="../../src/cues/DefaultTable.cpp" line="1126"/>
        <location filename="../../src/cues/DefaultTable.cpp" line="1127"/>
        <source>width</source>
        <translation>largeur</translation>
    </message>
    <message>
        <location filename="../../src/cues/DefaultTable.cpp" line="1220"/>
        <source>Cell not exist.</source>
        <translation>La cellule n&apos;existe pas.</translation>
    </message>
    <message>
        <location filename="../../src/cues/DefaultTable.cpp" line="1226"/>
        <source>Invalid clip entry.</source>
        <translation>Entrée de clip invalide.</translation>
    </message>
    <message>
        <location filename="../../src/cues/DefaultTable.cpp" line="1229"/>
        <source>Unknown clip type</source>
        <translation>Type de clip inconnu</translation>
    </message>
</context>
<context>
    <name>DeleteClipCommand</name>
    <message>
        <location filename="../../src/cues/DeleteClipCommand.cpp" line="16"/>
        <source>Delete a clip</source>
        <translation>Supprimer un clip</translation>
    </message>
</context>
<context>
    <name>DigitalClock</name>
    <message>
        <location filename="../../src/core/DigitalClock.cpp" line="18"/>
        <source>Digital Clock</source>
        <translation>Horloge numérique</translation>
    </message>
</context>
<context>
    <name>DmxInterfaceManager</name>
    <message>
        <location filename="../../src/light/DmxInterfaceManagerDiscovery.cpp" line="26"/>
        <source>Interface DMX virtuelle</source>
        <translation>Interface DMX virtuelle</translation>
    </message>
    <message>
        <location filename="../../src/light/DmxInterfaceManagerDiscovery.cpp" line="27"/>
        <source>Virtuelle</source>
        <translation>Virtuelle</translation>
    </message>
    <message>
        <location filename="../../src/light/DmxInterfaceManagerDiscovery.cpp" line="34"/>
        <source>Pret</source>
        <translation>Pret</translation>
    </message>
    <message>
        <location filename="../../src/light/DmxInterfaceManagerDiscovery.cpp" line="305"/>
        <location filename="../../src/light/DmxInterfaceManagerDiscovery.cpp" line="342"/>
        <source>Configured</source>
        <translation>Configurée</translation>
    </message>
    <message>
        <location filename="../../src/light/DmxInterfaceManagerDiscovery.cpp" line="325"/>
        <location filename="../../src/light/DmxInterfaceManagerLifecycle.cpp" line="542"/>
        <source>Deconnectee</source>
        <translation>Deconnectee</translation>
    </message>
    <message>
        <location filename="../../src/light/DmxInterfaceManagerDiscovery.cpp" line="326"/>
        <source>Materiel absent</source>
        <translation>Materiel absent</translation>
    </message>
    <message>
        <location filename="../../src/light/DmxInterfaceManagerLifecycle.cpp" line="151"/>
        <source>Perte de communication DMX
La communication avec l&apos;interface DMX USB active a echoue.
Orvalis l&apos;a placee en echec propre et va tenter une reconnexion automatique.</source>
        <translation>Perte de communication DMX
La communication avec l&apos;interface DMX USB active a echoue.
Orvalis l&apos;a placee en echec propre et va tenter une reconnexion automatique.</translation>
    </message>
    <message>
        <location filename="../../src/light/DmxInterfaceManagerLifecycle.cpp" line="541"/>
        <source>Interface indisponible</source>
        <translation>Interface indisponible</translation>
    </message>
    <message>
        <location filename="../../src/light/DmxInterfaceManagerLifecycle.cpp" line="546"/>
        <source>Impossible d&apos;activer cette interface DMX USB maintenant. Orvalis va la surveiller et tentera une reconnexion automatique des qu&apos;elle reapparaitra.</source>
        <translation>Impossible d&apos;activer cette interface DMX USB maintenant. Orvalis va la surveiller et tentera une reconnexion automatique des qu&apos;elle reapparaitra.</translation>
    </message>
</context>
<context>
    <name>EnttecDMXUSBOpen</name>
    <message>
        <location filename="../../src/light/usbdmx/EnttecDmxUsbOpen.cpp" line="81"/>
        <source>Bad</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../src/light/usbdmx/EnttecDmxUsbOpen.cpp" line="84"/>
        <source>Good</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../src/light/usbdmx/EnttecDmxUsbOpen.cpp" line="87"/>
        <source>Patch this widget to a universe to find out.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../src/light/usbdmx/EnttecDmxUsbOpen.cpp" line="92"/>
        <source>Protocol</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../src/light/usbdmx/EnttecDmxUsbOpen.cpp" line="96"/>
        <source>DMX Channels</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../src/light/usbdmx/EnttecDmxUsbOpen.cpp" line="98"/>
        <source>DMX Frame Frequency</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../src/light/usbdmx/EnttecDmxUsbOpen.cpp" line="100"/>
        <source>System Timer Accuracy</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FadeCurve</name>
    <message>
        <location filename="../../src/core/FadeCurve.cpp" line="20"/>
        <source>Linear (Linear)</source>
        <translation>Linéaire (Linear)</translation>
    </message>
    <message>
        <location filename="../../src/core/FadeCurve.cpp" line="21"/>
        <source>Ease In (EaseIn)</source>
        <translation>Entrée douce (EaseIn)</translation>
    </message>
    <message>
        <location filename="../../src/core/FadeCurve.cpp" line="22"/>
        <source>Ease Out (EaseOut)</source>
        <translation>Sortie douce (EaseOut)</translation>
    </message>
    <message>
        <location filename="../../src/core/FadeCurve.cpp" line="23"/>
        <source>Ease In/Out (EaseInOut)</source>
        <translation>Entrée/sortie douces (EaseInOut)</translation>
    </message>
    <message>
        <location filename="../../src/core/FadeCurve.cpp" line="24"/>
        <source>Sine In (SineIn)</source>
        <translation>Sinus entrée (SineIn)</translation>
    </message>
    <message>
        <location filename="../../src/core/FadeCurve.cpp" line="25"/>
        <source>Sine Out (SineOut)</source>
        <translation>Sinus sortie (SineOut)</translation>
    </message>
    <message>
        <location filename="../../src/core/FadeCurve.cpp" line="26"/>
        <source>Sine In/Out (SineInOut)</source>
        <translation>Sinus entrée/sortie (SineInOut)</translation>
    </message>
    <message>
        <location filename="../../src/core/FadeCurve.cpp" line="27"/>
        <source>Logarithmic (Log)</source>
        <translation>Logarithmique (Log)</translation>
    </message>
    <message>
        <location filename="../../src/core/FadeCurve.cpp" line="28"/>
        <source>Exponential (Exp)</source>
        <translation>Exponentielle (Exp)</translation>
    </message>
    <message>
        <location filename="../../src/core/FadeCurve.cpp" line="29"/>
        <source>S-Curve Cubic (S-Cubic)</source>
        <translation>Courbe en S cubique (S-Cubic)</translation>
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
        <location filename="../../src/core/LevelMeterScale.cpp" line="53"/>
        <source> dB</source>
        <translation> dB</translation>
    </message>
</context>
<context>
    <name>LightFxTrack</name>
    <message>
        <location filename="../../src/tracks/LightFxTrack.cpp" line="24"/>
        <source>LightFx Track</source>
        <translation>Piste effets lumière</translation>
    </message>
</context>
<context>
    <name>LightTrack</name>
    <message>
        <location filename="../../src/tracks/LightTrack.cpp" line="206"/>
        <source>Light Track</source>
        <translation>Piste lumière</translation>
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
        <location filename="../../src/tracks/MasterTrack.cpp" line="446"/>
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
        <location filename="../../src/tracks/MasterTrack.cpp" line="447"/>
        <source>Link</source>
        <translation>Lien</translation>
    </message>
    <message>
        <location filename="../../src/tracks/MasterTrack.cpp" line="207"/>
        <location filename="../../src/tracks/MasterTrack.cpp" line="440"/>
        <source>Frame</source>
        <translation>Cadre</translation>
    </message>
    <message>
        <location filename="../../src/tracks/MasterTrack.cpp" line="208"/>
        <location filename="../../src/tracks/MasterTrack.cpp" line="441"/>
        <source>MasterTrack</source>
        <translation>MasterTrack</translation>
    </message>
    <message>
        <location filename="../../src/tracks/MasterTrack.cpp" line="209"/>
        <location filename="../../src/tracks/MasterTrack.cpp" line="442"/>
        <source>On</source>
        <translation>On</translation>
    </message>
    <message>
        <location filename="../../src/tracks/MasterTrack.cpp" line="210"/>
        <location filename="../../src/tracks/MasterTrack.cpp" line="443"/>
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
        <location filename="../../src/tracks/MasterTrack.cpp" line="444"/>
        <source>B.O</source>
        <translation>B.O</translation>
    </message>
    <message>
        <location filename="../../src/tracks/MasterTrack.cpp" line="214"/>
        <location filename="../../src/tracks/MasterTrack.cpp" line="445"/>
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
        <location filename="../../src/tracks/MasterTrack.cpp" line="389"/>
        <location filename="../../src/tracks/MasterTrack.cpp" line="449"/>
        <source>Master</source>
        <translation>Master</translation>
    </message>
    <message>
        <location filename="../../src/tracks/MasterTrack.cpp" line="422"/>
        <source>master audio volume is not defined</source>
        <translation>le volume audio master n&apos;est pas défini</translation>
    </message>
    <message>
        <location filename="../../src/tracks/MasterTrack.cpp" line="426"/>
        <source>master light value is not defined</source>
        <translation>la valeur lumière master n&apos;est pas définie</translation>
    </message>
    <message>
        <location filename="../../src/tracks/MasterTrack.cpp" line="430"/>
        <source>master link is not defined</source>
        <translation>le lien master n&apos;est pas défini</translation>
    </message>
    <message>
        <location filename="../../src/tracks/MasterTrack.cpp" line="434"/>
        <source>master link type is not defined</source>
        <translation>le type de lien master n&apos;est pas défini</translation>
    </message>
</context>
<context>
    <name>MasterWidget</name>
    <message>
        <location filename="../../src/tracks/Masters.cpp" line="169"/>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <location filename="../../src/tracks/Masters.cpp" line="170"/>
        <source>Masters</source>
        <translation>Masters</translation>
    </message>
    <message>
        <location filename="../../src/tracks/Masters.cpp" line="171"/>
        <source>SceneTable</source>
        <translation>SceneTable</translation>
    </message>
</context>
<context>
    <name>Masters</name>
    <message>
        <location filename="../../src/tracks/Masters.cpp" line="158"/>
        <source>no master track</source>
        <translation>pas de piste master</translation>
    </message>
    <message>
        <location filename="../../src/tracks/Masters.cpp" line="163"/>
        <source>no master table</source>
        <translation>pas de table master</translation>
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
    <name>Mixer</name>
    <message>
        <location filename="../../src/tracks/Mixer.cpp" line="114"/>
        <location filename="../../src/tracks/Mixer.cpp" line="115"/>
        <source>Mixer</source>
        <translation>Mixeur</translation>
    </message>
    <message>
        <location filename="../../src/tracks/Mixer.cpp" line="221"/>
        <source>Warning</source>
        <translation>Attention</translation>
    </message>
    <message>
        <location filename="../../src/tracks/Mixer.cpp" line="222"/>
        <source>You have reached the maximum number of tracks. You cannot create a new track.</source>
        <translation>Vous avez atteint le nombre maximal de pistes. Vous ne pouvez pas créer de nouvelle piste.</translation>
    </message>
    <message>
        <location filename="../../src/tracks/Mixer.cpp" line="602"/>
        <source>mixer is not defined</source>
        <translation>le mixeur n&apos;est pas défini</translation>
    </message>
    <message>
        <location filename="../../src/tracks/Mixer.cpp" line="619"/>
        <source>track %1 is not an object</source>
        <translation>la piste %1 n&apos;est pas un objet</translation>
    </message>
    <message>
        <location filename="../../src/tracks/Mixer.cpp" line="641"/>
        <source>track %1 does not exist</source>
        <translation>la piste %1 n&apos;existe pas</translation>
    </message>
    <message>
        <location filename="../../src/tracks/Mixer.cpp" line="633"/>
        <location filename="../../src/tracks/Mixer.cpp" line="646"/>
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
        <location filename="../../src/cues/MoveSceneCommand.cpp" line="44"/>
        <source>Move scene</source>
        <translation>Déplacer la scène</translation>
    </message>
    <message>
        <location filename="../../src/cues/MoveSceneCommand.cpp" line="45"/>
        <source> From </source>
        <translation> De </translation>
    </message>
    <message>
        <location filename="../../src/cues/MoveSceneCommand.cpp" line="46"/>
        <source> To </source>
        <translation> À </translation>
    </message>
</context>
<context>
    <name>MultiSlider</name>
    <message>
        <location filename="../../src/core/Slider.cpp" line="176"/>
        <source>Form</source>
        <translation>Formulaire</translation>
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
        <translation>rotatif</translation>
    </message>
    <message>
        <location filename="../../src/core/Slider.cpp" line="180"/>
        <source>Name</source>
        <translation>Nom</translation>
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
        <translation>Curseur</translation>
    </message>
    <message>
        <location filename="../../src/core/Slider.cpp" line="186"/>
        <source> %</source>
        <translation> %</translation>
    </message>
</context>
<context>
    <name>Orvalis::Light::LightPaletteManager</name>
    <message>
        <location filename="../../src/light/LightPaletteManager.cpp" line="113"/>
        <source>Nouvelle palette</source>
        <translation type="unfinished"></translation>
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
    <name>QObject</name>
    <message>
        <location filename="../../src/core/OrvDockWidget.cpp" line="13"/>
        <source>Error: load %1</source>
        <translation>Erreur : chargement de %1</translation>
    </message>
    <message>
        <location filename="../../src/core/OrvDockWidget.cpp" line="13"/>
        <source>is not defined.</source>
        <translation>n&apos;est pas défini.</translation>
    </message>
    <message>
        <location filename="../../src/core/Utility.cpp" line="62"/>
        <source>Stop</source>
        <translation>Stop</translation>
    </message>
    <message>
        <location filename="../../src/core/Utility.cpp" line="63"/>
        <location filename="../../src/core/Utility.cpp" line="103"/>
        <source>Audio</source>
        <translation>Audio</translation>
    </message>
    <message>
        <location filename="../../src/core/Utility.cpp" line="64"/>
        <source>Light</source>
        <translation>Lumière</translation>
    </message>
    <message>
        <location filename="../../src/core/Utility.cpp" line="65"/>
        <location filename="../../src/core/Utility.cpp" line="109"/>
        <source>Midi</source>
        <translation>Midi</translation>
    </message>
    <message>
        <location filename="../../src/core/Utility.cpp" line="66"/>
        <source>Master</source>
        <translation>Master</translation>
    </message>
    <message>
        <location filename="../../src/core/Utility.cpp" line="67"/>
        <source>Automation</source>
        <translation>Automation</translation>
    </message>
    <message>
        <location filename="../../src/core/Utility.cpp" line="68"/>
        <source>Lightfx</source>
        <translation>Effet lumière</translation>
    </message>
    <message>
        <location filename="../../src/core/Utility.cpp" line="69"/>
        <location filename="../../src/core/Utility.cpp" line="105"/>
        <source>Video</source>
        <translation>Vidéo</translation>
    </message>
    <message>
        <location filename="../../src/core/Utility.cpp" line="70"/>
        <source>OSC</source>
        <translation>OSC</translation>
    </message>
    <message>
        <location filename="../../src/core/Utility.cpp" line="71"/>
        <source>Arduino</source>
        <translation>Arduino</translation>
    </message>
    <message>
        <location filename="../../src/core/Utility.cpp" line="72"/>
        <source>Audio Bus</source>
        <translation>Bus audio</translation>
    </message>
    <message>
        <location filename="../../src/core/Utility.cpp" line="73"/>
        <location filename="../../src/core/Utility.cpp" line="111"/>
        <source>Orvalis</source>
        <translation>Orvalis</translation>
    </message>
    <message>
        <location filename="../../src/core/Utility.cpp" line="74"/>
        <location filename="../../src/core/Utility.cpp" line="107"/>
        <source>Image</source>
        <translation>Image</translation>
    </message>
    <message>
        <location filename="../../src/cues/ClipLight.cpp" line="336"/>
        <source>impossible de restaurer le clip lumière</source>
        <translation>impossible de restaurer le clip lumière</translation>
    </message>
    <message>
        <location filename="../../src/light/usbdmx/ArduinoFtdi.cpp" line="91"/>
        <location filename="../../src/light/usbdmx/ArduinoSerial.cpp" line="81"/>
        <location filename="../../src/light/usbdmx/EnttecDMXUSBProRX.cpp" line="68"/>
        <location filename="../../src/light/usbdmx/EnttecDMXUSBProRX.cpp" line="74"/>
        <source>Input</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../src/light/usbdmx/Dmx4All.cpp" line="62"/>
        <location filename="../../src/light/usbdmx/EnttecDMXUSBPro.cpp" line="74"/>
        <location filename="../../src/light/usbdmx/EnttecDMXUSBProSerial.cpp" line="101"/>
        <source>Output</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../src/light/usbdmx/EnttecDmxUsbOpen.cpp" line="94"/>
        <location filename="../../src/light/usbdmx/EnttecProMessage.cpp" line="112"/>
        <source>Manufacturer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../src/light/usbdmx/EnttecProMessage.cpp" line="110"/>
        <source>Protocol</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../src/light/usbdmx/EnttecProMessage.cpp" line="114"/>
        <source>Serial number</source>
        <translation type="unfinished"></translation>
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
    <name>Slider</name>
    <message>
        <location filename="../../src/core/Slider.cpp" line="195"/>
        <location filename="../../src/core/Slider.cpp" line="443"/>
        <source>%</source>
        <translation>%</translation>
    </message>
    <message>
        <location filename="../../src/core/Slider.cpp" line="196"/>
        <source>Switch between the value and % display</source>
        <translation>Basculer entre l&apos;affichage en valeur et en %</translation>
    </message>
    <message>
        <location filename="../../src/core/Slider.cpp" line="447"/>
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
        <location filename="../../src/cues/TableauCue.cpp" line="931"/>
        <source>Add Scene</source>
        <translation>Ajouter une scène</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCue.cpp" line="933"/>
        <source>Add a Scene </source>
        <translation>Ajouter une scène </translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCue.cpp" line="943"/>
        <source>Delete Scene</source>
        <translation>Supprimer la scène</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCue.cpp" line="961"/>
        <source>Move a Scene</source>
        <translation>Déplacer une scène</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCue.cpp" line="968"/>
        <source>Resize a Scene</source>
        <translation>Redimensionner une scène</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCue.cpp" line="979"/>
        <source>Add a Track </source>
        <translation>Ajouter une piste </translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCue.cpp" line="1054"/>
        <source>Delete a Track </source>
        <translation>Supprimer une piste </translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCue.cpp" line="1122"/>
        <source>Move a Track </source>
        <translation>Déplacer une piste </translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCue.cpp" line="1129"/>
        <source>Resize a Track</source>
        <translation>Redimensionner une piste</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCue.cpp" line="1218"/>
        <source>Track color</source>
        <translation>Couleur de piste</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCue.cpp" line="1341"/>
        <location filename="../../src/cues/TableauCue.cpp" line="1343"/>
        <location filename="../../src/cues/TableauCue.cpp" line="1433"/>
        <location filename="../../src/cues/TableauCue.cpp" line="1435"/>
        <location filename="../../src/cues/TableauCue.cpp" line="1444"/>
        <source>Error to load</source>
        <translation>Erreur de chargement</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCue.cpp" line="1341"/>
        <location filename="../../src/cues/TableauCue.cpp" line="1343"/>
        <location filename="../../src/cues/TableauCue.cpp" line="1374"/>
        <location filename="../../src/cues/TableauCue.cpp" line="1444"/>
        <source>row</source>
        <translation>ligne</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCue.cpp" line="1341"/>
        <location filename="../../src/cues/TableauCue.cpp" line="1406"/>
        <source>No infos.</source>
        <translation>Pas d&apos;informations.</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCue.cpp" line="1343"/>
        <location filename="../../src/cues/TableauCue.cpp" line="1374"/>
        <location filename="../../src/cues/TableauCue.cpp" line="1412"/>
        <location filename="../../src/cues/TableauCue.cpp" line="1444"/>
        <source>at</source>
        <translation>à</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCue.cpp" line="1343"/>
        <location filename="../../src/cues/TableauCue.cpp" line="1374"/>
        <location filename="../../src/cues/TableauCue.cpp" line="1413"/>
        <location filename="../../src/cues/TableauCue.cpp" line="1444"/>
        <source>is out of range</source>
        <translation>est hors limites</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCue.cpp" line="1374"/>
        <location filename="../../src/cues/TableauCue.cpp" line="1406"/>
        <location filename="../../src/cues/TableauCue.cpp" line="1412"/>
        <source>Error to move</source>
        <translation>Erreur de déplacement</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCue.cpp" line="1384"/>
        <location filename="../../src/cues/TableauCue.cpp" line="1389"/>
        <location filename="../../src/cues/TableauCue.cpp" line="1394"/>
        <source>Error to create track</source>
        <translation>Erreur de création de piste</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCue.cpp" line="1384"/>
        <source>No type.</source>
        <translation>Pas de type.</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCue.cpp" line="1389"/>
        <source>Invalid track.</source>
        <translation>Piste invalide.</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCue.cpp" line="1394"/>
        <source>No track.</source>
        <translation>Pas de piste.</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCue.cpp" line="1406"/>
        <location filename="../../src/cues/TableauCue.cpp" line="1412"/>
        <source>column</source>
        <translation>colonne</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCue.cpp" line="1433"/>
        <location filename="../../src/cues/TableauCue.cpp" line="1435"/>
        <source>is not defined</source>
        <translation>n&apos;est pas défini</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCue.cpp" line="1516"/>
        <source>Warning</source>
        <translation>Attention</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCue.cpp" line="1517"/>
        <source>You have reached the maximum number of tracks. Columns not loaded (%1): %2</source>
        <translation>Vous avez atteint le nombre maximum de pistes. Colonnes non chargées (%1) : %2</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCueDragDrop.cpp" line="292"/>
        <source>Drag and Drop</source>
        <translation>Glisser-déposer</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCueMedia.cpp" line="62"/>
        <source>Relink and save</source>
        <translation>Relier et sauvegarder</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCueMedia.cpp" line="62"/>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCueMedia.cpp" line="92"/>
        <source>Relink File</source>
        <translation>Relier le fichier</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCueOsc.cpp" line="34"/>
        <source>Table Row Count</source>
        <translation>Nombre de lignes de la table</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCueOsc.cpp" line="34"/>
        <source>Number of cue rows</source>
        <translation>Nombre de lignes de cues</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCueOsc.cpp" line="36"/>
        <source>Table Column Count</source>
        <translation>Nombre de colonnes de la table</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCueOsc.cpp" line="36"/>
        <source>Number of track columns</source>
        <translation>Nombre de colonnes de pistes</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCueOsc.cpp" line="38"/>
        <source>Table Active Row</source>
        <translation>Ligne active de la table</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCueOsc.cpp" line="38"/>
        <source>Current active cue row</source>
        <translation>Ligne de cue active</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCueOsc.cpp" line="40"/>
        <source>Table Current Row</source>
        <translation>Ligne courante de la table</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCueOsc.cpp" line="40"/>
        <source>Current selected table row</source>
        <translation>Ligne sélectionnée de la table</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCueOsc.cpp" line="42"/>
        <source>Table Current Column</source>
        <translation>Colonne courante de la table</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCueOsc.cpp" line="42"/>
        <source>Current selected table column</source>
        <translation>Colonne sélectionnée de la table</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCueOsc.cpp" line="75"/>
        <source>Play row %1 column %2</source>
        <translation>Lecture ligne %1 colonne %2</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCueOsc.cpp" line="77"/>
        <source>Play table cell</source>
        <translation>Lire la cellule</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCueOsc.cpp" line="87"/>
        <source>Stop row %1 column %2</source>
        <translation>Stop ligne %1 colonne %2</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCueOsc.cpp" line="89"/>
        <source>Stop table cell</source>
        <translation>Arrêter la cellule</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCueOsc.cpp" line="98"/>
        <source>Pause row %1 column %2</source>
        <translation>Pause ligne %1 colonne %2</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCueOsc.cpp" line="100"/>
        <source>Pause track hosting the table cell</source>
        <translation>Mettre en pause la piste de la cellule</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCueOsc.cpp" line="115"/>
        <source>Status row %1 column %2</source>
        <translation>État ligne %1 colonne %2</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCueOsc.cpp" line="117"/>
        <source>Cell status</source>
        <translation>État de la cellule</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCueOsc.cpp" line="126"/>
        <source>Fade in row %1 column %2</source>
        <translation>Fondu entrant ligne %1 colonne %2</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCueOsc.cpp" line="128"/>
        <source>Clip fade in time</source>
        <translation>Durée du fondu entrant du clip</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCueOsc.cpp" line="144"/>
        <source>Fade out row %1 column %2</source>
        <translation>Fondu sortant ligne %1 colonne %2</translation>
    </message>
    <message>
        <location filename="../../src/cues/TableauCueOsc.cpp" line="146"/>
        <source>Clip fade out time</source>
        <translation>Durée du fondu sortant du clip</translation>
    </message>
</context>
<context>
    <name>TimeWindows</name>
    <message>
        <location filename="../../src/windows/TimeWindows.cpp" line="111"/>
        <source>Clip Time</source>
        <translation>Temps du clip</translation>
    </message>
    <message>
        <location filename="../../src/windows/TimeWindows.cpp" line="112"/>
        <source>Time:</source>
        <translation>Temps :</translation>
    </message>
    <message>
        <location filename="../../src/windows/TimeWindows.cpp" line="113"/>
        <source>Minutes, seconds and milliseconds</source>
        <translation>Minutes, secondes et millisecondes</translation>
    </message>
    <message>
        <location filename="../../src/windows/TimeWindows.cpp" line="114"/>
        <source>In</source>
        <translation>In</translation>
    </message>
    <message>
        <location filename="../../src/windows/TimeWindows.cpp" line="115"/>
        <source>Fade in time</source>
        <translation>Temps d&apos;entrée en fondu</translation>
    </message>
    <message>
        <location filename="../../src/windows/TimeWindows.cpp" line="116"/>
        <source>Out</source>
        <translation>Out</translation>
    </message>
    <message>
        <location filename="../../src/windows/TimeWindows.cpp" line="117"/>
        <source>Fade out time</source>
        <translation>Temps de sortie en fondu</translation>
    </message>
    <message>
        <location filename="../../src/windows/TimeWindows.cpp" line="118"/>
        <source>DIn</source>
        <translation>DIn</translation>
    </message>
    <message>
        <location filename="../../src/windows/TimeWindows.cpp" line="119"/>
        <source>Delay before the fade in</source>
        <translation>Délai avant l&apos;entrée en fondu</translation>
    </message>
    <message>
        <location filename="../../src/windows/TimeWindows.cpp" line="120"/>
        <source>Dout</source>
        <translation>Dout</translation>
    </message>
    <message>
        <location filename="../../src/windows/TimeWindows.cpp" line="121"/>
        <source>Delay before the fade out</source>
        <translation>Délai avant la sortie en fondu</translation>
    </message>
</context>
<context>
    <name>Track</name>
    <message>
        <location filename="../../src/tracks/Track.cpp" line="241"/>
        <source>Piste</source>
        <translation>Piste</translation>
    </message>
    <message>
        <location filename="../../src/tracks/Track.cpp" line="246"/>
        <location filename="../../src/tracks/Track.cpp" line="247"/>
        <source>Track</source>
        <translation>Piste</translation>
    </message>
    <message>
        <location filename="../../src/tracks/Track.cpp" line="248"/>
        <source>ON</source>
        <translation>ON</translation>
    </message>
    <message>
        <location filename="../../src/tracks/Track.cpp" line="249"/>
        <source>on</source>
        <translation>on</translation>
    </message>
    <message>
        <location filename="../../src/tracks/Track.cpp" line="250"/>
        <source>Solo</source>
        <translation>Solo</translation>
    </message>
    <message>
        <location filename="../../src/tracks/Track.cpp" line="251"/>
        <source>solo</source>
        <translation>solo</translation>
    </message>
    <message>
        <location filename="../../src/tracks/Track.cpp" line="252"/>
        <source>Rec</source>
        <translation>Rec</translation>
    </message>
    <message>
        <location filename="../../src/tracks/Track.cpp" line="253"/>
        <source>rec</source>
        <translation>rec</translation>
    </message>
    <message>
        <location filename="../../src/tracks/Track.cpp" line="254"/>
        <source>outPatch</source>
        <translation>outPatch</translation>
    </message>
    <message>
        <location filename="../../src/tracks/Track.cpp" line="255"/>
        <source>Out</source>
        <translation>Sortie</translation>
    </message>
    <message>
        <location filename="../../src/tracks/Track.cpp" line="256"/>
        <source>outButton</source>
        <translation>outButton</translation>
    </message>
    <message>
        <location filename="../../src/tracks/Track.cpp" line="257"/>
        <source>Insert</source>
        <translation>Insert</translation>
    </message>
    <message>
        <location filename="../../src/tracks/Track.cpp" line="258"/>
        <source>insertButton</source>
        <translation>insertButton</translation>
    </message>
    <message>
        <location filename="../../src/tracks/Track.cpp" line="259"/>
        <source>volume</source>
        <translation>volume</translation>
    </message>
    <message>
        <location filename="../../src/tracks/Track.cpp" line="260"/>
        <source>name</source>
        <translation>nom</translation>
    </message>
    <message>
        <location filename="../../src/tracks/Track.cpp" line="549"/>
        <source>on is not defined</source>
        <translation>on n&apos;est pas défini</translation>
    </message>
    <message>
        <location filename="../../src/tracks/Track.cpp" line="554"/>
        <source>solo is not defined</source>
        <translation>solo n&apos;est pas défini</translation>
    </message>
    <message>
        <location filename="../../src/tracks/Track.cpp" line="559"/>
        <source>rec is not defined</source>
        <translation>rec n&apos;est pas défini</translation>
    </message>
    <message>
        <location filename="../../src/tracks/Track.cpp" line="564"/>
        <source>name is not defined</source>
        <translation>le nom n&apos;est pas défini</translation>
    </message>
    <message>
        <location filename="../../src/tracks/Track.cpp" line="569"/>
        <source>volume is not defined</source>
        <translation>le volume n&apos;est pas défini</translation>
    </message>
    <message>
        <location filename="../../src/tracks/Track.cpp" line="574"/>
        <source>the patch is not defined</source>
        <translation>le patch n&apos;est pas défini</translation>
    </message>
    <message>
        <location filename="../../src/tracks/Track.cpp" line="609"/>
        <source>Track %1 Volume</source>
        <translation>Piste %1 volume</translation>
    </message>
    <message>
        <location filename="../../src/tracks/Track.cpp" line="610"/>
        <source>Track volume</source>
        <translation>Volume de piste</translation>
    </message>
    <message>
        <location filename="../../src/tracks/Track.cpp" line="622"/>
        <source>Track %1 Mute</source>
        <translation>Piste %1 muet</translation>
    </message>
    <message>
        <location filename="../../src/tracks/Track.cpp" line="623"/>
        <source>Track mute state</source>
        <translation>État muet de la piste</translation>
    </message>
    <message>
        <location filename="../../src/tracks/Track.cpp" line="633"/>
        <source>Track %1 Solo</source>
        <translation>Piste %1 solo</translation>
    </message>
    <message>
        <location filename="../../src/tracks/Track.cpp" line="634"/>
        <source>Track solo state</source>
        <translation>État solo de la piste</translation>
    </message>
    <message>
        <location filename="../../src/tracks/Track.cpp" line="644"/>
        <source>Track %1 Name</source>
        <translation>Piste %1 nom</translation>
    </message>
    <message>
        <location filename="../../src/tracks/Track.cpp" line="645"/>
        <source>Track name</source>
        <translation>Nom de piste</translation>
    </message>
    <message>
        <location filename="../../src/tracks/Track.cpp" line="649"/>
        <source>Track %1 Type</source>
        <translation>Piste %1 type</translation>
    </message>
    <message>
        <location filename="../../src/tracks/Track.cpp" line="650"/>
        <source>Track type</source>
        <translation>Type de piste</translation>
    </message>
    <message>
        <location filename="../../src/tracks/Track.cpp" line="654"/>
        <source>Track %1 Status</source>
        <translation>Piste %1 état</translation>
    </message>
    <message>
        <location filename="../../src/tracks/Track.cpp" line="655"/>
        <source>Track status</source>
        <translation>État de la piste</translation>
    </message>
</context>
<context>
    <name>Utility</name>
    <message>
        <location filename="../../src/core/Utility.cpp" line="36"/>
        <source>Error:</source>
        <translation>Erreur :</translation>
    </message>
    <message>
        <location filename="../../src/core/Utility.cpp" line="154"/>
        <location filename="../../src/core/Utility.cpp" line="165"/>
        <source>Failed to open %1
%2</source>
        <translation>Impossible d&apos;ouvrir %1
%2</translation>
    </message>
    <message>
        <location filename="../../src/core/Utility.cpp" line="196"/>
        <source>Failed to save %1
%2</source>
        <translation>Impossible d&apos;enregistrer %1
%2</translation>
    </message>
    <message>
        <location filename="../../src/core/Utility.cpp" line="214"/>
        <source>the file was not written whole</source>
        <translation>le fichier n&apos;a pas été écrit en entier</translation>
    </message>
    <message>
        <location filename="../../src/core/Utility.cpp" line="215"/>
        <source>Error writing to %1
%2</source>
        <translation>Erreur d&apos;écriture dans %1
%2</translation>
    </message>
</context>
</TS>
