/*
 * Drives an AutomationEditorWidget through its child controls and reads the outcome from the bound
 * ClipAutom cell, the inner curve editor and the message boxes it would raise. A typical test
 * registers parameters in the shared AutomationRegistry, binds a cell with setClip, picks levels
 * by key, then sets a box or adds a point. The parsing and picker-list functions are called
 * directly, without a widget. Messages go through a hook that records them and supplies the
 * answer, so no dialog blocks the run. Registry, messages, answer and default locale are shared
 * state, reset by init before each test and data row.
 */
#include "OrvTest.h"

#include "automation/AutomationCurveEditorWidget.h"
#include "automation/AutomationEditorPrompts.h"
#include "automation/AutomationEditorWidget.h"
#include "automation/AutomationEngine.h"
#include "automation/AutomationRegistry.h"
#include "control/AutomationParameter.h"
#include "core/Language.h"
#include "cues/ClipAutom.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>

namespace {
// Stands in for the thing a parameter controls. The getter and setter of a registered parameter
// hold a raw pointer to it, so it has to outlive the registry entry.
struct Target
{
    double value = 0.0;
};

// Holds the key parts of the four pickers, in picker order. Underscores belong to the keys; the
// labels show blanks in their place, so Piano_1 is chosen by key but read back as "Piano 1".
struct Level
{
    QString domain, target, parameter, sub;
};

AutomationPoint point(double time, double value)
{
    AutomationPoint p;
    p.timeSec = time;
    p.value = value;
    return p;
}

// Reduces a curve to its times in stored order, so one comparison catches a lost, added, moved or
// reordered point. Values are not covered and are checked separately where they matter.
QList<double> times(const QList<AutomationPoint> &points)
{
    QList<double> result;
    for (const AutomationPoint &p : points)
        result.append(p.timeSec);
    return result;
}
} // namespace

// The automation clip editor: its pickers, its time entry, what it writes
// into the cell and when, its warnings, and the playhead it follows.
class TestAutomationEditor : public QObject
{
    Q_OBJECT

    QList<Target *> m_targets;
    // Filled by the hook set in initTestCase and emptied by init, so its size is the number of
    // messages raised within the current test or data row.
    QList<AutomationEditorPrompts::Message> m_messages;
    // The reply given to a message that offers a Yes button. A test sets it before the action that
    // raises the question, because the hook reads it at that moment.
    QMessageBox::StandardButton m_answer = QMessageBox::Yes;

    // One registry serves the whole process, so a parameter left over from one test would show up
    // in the pickers of the next.
    static AutomationRegistry *registry() { return AutomationRegistry::instance(); }

    // A registered parameter with its four levels; the key is the four-part
    // form unless given.
    void add(const Level &level, int kind = AutomationParameter::FloatValue, double minimum = 0.0,
             double maximum = 1.0, const QString &ownKey = QString())
    {
        // Allocated on the heap because the lambdas below keep the pointer after add returns.
        // m_targets owns it until cleanupTestCase.
        auto *target = new Target;
        m_targets.append(target);
        const QString key =
            ownKey.isEmpty() ? AutomationRegistry::makeKey({level.domain, level.target, level.parameter, level.sub})
                             : ownKey;
        // The word is taken by value since replace works in place; the caller's level keeps its
        // underscores for use as a key.
        const auto label = [](QString word) { return word.replace(QLatin1Char('_'), QLatin1Char(' ')); };
        AutomationParameterDescriptor d = AutomationRegistry::makeDescriptor(
            label(level.domain), level.domain, label(level.target), level.target, label(level.parameter),
            level.parameter, label(level.sub), level.sub, level.domain, label(level.target),
            QStringLiteral("track"), label(level.target), 0);
        // Set after makeDescriptor so that the descriptor and the parameter carry the same key,
        // also when ownKey differs from the form built from the four levels.
        d.key = key;
        auto parameter = AutomationRegistry::ParameterPtr::create(
            key, d.displayPath, kind, minimum, maximum, nullptr, [target]() -> QVariant { return target->value; },
            [target](const QVariant &v) { target->value = v.toDouble(); }, level.domain, label(level.target));
        registry()->registerParameter(parameter, d);
    }

    // Finds a picker by its object name. These names are a contract with the widget: renaming a
    // control there means changing the strings here too, since the result is used without a null
    // check.
    static QComboBox *picker(const AutomationEditorWidget &editor, const char *name)
    {
        return editor.findChild<QComboBox *>(QLatin1String(name));
    }
    static QStringList labels(const QComboBox *combo)
    {
        QStringList result;
        for (int i = 0; i < combo->count(); ++i)
            result.append(combo->itemText(i));
        return result;
    }
    // Reads the current labels from domain down to sub-parameter. An editor with nothing to offer
    // gives four "--" entries.
    static QStringList shown(const AutomationEditorWidget &editor)
    {
        QStringList result;
        for (const char *name : {"domainCombo", "targetCombo", "parameterCombo", "subParameterCombo"})
            result.append(picker(editor, name)->currentText());
        return result;
    }
    // Selects by the key stored as item data, not by the visible label. Levels must be chosen from
    // the top down, because a lower picker lists just what belongs to the choice above it.
    static void choose(AutomationEditorWidget &editor, const char *name, const QString &key)
    {
        QComboBox *combo = picker(editor, name);
        const int index = combo->findData(key);
        // A failed check returns from this helper alone; the calling test is marked as failed but
        // carries on with the old selection.
        QVERIFY2(index >= 0, qPrintable(key));
        combo->setCurrentIndex(index);
    }
    // Types the time and value and presses Add.
    void addPoint(AutomationEditorWidget &editor, const QString &time, double value)
    {
        // Both boxes are filled before the button is pressed, since the click is what makes the
        // editor read them.
        auto *timeEdit = editor.findChild<QLineEdit *>(QStringLiteral("timeEdit"));
        auto *valueSpin = editor.findChild<QDoubleSpinBox *>(QStringLiteral("valueSpin"));
        timeEdit->setText(time);
        valueSpin->setValue(value);
        // setValue clamps to the box's range; an out-of-range value is typed.
        if (valueSpin->value() != value) {
            // With a range of 0 to 1, setting 1.5 leaves 1.0 in the box, the comparison fails and
            // the range is widened so that 1.5 reaches the editor's own check. The wider range
            // stays on the box afterwards.
            valueSpin->setRange(-1e9, 1e9);
            valueSpin->setValue(value);
        }
        // A click on a disabled button does nothing, so a test that expects a message here also
        // proves that the button was enabled.
        editor.findChild<QPushButton *>(QStringLiteral("addButton"))->click();
    }
    // Joins title and text with " | " so one comparison covers both. With no message recorded it
    // gives an empty string, which cannot equal an expected warning.
    QString lastMessage() const
    {
        return m_messages.isEmpty() ? QString() : m_messages.last().title + QStringLiteral(" | ") + m_messages.last().text;
    }

