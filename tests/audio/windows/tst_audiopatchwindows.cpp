/*
 * Drives the audio patch window against a real BassEngine and checks three things together: the
 * AudioPatch objects it owns, the controls that display them and the signals it emits. One engine,
 * its first usable device and that device's channel count are set up once and shared, while each
 * test builds its own window. Edits go in through the widgets, direct calls or engine signals. The
 * result is then read back from the patch, and mostly compared with the form through checkShown.
 * Expected warnings have to be registered before the call that prints them, because QtTest fails a
 * test whose announced message never arrives.
 */
#include "OrvTest.h"

#include "audio/AudioPatch.h"
#include "audio/BassEngine.h"
#include "audio/windows/AudioPatchWindows.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QMetaMethod>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

namespace {

// Wraps the text of a patch array in the section object that load() expects, so "[]" becomes
// {"AudioPatches":[]}. A fixture with a syntax error aborts the whole run through qFatal, so that
// it cannot pass for a window that read nothing.
QJsonObject show(const QByteArray &patchesJson)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson("{\"AudioPatches\":" + patchesJson + "}", &error);
    if (error.error != QJsonParseError::NoError)
        qFatal("bad fixture: %s", qPrintable(error.errorString()));
    return doc.object();
}

// Returns the row texts from top to bottom, so a comparison with patchNames() checks the order as
// well as the names.
QStringList listTexts(const QListWidget *list)
{
    QStringList out;
    for (int r = 0; r < list->count(); ++r)
        out << list->item(r)->text();
    return out;
}

QList<float> cellValues(const AudioPatchWindows &w)
{
    QList<float> out;
    for (QDoubleSpinBox *cell : w.matrixCells())
        out << float(cell->value());
    return out;
}

// The combo row of a device, chosen as the user would.
void chooseDevice(QComboBox *combo, int device)
{
    // Looks the row up by the device number stored as item data, since the position in the list
    // need not equal that number. A failed check leaves only this helper; the calling test carries
    // on.
    const int row = combo->findData(device);
    QVERIFY(row >= 0);
    // setCurrentIndex emits nothing when the row is already current, so in that case the signal is
    // emitted by hand. The window's handler thus runs whichever row was selected before.
    if (combo->currentIndex() == row)
        emit combo->currentIndexChanged(row);
    else
        combo->setCurrentIndex(row);
}

// A 2 x 2 patch: the silent device reports two channels.
const QByteArray kStereo = R"([{"name":"S","deviceIndex":0,"numOutputs":2,"numInputs":2,"matrix":[1,0,0,1]}])";

} // namespace

