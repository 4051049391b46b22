/*
 * Calls the light cue editor's slots by name and compares what follows as text: the clip's cue,
 * the programmer's entries, the emitted signals and the logged warnings. The data rows of
 * actions() hold the expected texts in the form that cueText() and programmerText() produce from
 * the live objects. The programmer, the palette manager and the render engine are shared by all
 * tests, so the palette is registered first and tests that compare the programmer refill or empty
 * it. The preview tests follow a clip's state in the engine from Test to its release.
 */
#include "OrvTest.h"

#include "LogCapture.h"

#include "light/programmer/LightPalette.h"
#include "light/programmer/LightPaletteManager.h"
#include "light/programmer/LightProgrammer.h"
#include "light/render/LightClipState.h"
#include "light/render/LightController.h"
#include "light/render/LightCue.h"
#include "light/render/LightRenderEngine.h"
#include "lightwindows/cueeditor/LightCueEditor.h"
#include "lightwindows/cueeditor/LightCueRows.h"
#include "lightwindows/strips/ClipLight.h"

#include <QLineEdit>
#include <QMetaMethod>
#include <QPushButton>
#include <QSignalSpy>
#include <QUuid>

#include <algorithm>
#include <vector>
#include <memory>

using namespace Orvalis::Light;

namespace {

// One entry as the texts below show it: key, value, on/off, then only the
// custom times ("fi:", "fo:", "d:in/out").
QString entryText(const QString &key, double value, bool active, bool customIn, int fadeIn, bool customOut,
                  int fadeOut, bool customDelay, int delayIn, int delayOut)
{
    // Two fixed decimals keep the texts stable, so 0.5 reads "0.50" and a tiny floating-point
    // difference does not fail a comparison.
    QString text = QStringLiteral("%1=%2 %3").arg(key).arg(value, 0, 'f', 2).arg(active ? "on" : "off");
    // A time is written for its flag, not its value: a custom fade of zero would read "fi:0",
    // while an inherited one leaves no trace.
    if (customIn)
        text += QStringLiteral(" fi:%1").arg(fadeIn);
    if (customOut)
        text += QStringLiteral(" fo:%1").arg(fadeOut);
    if (customDelay)
        text += QStringLiteral(" d:%1/%2").arg(delayIn).arg(delayOut);
    return text;
}

// The clip's cue source, palette id and own entries, sorted by key.
QString cueText(const ClipLight &clip)
{
    // The keys are sorted so that the text does not depend on the order in which cueValues() hands
    // them out.
    QStringList keys = clip.cueValues().keys();
    std::sort(keys.begin(), keys.end());
    // The source appears as its number, 0 for a fixed cue and 1 for a linked one. A cue without
    // entries or palette is therefore just "src=0 pal=".
    QStringList parts{QStringLiteral("src=%1 pal=%2").arg(clip.cueSource()).arg(clip.linkedPaletteId())};
    for (const QString &key : keys) {
        parts.append(entryText(key, clip.cueValues().value(key), clip.isCueEntryActive(key), clip.hasCustomFadeIn(key),
                               clip.cueEntryFadeInMs(key), clip.hasCustomFadeOut(key), clip.cueEntryFadeOutMs(key),
                               clip.hasCustomDelay(key), clip.cueEntryDelayInMs(key), clip.cueEntryDelayOutMs(key)));
    }
    return parts.join(QStringLiteral(" | "));
}

// Uses the same entry form as cueText() but without the source prefix. The finished texts are
// sorted, which orders them by key because each begins with it. An empty programmer gives an empty
// string.
QString programmerText(const LightProgrammer &programmer)
{
    QStringList parts;
    for (const ProgrammerEntry &e : programmer.entries()) {
        parts.append(entryText(e.key(), e.normalizedValue, e.active, e.hasCustomFadeIn, e.fadeInMs, e.hasCustomFadeOut,
                               e.fadeOutMs, e.hasCustomDelay, e.delayInMs, e.delayOutMs));
    }
    std::sort(parts.begin(), parts.end());
    return parts.join(QStringLiteral(" | "));
}

// A negative customFadeIn means no custom fade, and zero counts as a custom fade of zero. The
// active flag keeps its default, so callers clear it where they need an entry that is off.
ProgrammerEntry programmerEntry(const QString &fixture, const QString &parameter, double value, int customFadeIn = -1)
{
    ProgrammerEntry entry;
    entry.fixtureUuid = fixture;
    entry.fixtureName = fixture;
    entry.parameterName = parameter;
    entry.normalizedValue = value;
    entry.hasCustomFadeIn = customFadeIn >= 0;
    entry.fadeInMs = std::max(customFadeIn, 0);
    return entry;
}

LightPaletteEntry paletteEntry(const QString &fixture, const QString &parameter, double value, bool active)
{
    LightPaletteEntry entry;
    entry.fixtureUuid = fixture;
    entry.parameterName = parameter;
    entry.normalizedValue = value;
    entry.active = active;
    return entry;
}

// Builds the expected id from the clip's own id, so two clips never share a preview and a second
// test of the same clip addresses the same state.
QString previewIdOf(const ClipLight &clip)
{
    return QStringLiteral("preview:") + clip.id().toString(QUuid::WithoutBraces);
}

// Previews the render engine merges: playing, not released.
QStringList livePreviews()
{
    QStringList ids;
    for (const LightClipState &state : LightRenderEngine::instance()->clipStates()) {
        // The phase is checked besides isPlaying, so a state that the engine still lists after its
        // release does not count as live.
        if (state.clipId.startsWith(QLatin1String("preview:")) && state.isPlaying
            && state.phase != LightClipState::Released)
            ids.append(state.clipId);
    }
    return ids;
}

// An id that the engine does not list gives a default-constructed state, not a failure. Callers
// that need the preview to exist also check livePreviews().
LightClipState engineState(const QString &clipId)
{
    for (const LightClipState &state : LightRenderEngine::instance()->clipStates()) {
        if (state.clipId == clipId)
            return state;
    }
    return {};
}

// A QHash has no fixed order, so the parts are sorted before joining. An empty hash gives an empty
// string.
QString valuesText(const QHash<QString, double> &values)
{
    QStringList parts;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        parts.append(QStringLiteral("%1=%2").arg(it.key()).arg(it.value(), 0, 'f', 2));
    std::sort(parts.begin(), parts.end());
    return parts.join(QLatin1Char(' '));
}

// The editor's signals emitted so far, as "name xN", in declaration order.
class EditorSignals
{
public:
    // Counting starts at construction, so an editor that is bound beforehand does not bring the
    // signals of its binding into the text. The spies hold on to the editor's signals by
    // meta-method, which makes a newly added signal show up without a change here.
    explicit EditorSignals(LightCueEditor *editor)
    {
        const QMetaObject &meta = LightCueEditor::staticMetaObject;
        // Starting at methodOffset() leaves out the signals inherited from the base classes.
        for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
            const QMetaMethod method = meta.method(i);
            if (method.methodType() == QMetaMethod::Signal)
                m_spies.emplace_back(QString::fromLatin1(method.name()), std::make_unique<QSignalSpy>(editor, method));
        }
    }
    // Silent signals are left out, so an empty text proves that none of the editor's own signals
    // fired, and an unexpected one breaks the comparison.
    QString text() const
    {
        QStringList parts;
        for (const auto &[name, spy] : m_spies) {
            if (spy->size() > 0)
                parts.append(QStringLiteral("%1 x%2").arg(name).arg(spy->size()));
        }
        return parts.join(QStringLiteral(", "));
    }
    // The spy stays owned by this object and the pointer is valid only as long as it lives. An
    // unknown name gives null.
    QSignalSpy *spy(const QString &name) const
    {
        for (const auto &[n, spy] : m_spies) {
            if (n == name)
                return spy.get();
        }
        return nullptr;
    }

private:
    // A QSignalSpy can be neither copied nor moved, so the vector owns pointers that stay valid
    // while it grows.
    std::vector<std::pair<QString, std::unique_ptr<QSignalSpy>>> m_spies;
};

