/*
 * Checks that AudioInsertVST only keeps a record of a plug-in: loading stores the path and derives
 * names from it, but neither changes the sound nor maps the library into the process. The sound is
 * checked on a BASS decoding stream with a constant 0.5, the mapping by searching the process's
 * own memory map for the path of a real library. The same state is then taken through JSON and
 * through deletion, with signal spies counting loads and unloads.
 */
#include "OrvTest.h"

#include "AudioTestFiles.h"
#include "audio/AudioInsertRack.h"
#include "audio/AudioInsertVST.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <vector>

using namespace AudioTestFiles;

namespace {

// Linux lists the files mapped into the running process here, with their paths. The result is
// empty if the list cannot be opened.
QByteArray mappedFiles()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) ? maps.readAll() : QByteArray();
}

// A real ELF shared library that this process has not mapped.
QString unmappedLibrary()
{
    // One snapshot serves the whole search, since looking through directories and reading a few
    // bytes maps no library.
    const QByteArray maps = mappedFiles();
    const QStringList roots{QLibraryInfo::path(QLibraryInfo::PluginsPath), QLibraryInfo::path(QLibraryInfo::LibrariesPath)};
    for (const QString &root : roots) {
        QDirIterator it(root, {QStringLiteral("*.so")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            // The map shows resolved paths, so a symbolic link must be resolved before the
            // comparison. A broken link gives an empty path and is passed over.
            const QString path = QFileInfo(it.next()).canonicalFilePath();
            QFile f(path);
            if (path.isEmpty() || maps.contains(path.toUtf8()) || !f.open(QIODevice::ReadOnly))
                continue;
            // The suffix alone proves little, as a .so file can also be a linker script in plain
            // text. The literal is split because the hex escape would otherwise take in the E as
            // another digit.
            if (f.read(4) == QByteArray("\x7f" "ELF", 4))
                return path;
        }
    }
    // An empty result makes neverLoadsCode skip instead of fail.
    return {};
}

} // namespace