// QtTest runs the private slots in the order they are declared, and a slot whose name ends in
// _data supplies the rows for the slot of the same name without the suffix.
class TestAudioPatchWindows : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Built in initTestCase and shared by the tests. Changes made to the engine itself would carry
    // over into later tests, whereas the windows start afresh.
    std::unique_ptr<BassEngine> m_engine;
    int m_device = 0;   // first usable output device
    int m_channels = 0; // its channel count
    int m_null = 0;     // the null output device

    // Compares the form with the given patch, which has to be the selected one, because the name,
    // the inputs and the cells are those of the current row. The cell count is checked before the
    // values, so a matrix of the wrong shape is reported as such. The cast gives both sides of
    // that comparison the type qsizetype.
    void checkShown(const AudioPatchWindows &w, AudioPatch *patch)
    {
        QCOMPARE(w.nameEdit()->text(), patch->name);
        QCOMPARE(w.patchList()->currentRow(), w.currentIndex());
        QCOMPARE(w.inputsSpin()->value(), patch->numInputs);
        QCOMPARE(w.matrixCells().size(), qsizetype(patch->numOutputs) * patch->numInputs);
        QCOMPARE(cellValues(w), patch->matrix);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // QSettings applies a new path only to objects created afterwards, so this has to come
        // before the engine and the windows are built.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
        m_engine = std::make_unique<BassEngine>();
        // An empty hook takes the place of whatever the engine would do with a warning, so none is
        // handed on during the run.
        m_engine->setWarningHook([](const QString &, const QString &) {});
        // With this timer stopped it cannot fire between the steps of a test, and the health
        // signals that lostDeviceIsMarked checks are the ones it emits itself.
        if (QTimer *health = m_engine->findChild<QTimer *>())
            health->stop();
        m_device = firstUsableOutputDevice(m_engine.get());
        m_channels = m_engine->deviceChannelCount(m_device);
        // Several tests store or start from 2 outputs and expect the device's own count instead.
        // On a two-channel device those checks would pass even if the stored count were used.
        QVERIFY(m_channels > 2);
        // Finds the null output by its exact name, as its number depends on the devices of the
        // machine.
        for (const BassEngine::OutputDevice &d : m_engine->outputDevices()) {
            if (d.name == QLatin1String("No sound (null output)"))
                m_null = d.device;
        }
        // Zero is both the starting value and the number of the silent device, so anything above
        // zero proves that the loop found a separate entry.
        QVERIFY(m_null > 0);
    }

    // The windows hold a raw pointer to the engine, but they are locals of the tests and are gone
    // by the time this slot runs.
    void cleanupTestCase() { m_engine.reset(); }

    // Pins the exact signals and slots of the window and their order. Adding, removing, renaming
    // or moving one fails here, and so does changing a parameter type.
    void metaObjectOrder()
    {
        const QMetaObject &mo = AudioPatchWindows::staticMetaObject;
        QStringList methods;
        // Starting at methodOffset() leaves out the methods inherited from the base classes. moc
        // lists signals before slots, which is why the six signals open the expected list.
        for (int m = mo.methodOffset(); m < mo.methodCount(); ++m)
            methods << QString::fromLatin1(mo.method(m).methodSignature());
        const QStringList expected{
            "patchListChanged()", "patchUpdated(AudioPatch*)", "patchStructureChanged()", "matrixChanged()",
            "deviceChanged(int,int)", "bassReady()", "refreshPatchList()", "selectPatch(int)",
            "onEngineDeviceReset()", "onDeviceHealthChanged(int,bool)", "onAddPatch()", "onRemovePatch()",
            "onListRowChanged(int)", "onNameEdited()", "onDeviceChanged(int)", "onDriverChanged(int)",
            "onPatchStructureChanged()", "onNumOutputsChanged(int)", "onMatrixCellChanged(double)",
            "onResetMatrix()"};
        QCOMPARE(methods, expected);
    }

    void newWindowHasDefaultPatch()
    {
        AudioPatchWindows w(m_engine.get());
        QCOMPARE(w.patchCount(), 1);
        AudioPatch *patch = w.patchAt(0);
        QVERIFY(patch);
        // Ownership through the Qt parent: the patch is deleted along with its window.
        QCOMPARE(patch->parent(), &w);
        QCOMPARE(patch->name, QStringLiteral("Stéréo par défaut"));
        QCOMPARE(patch->deviceIndex, m_device);
        QCOMPARE(patch->numOutputs, m_channels);
        QCOMPARE(patch->numInputs, 2);
        QCOMPARE(patch->matrix, AudioPatch::defaultMatrix(m_channels, 2));
        QCOMPARE(w.patchNames(), QStringList{patch->name});
        QCOMPARE(listTexts(w.patchList()), QStringList{patch->name});
        QCOMPARE(w.currentIndex(), 0);
        checkShown(w, patch);
        QCOMPARE(w.deviceCombo()->currentData().toInt(), m_device);
        QCOMPARE(w.removeButton()->text(), QStringLiteral("–"));
        QVERIFY(!w.warningIcon().isNull());

        // The pattern ends in $, so the rejected index has to be the last thing in the message.
        // After the refusal the selection stays on row 0.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("selectPatch: invalid index 7$")));
        w.selectPatch(7);
        QCOMPARE(w.currentIndex(), 0);
        QCOMPARE(w.patchAt(1), nullptr);
        QCOMPARE(w.patchAt(-1), nullptr);
    }

    // Edits one window, saves it, changes the JSON and loads it into a second window, then
    // compares the two patch by patch.
    void saveLoadRoundTrip()
    {
        AudioPatchWindows first(m_engine.get());
        // setText does not emit editingFinished, so the name reaches the patch only with the emit
        // below. The spies are created between the two and count just that one step.
        first.nameEdit()->setText(QStringLiteral("Façade"));
        QSignalSpy listSpy(&first, &AudioPatchWindows::patchListChanged);
        QSignalSpy updatedSpy(&first, &AudioPatchWindows::patchUpdated);
        emit first.nameEdit()->editingFinished();
        QCOMPARE(listSpy.count(), 1);
        QCOMPARE(updatedSpy.count(), 1);
        QCOMPARE(first.patchNames(), QStringList{QStringLiteral("Façade")});
        // Adding selects the new patch, so the next two edits go to the second patch and leave the
        // first alone.
        first.addButton()->click();
        first.inputsSpin()->setValue(3);
        // Cell 1 is output 0, input 1, as the index is output * inputs + input. 0.25 is exact in
        // binary, so the float comparison below holds without rounding.
        first.matrixCells().at(1)->setValue(0.25);
        AudioPatch *second = first.patchAt(1);
        QCOMPARE(second->name, QStringLiteral("Par défaut"));
        QCOMPARE(second->matrix.at(1), 0.25f);
        // Set directly on the patch, without any signal, to show that save() reads the patch
        // itself rather than the form.
        second->driverMode = 2;

        // The target object already holds a foreign key and a section of the wrong type. Saving
        // has to replace the section and leave the other key as it was.
        QJsonObject object{{QStringLiteral("other"), 5}, {QStringLiteral("AudioPatches"), 1}};
        // An empty string means success; load() reports in the same way, with the error text
        // otherwise.
        QCOMPARE(first.save(object), QString());
        QCOMPARE(object.value(QStringLiteral("other")).toInt(), 5);
        const QJsonArray saved = object.value(QStringLiteral("AudioPatches")).toArray();
        QCOMPARE(saved.size(), 2);
        for (const QJsonValue &v : saved) {
            const QStringList keys = v.toObject().keys();
            // QJsonObject returns its keys sorted, so the expected list is alphabetical and does
            // not reflect the order of writing.
            QCOMPARE(keys, (QStringList{"deviceIndex", "driverMode", "matrix", "name", "numInputs", "numOutputs"}));
        }
        QCOMPARE(saved.at(1).toObject().value(QStringLiteral("matrix")).toArray().size(), m_channels * 3);

        // Stored outputs give way to the device's channel count.
        QJsonArray edited = saved;
        // Only the count is altered; the matrix keeps its m_channels * 2 gains. A load that
        // believed the 2 would produce a smaller matrix, and the comparison with the first window
        // would fail.
        QJsonObject firstEntry = edited.at(0).toObject();
        firstEntry.insert(QStringLiteral("numOutputs"), 2);
        edited.replace(0, firstEntry);
        object.insert(QStringLiteral("AudioPatches"), edited);

        AudioPatchWindows loaded(m_engine.get());
        // A QPointer turns null when its object is destroyed, which shows below that load() has
        // deleted the default patch by the time it returns.
        QPointer<AudioPatch> replaced = loaded.patchAt(0);
        QSignalSpy loadedList(&loaded, &AudioPatchWindows::patchListChanged);
        QCOMPARE(loaded.load(object), QString());
        // One announcement for the whole load, not one for each patch read.
        QCOMPARE(loadedList.count(), 1);
        QVERIFY(!replaced);
        QCOMPARE(loaded.patchCount(), 2);
        for (int i = 0; i < 2; ++i) {
            const AudioPatch *a = first.patchAt(i);
            const AudioPatch *b = loaded.patchAt(i);
            QCOMPARE(b->parent(), &loaded);
            QCOMPARE(b->engine, m_engine.get());
            QCOMPARE(b->name, a->name);
            QCOMPARE(b->driverMode, a->driverMode);
            QCOMPARE(b->deviceIndex, a->deviceIndex);
            QCOMPARE(b->numOutputs, a->numOutputs);
            QCOMPARE(b->numInputs, a->numInputs);
            QCOMPARE(b->matrix, a->matrix);
        }
        QCOMPARE(listTexts(loaded.patchList()), first.patchNames());
        QCOMPARE(loaded.currentIndex(), 0);
        checkShown(loaded, loaded.patchAt(0));
    }

    // Each row names the patch to inspect and the values expected after loading. Where a device
    // without channels is not needed, most rows use device 0, whose two channels give a small 2 x
    // 2 matrix on any machine.
    void load_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("device");  // -1: the first usable device
        QTest::addColumn<int>("outputs"); // -1: its channel count
        QTest::addColumn<int>("inputs");
        QTest::addColumn<QList<float>>("matrix"); // padded with zeros; empty: the default
        QTest::addColumn<QString>("warning");

        QTest::newRow("empty array gives the default patch")
            << QByteArray("[]") << 1 << 0 << "Stéréo par défaut" << -1 << -1 << 2 << QList<float>{} << "";
        // The replacement name counts from one, so the patch at index 2 becomes "Patch 3".
        QTest::newRow("third without name")
            << QByteArray(R"([{"name":"A","deviceIndex":0},{"name":"B","deviceIndex":0},{"deviceIndex":0}])") << 3
            << 2 << "Patch 3" << 0 << 2 << 2 << QList<float>{} << "";
        // The two counts part ways here: the outputs follow the device, while the missing input
        // count takes the stored 6.
        QTest::newRow("inputs default to the stored outputs")
            << QByteArray(R"([{"name":"Six","numOutputs":6}])") << 1 << 0 << "Six" << -1 << -1 << 6
            << QList<float>{} << "";
        // Two outputs by two inputs need 4 gains and 3 are stored. They keep their places and the
        // fourth becomes 0, giving 0.5, 0.25, 0.75, 0.
        QTest::newRow("short matrix completed with zeros")
            << QByteArray(R"([{"name":"S","deviceIndex":0,"numOutputs":2,"numInputs":2,"matrix":[0.5,0.25,0.75]}])")
            << 1 << 0 << "S" << 0 << 2 << 2 << QList<float>{0.5f, 0.25f, 0.75f}
            << R"(read: matrix size mismatch for "S" size= 3 expected= 4$)";
        // Six gains for four cells: the first four stay and the two 0.9 are dropped.
        QTest::newRow("long matrix cut")
            << QByteArray(R"([{"name":"L","deviceIndex":0,"numInputs":2,"matrix":[0.1,0.2,0.3,0.4,0.9,0.9]}])") << 1
            << 0 << "L" << 0 << 2 << 2 << QList<float>{0.1f, 0.2f, 0.3f, 0.4f}
            << R"(read: matrix size mismatch for "L" size= 6 expected= 4$)";
        // Entries that are not numbers become 0 in place, so 0.5 stays at index 1 instead of
        // moving up. Even true counts as 0, not 1.
        QTest::newRow("gains that are not numbers")
            << QByteArray(R"([{"name":"G","deviceIndex":0,"matrix":["x",0.5,null,true]}])") << 1 << 0 << "G" << 0 << 2
            << 2 << QList<float>{0, 0.5f, 0, 0} << "read: gains that are not numbers read as 0";
        // 1e300 is a valid double but far beyond the largest float, about 3.4e38. It has to read
        // as 0 and not reach the matrix as infinity.
        QTest::newRow("gain too large for a float")
            << QByteArray(R"([{"name":"F","deviceIndex":0,"matrix":[1e300,0,0,1]}])") << 1 << 0 << "F" << 0 << 2 << 2
            << QList<float>{0, 0, 0, 1} << "read: gains that are not numbers read as 0";
        // The bad element still yields a patch made of defaults, so the patches after such an
        // element would keep their positions.
        QTest::newRow("element that is not an object")
            << QByteArray("[42]") << 1 << 0 << "Patch 1" << -1 << -1 << 2 << QList<float>{}
            << "read: element 0 is not an object";
        // The device number given as the string "0" is not converted: the patch goes to the first
        // usable device, not to device 0.
        QTest::newRow("values of the wrong type")
            << QByteArray(R"([{"name":7,"deviceIndex":"0","numOutputs":"x","numInputs":2.5,"matrix":{"a":1}}])") << 1
            << 0 << "Patch 1" << -1 << -1 << 2 << QList<float>{} << "";
        // Without the limit this would ask for a matrix of two billion gains. The 32 in the
        // message is the value of kMaxChannels, so the two have to change together.
        QTest::newRow("huge input count clamped")
            << QByteArray(R"([{"name":"H","deviceIndex":0,"numInputs":1000000000}])") << 1 << 0 << "H" << 0 << 2
            << AudioPatchWindows::kMaxChannels << QList<float>{} << "read: numInputs 1000000000 out of range - using 32";
        // A stored output count of 0 must not become the input count, as the count in row "Six"
        // does; the inputs become 2.
        QTest::newRow("zero counts")
            << QByteArray(R"([{"name":"Z","deviceIndex":0,"numOutputs":0}])") << 1 << 0 << "Z" << 0 << 2 << 2
            << QList<float>{} << "";
        // A negative count is replaced by 2, not raised to the nearest allowed value.
        QTest::newRow("negative inputs")
            << QByteArray(R"([{"name":"N","deviceIndex":0,"numInputs":-3}])") << 1 << 0 << "N" << 0 << 2 << 2
            << QList<float>{} << "";
    }
    void load()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, count);
        QFETCH(int, index);
        QFETCH(QString, name);
        QFETCH(int, device);
        QFETCH(int, outputs);
        QFETCH(int, inputs);
        QFETCH(QList<float>, matrix);
        QFETCH(QString, warning);
        // The placeholders are resolved here because the row table is meant to hold on any
        // machine. This has to precede the matrix step, which needs the real counts.
        if (device < 0)
            device = m_device;
        if (outputs < 0)
            outputs = m_channels;
        // An empty list stands for the default matrix, so a row that expects all zeros has to
        // spell out at least one 0.
        if (matrix.isEmpty())
            matrix = AudioPatch::defaultMatrix(outputs, inputs);
        // Pads the listed gains with zeros up to outputs * inputs, so that a row need only give
        // the leading ones.
        matrix.resize(qsizetype(outputs) * inputs, 0.0f);

        AudioPatchWindows w(m_engine.get());
        if (!warning.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
        QCOMPARE(w.load(show(json)), QString());
        QCOMPARE(w.patchCount(), count);
        const AudioPatch *patch = w.patchAt(index);
        QCOMPARE(patch->name, name);
        QCOMPARE(patch->deviceIndex, device);
        QCOMPARE(patch->numOutputs, outputs);
        QCOMPARE(patch->numInputs, inputs);
        QCOMPARE(patch->matrix, matrix);
        QCOMPARE(w.currentIndex(), 0);
        checkShown(w, w.patchAt(0));
    }

    // Sections that are missing or not an array. All four are refused with the same text, and the
    // patches already there survive.
    void loadRefusesOtherSections_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("no section") << QByteArray("{}");
        QTest::newRow("object") << QByteArray(R"({"AudioPatches":{"name":"x"}})");
        QTest::newRow("string") << QByteArray(R"({"AudioPatches":"x"})");
        QTest::newRow("null") << QByteArray(R"({"AudioPatches":null})");
    }
    void loadRefusesOtherSections()
    {
        QFETCH(QByteArray, json);
        AudioPatchWindows w(m_engine.get());
        // Loads a patch that differs from the default one, so that a refused load which fell back
        // to the default would be noticed.
        QVERIFY(w.load(show(kStereo)).isEmpty());
        const QList<AudioPatch *> before = w.patches();
        QSignalSpy listSpy(&w, &AudioPatchWindows::patchListChanged);
        QCOMPARE(w.load(QJsonDocument::fromJson(json).object()), QStringLiteral("no AudioPatches object in json"));
        // Compares pointers: the same objects must still be there, not equal copies made anew.
        QCOMPARE(w.patches(), before);
        QCOMPARE(w.patchNames(), QStringList{QStringLiteral("S")});
        QCOMPARE(before.first()->matrix, (QList<float>{1, 0, 0, 1}));
        QCOMPARE(listSpy.count(), 0);
    }

    // Rows for choosing a device on load: the stored device if it has channels, otherwise the
    // first usable one. If that has none either, the stored output count is used, limited to
    // kMaxChannels, or 2 when it is 0.
    void loadedDevice_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("storedOutputs");
        QTest::addColumn<int>("firstUsable");
        QTest::addColumn<int>("device");
        QTest::addColumn<int>("outputs");
        // Channel counts: device 3 has 6, device 1 has 8, devices 5 and 9 none.
        QTest::newRow("device with channels") << 3 << 2 << 1 << 3 << 6;
        // Device 5 has no channels, so device 1 takes over, and its 8 channels win over the stored
        // 2.
        QTest::newRow("device without channels") << 5 << 2 << 1 << 1 << 8;
        QTest::newRow("no device has channels") << 5 << 4 << 9 << 9 << 4;
        QTest::newRow("no channels, huge stored count") << 5 << 100000 << 9 << 9 << AudioPatchWindows::kMaxChannels;
        QTest::newRow("no channels, no stored count") << 5 << 0 << 9 << 9 << 2;
    }
    void loadedDevice()
    {
        QFETCH(int, stored);
        QFETCH(int, storedOutputs);
        QFETCH(int, firstUsable);
        QFETCH(int, device);
        QFETCH(int, outputs);
        // Stands in for the engine's channel query, so the rule is tested with fixed counts and
        // without a window or real devices.
        const auto channels = [](int d) { return d == 3 ? 6 : d == 1 ? 8 : 0; };
        if (storedOutputs > AudioPatchWindows::kMaxChannels)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("numOutputs 100000 out of range")));
        const AudioPatchWindows::LoadedDevice placed =
            AudioPatchWindows::loadedDevice(stored, storedOutputs, firstUsable, channels);
        QCOMPARE(placed.device, device);
        QCOMPARE(placed.outputs, outputs);
    }

    // A window without an engine must come up empty and survive clicks on its buttons. Patches can
    // still be loaded into it.
    void withoutEngine()
    {
        // Once by the constructor, once when selecting the first patch.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("createDefaultPatch: engine is null")));
        // Registered twice on purpose, since each ignoreMessage call accounts for a single
        // message.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("createDefaultPatch: engine is null")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("selectPatch: invalid index 0")));
        AudioPatchWindows w(nullptr);
        QCOMPARE(w.patchCount(), 0);
        w.addButton()->click();
        w.removeButton()->click();
        QCOMPARE(w.patchCount(), 0);

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("loadPatch: missing engine or UI")));
        // With no engine to ask for a channel count, device 7 and the 4 outputs are kept as
        // stored.
        QCOMPARE(w.load(show(R"([{"name":"K","deviceIndex":7,"numOutputs":4,"numInputs":3}])")), QString());
        QCOMPARE(w.patchCount(), 1);
        const AudioPatch *patch = w.patchAt(0);
        QCOMPARE(patch->deviceIndex, 7);
        QCOMPARE(patch->numOutputs, 4);
        QCOMPARE(patch->numInputs, 3);
        QCOMPARE(patch->matrix, AudioPatch::defaultMatrix(4, 3));
    }

    void addAndRemove()
    {
        AudioPatchWindows w(m_engine.get());
        QSignalSpy listSpy(&w, &AudioPatchWindows::patchListChanged);

        // The only patch gives way to a new default one.
        QPointer<AudioPatch> only = w.patchAt(0);
        w.removeButton()->click();
        QVERIFY(!only);
        QCOMPARE(w.patchCount(), 1);
        QCOMPARE(w.patchAt(0)->name, QStringLiteral("Stéréo par défaut"));
        QCOMPARE(w.currentIndex(), 0);
        checkShown(w, w.patchAt(0));
        // Removal and replacement together count as one change of the list, so listeners never
        // need to handle an empty one in between.
        QCOMPARE(listSpy.count(), 1);

        listSpy.clear();
        w.addButton()->click();
        QCOMPARE(w.patchCount(), 2);
        QCOMPARE(w.patchAt(1)->name, QStringLiteral("Par défaut"));
        QCOMPARE(w.currentIndex(), 1);
        checkShown(w, w.patchAt(1));
        QCOMPARE(listSpy.count(), 1);

        QVERIFY(w.load(show(R"([{"name":"A","deviceIndex":0},{"name":"B","deviceIndex":0},)"
                            R"({"name":"C","deviceIndex":0}])"))
                    .isEmpty());
        // Removing the last row moves the selection up to the row before it, here from 2 to 1.
        w.selectPatch(2);
        w.removeButton()->click();
        QCOMPARE(w.patchNames(), (QStringList{"A", "B"}));
        QCOMPARE(w.currentIndex(), 1);
        checkShown(w, w.patchAt(1));

        // Removing the first of several keeps index 0, which now means the next patch. The form
        // has to be refilled although the index did not change.
        w.selectPatch(0);
        w.removeButton()->click();
        QCOMPARE(w.patchNames(), QStringList{"B"});
        QCOMPARE(listTexts(w.patchList()), QStringList{"B"});
        QCOMPARE(w.currentIndex(), 0);
        checkShown(w, w.patchAt(0));
    }

    // Follows one 2 x 2 patch through a new input count, a cell edit and a reset, noting the order
    // in which the signals arrive.
    void editMatrix()
    {
        AudioPatchWindows w(m_engine.get());
        QVERIFY(w.load(show(kStereo)).isEmpty());
        AudioPatch *patch = w.patchAt(0);
        QStringList order;
        connect(&w, &AudioPatchWindows::patchStructureChanged, this, [&] { order << "structure"; });
        connect(&w, &AudioPatchWindows::patchListChanged, this, [&] { order << "list"; });
        connect(&w, &AudioPatchWindows::patchUpdated, this, [&](AudioPatch *p) {
            // A mismatch leaves the lambda before "updated" is noted, so the order check after it
            // fails too.
            QCOMPARE(p, patch);
            order << "updated";
        });
        connect(&w, &AudioPatchWindows::matrixChanged, this, [&] { order << "matrix"; });

        w.inputsSpin()->setValue(4);
        QCOMPARE(order, (QStringList{"structure", "list", "updated"}));
        QCOMPARE(patch->numInputs, 4);
        // Row by row, output 0 takes inputs 0 and 2, and output 1 takes inputs 1 and 3.
        QCOMPARE(patch->matrix, (QList<float>{1, 0, 1, 0, 0, 1, 0, 1}));
        checkShown(w, patch);
        const QGridLayout *grid = w.findChild<QGridLayout *>();
        QVERIFY(grid);
        for (int o = 0; o < 2; ++o) {
            // Outputs run down the grid and inputs across it, in the same order as the matrix.
            // Output 1, input 2 is cell 1 * 4 + 2 = 6.
            for (int i = 0; i < 4; ++i)
                QCOMPARE(grid->itemAtPosition(o, i)->widget(), w.matrixCells().at(o * 4 + i));
        }
        // Eight items in all: the four cells of the old 2 x 2 layout must have left the grid.
        QCOMPARE(grid->count(), 8);

        order.clear();
        // Cell 5 is output 1, input 1. A gain edit reports no change of structure, unlike the
        // input count above.
        w.matrixCells().at(5)->setValue(0.5);
        QCOMPARE(order, (QStringList{"matrix", "updated"}));
        QCOMPARE(patch->matrix, (QList<float>{1, 0, 1, 0, 0, 0.5f, 0, 1}));

        order.clear();
        w.resetButton()->click();
        // A reset reports both a new structure and new gains, with patchUpdated last, after the
        // patch has its final state.
        QCOMPARE(order, (QStringList{"structure", "list", "matrix", "updated"}));
        QCOMPARE(patch->matrix, AudioPatch::defaultMatrix(2, 4));
        checkShown(w, patch);
    }

    void chooseDeviceAndDriver()
    {
        AudioPatchWindows w(m_engine.get());
        QVERIFY(w.load(show(kStereo)).isEmpty());
        AudioPatch *patch = w.patchAt(0);
        QSignalSpy deviceSpy(&w, &AudioPatchWindows::deviceChanged);
        QSignalSpy updatedSpy(&w, &AudioPatchWindows::patchUpdated);

        chooseDevice(w.deviceCombo(), m_device);
        QCOMPARE(patch->deviceIndex, m_device);
        QCOMPARE(patch->numOutputs, m_channels);
        QCOMPARE(patch->numInputs, 2);
        QList<float> expected(qsizetype(m_channels) * 2, 0.0f);
        // With two inputs, index 0 is output 0, input 0 and index 3 is output 1, input 1. The
        // gains carry over to the wider device and the added outputs stay at 0.
        expected[0] = expected[3] = 1.0f;
        QCOMPARE(patch->matrix, expected);
        checkShown(w, patch);
        // Choosing a device reports patchUpdated only; deviceChanged comes with the driver change
        // further down.
        QCOMPARE(deviceSpy.count(), 0);
        QCOMPARE(updatedSpy.count(), 1);

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("onDeviceChanged: invalid combo index 99")));
        // Calls the slot by name through the meta-object, with a row the combo cannot produce. The
        // return value proves that the slot was found, so the test cannot pass by calling nothing.
        QVERIFY(QMetaObject::invokeMethod(&w, "onDeviceChanged", Q_ARG(int, 99)));
        QCOMPARE(patch->deviceIndex, m_device);

        // The driver in use: the engine keeps its devices.
        updatedSpy.clear();
        const int driver = BassEngine::driverType;
        QVERIFY(QMetaObject::invokeMethod(&w, "onDriverChanged", Q_ARG(int, driver)));
        QCOMPARE(patch->driverMode, driver);
        QCOMPARE(deviceSpy.count(), 1);
        QCOMPARE(deviceSpy.at(0).at(0).toInt(), 0);
        QCOMPARE(deviceSpy.at(0).at(1).toInt(), m_device);
        QCOMPARE(updatedSpy.count(), 1);
    }

    void lostDeviceIsMarked()
    {
        AudioPatchWindows w(m_engine.get());
        QComboBox *combo = w.deviceCombo();
        const int row = combo->findText(QStringLiteral("No sound (null output)"));
        QVERIFY(row >= 0);
        const int current = combo->currentIndex();
        QSignalSpy updatedSpy(&w, &AudioPatchWindows::patchUpdated);

        // A device number that is not in the list must leave the null output's row unmarked.
        emit m_engine->deviceHealthChanged(999, false);
        QVERIFY(combo->itemIcon(row).isNull());

        emit m_engine->deviceHealthChanged(m_null, false);
        QCOMPARE(combo->itemData(row, Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        // QIcon has no equality operator; equal cache keys show that both are the same icon.
        QCOMPARE(combo->itemIcon(row).cacheKey(), w.warningIcon().cacheKey());

        emit m_engine->deviceHealthChanged(m_null, true);
        // The row is looked up again because the list may have been refilled, and the old row
        // number is not relied on.
        const int back = combo->findText(QStringLiteral("No sound (null output)"));
        QVERIFY(back >= 0);
        QVERIFY(combo->itemData(back, Qt::ForegroundRole).value<QColor>() != QColor(Qt::red));
        QVERIFY(combo->itemIcon(back).isNull());
        QCOMPARE(combo->currentIndex(), current);
        QCOMPARE(combo->count(), m_engine->outputDeviceIndexes().size());
        QCOMPARE(w.patchAt(0)->deviceIndex, m_device);
        // Marking and refilling the list must not pass for a choice by the user, so no patch is
        // reported as updated.
        QCOMPARE(updatedSpy.count(), 0);
    }

    void deviceResetAnnouncesEveryPatch()
    {
        AudioPatchWindows w(m_engine.get());
        w.addButton()->click();
        QSignalSpy listSpy(&w, &AudioPatchWindows::patchListChanged);
        QSignalSpy updatedSpy(&w, &AudioPatchWindows::patchUpdated);
        emit m_engine->deviceReset();
        QCOMPARE(listSpy.count(), 1);
        // One update for each of the two patches, in list order, although only the second is
        // selected.
        QCOMPARE(updatedSpy.count(), 2);
        QCOMPARE(updatedSpy.at(0).at(0).value<AudioPatch *>(), w.patchAt(0));
        QCOMPARE(updatedSpy.at(1).at(0).value<AudioPatch *>(), w.patchAt(1));
        QCOMPARE(w.deviceCombo()->count(), m_engine->outputDevices().size());
        checkShown(w, w.patchAt(1));
    }
};

// The class with Q_OBJECT is defined in this .cpp file, so the moc output has to be included after
// it. Without that include the program would not link.
ORV_TEST_MAIN(TestAudioPatchWindows)
#include "tst_audiopatchwindows.moc"