const QString kPalette = QStringLiteral("pal-1");
// This is the text of the entries that cueClip() sets, and kProgrammer is that of
// fillProgrammer(). Each must change together with its function.
const QString kOwnEntries = QStringLiteral("f1::dimmer=0.50 on fi:800 | f2::red=0.25 off");
const QString kProgrammer = QStringLiteral("f1::dimmer=1.00 on fi:1500 | f3::green=0.75 on | f4::blue=0.30 off");

} // namespace

// The light cue editor's actions on a bound clip: the exchanges with the
// programmer, palette conversion and detachment, the palette editor request,
// and the live preview through the render engine.
class TestLightCueEditorActions : public QObject
{
    Q_OBJECT

    LightProgrammer *programmer() const { return LightController::instance()->programmer(); }

    // A clip with two own entries: f1 Dimmer at 50 % with a custom fade-in,
    // f2 Red at 25 % switched off. "" keeps it fixed, any other text links it.
    static std::unique_ptr<ClipLight> cueClip(const QString &palette = QString())
    {
        auto clip = std::make_unique<ClipLight>();
        // previewState() reads these back: the name where the cue has none, the row as 2 and the
        // track index as column 1.
        clip->setName(QStringLiteral("Clip A"));
        clip->setRow(2);
        clip->setTrackIndex(1);
        clip->setCueEntryValue(QStringLiteral("f1::dimmer"), 0.5);
        // Only the first of the three flags is set, so the entry has a custom fade-in of 800 ms,
        // and its fade-out and delay stay inherited.
        clip->setCueEntryTiming(QStringLiteral("f1::dimmer"), 800, 0, 0, 0, true, false, false);
        clip->setCueEntryValue(QStringLiteral("f2::red"), 0.25);
        clip->setCueEntryActive(QStringLiteral("f2::red"), false);
        // The link is added on top of the own entries. A linked clip thus carries both, and the
        // tests can tell by the values which of them an action used.
        if (!palette.isEmpty()) {
            clip->setCueSource(ClipLight::LinkedPalette);
            clip->setLinkedPaletteId(palette);
        }
        return clip;
    }

