// Writes a whole show file as the main window saves it, around a large cue
// table: SCENES scenes by TRACKS audio tracks, a clip in every second cell.
// The clips of the first scenes play a tone written beside the show; the
// others name files that do not exist. The window is shown as the program
// shows it at start, so the show keeps that place on this display.
// Used by startup_clock.sh.
// Usage: make_large_show SCENES TRACKS SHOW.orv   (offscreen without DISPLAY)

#include "BenchTone.h"
#include "LargeShow.h"

#include "app/ProgramServices.h"
#include "core/AppIdentity.h"
#include "core/JsonWriter.h"
#include "core/Utility.h"
#include "cues/TableauCue.h"
#include "windows/MainWindow.h"

#include <QApplication>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStandardPaths>

#include <cstdio>

namespace {

constexpr int kToneScenes = 9;

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 4 || QByteArray(argv[1]).toInt() <= 0 || QByteArray(argv[2]).toInt() <= 0) {
        std::fprintf(stderr, "usage: make_large_show SCENES TRACKS SHOW.orv\n");
        return 2;
    }
    const int scenes = QByteArray(argv[1]).toInt();
    const int tracks = QByteArray(argv[2]).toInt();
    const QString showPath = QFileInfo(QString::fromLocal8Bit(argv[3])).absoluteFilePath();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    applyApplicationIdentity();
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\ndefault.warning=false"));
    installProgramServices();

    const QString tone = QFileInfo(showPath).absolutePath() + QStringLiteral("/tone.wav");
    if (!BenchTone::write(tone, 48000, 5)) {
        std::fprintf(stderr, "make_large_show: %s could not be written\n", qPrintable(tone));
        return 1;
    }
    int result = 0;
    {
        MainWindow window;
        window.showAtSavedGeometry();
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        TableauCue *table = window.tableauCue();
        table->deleteAllTrack();
        for (int c = 0; c < tracks; ++c)
            table->addTrack(Utility::Audio, -1, -1, QJsonObject());
        QJsonObject root;
        window.buildProject(root);
        const QJsonArray columns = root.value(QStringLiteral("tableaucue"))
                                       .toObject()
                                       .value(QStringLiteral("tableCue"))
                                       .toObject()
                                       .value(QStringLiteral("tableColumn"))
                                       .toArray();
        root.insert(QStringLiteral("tableaucue"),
                    LargeShow::cueSection(scenes, tracks, columns,
                                          [&tone](int row, int) { return row < kToneScenes ? tone : QString(); }));
        QSaveFile file(showPath);
        if (!file.open(QIODevice::WriteOnly) || !JsonWriter::write(file, root) || !file.commit()) {
            std::fprintf(stderr, "make_large_show: %s could not be written\n", qPrintable(showPath));
            result = 1;
        }
    }
    shutdownProgramServices();
    return result;
}