    // Puts the out point and the loop end at the clip's end, 5 s unless given. Tests of the out
    // point rely on this starting position and move it themselves when they need another.
    static AutomationClip clipWith(const QString &key, const QList<AutomationPoint> &points, double duration = 5.0)
    {
        AutomationClip clip;
        clip.duration = clip.outPoint = clip.loopEnd = duration;
        clip.setCurvePoints(key, points);
        return clip;
    }

private slots:
    void initTestCase()
    {
        // Answers at once in place of a dialog. A message with a Yes button gets m_answer and any
        // other gets Ok. The lambda captures this, so the hook is removed in cleanupTestCase.
        AutomationEditorPrompts::setMessageHook([this](const AutomationEditorPrompts::Message &message) {
            m_messages.append(message);
            return message.buttons.testFlag(QMessageBox::Yes) ? m_answer : QMessageBox::Ok;
        });
    }

    void cleanupTestCase()
    {
        AutomationEditorPrompts::setMessageHook(nullptr);
        // The registry is emptied before the targets are deleted, because the registered
        // parameters still hold pointers to them.
        registry()->clear();
        qDeleteAll(m_targets);
    }

    void init()
    {
        registry()->clear();
        m_messages.clear();
        m_answer = QMessageBox::Yes;
        // Number reading depends on the default locale. Fixing it here keeps the results
        // independent of the machine and undoes a locale left behind by a test that stopped early.
        QLocale::setDefault(QLocale::c());
    }