    // f1 Dimmer at full with a custom fade-in, f3 Green on, f4 Blue off.
    void fillProgrammer()
    {
        // Replacing the whole list drops what an earlier row left in the programmer, so each row
        // starts from kProgrammer.
        programmer()->replaceEntries({programmerEntry(QStringLiteral("f1"), QStringLiteral("Dimmer"), 1.0, 1500),
                                      programmerEntry(QStringLiteral("f3"), QStringLiteral("Green"), 0.75),
                                      programmerEntry(QStringLiteral("f4"), QStringLiteral("Blue"), 0.30)});
        // The entry that is off must not reach the cue on Replace or Merge, which is why f4
        // appears in none of the expected cue texts.
        programmer()->setEntryActive(QStringLiteral("f4"), QStringLiteral("Blue"), false);
    }

    static QPushButton *button(const LightCueEditor &editor, const char *name)
    {
        return editor.findChild<QPushButton *>(QLatin1String(name));
    }
    // The field is recognised by its placeholder, so a change to that text in the editor makes
    // this return null and the callers' check fail.
    static QLineEdit *paletteIdField(const LightCueEditor &editor)
    {
        for (QLineEdit *edit : editor.findChildren<QLineEdit *>()) {
            if (edit->placeholderText() == QLatin1String("ID de la palette"))
                return edit;
        }
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        LightPalette palette;
        palette.uuid = kPalette;
        palette.name = QStringLiteral("Wash");
        // The values differ from the clip's own, 0.60 against 0.50 for f1::dimmer and 0.40 against
        // 0.25 for f2::red, so the result shows its source. The third entry is off and must not
        // appear in what is sent or converted.
        palette.entries = {paletteEntry(QStringLiteral("f1"), QStringLiteral("Dimmer"), 0.6, true),
                           paletteEntry(QStringLiteral("f2"), QStringLiteral("Red"), 0.4, true),
                           paletteEntry(QStringLiteral("f1"), QStringLiteral("Red"), 0.9, false)};
        QVERIFY(LightController::instance()->paletteManager()->addPalette(palette));
    }

