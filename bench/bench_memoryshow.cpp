// Writes the show bench/memory_after_clips.sh plays: one scene, one audio
// track a sound and a video track, a clip of each file in the scene. The
// show goes where the program reads its template, in the current HOME, and
// the sound driver is set to JACK there.
// Usage: bench_memoryshow VIDEO SOUND...   (offscreen unless QT_QPA_PLATFORM is set)

#include "app/ProgramServices.h"
#include "audio/BassEngine.h"
#include "core/AppIdentity.h"
#include "core/JsonWriter.h"
#include "core/Utility.h"
#include "cues/TableauCue.h"
#include "windows/MainWindow.h"

#include <QApplication>
#include <QFile>
#include <QJsonObject>
#include <QSettings>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_memoryshow VIDEO SOUND...\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    applyApplicationIdentity();
    QApplication app(argc, argv);
    QSettings().setValue(QStringLiteral("Audio/DriverType"), int(BassEngine::driverNames().size()) - 1);
    installProgramServices();

    int status = 0;
    {
        MainWindow window;
        TableauCue *table = window.tableauCue();
        table->deleteAllTrack();
        table->deleteAllScene();
        table->addSceneCmd(-1, -1, QJsonObject());
        const QStringList args = app.arguments();
        const int sounds = int(args.size()) - 2;
        for (int c = 0; c < sounds; ++c) {
            table->addTrack(Utility::Audio, -1, -1, QJsonObject());
            table->createClipAction(0, c, Utility::Audio, QJsonObject{{QStringLiteral("filepath"), args.at(c + 2)}});
        }
        table->addTrack(Utility::Video, -1, -1, QJsonObject());
        table->createClipAction(0, sounds, Utility::Video, QJsonObject{{QStringLiteral("filepath"), args.at(1)}});

        QJsonObject root;
        window.buildProject(root);
        const QString path = MainWindow::templateFilePath(QStringLiteral("template.orv"), true);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || !JsonWriter::write(file, root)) {
            std::fprintf(stderr, "the show could not be written to %s\n", qPrintable(path));
            status = 1;
        } else {
            std::printf("%s\n", qPrintable(path));
        }
        window.setWindowModified(false);
    }
    shutdownProgramServices();
    return status;
}