class TestAudioInsertVST : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_dc;

    static float output(DWORD channel)
    {
        // The stream is mono, so 256 floats are 256 frames. A short read gives -100, far from the
        // expected 0.5.
        std::vector<float> buf(256);
        if (BASS_ChannelGetData(channel, buf.data(), DWORD(buf.size() * sizeof(float))) != buf.size() * sizeof(float))
            return -100.0f;
        return buf.back();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_dc = m_dir.filePath(QStringLiteral("dc.wav"));
        // One second is plenty, since only two blocks of 256 frames are read from it.
        QVERIFY(writeShorts(m_dc, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1,
                            makeShorts(48000, 1, [](int, int) { return 0.5; })));
        QVERIFY(BASS_SetDevice(0));
    }

    // Filter rules hold for the whole process. Resetting them after each test also covers one that
    // stopped early at a failed check.
    void cleanup() { QLoggingCategory::setFilterRules(QString()); }

    void newPlaceholder()
    {
        QObject owner;
        // No creator is registered in this program, so the rack's own choice for the kind is
        // tested. The cast gives null for another class.
        auto *vst = qobject_cast<AudioInsertVST *>(AudioInsertRack::createInsert(AudioInsert::VST, &owner));
        QVERIFY(vst);
        QCOMPARE(vst->name(), QStringLiteral("VST Plugin"));
        QVERIFY(vst->pluginPath().isEmpty());
        QVERIFY(vst->parameterNames().isEmpty());
        QVERIFY(!vst->updateParameters());
        QVERIFY(!vst->createEditor(nullptr));
    }

    // Loading records the path and names the insert after the file; the
    // channel's sound stays as it is.
    void loadPluginRecordsOnly()
    {
        const std::u16string p = m_dc.toStdU16String();
        const HSTREAM src = BASS_StreamCreateFile(FALSE, p.c_str(), 0, 0,
                                                  BASS_UNICODE | BASS_STREAM_DECODE | BASS_STREAM_PRESCAN | BASS_SAMPLE_FLOAT);
        QVERIFY(src);
        AudioInsertRack rack;
        // The channel is set first, so the insert is added to a rack that is already live.
        rack.setChannel(src);
        auto *vst = qobject_cast<AudioInsertVST *>(rack.addInsert(AudioInsert::VST));
        QVERIFY(vst);
        QSignalSpy named(vst, &AudioInsert::nameChanged);
        QSignalSpy loaded(vst, &AudioInsertVST::pluginLoaded);
        QSignalSpy unloaded(vst, &AudioInsertVST::pluginUnloaded);

        // The debug category has to be on, because QTest fails a test whose announced message
        // never arrives.
        QLoggingCategory::setFilterRules(QStringLiteral("orvalis.audio.debug=true"));
        QTest::ignoreMessage(QtDebugMsg, "[VST] Plugin stub: \"Reverb.x64\" at \"/opt/plugins/Reverb.x64.dll\"");
        // Only the last suffix is dropped for the name, so Reverb.x64.dll becomes Reverb.x64 and
        // not Reverb.
        QVERIFY(vst->loadPlugin(QStringLiteral("/opt/plugins/Reverb.x64.dll")));
        QCOMPARE(vst->pluginName(), QStringLiteral("Reverb.x64"));
        QCOMPARE(vst->pluginPath(), QStringLiteral("/opt/plugins/Reverb.x64.dll"));
        QCOMPARE(vst->name(), QStringLiteral("Reverb.x64"));
        QCOMPARE(named.count(), 1);
        QCOMPARE(unloaded.count(), 1); // every load unloads first
        // The call returns true, yet pluginLoaded is not emitted.
        QCOMPARE(loaded.count(), 0);
        QCOMPARE(output(src), 0.5f);
        // The insert reports that it placed nothing, and turning bypass on and off in the rack,
        // which tries to place it again, leaves 0.5 as it was.
        QVERIFY(!vst->applyToChannel(src));
        QVERIFY(!vst->removeFromChannel(src));
        rack.setInsertBypassed(0, true);
        rack.setInsertBypassed(0, false);
        QCOMPARE(output(src), 0.5f);

        vst->unloadPlugin();
        QVERIFY(vst->pluginPath().isEmpty());
        QVERIFY(vst->pluginName().isEmpty());
        QCOMPARE(vst->name(), QStringLiteral("Reverb.x64")); // the insert keeps its name
        QCOMPARE(unloaded.count(), 2);
        BASS_StreamFree(src);
    }

    // The path of a real library, given directly or read from JSON, maps
    // nothing into the process.
    void neverLoadsCode()
    {
        const QString library = unmappedLibrary();
        if (library.isEmpty())
            QSKIP("no unmapped shared library found");
        AudioInsertVST vst;
        QVERIFY(vst.loadPlugin(library));
        QCOMPARE(vst.pluginName(), QFileInfo(library).completeBaseName());
        AudioInsertRack rack;
        // The second way in: type 2 makes the rack create the insert, which takes the path from
        // the JSON. The map is read only after both ways have been tried.
        rack.fromJson(QJsonObject{{"inserts", QJsonArray{QJsonObject{{"type", 2}, {"pluginPath", library}}}}});
        QCOMPARE(qobject_cast<AudioInsertVST *>(rack.insertAt(0))->pluginPath(), library);
        QVERIFY2(!mappedFiles().contains(library.toUtf8()), qPrintable(library));
    }

    // Checks the saved keys, then reads hand-made objects with and without a plug-in path.
    void jsonForm()
    {
        AudioInsertVST vst;
        QVERIFY(vst.loadPlugin(QStringLiteral("/plugins/Delay.vst3")));
        const QJsonObject saved = vst.toJson();
        QCOMPARE(saved.value("pluginPath").toString(), QStringLiteral("/plugins/Delay.vst3"));
        QCOMPARE(saved.value("pluginName").toString(), QStringLiteral("Delay"));
        QCOMPARE(saved.value("parameters").toObject(), QJsonObject());
        QCOMPARE(saved.value("type").toInt(), 2);

        // Loading leaves the name list empty, so no value is taken.
        AudioInsertVST copy;
        // The path triggers a load, which also names the insert after the file, as no name is
        // given here. The id is taken over from the saved object.
        copy.fromJson(QJsonObject{{"id", saved.value("id")},
                                  {"pluginPath", "/plugins/Chorus.x64.dll"},
                                  {"parameters", QJsonObject{{"Mix", 0.5}, {"Rate", "fast"}}}});
        QCOMPARE(copy.id(), vst.id());
        QCOMPARE(copy.pluginPath(), QStringLiteral("/plugins/Chorus.x64.dll"));
        QCOMPARE(copy.pluginName(), QStringLiteral("Chorus.x64"));
        QCOMPARE(copy.name(), QStringLiteral("Chorus.x64"));
        QVERIFY(copy.parameterNames().isEmpty());
        QCOMPARE(copy.parameter(QStringLiteral("Mix")), 0.0);
        // A name outside the empty parameter list is dropped, so nothing appears in the saved
        // parameters.
        copy.setParameter(QStringLiteral("Mix"), 0.7);
        QCOMPARE(copy.toJson().value("parameters").toObject(), QJsonObject());

        AudioInsertVST plain;
        // Without a path no load takes place, so nothing overwrites the name that was read.
        plain.fromJson(QJsonObject{{"name", "Kept"}});
        QCOMPARE(plain.name(), QStringLiteral("Kept"));
        QVERIFY(plain.pluginPath().isEmpty());
    }

    void deletingUnloadsOnce()
    {
        QPointer<AudioInsertVST> vst = new AudioInsertVST;
        vst->loadPlugin(QStringLiteral("/plugins/Reverb.x64.dll"));
        // The spy starts after loadPlugin, whose own unload would otherwise be counted too. The
        // single signal left comes from the destructor.
        QSignalSpy unloaded(vst.data(), &AudioInsertVST::pluginUnloaded);
        delete vst.data();
        QCOMPARE(unloaded.count(), 1);
    }
};

ORV_TEST_MAIN(TestAudioInsertVST)
#include "tst_audioinsertvst.moc"