    // The programmer and the palette manager belong to the shared controller, not to this test
    // object, so their contents are removed by hand.
    void cleanupTestCase()
    {
        programmer()->clearImmediately();
        LightController::instance()->paletteManager()->removePalette(kPalette);
    }

    void actions_data()
    {
        QTest::addColumn<QString>("slot");
        QTest::addColumn<QString>("palette"); // "" fixed cue; the linked id otherwise ("gone" is no palette)
        QTest::addColumn<bool>("emptyProgrammer");
        QTest::addColumn<int>("times");
        QTest::addColumn<QString>("cueAfter");
        QTest::addColumn<QString>("programmerAfter");
        QTest::addColumn<QString>("emitted");
        QTest::addColumn<QString>("warning");

        // These two texts are the clip as cueClip() builds it. A row that expects one of them for
        // the same kind of clip says that the action left the cue alone.
        const QString fixed = QStringLiteral("src=0 pal= | ") + kOwnEntries;
        const QString linked = QStringLiteral("src=1 pal=pal-1 | ") + kOwnEntries;
        const QString none;

        // f3 and f4 are gone afterwards, so sending replaces the programmer's content and does not
        // add to it.
        QTest::newRow("send: an inactive entry goes in active")
            << "onSendToProgrammerClicked" << "" << false << 1 << fixed
            << "f1::dimmer=0.50 on fi:800 | f2::red=0.25 on" << "sendToProgrammerRequested x1" << none;
        // The clip's own fade of 800 ms does not come along, because the entries are the
        // palette's, and f1::red stays out because it is off there.
        QTest::newRow("send: a linked cue sends its palette's active entries")
            << "onSendToProgrammerClicked" << kPalette << false << 1 << linked
            << "f1::dimmer=0.60 on | f2::red=0.40 on" << "sendToProgrammerRequested x1" << none;
        // The clip's f2::red disappears, and f1::dimmer takes both the value 1.00 and the fade of
        // 1500 ms in place of 0.50 and 800 ms.
        QTest::newRow("replace: the programmer's active entries with their timing")
            << "onReplaceFromProgrammerClicked" << "" << false << 1
            << "src=0 pal= | f1::dimmer=1.00 on fi:1500 | f3::green=0.75 on" << kProgrammer
            << "replaceFromProgrammerRequested x1" << none;
        // Emptying the cue still counts as a replacement, so the signal is expected here too.
        QTest::newRow("replace: an empty programmer empties a fixed cue")
            << "onReplaceFromProgrammerClicked" << "" << true << 1 << "src=0 pal=" << "" << "replaceFromProgrammerRequested x1"
            << none;
        QTest::newRow("replace: refused on a palette-linked cue")
            << "onReplaceFromProgrammerClicked" << kPalette << false << 1 << linked << kProgrammer << ""
            << "Replace cue from Programmer rejected for palette-linked cue";
        // f1::dimmer is overwritten together with its timing, the clip's own f2::red stays and
        // stays off, and f3::green is added. The programmer's f4::blue is off and is skipped.
        const QString merged = QStringLiteral("f1::dimmer=1.00 on fi:1500 | f2::red=0.25 off | f3::green=0.75 on");
        QTest::newRow("merge: once") << "onMergeFromProgrammerClicked" << "" << false << 1 << "src=0 pal= | " + merged
                                     << kProgrammer << "mergeFromProgrammerRequested x1" << none;
        // The second call finds the same values and leaves the same cue, but it still emits its
        // signal, so the count is two.
        QTest::newRow("merge: twice is once") << "onMergeFromProgrammerClicked" << "" << false << 2
                                              << "src=0 pal= | " + merged << kProgrammer
                                              << "mergeFromProgrammerRequested x2" << none;
        // The link stays as it is: source 1 and the palette id remain while the own entries below
        // it change.
        QTest::newRow("merge: a linked cue keeps them as its own entries")
            << "onMergeFromProgrammerClicked" << kPalette << false << 1 << "src=1 pal=pal-1 | " + merged << kProgrammer
            << "mergeFromProgrammerRequested x1" << none;
        // The own f1::dimmer at 0.50 with its 800 ms gives way to the palette's 0.60 without a
        // custom time.
        QTest::newRow("convert: the palette's active entries, inherited timing, no palette id")
            << "onConvertToFixedClicked" << kPalette << false << 1 << "src=0 pal= | f1::dimmer=0.60 on | f2::red=0.40 on"
            << kProgrammer << "cueChanged x1" << none;
        // "gone" is not registered with the palette manager, so there is nothing to copy. The cue
        // still becomes fixed, and its id is emptied.
        QTest::newRow("convert: a missing palette keeps the clip's own entries")
            << "onConvertToFixedClicked" << "gone" << false << 1 << fixed << kProgrammer << "cueChanged x1" << none;
        // cueChanged is emitted even though the cue's text is the same before and after.
        QTest::newRow("convert: a fixed cue stays as it is")
            << "onConvertToFixedClicked" << "" << false << 1 << fixed << kProgrammer << "cueChanged x1" << none;
        // The source stays 1 with an empty id, so the cue still counts as linked and Convert
        // remains the way to a fixed cue.
        QTest::newRow("detach: the palette id emptied, the link and own entries kept")
            << "onDetachFromPaletteClicked" << kPalette << false << 1 << "src=1 pal= | " + kOwnEntries << kProgrammer
            << "cueChanged x1" << none;
        QTest::newRow("detach: refused on a fixed cue")
            << "onDetachFromPaletteClicked" << "" << false << 1 << fixed << kProgrammer << ""
            << "[LightCueEditor] Detach From Palette ignored: cue is not palette-linked";
        QTest::newRow("open palette editor: asks for the linked palette")
            << "onOpenPaletteEditorClicked" << kPalette << false << 1 << linked << kProgrammer
            << "openPaletteEditorRequested x1" << none;
        // In contrast to Detach on a fixed cue, this one logs no warning either.
        QTest::newRow("open palette editor: a fixed cue asks nothing")
            << "onOpenPaletteEditorClicked" << "" << false << 1 << fixed << kProgrammer << "" << none;
    }