    void timeTexts_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("error");
        // An empty error text marks a row that must parse. In failing rows the seconds column is
        // unused, since the result is then compared with its starting value.
        const QString ok;
        QTest::newRow("decimal point") << "C" << "1.25" << 1.25 << ok;
        QTest::newRow("decimal comma") << "C" << "1,25" << 1.25 << ok;
        QTest::newRow("seconds, blank and capital") << "C" << "3 S" << 3.0 << ok;
        QTest::newRow("seconds, trailing blank") << "C" << "3s " << 3.0 << ok;
        QTest::newRow("milliseconds, capitals") << "C" << "1250 MS" << 1.25 << ok;
        QTest::newRow("minutes") << "C" << "01:02.500" << 62.5 << ok;
        QTest::newRow("hours") << "C" << "1:00:00" << 3600.0 << ok;
        // Each piece may carry its own sign: 2 minutes are 120 s, and -30 takes it to 90 s.
        QTest::newRow("signed piece") << "C" << "2:-30" << 90.0 << ok;
        QTest::newRow("negative") << "C" << "-2" << -2.0 << ok;
        // A point stays a decimal point in German, where it would otherwise group thousands:
        // "1.250" is 1.25 s and not 1250 s. The same holds with a unit, so "1.250ms" is 1.25 ms,
        // or 0.00125 s.
        QTest::newRow("German, placeholder form") << "de_DE" << "1.250" << 1.25 << ok;
        QTest::newRow("German, comma") << "de_DE" << "1,25" << 1.25 << ok;
        QTest::newRow("German, milliseconds") << "de_DE" << "1.250ms" << 0.00125 << ok;
        QTest::newRow("empty") << "C" << "" << 0.0
                               << "Entrez un temps en secondes (ex. 3s), en millisecondes (ex. 1250ms) ou au format "
                                  "mm:ss.xxx.";
        QTest::newRow("blank") << "C" << "   " << 0.0
                               << "Entrez un temps en secondes (ex. 3s), en millisecondes (ex. 1250ms) ou au format "
                                  "mm:ss.xxx.";
        QTest::newRow("four pieces") << "C" << "1:2:3:4" << 0.0
                                     << "Format temps invalide. Utilisez mm:ss.xxx ou hh:mm:ss.xxx.";
        QTest::newRow("no seconds") << "C" << "12:" << 0.0 << "Secondes invalides dans le temps saisi.";
        QTest::newRow("no minutes") << "C" << ":30" << 0.0 << "Minutes invalides dans le temps saisi.";
        QTest::newRow("bad hours") << "C" << "x:1:30" << 0.0 << "Heures invalides dans le temps saisi.";
        QTest::newRow("bad milliseconds") << "C" << "xms" << 0.0 << "Format millisecondes invalide.";
        QTest::newRow("bad seconds") << "C" << "xs" << 0.0 << "Format secondes invalide.";
        QTest::newRow("words") << "C" << "abc" << 0.0 << "Format temps invalide. Exemples: 1.25, 3s, 1250ms, 01:02.500.";
        // "inf" and "nan" are recognised as numbers and then refused for not being finite, with a
        // message of their own. "1e400" is too large for a double and gets the general format
        // message instead.
        QTest::newRow("infinite") << "C" << "inf" << 0.0 << "Le temps saisi n'est pas un nombre valide.";
        QTest::newRow("not a number") << "C" << "nan s" << 0.0 << "Le temps saisi n'est pas un nombre valide.";
        QTest::newRow("overflow") << "C" << "1e400" << 0.0 << "Format temps invalide. Exemples: 1.25, 3s, 1250ms, 01:02.500.";
    }

    void timeTexts()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(double, seconds);
        QFETCH(QString, error);
        QLocale::setDefault(QLocale(locale));
        // A value no row expects, so that a failed parse which still writes its output is noticed.
        double result = -123.0;
        QString message;
        const bool ok = AutomationEditorWidget::parseTimeText(text, &result, &message);
        // Restored before the first check, because a failing QCOMPARE leaves the function at once
        // and would skip it.
        QLocale::setDefault(QLocale::c());
        QCOMPARE(ok, error.isEmpty());
        if (ok) {
            QVERIFY2(qAbs(result - seconds) < 1e-12, qPrintable(QString::number(result, 'g', 17)));
        } else {
            QCOMPARE(message, error);
            QCOMPARE(result, -123.0); // untouched on failure
        }
        // "1" is readable, so the refusal comes from the missing output pointer alone.
        QVERIFY(!AutomationEditorWidget::parseTimeText(QStringLiteral("1"), nullptr, &message));
    }

    void numberTexts()
    {
        // Blanks around a number are ignored, while a text of nothing but blanks is refused just
        // like a null string.
        double value = 0.0;
        QVERIFY(parseNumberText(QStringLiteral("  2.5 "), &value));
        QCOMPARE(value, 2.5);
        QVERIFY(!parseNumberText(QStringLiteral("  "), &value));
        QVERIFY(!parseNumberText(QString(), &value));
        // A text the default locale reads is not given to the C rules.
        QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
        QVERIFY(parseNumberText(QStringLiteral("2,5"), &value));
        QLocale::setDefault(QLocale::c());
        QCOMPARE(value, 2.5);
    }

    void levelItemsAndOrders()
    {
        // Domain and sub-parameter are fixed, so the descriptors differ just in the levels under
        // test. Target label and key are passed separately to allow either to be empty.
        const auto descriptor = [](const QString &targetLabel, const QString &targetKey, const QString &parameter) {
            AutomationParameterDescriptor d;
            d.domainLabel = d.domainKey = QStringLiteral("Audio");
            d.targetLabel = targetLabel;
            d.targetKey = targetKey;
            d.parameterLabel = d.parameterKey = parameter;
            d.subParameterLabel = d.subParameterKey = QStringLiteral("Main");
            return d;
        };
        // One entry per key, with the label met first; empty keys and labels
        // are not offered; code-unit order (capitals first).
        const QList<AutomationParameterDescriptor> list{
            descriptor(QStringLiteral("piano"), QStringLiteral("P"), QStringLiteral("Volume")),
            descriptor(QStringLiteral("Zither"), QStringLiteral("Z"), QStringLiteral("Mute")),
            descriptor(QStringLiteral("Other"), QStringLiteral("P"), QStringLiteral("Pan")),
            descriptor(QString(), QStringLiteral("E"), QStringLiteral("Pan")),
            descriptor(QStringLiteral("Empty"), QString(), QStringLiteral("Pan"))};
        // Five descriptors give two entries. Key P occurs twice and keeps its first label,
        // "piano", not "Other"; the one without a label and the one without a key drop out.
        // "Zither" precedes "piano" because a capital Z has a lower code than a small p.
        const QList<AutomationLevelItem> targets = buildLevelItems(list, &AutomationParameterDescriptor::targetLabel,
                                                                   &AutomationParameterDescriptor::targetKey);
        QCOMPARE(targets.size(), 2);
        QCOMPARE(targets.at(0).label, QStringLiteral("Zither"));
        QCOMPARE(targets.at(1).label, QStringLiteral("piano"));
        QCOMPARE(targets.at(1).key, QStringLiteral("P"));
        // Volume comes first in the catalogue, but takes its place by label
        // among a picker's entries.
        QVERIFY(descriptorCatalogueLess(list.at(0), descriptor(QStringLiteral("piano"), QStringLiteral("P"),
                                                               QStringLiteral("Aux"))));
        const QList<AutomationLevelItem> parameters = buildLevelItems(
            {list.at(0), descriptor(QStringLiteral("piano"), QStringLiteral("P"), QStringLiteral("Aux"))},
            &AutomationParameterDescriptor::parameterLabel, &AutomationParameterDescriptor::parameterKey);
        QCOMPARE(parameters.first().label, QStringLiteral("Aux"));

        QComboBox combo;
        // Counts index changes during the fills below. Filling must stay silent, or a picker being
        // rebuilt would look like a choice made by the user.
        QSignalSpy changed(&combo, &QComboBox::currentIndexChanged);
        // Keys are matched with regard to case: "p" finds nothing, so the first entry, Zither, is
        // selected. With "P" the next fill lands on piano.
        fillLevelCombo(&combo, targets, QStringLiteral("p")); // differs in case only
        QCOMPARE(combo.currentIndex(), 0);
        fillLevelCombo(&combo, targets, QStringLiteral("P"));
        QCOMPARE(combo.currentText(), QStringLiteral("piano"));
        // An empty list still leaves one visible entry, "--", which carries no key. Callers
        // therefore recognise "nothing chosen" by an empty comboKey and not by the text.
        fillLevelCombo(&combo, {}, QStringLiteral("P"));
        QCOMPARE(labels(&combo), QStringList{QStringLiteral("--")});
        QVERIFY(comboKey(&combo).isEmpty());
        QVERIFY(comboKey(nullptr).isEmpty());
        QVERIFY(changed.isEmpty());
        // Signals must be let through again after a fill, otherwise later choices by the user
        // would go unnoticed.
        QVERIFY(!combo.signalsBlocked());
    }

    void pickersOnTheRegistry()
    {
        {
            // Lives in its own block and is gone before parameters are registered, so the empty
            // registry is tested apart from the filled one.
            AutomationEditorWidget editor;
            QCOMPARE(shown(editor), QStringList(4, QStringLiteral("--")));
            QVERIFY(editor.currentKey().isEmpty());
            // isHidden reads the label's own state. isVisible would be false in any case here,
            // because the editor window is never shown.
            QVERIFY(editor.findChild<QLabel *>(QStringLiteral("emptyLabel"))->isHidden());
            // A fresh editor with no cell: nothing to add or delete.
            for (const char *name : {"timeEdit", "valueSpin", "addButton", "deleteButton"})
                QVERIFY2(!editor.findChild<QWidget *>(QLatin1String(name))->isEnabled(), name);
            auto *duration = editor.findChild<QDoubleSpinBox *>(QStringLiteral("durationSpin"));
            // The box's lower limit turns 0 into 0.1, so a duration of zero cannot be entered.
            duration->setValue(0.0);
            QCOMPARE(duration->value(), 0.1);
        }
        add({"Audio", "Piano_1", "Volume", "Main"});
        add({"Audio", "Piano_1", "Pan", "Main"});
        add({"Audio", "Bass", "Volume", "Main"});
        add({"Video", "Screen", "Alpha", "Main"});
        AutomationEditorWidget editor;
        // The first of each level, in label order.
        QCOMPARE(shown(editor), (QStringList{"Audio", "Bass", "Volume", "Main"}));
        QCOMPARE(labels(picker(editor, "targetCombo")), (QStringList{"Bass", "Piano 1"}));
        // Passing a key makes the pickers move to it if it is on offer, instead of starting at the
        // first entry of each level.
        editor.refreshHierarchy(QStringLiteral("/Audio/Piano_1/Pan/Main"));
        QCOMPARE(editor.currentKey(), QStringLiteral("/Audio/Piano_1/Pan/Main"));
        QCOMPARE(labels(picker(editor, "parameterCombo")), (QStringList{"Pan", "Volume"}));
        // Choosing another domain narrows the levels below.
        choose(editor, "domainCombo", QStringLiteral("Video"));
        // The lower levels are refilled as well: Piano_1 and Pan do not exist under Video, so the
        // key becomes that of the first entries there.
        QCOMPARE(editor.currentKey(), QStringLiteral("/Video/Screen/Alpha/Main"));
        QCOMPARE(labels(picker(editor, "targetCombo")), QStringList{"Screen"});
    }

    void onlyAffectedOffersTheClipsCurves()
    {
        add({"Audio", "Piano_1", "Volume", "Main"});
        ClipAutom cell;
        // Piste_3 is not registered, so its levels and labels have to come from the curve's key.
        // The three odd keys below have too few parts, too many parts or empty parts.
        AutomationClip clip = clipWith(QStringLiteral("/Audio/Piste_3/Volume/Main"), {point(0, 0.5)});
        clip.curveRef(QStringLiteral("/A/B/C")).points = {point(1, 0)};
        clip.curveRef(QStringLiteral("//A/B/C/D/E")).points = {point(1, 0)};
        clip.curveRef(QStringLiteral("/A//B/C/D/")).points = {point(1, 0)};
        clip.curveRef(QStringLiteral("/Audio/Empty/Volume/Main")); // no points
        clip.parameterId = QStringLiteral("/Audio/Piste_3/Volume/Main");
        cell.setAutomationClip(clip);

        AutomationEditorWidget editor;
        editor.setClip(&cell);
        auto *onlyAffected = editor.findChild<QCheckBox *>(QStringLiteral("onlyAffectedCheck"));
        onlyAffected->setChecked(true);
        // Domain A appears once although three curves start with it, and the registered Piano_1 is
        // left out further down because the clip has no curve for it.
        QCOMPARE(labels(picker(editor, "domainCombo")), (QStringList{"A", "Audio"}));
        editor.refreshHierarchy(QStringLiteral("/Audio/Piste_3/Volume/Main"));
        choose(editor, "domainCombo", QStringLiteral("Audio"));
        QCOMPARE(shown(editor), (QStringList{"Audio", "Piste 3", "Volume", "Main"}));
        QCOMPARE(labels(picker(editor, "targetCombo")), QStringList{"Piste 3"});
        QCOMPARE(editor.currentKey(), QStringLiteral("/Audio/Piste_3/Volume/Main"));
        choose(editor, "domainCombo", QStringLiteral("A"));
        QCOMPARE(shown(editor), (QStringList{"A", "B", "C", "D"}));
        // The four levels are joined into a plain key again, a form in which none of the three
        // curves was written above.
        QCOMPARE(editor.currentKey(), QStringLiteral("/A/B/C/D"));

        // A clip without curves: four "--" and the notice, until switched off.
        ClipAutom empty;
        editor.setClip(&empty);
        onlyAffected->setChecked(false);
        onlyAffected->setChecked(true);
        QCOMPARE(shown(editor), QStringList(4, QStringLiteral("--")));
        QVERIFY(!editor.findChild<QLabel *>(QStringLiteral("emptyLabel"))->isHidden());
        onlyAffected->setChecked(false);
        QVERIFY(editor.findChild<QLabel *>(QStringLiteral("emptyLabel"))->isHidden());
        // Looking through the pickers must not create curve entries in the cell.
        QCOMPARE(empty.automationClip().curvesByOscAddress.size(), 0);
    }

    // An insert's registry key is longer than its four levels: choosing it
    // edits the curve the recorder and the engine use.
    void insertParameterUsesItsOwnKey()
    {
        const QString gainKey = QStringLiteral("/Audio/Piano_1/Insert/EQ8/Band3/Gain");
        add({"Audio", "Piano_1", "Volume", "Main"});
        // The levels would build a different key from the one given here, which has six parts. The
        // pickers therefore have to look up the registered key and cannot just join their four
        // entries.
        add({"Audio", "Piano_1", "Insert", "Insert_EQ8_Band3_Gain"}, AutomationParameter::FloatValue, -24.0, 24.0,
            gainKey);
        add({"Audio", "Piano_1", "Insert", "Insert_EQ8_Band3_Q"}, AutomationParameter::FloatValue, 0.1, 10.0,
            QStringLiteral("/Audio/Piano_1/Insert/EQ8/Band3/Q"));
        ClipAutom cell;
        AutomationClip clip = clipWith(QStringLiteral("/Audio/Piano_1/Volume/Main"), {point(0, 1)});
        clip.curveRef(gainKey).points = {point(1, -12), point(2, 6)};
        cell.setAutomationClip(clip);

        AutomationEditorWidget editor;
        editor.setClip(&cell);
        QCOMPARE(editor.currentKey(), QStringLiteral("/Audio/Piano_1/Volume/Main"));
        // The parameter goes first: the sub-parameter picker lists the insert's entries once
        // Insert is chosen, and choose would not find the key before that.
        choose(editor, "parameterCombo", QStringLiteral("Insert"));
        choose(editor, "subParameterCombo", QStringLiteral("Insert_EQ8_Band3_Gain"));
        QCOMPARE(editor.currentKey(), gainKey);
        QCOMPARE(editor.editedKey(), gainKey);
        QCOMPARE(editor.curveEditor()->currentAddress(), gainKey);
        QCOMPARE(times(editor.curveEditor()->clip().curve(gainKey).points), (QList<double>{1.0, 2.0}));
        // The value box takes the gain's range.
        QCOMPARE(editor.findChild<QDoubleSpinBox *>(QStringLiteral("valueSpin"))->minimum(), -24.0);
        // Bound to a cell whose own parameter is the gain, the pickers show it.
        AutomationEditorWidget other;
        ClipAutom gainCell;
        // The way back from key to pickers: the long key has to be translated into its registered
        // levels, since cutting it at the slashes would give EQ8 as the fourth level.
        gainCell.setAutomationClip(clipWith(gainKey, {point(0, -6)}));
        other.setClip(&gainCell);
        QCOMPARE(shown(other), (QStringList{"Audio", "Piano 1", "Insert", "Insert EQ8 Band3 Gain"}));
        QCOMPARE(other.editedKey(), gainKey);
    }

    void bindingShowsTheCellWithoutWritingIt()
    {
        add({"Audio", "Piano_1", "Volume", "Main"});
        ClipAutom cell;
        AutomationClip clip = clipWith(QStringLiteral("/Audio/Piano_1/Volume/Main"), {point(0, 0), point(1, 1)});
        // Values the boxes do not show as they are: a duration of 0 appears as 5 s and a loop
        // count of -1 as 1. The final comparison proves that these displayed values are not
        // written back.
        clip.duration = 0.0;
        clip.loopCount = -1;
        cell.setAutomationClip(clip);
        // Created after the clip is stored, so it counts just what the editor does to the cell.
        QSignalSpy written(&cell, &ClipAutom::automationClipChanged);

        AutomationEditorWidget editor;
        editor.setClip(&cell);
        QCOMPARE(editor.findChild<QDoubleSpinBox *>(QStringLiteral("durationSpin"))->value(), 5.0);
        QCOMPARE(editor.findChild<QDoubleSpinBox *>(QStringLiteral("durationSpin"))->text(), QStringLiteral("5.000 s"));
        QCOMPARE(editor.findChild<QSpinBox *>(QStringLiteral("loopCountSpin"))->value(), 1);
        QCOMPARE(shown(editor), (QStringList{"Audio", "Piano 1", "Volume", "Main"}));
        QCOMPARE(written.size(), 0);
        QCOMPARE(cell.automationClip(), clip);
        for (const char *name : {"timeEdit", "valueSpin", "addButton"})
            QVERIFY2(editor.findChild<QWidget *>(QLatin1String(name))->isEnabled(), name);

        // A new empty cell: no current entry, the curve editor bound to it.
        ClipAutom fresh;
        editor.setClip(&fresh);
        // Index -1 means no entry is current, even though the registry offers one. The user has to
        // choose a parameter before a point can be added.
        QCOMPARE(picker(editor, "domainCombo")->currentIndex(), -1);
        QVERIFY(editor.editedKey().isEmpty());
        addPoint(editor, QStringLiteral("1"), 0.5);
        QCOMPARE(lastMessage(), QStringLiteral("Ajouter point | Sélectionnez d'abord une automation valide."));
        // The refused add leaves the cell equal to a default clip, so binding and pressing the
        // button have not filled in a parameter or a curve.
        QCOMPARE(fresh.automationClip(), AutomationClip());
    }

    void durationAndLoopsWriteTheCell()
    {
        add({"Audio", "Piano_1", "Volume", "Main"});
        add({"Audio", "Piano_1", "Pan", "Main"}, AutomationParameter::FloatValue, -1.0, 1.0);
        const QString volume = QStringLiteral("/Audio/Piano_1/Volume/Main");
        ClipAutom cell;
        cell.setAutomationClip(clipWith(volume, {point(0, 0), point(2, 1)}));
        AutomationEditorWidget editor;
        editor.setClip(&cell);

        // Each of these three changes writes the cell by itself, so each write must carry the
        // earlier ones along. The checks below would fail if a later write started again from the
        // clip as first bound.
        editor.findChild<QDoubleSpinBox *>(QStringLiteral("durationSpin"))->setValue(8.0);
        editor.findChild<QSpinBox *>(QStringLiteral("loopCountSpin"))->setValue(3);
        editor.findChild<QCheckBox *>(QStringLiteral("loopEnabledCheck"))->setChecked(true);
        AutomationClip written = cell.automationClip();
        QCOMPARE(written.duration, 8.0);
        QCOMPARE(written.loopCount, 3);
        QVERIFY(written.loopEnabled);
        QCOMPARE(written.parameterId, volume);
        QCOMPARE(times(written.curve(volume).points), (QList<double>{0.0, 2.0}));
        // A write also fills in the parameter's name from the four labels and the owner from the
        // target's key, hence "Piano 1" in one and "Piano_1" in the other.
        QCOMPARE(written.parameterName, QStringLiteral("Audio / Piano 1 / Volume / Main"));
        QCOMPARE(written.ownerId, QStringLiteral("Piano_1"));

        // Only choosing another parameter, then changing the duration, adds
        // no curve for it and never gives it the volume's points.
        choose(editor, "parameterCombo", QStringLiteral("Pan"));
        QCOMPARE(editor.editedKey(), QStringLiteral("/Audio/Piano_1/Pan/Main"));
        QVERIFY(editor.curveEditor()->clip().curve(editor.editedKey()).points.isEmpty());
        // The edited key is now Pan but its curve is empty. The write changes the duration alone
        // and leaves the clip's own parameter at the volume.
        editor.findChild<QDoubleSpinBox *>(QStringLiteral("durationSpin"))->setValue(9.0);
        written = cell.automationClip();
        QCOMPARE(written.duration, 9.0);
        QCOMPARE(written.curvesByOscAddress.keys(), QStringList{volume});
        QCOMPARE(written.parameterId, volume);
    }

    // The duration box takes an out point standing at the clip's end along
    // and leaves one elsewhere; the points keep their times, also those a
    // shorter clip leaves past its end.
    void durationMovesOutAtTheEnd_data()
    {
        QTest::addColumn<double>("out");
        QTest::addColumn<double>("newDuration");
        QTest::addColumn<double>("newOut");
        // The clip starts at 5 s. An out point at 5 follows the new end, both to 20 and to 2. One
        // at 3 stays for 20 and for 4, and is pulled in to 2 when the clip becomes shorter than
        // it.
        QTest::newRow("grown, out at the end") << 5.0 << 20.0 << 20.0;
        QTest::newRow("grown, out before the end") << 3.0 << 20.0 << 3.0;
        QTest::newRow("shrunk, out at the end") << 5.0 << 2.0 << 2.0;
        QTest::newRow("shrunk, out before the new end") << 3.0 << 4.0 << 3.0;
        QTest::newRow("shrunk below out") << 3.0 << 2.0 << 2.0;
    }
    void durationMovesOutAtTheEnd()
    {
        QFETCH(double, out);
        QFETCH(double, newDuration);
        QFETCH(double, newOut);
        add({"Audio", "Piano_1", "Volume", "Main"});
        const QString volume = QStringLiteral("/Audio/Piano_1/Volume/Main");
        AutomationClip clip = clipWith(volume, {point(0, 0), point(2.5, 1), point(4, 0.5)});
        // Replaces the end position set by clipWith; rows with 5.0 leave it at the clip's end.
        clip.outPoint = out;
        ClipAutom cell;
        cell.setAutomationClip(clip);
        AutomationEditorWidget editor;
        editor.setClip(&cell);
        editor.findChild<QDoubleSpinBox *>(QStringLiteral("durationSpin"))->setValue(newDuration);
        const AutomationClip written = cell.automationClip();
        QCOMPARE(written.duration, newDuration);
        QCOMPARE(written.outPoint, newOut);
        // With a new duration of 2 the points at 2.5 and 4 lie past the end and are kept all the
        // same, so lengthening the clip again brings them back into reach.
        QCOMPARE(times(written.curve(volume).points), (QList<double>{0.0, 2.5, 4.0}));
    }

    // Typing "10" over 5 s passes through 1 s: the points beyond it stay.
    void typedDurationKeepsThePoints()
    {
        add({"Audio", "Piano_1", "Volume", "Main"});
        const QString volume = QStringLiteral("/Audio/Piano_1/Volume/Main");
        ClipAutom cell;
        cell.setAutomationClip(clipWith(volume, {point(0, 0), point(4, 1)}));
        AutomationEditorWidget editor;
        editor.setClip(&cell);
        // Keys are typed into the box here instead of calling setValue, so the window must be on
        // screen before the box can take the focus.
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        auto *duration = editor.findChild<QDoubleSpinBox *>(QStringLiteral("durationSpin"));
        duration->setFocus();
        // The typed digits have to replace the old value instead of being inserted into it.
        duration->selectAll();
        QTest::keyClicks(duration, QStringLiteral("10"));
        QTest::keyClick(duration, Qt::Key_Return);
        const AutomationClip written = cell.automationClip();
        QCOMPARE(written.duration, 10.0);
        QCOMPARE(times(written.curve(volume).points), (QList<double>{0.0, 4.0}));
        // The arrows still write at once.
        QTest::keyClick(duration, Qt::Key_Up);
        // One press of the arrow key is a step of 0.5 s, and no Return is needed to write it.
        QCOMPARE(cell.automationClip().duration, 10.5);
        // A comma reads as the decimal point.
        duration->selectAll();
        QTest::keyClicks(duration, QStringLiteral("7,5"));
        QTest::keyClick(duration, Qt::Key_Return);
        QCOMPARE(cell.automationClip().duration, 7.5);
    }

    void switchingParametersKeepsEachCurve()
    {
        add({"Audio", "Piano_1", "Volume", "Main"});
        add({"Audio", "Piano_1", "Pan", "Main"}, AutomationParameter::FloatValue, -1.0, 1.0);
        ClipAutom cell;
        cell.setAutomationClip(clipWith(QStringLiteral("/Audio/Piano_1/Volume/Main"), {point(0, 0)}));
        AutomationEditorWidget editor;
        editor.setClip(&cell);
        // The comma is read as a decimal separator under the C locale too, giving a point at 2.5
        // s.
        addPoint(editor, QStringLiteral("2,5"), 0.5);
        QVERIFY2(m_messages.isEmpty(), qPrintable(lastMessage()));
        choose(editor, "parameterCombo", QStringLiteral("Pan"));
        // -0.5 lies within Pan's range of -1 to 1 but outside the volume's 0 to 1. The add passes
        // without a warning just if the limits followed the switch.
        addPoint(editor, QStringLiteral("1s"), -0.5);
        QVERIFY2(m_messages.isEmpty(), qPrintable(lastMessage()));
        choose(editor, "parameterCombo", QStringLiteral("Volume"));
        const AutomationClip written = cell.automationClip();
        QCOMPARE(times(written.curve(QStringLiteral("/Audio/Piano_1/Volume/Main")).points),
                 (QList<double>{0.0, 2.5}));
        QCOMPARE(written.curve(QStringLiteral("/Audio/Piano_1/Pan/Main")).points.size(), 1);
        QCOMPARE(written.curve(QStringLiteral("/Audio/Piano_1/Pan/Main")).points.first().value, -0.5);
        // After switching back, the curve editor must show the volume's two points again and not
        // the single one added to Pan.
        QCOMPARE(times(editor.curveEditor()->clip().curve(editor.editedKey()).points), (QList<double>{0.0, 2.5}));
    }

    void addPointWarnings_data()
    {
        QTest::addColumn<QString>("time");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("message");
        // The expected texts have the form produced by lastMessage. The upper time limit is the
        // clip's duration, 10 s, and the value limits are the parameter's range.
        QTest::newRow("negative") << "-1" << 0.5 << "Temps invalide | Le temps ne peut pas être négatif.";
        QTest::newRow("beyond the clip") << "12" << 0.5
                                         << "Temps invalide | Le temps doit être compris entre 0 et 10.000 s.";
        // addPoint has widened the box by the time this is checked, so the limits quoted in the
        // message come from elsewhere than the box.
        QTest::newRow("above the range") << "1" << 1.5
                                         << "Valeur invalide | La valeur doit être comprise entre 0.000 et 1.000.";
        QTest::newRow("unreadable time") << "1:2:3:4" << 0.5
                                         << "Temps invalide | Format temps invalide. Utilisez mm:ss.xxx ou "
                                            "hh:mm:ss.xxx.";
    }

    void addPointWarnings()
    {
        QFETCH(QString, time);
        QFETCH(double, value);
        QFETCH(QString, message);
        add({"Audio", "Piano_1", "Volume", "Main"});
        ClipAutom cell;
        const AutomationClip clip = clipWith(QStringLiteral("/Audio/Piano_1/Volume/Main"), {point(0, 0)}, 10.0);
        cell.setAutomationClip(clip);
        AutomationEditorWidget editor;
        editor.setClip(&cell);
        addPoint(editor, time, value);
        QCOMPARE(lastMessage(), message);
        // One refused add raises one message; a second warning for the same press would fail here.
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(cell.automationClip(), clip);
    }

    void existingPointAsksBeforeReplacing()
    {
        add({"Audio", "Piano_1", "Volume", "Main"});
        const QString key = QStringLiteral("/Audio/Piano_1/Volume/Main");
        ClipAutom cell;
        cell.setAutomationClip(clipWith(key, {point(0, 0)}));
        AutomationEditorWidget editor;
        editor.setClip(&cell);
        // "2,5", "2500ms" and "2.5" all mean 2.5 s, so the three adds aim at the same point
        // through different spellings.
        addPoint(editor, QStringLiteral("2,5"), 0.5);
        QVERIFY(m_messages.isEmpty());
        m_answer = QMessageBox::No;
        addPoint(editor, QStringLiteral("2500ms"), 0.75);
        QCOMPARE(lastMessage(),
                 QStringLiteral("Point existant | Un point existe déjà à ce temps. Voulez-vous remplacer sa valeur ?"));
        // Answering No keeps the old value of 0.5. The point at 2.5 s is the last one in the
        // curve.
        QCOMPARE(cell.automationClip().curve(key).points.last().value, 0.5);
        m_answer = QMessageBox::Yes;
        addPoint(editor, QStringLiteral("2.5"), 0.75);
        // Two questions in all: the first add found a free time and asked nothing, the other two
        // asked once each.
        QCOMPARE(m_messages.size(), 2);
        QCOMPARE(times(cell.automationClip().curve(key).points), (QList<double>{0.0, 2.5}));
        QCOMPARE(cell.automationClip().curve(key).points.last().value, 0.75);
    }

    void destroyedCellRefusesAdding()
    {
        add({"Audio", "Piano_1", "Volume", "Main"});
        // Created with new so that it can be deleted while the editor is still bound to it.
        auto *cell = new ClipAutom;
        cell->setAutomationClip(clipWith(QStringLiteral("/Audio/Piano_1/Volume/Main"), {point(0, 0)}));
        AutomationEditorWidget editor;
        editor.setClip(cell);
        delete cell;
        addPoint(editor, QStringLiteral("1"), 0.5);
        QCOMPARE(lastMessage(), QStringLiteral("Ajouter point | Sélectionnez d'abord une automation valide."));
        // The other controls do nothing either.
        editor.findChild<QDoubleSpinBox *>(QStringLiteral("durationSpin"))->setValue(7.0);
        editor.findChild<QCheckBox *>(QStringLiteral("onlyAffectedCheck"))->setChecked(true);
        QVERIFY(!editor.clip());
    }

    void playheadFollowsTheBoundClip()
    {
        add({"Audio", "Piano_1", "Volume", "Main"});
        add({"Audio", "Piano_1", "Pan", "Main"});
        const QString volume = QStringLiteral("/Audio/Piano_1/Volume/Main");
        const QString pan = QStringLiteral("/Audio/Piano_1/Pan/Main");
        ClipAutom cell;
        // The clip holds curves for both parameters, so the playhead can be tested with one that
        // is bound but not on display.
        AutomationClip clip = clipWith(pan, {point(0, 0)});
        clip.setCurvePoints(volume, {point(0, 0), point(4, 1)});
        cell.setAutomationClip(clip);
        AutomationEditorWidget editor;
        editor.setClip(&cell);
        choose(editor, "parameterCombo", QStringLiteral("Pan"));
        QCOMPARE(editor.editedKey(), pan);
        AutomationCurveEditorWidget *curve = editor.curveEditor();
        AutomationEngine *engine = AutomationEngine::instance();

        // The volume curve plays on channel B while the pan curve is shown.
        emit engine->playbackPositionChanged(volume + QStringLiteral("__CHB"), volume, 1.5, 1.5, 4.0);
        QCOMPARE(curve->playbackPosition(), 1.5);
        // Both keys in the signal count. Here the first names another target, and in the next
        // signal the second does; each is ignored and the playhead stays at 1.5.
        emit engine->playbackPositionChanged(QStringLiteral("/Audio/Other/Volume/Main__CHA"), volume, 3.0, 3.0, 4.0);
        emit engine->playbackPositionChanged(volume + QStringLiteral("__CHA"), QStringLiteral("/X/Y/Z/W"), 3.0, 3.0,
                                             4.0);
        QCOMPARE(curve->playbackPosition(), 1.5);
        // An empty second key is accepted on the strength of the first, and the channel suffix
        // makes no difference.
        emit engine->playbackPositionChanged(volume + QStringLiteral("__CHA"), QString(), 2.0, 2.0, 4.0);
        QCOMPARE(curve->playbackPosition(), 2.0);
        emit engine->clipStopped(QStringLiteral("/Audio/Other/Volume/Main__CHA"));
        QCOMPARE(curve->playbackPosition(), 2.0);
        // Stops channel B although the last position came from channel A. A stop for a curve of
        // the bound clip returns the playhead to 0, whichever channel it names.
        emit engine->clipStopped(volume + QStringLiteral("__CHB"));
        QCOMPARE(curve->playbackPosition(), 0.0);
    }

    void languageSwitchChangesNoText()
    {
        AutomationEditorWidget editor;
        // Gathers the visible texts in a fixed order, so two calls can be compared as lists.
        // Placeholder, special value, tool tip and suffix are added by hand because labels and
        // buttons do not include them.
        const auto texts = [&editor]() {
            QStringList result;
            for (const QLabel *label : editor.findChildren<QLabel *>())
                result.append(label->text());
            for (const QAbstractButton *button : editor.findChildren<QAbstractButton *>())
                result.append(button->text());
            result.append(editor.findChild<QGroupBox *>()->title());
            result.append(editor.findChild<QLineEdit *>(QStringLiteral("timeEdit"))->placeholderText());
            result.append(editor.findChild<QSpinBox *>(QStringLiteral("loopCountSpin"))->specialValueText());
            result.append(editor.findChild<QSpinBox *>(QStringLiteral("loopCountSpin"))->toolTip());
            result.append(editor.findChild<QDoubleSpinBox *>(QStringLiteral("durationSpin"))->suffix());
            return result;
        };
        const QStringList before = texts();
        // Makes sure that the snapshot really holds the editor's texts; two empty lists would
        // compare equal as well.
        QVERIFY(before.contains(QStringLiteral("Ajouter point")));
        QVERIFY(before.contains(QStringLiteral("Only affected")));
        auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
        // Two languages in a row guarantee at least one real switch, whichever was active at the
        // start. Both results are compared with the texts from before the first.
        for (const char *code : {"fr", "en"}) {
            QVERIFY(applyLanguage(app, QLatin1String(code)));
            QCOMPARE(texts(), before);
        }
    }
};

// The moc include has to follow the class, because Q_OBJECT is used in a source file and the
// generated code needs the full definition.
ORV_TEST_MAIN(TestAutomationEditor)
#include "tst_automationeditor.moc"
