#pragma once

#include <QFont>
#include <QJsonObject>
#include <QObject>
#include <QPalette>
#include <QSize>
#include <QString>

#include <functional>

// Process-wide helpers: type flags, file dialogs, the show file's bytes and
// a few values the main window records at start-up. All members are static.
class QWidget;

class Utility : public QObject
{
    Q_OBJECT
public:
    enum ClipTypeFlags {
        Stop = 1,
        Audio = 2,
        Light = 4,
        Midi = 8,
        Master = 16,
        Autom = 32,
        LightFx = 64,
        Video = 128,
        Osc = 256,
        Arduino = 512,
        AudioBus = 1024,
        ShowFile = 2048,
        Image = 4096,
    };
    Q_ENUM(ClipTypeFlags)

    enum SaveFormat { Json = 0, Cbor = 1 };
    Q_ENUM(SaveFormat)

    static QString typeName(int type);
    static int typeFromSuffix(const QString &suffix);
    static QString fileFilter(int type);
    static QString defaultDirectory(int type);
    static QString durationText(double ms);

    static QString openFile(int type, QString caption, QString path);
    // Stands in for the open and save file dialogs (tests): given whether it
    // saves, the type flag, the caption and the start folder, answers the
    // chosen path or the empty text. None installed: the real dialogs.
    using FileDialogHook = std::function<QString(bool save, int type, const QString &caption, const QString &folder)>;
    static void setFileDialogHook(FileDialogHook hook);
    // A file dialog with its own start (folder or proposed file) and filter,
    // through the same hook (given type 0). Empty when cancelled.
    static QString askFilePath(bool save, QWidget *parent, const QString &caption, const QString &start,
                               const QString &filter);
    // error, when given, receives why the file could not be read, or why
    // its text is not a JSON object ("not a JSON object"); empty otherwise.
    static QString openJsonFile(int type, QJsonObject &object, QString caption, QString path,
                                SaveFormat format = Json, QString *error = nullptr);
    // The file saveFile writes: path when not empty, else the one chosen in
    // its save dialog (empty when cancelled). Nothing is written.
    static QString savePath(int type, const QString &caption, const QString &path);
    // error, when given, receives why nothing was written (empty after a
    // cancelled dialog or an empty object); target, the file chosen or
    // given, also when writing it failed.
    static QString saveFile(int type, const QJsonObject &object, QString caption, QString path,
                            SaveFormat format = Json, QString *error = nullptr, QString *target = nullptr);

    static QString projectPath();
    static void setProjectPath(const QString &path);
    static QSize screenSize();
    static void setScreenSize(const QSize &size);
    static QFont smallFont();
    static void setSmallFont(const QFont &font);
    static QFont normalFont();
    static void setNormalFont(const QFont &font);
    static QFont largeFont();
    static void setLargeFont(const QFont &font);
    static QString osVersion();
    static void setOsVersion(const QString &version);
    static QPalette rowHighlightPalette();
    static void setRowHighlightPalette(const QPalette &palette);
    static QPalette columnHighlightPalette();
    static void setColumnHighlightPalette(const QPalette &palette);
    static QPalette tablePalette();

private:
    Utility() = default;
};