    void actions()
    {
        QFETCH(QString, slot);
        QFETCH(QString, palette);
        QFETCH(bool, emptyProgrammer);
        QFETCH(int, times);
        QFETCH(QString, cueAfter);
        QFETCH(QString, programmerAfter);
        QFETCH(QString, emitted);
        QFETCH(QString, warning);

        if (emptyProgrammer)
            programmer()->clearImmediately();
        else
            fillProgrammer();
        // Checks the starting point, so a later mismatch in the programmer comes from the action
        // and not from the setup.
        QCOMPARE(programmerText(*programmer()), emptyProgrammer ? QString() : kProgrammer);
        const auto clip = cueClip(palette);
        LightCueEditor editor;
        editor.setClip(clip.get());
        // Created after setClip(), so that signals from binding the clip are not counted as the
        // action's.
        const EditorSignals emittedSignals(&editor);

        LogCapture log;
        // invokeMethod() returns false for a slot that does not exist, so a renamed slot fails
        // here. The editor lives in this thread, so the call is direct and its results can be read
        // at once.
        for (int i = 0; i < times; ++i)
            QVERIFY(QMetaObject::invokeMethod(&editor, slot.toLatin1().constData()));

        QCOMPARE(cueText(*clip), cueAfter);
        QCOMPARE(programmerText(*programmer()), programmerAfter);
        QCOMPARE(emittedSignals.text(), emitted);
        // The signal's argument must be the linked id. In rows that do not emit it the spy is
        // empty and the check is skipped.
        if (QSignalSpy *open = emittedSignals.spy(QStringLiteral("openPaletteEditorRequested")); open && !open->isEmpty())
            QCOMPARE(open->first().first().toString(), palette);
        QStringList warnings = log.warnings();
        // Lines about a missing palette are dropped before the comparison, so the rows do not fix
        // whether or how often they are logged. Every other warning must match exactly.
        warnings.removeIf([](const QString &line) { return line.startsWith(QLatin1String("PaletteCue missing palette")); });
        QCOMPARE(warnings, warning.isEmpty() ? QStringList() : QStringList{warning});

        // The actions shown follow the cue's source as it is now; a
        // detached cue keeps the palette actions with an empty id field.
        const bool linkedNow = clip->cueSource() == ClipLight::LinkedPalette;
        QVERIFY(button(editor, "btnCueOpenPaletteEditor"));
        // The editor is never shown, so isVisible() would be false for each button. isVisibleTo()
        // tells whether the button would appear once the editor does.
        QCOMPARE(button(editor, "btnCueOpenPaletteEditor")->isVisibleTo(&editor), linkedNow);
        QCOMPARE(button(editor, "btnCueDetachFromPalette")->isVisibleTo(&editor), linkedNow);
        QCOMPARE(button(editor, "btnCueTest")->isVisibleTo(&editor), !linkedNow);
        QCOMPARE(button(editor, "btnCueReplaceFromProgrammer")->isVisibleTo(&editor), !linkedNow);
        QLineEdit *field = paletteIdField(editor);
        QVERIFY(field);
        QCOMPARE(field->isVisibleTo(&editor), linkedNow);
        if (linkedNow)
            QCOMPARE(field->text(), clip->linkedPaletteId());
    }

    // Without a clip nothing changes and nothing is asked; only Replace
    // says it refused.
    void unboundEditorDoesNothing()
    {
        // A filled programmer makes a wrongly accepted Send visible as a change.
        fillProgrammer();
        LightCueEditor editor;
        const EditorSignals emittedSignals(&editor);
        // The comparison is with the state before the calls, so the test does not depend on the
        // engine having no previews.
        const QStringList before = livePreviews();
        LogCapture log;
        for (const char *slot : {"onSendToProgrammerClicked", "onReplaceFromProgrammerClicked",
                                 "onMergeFromProgrammerClicked", "onConvertToFixedClicked", "onDetachFromPaletteClicked",
                                 "onOpenPaletteEditorClicked", "onTestClicked", "onStopTestClicked"})
            QVERIFY(QMetaObject::invokeMethod(&editor, slot));
        QCOMPARE(programmerText(*programmer()), kProgrammer);
        QCOMPARE(emittedSignals.text(), QString());
        QCOMPARE(livePreviews(), before);
        QVERIFY(!editor.isTesting());
        // Replace gives the same message without a clip as for a linked cue. Comparing the whole
        // list also proves that the other seven slots log nothing.
        QCOMPARE(log.warnings(), QStringList{QStringLiteral("Replace cue from Programmer rejected for palette-linked cue")});
    }

    void previewState_data()
    {
        QTest::addColumn<bool>("linked");
        QTest::addColumn<QString>("cueName");
        QTest::addColumn<QList<ProgrammerEntry>>("entries");
        QTest::addColumn<QString>("values");
        QTest::addColumn<QString>("name");

        ProgrammerEntry off = programmerEntry(QStringLiteral("f2"), QStringLiteral("Red"), 0.3);
        off.active = false;
        // The second entry trims and lowers to the key f1::dimmer, so its 0.7 replaces the 0.5.
        // The entry that is off and the two with an empty or blank part are dropped, while
        // f3::tilt at 0.0 stays because zero is a value like any other.
        const QList<ProgrammerEntry> mixed{programmerEntry(QStringLiteral("f1"), QStringLiteral("Dimmer"), 0.5),
                                           programmerEntry(QStringLiteral(" f1 "), QStringLiteral(" DIMMER "), 0.7),
                                           off,
                                           programmerEntry(QStringLiteral(""), QStringLiteral("Pan"), 0.4),
                                           programmerEntry(QStringLiteral("f3"), QStringLiteral(" "), 0.2),
                                           programmerEntry(QStringLiteral("f3"), QStringLiteral("Tilt"), 0.0)};
        QTest::newRow("active entries with both parts; the later of one key wins")
            << false << "Look" << mixed << "f1::dimmer=0.70 f3::tilt=0.00" << "Look";
        // The expected 0.40 is the cue's own entry value. The registered palette holds 0.9 for the
        // same key, switched off, so a lookup there could not give this result.
        QTest::newRow("a linked cue keeps its palette; no cue name takes the clip's")
            << true << "" << QList<ProgrammerEntry>{programmerEntry(QStringLiteral("f1"), QStringLiteral("Red"), 0.4)}
            << "f1::red=0.40" << "Clip A";
        // The clip has entries of its own, and the empty result shows that the values are taken
        // from the cue alone.
        QTest::newRow("all entries off: no values") << false << "Look" << QList<ProgrammerEntry>{off} << "" << "Look";
    }

    void previewState()
    {
        QFETCH(bool, linked);
        QFETCH(QString, cueName);
        QFETCH(QList<ProgrammerEntry>, entries);
        QFETCH(QString, values);
        QFETCH(QString, name);

        const auto clip = cueClip();
        LightCue cue;
        cue.name = cueName;
        cue.cueType = linked ? LightCueType::PaletteCue : LightCueType::FixedCue;
        cue.paletteUuid = linked ? kPalette : QString();
        cue.fadeInMs = 1200;
        cue.fadeOutMs = 300;
        cue.delayMs = 50;
        cue.state.entries = entries;

        // The order 42 is arbitrary and only has to come back unchanged as playOrder.
        const LightClipState state = cuePreviewState(cue, *clip, 42);
        QCOMPARE(state.clipId, previewIdOf(*clip));
        QCOMPARE(state.name, name);
        QCOMPARE(valuesText(state.cueValues), values);
        QCOMPARE(state.cueSource, linked ? 1 : 0);
        QCOMPARE(state.linkedPaletteId, cue.paletteUuid);
        QCOMPARE(state.row, 2);
        QCOMPARE(state.column, 1);
        // The clip's track index 1 is passed on as the column only; the preview itself belongs to
        // no track.
        QCOMPARE(state.trackIndex, -1);
        QCOMPARE(state.fadeInMs, 1200.0);
        QCOMPARE(state.fadeOutMs, 300.0);
        // The cue's single delay becomes the delay before the fade-in, and the one before the
        // fade-out stays zero.
        QCOMPARE(state.delayInMs, 50.0);
        QCOMPARE(state.delayOutMs, 0.0);
        // Merged at full level from the first render.
        QVERIFY(state.isPlaying);
        QVERIFY(!state.paused);
        QVERIFY(!state.fading);
        QCOMPARE(state.phase, int(LightClipState::Holding));
        QCOMPARE(state.fadeValue, 1.0);
        QCOMPARE(state.trackMaster, 1.0);
        QCOMPARE(state.playOrder, quint64(42));
        // Times by key stay empty, so only the cue-wide times above are carried in the state.
        QVERIFY(state.fadeInByKey.isEmpty() && state.delayInByKey.isEmpty() && state.hasCustomFadeIn.isEmpty());
        QVERIFY(state.autoFades.isEmpty());
    }

    // Test publishes one preview of the cue as it is, the clip untouched;
    // Stop Test releases it once.
    void testAndStopTest()
    {
        const auto clip = cueClip();
        // The clip's in time must arrive in the preview as a fade-in of 1200.
        clip->setIntime(1200);
        const QString before = cueText(*clip);
        LightCueEditor editor;
        editor.setClip(clip.get());
        LightRenderEngine *engine = LightRenderEngine::instance();
        // Spying starts before the first Test, so a release caused by pressing Test again would
        // push the count beyond the one expected after Stop.
        QSignalSpy released(engine, &LightRenderEngine::clipReleased);

        QVERIFY(QMetaObject::invokeMethod(&editor, "onTestClicked"));
        // Keeps the order of the first press. The second press must publish under the same id with
        // a higher order, which shows that the state was renewed and not doubled.
        const quint64 firstOrder = engineState(previewIdOf(*clip)).playOrder;
        QVERIFY(QMetaObject::invokeMethod(&editor, "onTestClicked"));
        QCOMPARE(livePreviews(), QStringList{previewIdOf(*clip)});
        QVERIFY(editor.isTesting());
        QCOMPARE(editor.previewClipId(), previewIdOf(*clip));
        const LightClipState preview = engineState(previewIdOf(*clip));
        QVERIFY(preview.playOrder > firstOrder);
        // f2::red is off in the clip and so is missing from the preview.
        QCOMPARE(valuesText(preview.cueValues), QStringLiteral("f1::dimmer=0.50"));
        QCOMPARE(preview.fadeInMs, 1200.0);
        // The preview runs under its own id, and the clip itself must not start playing.
        QVERIFY(!clip->isLightPlaying());
        QCOMPARE(cueText(*clip), before);

        QVERIFY(QMetaObject::invokeMethod(&editor, "onStopTestClicked"));
        QVERIFY(livePreviews().isEmpty());
        QVERIFY(!editor.isTesting());
        QCOMPARE(released.size(), 1);
        // Nothing is being tested any more, so a second Stop must not release again.
        QVERIFY(QMetaObject::invokeMethod(&editor, "onStopTestClicked"));
        QCOMPARE(released.size(), 1);
    }

    void previewEnds_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("editor destroyed") << "destroy";
        QTest::newRow("another clip bound") << "other";
        QTest::newRow("clip unbound") << "none";
        // Then unbound, as the clip inspector does once the cell is gone.
        QTest::newRow("bound clip deleted") << "deleted";
    }

    void previewEnds()
    {
        QFETCH(QString, how);
        auto clip = cueClip();
        const auto other = cueClip();
        // Declared after both clips, the editor is destroyed before them at the end of the test,
        // while the clip it is bound to still exists.
        auto editor = std::make_unique<LightCueEditor>();
        editor->setClip(clip.get());
        QVERIFY(QMetaObject::invokeMethod(editor.get(), "onTestClicked"));
        QCOMPARE(livePreviews(), QStringList{previewIdOf(*clip)});

        // The deletion alone must end the preview, before the editor is told. The setClip(nullptr)
        // that follows then has to cope with a former clip that no longer exists.
        if (how == QLatin1String("deleted")) {
            clip.reset();
            QVERIFY(livePreviews().isEmpty());
        }
        if (how == QLatin1String("destroy"))
            editor.reset();
        else
            editor->setClip(how == QLatin1String("other") ? other.get() : nullptr);
        QVERIFY(livePreviews().isEmpty());
        // The pointer is null in the "destroy" case, where there is no editor left to ask.
        if (editor)
            QVERIFY(!editor->isTesting());
    }

    // An empty cue is not tested, and a running preview stays.
    void emptyCueIsNotTested()
    {
        const auto clip = cueClip();
        LightCueEditor editor;
        editor.setClip(clip.get());
        QVERIFY(QMetaObject::invokeMethod(&editor, "onTestClicked"));
        const LightClipState running = engineState(previewIdOf(*clip));

        // The cue is emptied while its preview runs, so the second Test meets an empty cue and a
        // live preview at once.
        clip->clearCue();
        LogCapture log;
        QVERIFY(QMetaObject::invokeMethod(&editor, "onTestClicked"));
        QCOMPARE(log.warnings(), QStringList{QStringLiteral("Test cue requested but cue is empty")});
        QCOMPARE(livePreviews(), QStringList{previewIdOf(*clip)});
        // An unchanged order shows that the running state was not published again.
        QCOMPARE(engineState(previewIdOf(*clip)).playOrder, running.playOrder);
        QVERIFY(editor.isTesting());
        QVERIFY(QMetaObject::invokeMethod(&editor, "onStopTestClicked"));
    }
};

ORV_TEST_MAIN(TestLightCueEditorActions)
#include "tst_lightcueeditoractions.moc"
