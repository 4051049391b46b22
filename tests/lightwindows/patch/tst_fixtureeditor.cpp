/*
 * Drives the editor window through its real widgets, by clicks and keys, then checks the
 * definition it holds, the files it writes and the message boxes it raises. Most tests build a
 * definition with the helpers, hand it to an Editor, act on named widgets and compare window state
 * with expected records. An Editor installs hooks that record message boxes and answer file
 * dialogs, so no test blocks on a modal window. The hooks are set through static functions and
 * cleared by destructors, so the newest Editor is the one that gets the dialogs. Expected modes
 * are brought in step with the same library functions before they are compared.
 */
#include "OrvTest.h"

#include "FixtureRecords.h"

#include "FakeTranslator.h"
#include "core/Utility.h"
#include "core/WindowDialogs.h"
#include "lightwindows/patch/FixtureEditorLogic.h"
#include "lightwindows/patch/FixtureEditorWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QJsonDocument>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <csignal>

using namespace Orvalis::Light;
using PT = Orvalis::Light::ParameterType;

namespace {

const QString kContext = QStringLiteral("Orvalis::Light::FixtureEditorWindow");

// Records every message box and answers Ok.
struct Boxes
{
    // Kept in the order asked, so first() is the earliest box and size() shows whether one action
    // raised more than one.
    QList<WindowDialog> asked;
    Boxes()
    {
        // The hook captures this, so the object must stay at the same address until its destructor
        // clears the hook; a copy or move would leave the hook on the old object.
        WindowDialogs::setHook([this](const WindowDialog &dialog) {
            asked.append(dialog);
            return QMessageBox::Ok;
        });
    }
    ~Boxes() { WindowDialogs::setHook(nullptr); }
    QStringList texts() const
    {
        QStringList list;
        for (const WindowDialog &dialog : asked)
            list.append(dialog.text);
        return list;
    }
};

// Answers every file dialog with answer and records what was asked.
struct FileAnswers
{
    // One request as the window made it. For a save, start is the proposed file name; for a load
    // the tests expect it to be empty.
    struct Ask
    {
        bool save;
        QString caption;
        QString start;
    };
    QList<Ask> asked;
    // Left empty, it stands for a cancelled dialog. Set it before the click, because the hook
    // reads it when the dialog is asked for.
    QString answer;
    FileAnswers()
    {
        // The unnamed int is not recorded. The answer is returned at once, so the code after the
        // dialog runs within the same click.
        Utility::setFileDialogHook([this](bool save, int, const QString &caption, const QString &start) {
            asked.append({save, caption, start});
            return answer;
        });
    }
    ~FileAnswers() { Utility::setFileDialogHook(nullptr); }
};


// A mode as the editor keeps it: numbered, linked, virtual dimmer in step.
FixtureMode mode(const QString &name, const QList<FixtureChannel> &channels,
                 const QList<FixtureParameter> &parameters, int footprint = -1)
{
    FixtureMode m;
    m.name = name;
    // A negative footprint means one address per channel. Zero and above is taken as given, so a
    // test can start from a footprint of 10 with 3 channels.
    m.footprint = footprint < 0 ? int(channels.size()) : footprint;
    m.channels = channels;
    m.parameters = parameters;
    // The virtual dimmer parameter is added or removed first, so that the channels are then linked
    // against the final parameter list. A test that changes virtualDimmer afterwards has to
    // synchronise again itself.
    syncVirtualDimmerParameter(m);
    normalizeModeChannels(m);
    return m;
}

// Channels "Channel 1".."Channel count".
QList<FixtureChannel> genericChannels(int count)
{
    QList<FixtureChannel> channels;
    // The number in the name equals the channel's index, which makes the name generic: a parameter
    // on that channel replaces it. With Zoom on channel 3, "Channel 3" comes out of mode() as
    // "Zoom".
    for (int i = 1; i <= count; ++i)
        channels.append(channel(i, QStringLiteral("Channel %1").arg(i)));
    return channels;
}

// The id, source format and source file stay at their defaults. The names used here give the id
// "Acme::Spot 575" and the proposed file name that the save test expects.
FixtureDefinition definitionOf(const QList<FixtureMode> &modes)
{
    FixtureDefinition definition;
    definition.manufacturer = QStringLiteral("Acme");
    definition.model = QStringLiteral("Spot 575");
    definition.modes = modes;
    return definition;
}

// Red, Green, Blue, Dimmer on channels 1 to 4, and R2 (a second Red) on 5.
FixtureMode colourMode(bool withSecondRed)
{
    QList<FixtureChannel> channels{channel(1, "Red", "ColorIntensityRed"), channel(2, "Green", "ColorIntensityGreen"),
                                   channel(3, "Blue", "ColorIntensityBlue"), channel(4, "Dimmer", "Dimmer")};
    QList<FixtureParameter> parameters{parameter(PT::Red, "Red", 1), parameter(PT::Green, "Green", 2),
                                       parameter(PT::Blue, "Blue", 3),
                                       parameter(PT::Dimmer, "Dimmer", 4)};
    // The parameter is named R2 rather than Red because the virtual dimmer stores its targets by
    // parameter name, and two equal names could not be told apart in the stored list.
    if (withSecondRed) {
        channels.append(channel(5, "Red 2", "ColorIntensityRed"));
        parameters.append(parameter(PT::Red, "R2", 5));
    }
    return mode(QStringLiteral("RGB"), channels, parameters);
}

// The dialog, shown, with its hooks.
struct Editor
{
    // The hooks are declared before the window, so they are in place while it is built and are
    // removed after it is destroyed. Moving the window up would open a gap at both ends.
    Boxes boxes;
    FileAnswers files;
    FixtureEditorWindow window;

    explicit Editor(const FixtureDefinition &definition = makeDefaultDefinition())
    {
        // The definition is set before the window is shown, so tests start from filled tables and
        // lists.
        window.setDefinition(definition);
        window.show();
    }

    // Looks a child up by type and object name and ends the run when there is none, so callers use
    // the pointer without a check. Renaming a widget in the form therefore stops the whole test
    // program rather than failing one test.
    template<typename T>
    T *find(const char *name) const
    {
        T *widget = window.findChild<T *>(QLatin1String(name));
        if (!widget)
            qFatal("no widget %s", name);
        return widget;
    }
    QTableWidget *channels() const { return find<QTableWidget>("tableFixtureEditorChannels"); }
    QTableWidget *parameters() const { return find<QTableWidget>("tableFixtureEditorParameters"); }
    QListWidget *modeList() const { return find<QListWidget>("listFixtureEditorModes"); }
    QListWidget *targets() const { return find<QListWidget>("listFixtureEditorVirtualDimmerTargets"); }

    // Brings the tab holding widget to the front.
    void reveal(QWidget *widget) const
    {
        // The page that is an ancestor of the widget becomes current. A widget that sits on no
        // page leaves the tabs as they are, so this can be called for any child of the window.
        auto *tabs = find<QTabWidget>("tabsFixtureEditor");
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->widget(i)->isAncestorOf(widget))
                tabs->setCurrentIndex(i);
        }
    }
    // The button's tab is brought forward first so that the click lands on a visible widget, as a
    // user's would.
    void click(const char *buttonName) const
    {
        auto *button = find<QPushButton>(buttonName);
        reveal(button);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // This is the dialog's own Save, which checks the definition, emits definitionSaved and
    // closes. It is not the button that writes a definition file.
    void clickSave() const
    {
        QTest::mouseClick(find<QDialogButtonBox>("buttonsFixtureEditor")->button(QDialogButtonBox::Save),
                          Qt::LeftButton);
    }
    // A click on a row's name cell.
    void selectRow(QTableWidget *table, int row) const
    {
        // The click goes to the viewport, where item views receive mouse events, at the centre of
        // column 0. The row needs an item there, since its rectangle gives the position.
        reveal(table);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(table->item(row, 0)).center());
    }
    // A real click on the list, so the window goes through the same mode switch as for a user,
    // including storing the mode that is being left.
    void selectMode(int row) const
    {
        reveal(modeList());
        QTest::mouseClick(modeList()->viewport(), Qt::LeftButton, {},
                          modeList()->visualItemRect(modeList()->item(row)).center());
    }

    FixtureMode currentMode() const
    {
        // Reads through the window's definition rather than the tables, so edits not yet stored by
        // a synchronisation are included. The copy is taken once and used for both the size test
        // and the lookup.
        const FixtureDefinition definition = window.definition();
        const int row = modeList()->currentRow();
        // With no row selected, currentRow() is -1 and an empty mode comes back, so a later
        // comparison fails instead of reading out of range.
        return row >= 0 && row < definition.modes.size() ? definition.modes.at(row) : FixtureMode();
    }
    QStringList names(QTableWidget *table) const
    {
        QStringList list;
        // A cell without an item counts as an empty name, so the list has one entry per row and a
        // gap shows up in the comparison.
        for (int row = 0; row < table->rowCount(); ++row)
            list.append(table->item(row, 0) ? table->item(row, 0)->text() : QString());
        return list;
    }
    // Gives null when the cell holds no spin box. In the channels table column 1 is the type and
    // column 2 the number; in the parameters table column 1 is the type, 2 the coarse and 3 the
    // fine channel.
    static QSpinBox *spin(QTableWidget *table, int row, int column)
    {
        return qobject_cast<QSpinBox *>(table->cellWidget(row, column));
    }
    // The entry of the keyboard batch edit, when open.
    static QLineEdit *batchField(QTableWidget *table)
    {
        // The overlay is searched below the viewport by object name, and null means that no batch
        // edit is open. Tests check the pointer before typing, because it depends on the first key
        // having opened the entry.
        auto *overlay = table->viewport()->findChild<QFrame *>(QStringLiteral("LightTableBatchEditOverlay"));
        return overlay ? overlay->findChild<QLineEdit *>() : nullptr;
    }
    static QComboBox *combo(QTableWidget *table, int row, int column)
    {
        return qobject_cast<QComboBox *>(table->cellWidget(row, column));
    }
};

// The numbers come in list order, not sorted, so a test can see that an edited number did not move
// its row: {7, 2, 3} stays that way.
QList<int> channelNumbers(const FixtureMode &m)
{
    QList<int> numbers;
    for (const FixtureChannel &c : m.channels)
        numbers.append(c.index);
    return numbers;
}

// The pointer leads into the mode's own list, so it must not outlive the mode or be used after the
// list changes. Do not pass a temporary and keep the result. The first match wins when names
// repeat.
const FixtureParameter *findParameter(const FixtureMode &m, const QString &name)
{
    for (const FixtureParameter &p : m.parameters) {
        if (p.name == name)
            return &p;
    }
    return nullptr;
}

// An unreadable file, broken JSON and JSON that is not an object all give an empty object, so the
// caller's comparison of a key fails instead of the read.
QJsonObject readJson(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// A file that cannot be opened and an empty file give equal results, so compare against content
// that is not empty.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Lowers the size a file of this process may reach while it lives: writes
// past it fail as on a full disk (the signal the kernel sends is ignored).
class FileSizeLimit
{
public:
    // The limit holds for the whole process, so every file written during its lifetime is
    // affected, not just the one under test. Keep the scope to the single action that should fail.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        // The default action of this signal ends the process, so it must be ignored before the
        // limit drops. With it ignored, a write past the limit returns an error the code can
        // report.
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = m_saved;
        // Only the soft limit is changed and it is capped at the hard one, since setting it higher
        // would be refused. The hard limit stays, so the destructor may raise the soft one again
        // without privileges.
        lowered.rlim_cur = std::min(bytes, m_saved.rlim_max);
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit()
    {
        // Undone in reverse order: the limit goes back up before the old signal handling returns,
        // so no write can meet the low limit with the default action in force.
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    // Holds both the soft and the hard limit as found, so restoring does not assume that the
    // process started without a limit.
    rlimit m_saved{};
    void (*m_handler)(int) = nullptr;
};

void writeFile(const QString &path, const QByteArray &bytes)
{
    // WriteOnly empties an existing file first. A failure ends the run, since a test that went on
    // without its input file could pass for the wrong reason.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

} // namespace

// Each private slot is a test. A slot ending in _data runs first and fills the rows for the slot
// with the same name without the suffix, which then runs once per row. The tests share no members,
// so each one builds its own Editor.
class TestFixtureEditor : public QObject
{
    Q_OBJECT
private slots:
    void saveRefusesIncompleteDefinitions_data()
    {
        QTest::addColumn<QString>("manufacturer");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QStringList>("modeNames");
        QTest::addColumn<QList<int>>("footprints");
        QTest::addColumn<QString>("expected");
        const QStringList two{"Mode 1", "Mode 2"};
        // A space and a tab together count as blank, so the check has to trim the name and not
        // just test for an empty string.
        QTest::newRow("blank manufacturer") << " \t" << "Spot" << two << QList<int>{1, 1}
                                            << "Le fabricant ne peut pas etre vide.";
        QTest::newRow("blank model") << "Acme" << "  " << two << QList<int>{1, 1}
                                     << "Le modele ne peut pas etre vide.";
        QTest::newRow("no mode") << "Acme" << "Spot" << QStringList() << QList<int>()
                                 << "Au moins un mode est requis.";
        // Blanks alone count as no name, and the message numbers the modes from 1, so index 0 is
        // reported as mode 1.
        QTest::newRow("unnamed shown mode") << "Acme" << "Spot" << QStringList{"  ", "Mode 2"} << QList<int>{1, 1}
                                            << "Le mode 1 n'a pas de nom.";
        // The second mode has two faults, no name and a footprint of 0. The expected text names
        // the first of them, which fixes the order of the checks: name before footprint.
        QTest::newRow("unnamed second mode") << "Acme" << "Spot" << QStringList{"Mode 1", ""} << QList<int>{1, 0}
                                             << "Le mode 2 n'a pas de nom.";
        QTest::newRow("footprint 0") << "Acme" << "Spot" << two << QList<int>{1, 0}
                                     << "Le mode 2 a un footprint invalide (0).";
        // The bad footprint sits on the second mode in both footprint rows, so the check has to go
        // through the whole list and not just the mode on show. The message carries the refused
        // number.
        QTest::newRow("footprint 513") << "Acme" << "Spot" << two << QList<int>{1, 513}
                                       << "Le mode 2 a un footprint invalide (513).";
    }
    void saveRefusesIncompleteDefinitions()
    {
        // The type in QFETCH must match the type given to addColumn exactly; a mismatch stops the
        // test at run time, not at compile time.
        QFETCH(QString, manufacturer);
        QFETCH(QString, model);
        QFETCH(QStringList, modeNames);
        QFETCH(QList<int>, footprints);
        QFETCH(QString, expected);

        FixtureDefinition definition = makeDefaultDefinition();
        definition.manufacturer = manufacturer;
        definition.model = model;
        // This is a copy, not a reference, because the next line clears the list it comes from.
        const FixtureMode base = definition.modes.first();
        definition.modes.clear();
        // Names and footprints are read in step, so a row needs as many footprints as names; at()
        // asserts otherwise.
        for (qsizetype i = 0; i < modeNames.size(); ++i) {
            FixtureMode m = base;
            m.name = modeNames.at(i);
            m.footprint = footprints.at(i);
            definition.modes.append(m);
        }

        Editor editor(definition);
        // The spy has to exist before the click, since it records only what is emitted while it
        // lives.
        QSignalSpy saved(&editor.window, &FixtureEditorWindow::definitionSaved);
        editor.clickSave();

        // Exactly one box, even for the row with two faults: checking stops at the first problem.
        QCOMPARE(editor.boxes.asked.size(), 1);
        const WindowDialog &box = editor.boxes.asked.first();
        QCOMPARE(box.icon, QMessageBox::Warning);
        QCOMPARE(box.title, QStringLiteral("Erreur"));
        QCOMPARE(box.text, expected);
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(saved.count(), 0);
        QVERIFY(editor.window.isVisible());
        // Rejected is 0, also the result a dialog starts with, so together with the visible window
        // this shows that the dialog was never accepted.
        QCOMPARE(editor.window.result(), int(QDialog::Rejected));
        // The id is filled in by a successful save. A refused one must leave it empty, or the
        // half-finished definition would carry an id.
        QVERIFY(editor.window.definition().id.isEmpty());
    }

    void saveEmitsTheCompletedDefinition()
    {
        FixtureDefinition start = makeDefaultDefinition();
        // A format other than Custom shows that saving replaces it, while the source file set next
        // to it is kept.
        start.sourceFormat = QStringLiteral("OpenFixtureLibrary");
        start.sourceFile = QStringLiteral("/library/spot.json");
        Editor editor(start);
        auto *manufacturer = editor.find<QLineEdit>("editFixtureEditorManufacturer");
        auto *model = editor.find<QLineEdit>("editFixtureEditorModel");
        manufacturer->clear();
        // The typed blanks separate two rules: the id is built from the trimmed name, giving
        // "Acme::Spot", while the stored manufacturer keeps " Acme " as typed.
        QTest::keyClicks(manufacturer, QStringLiteral(" Acme "));
        model->clear();
        QTest::keyClicks(model, QStringLiteral("Spot"));
        QSignalSpy saved(&editor.window, &FixtureEditorWindow::definitionSaved);
        editor.clickSave();

        QVERIFY(editor.boxes.asked.isEmpty());
        QCOMPARE(saved.count(), 1);
        const auto sent = saved.first().first().value<FixtureDefinition>();
        QCOMPARE(sent.id, QStringLiteral("Acme::Spot"));
        QCOMPARE(sent.manufacturer, QStringLiteral(" Acme "));
        QCOMPARE(sent.model, QStringLiteral("Spot"));
        QCOMPARE(sent.sourceFormat, QStringLiteral("Custom"));
        QCOMPARE(sent.sourceFile, start.sourceFile);
        QCOMPARE(sent.modes, start.modes);
        // The window takes over the completed id and format too, so what it holds and what it sent
        // stay equal after the save.
        QCOMPARE(editor.window.definition(), sent);
        QVERIFY(!editor.window.isVisible());
        QCOMPARE(editor.window.result(), int(QDialog::Accepted));
    }

    void typingStaysInTheEditor()
    {
        Editor editor;
        // The main window's plain-letter and Shift-letter keys.
        QWidget mainWindow;
        // Counts both shortcuts together, which is enough because the expected total is zero while
        // the editor has the focus.
        int fired = 0;
        for (const QKeySequence &keys : {QKeySequence(Qt::Key_F), QKeySequence(Qt::SHIFT | Qt::Key_B)}) {
            auto *action = new QAction(&mainWindow);
            action->setShortcut(keys);
            // An application-wide shortcut reacts in whichever window of the program is active.
            // These would fire while the user types in the editor unless the editor keeps the keys
            // for itself.
            action->setShortcutContext(Qt::ApplicationShortcut);
            QObject::connect(action, &QAction::triggered, [&fired] { ++fired; });
            mainWindow.addAction(action);
        }
        mainWindow.show();
        // The main window is shown last and may take the activation, so the editor is activated
        // again. Activation is asynchronous, hence the wait before any key is sent.
        editor.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&editor.window));

        // Enter in the category field adds it; neither it nor Enter in
        // another field saves or closes the dialog.
        QSignalSpy saved(&editor.window, &FixtureEditorWindow::definitionSaved);
        auto *category = editor.find<QLineEdit>("editFixtureEditorNewCategory");
        editor.reveal(category);
        category->setFocus();
        // The text contains a B and an f, the letters of the two shortcuts, so plain typing in a
        // line edit is covered as well.
        QTest::keyClicks(category, QStringLiteral("Blue flash"));
        QTest::keyClick(category, Qt::Key_Return);
        auto *model = editor.find<QLineEdit>("editFixtureEditorModel");
        // A QDialog normally presses its default button on Enter in a line edit, which here would
        // save and close. Return was used above and the keypad's Enter is used here, so both keys
        // are covered.
        model->setFocus();
        QTest::keyClick(model, Qt::Key_Enter);
        QCOMPARE(editor.find<QListWidget>("listFixtureEditorCategories")->count(), 1);
        QCOMPARE(editor.find<QListWidget>("listFixtureEditorCategories")->item(0)->text(), QStringLiteral("Blue flash"));
        QCOMPARE(saved.count(), 0);
        QVERIFY(editor.window.isVisible());

        // Letters typed on a table cell start its edit, not a shortcut.
        editor.selectRow(editor.channels(), 0);
        QTest::keyClicks(editor.channels(), QStringLiteral("flash"));
        QTest::keyClick(editor.channels(), Qt::Key_B, Qt::ShiftModifier);
        QCOMPARE(fired, 0);
        // Outside the editor the keys are the main window's.
        mainWindow.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&mainWindow));
        QTest::keyClick(&mainWindow, Qt::Key_F);
        // The control for the zero above: it shows that the shortcuts do work once the main window
        // is active, so the earlier silence came from the editor.
        QCOMPARE(fired, 1);
    }

    void savedFileReloadsEqual()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("spot.json"));
        // The mode gathers the cases that a round trip could lose: a coarse and fine pair, a
        // generic channel name, an odd channel type and a parameter without a channel.
        FixtureMode first = mode(QStringLiteral("Standard"),
                                 {channel(1, "Pan", "Pan"), channel(2, "Pan fine", "PanFine"),
                                  channel(3, "Canal 3", "Dimmer"), channel(4, "Red", "ColorIntensityRed"),
                                  channel(5, "Odd", "Wobble")},
                                 {parameter(PT::Pan, "Pan", 1, 2), parameter(PT::Dimmer, "Dimmer", 3),
                                  parameter(PT::Red, "Red", 4), parameter(PT::Macro, "Macro", -1)});
        first.channels[2].highlightValue = 200;
        first.channels[2].defaultValue = 255;
        first.virtualDimmer = {true, QStringLiteral("Master"), {QStringLiteral("Red")}};
        // mode() synchronised while the virtual dimmer was still off. Running it again adds the
        // Master parameter, which the reloaded table is expected to show last.
        syncVirtualDimmerParameter(first);
        FixtureDefinition definition = definitionOf({first, mode(QStringLiteral("Basic"), genericChannels(2), {}, 2)});
        definition.categories = QStringList{"Spot", "Moving Head"};
        definition.keywords = QStringList{"575"};

        Editor editor(definition);
        const QString title = editor.window.windowTitle();
        editor.files.answer = path;
        editor.click("btnFixtureEditorSaveDefinitionFile");

        QCOMPARE(editor.files.asked.size(), 1);
        QVERIFY(editor.files.asked.first().save);
        QCOMPARE(editor.files.asked.first().caption, QStringLiteral("Sauvegarder la definition de projecteur"));
        // The proposed name is manufacturer, " - " and model with the blanks turned into
        // underscores: "Acme - Spot 575" becomes "Acme_-_Spot_575.json".
        QCOMPARE(editor.files.asked.first().start, QStringLiteral("Acme_-_Spot_575.json"));
        QCOMPARE(editor.boxes.asked.size(), 1);
        QCOMPARE(editor.boxes.asked.first().icon, QMessageBox::Information);
        QCOMPARE(editor.boxes.asked.first().title, QStringLiteral("Projecteur sauvegarde"));
        QCOMPARE(editor.boxes.asked.first().text, QStringLiteral("Definition sauvegardee:\n") + path);

        // The file carries id, path and format; the editor's own is untouched.
        const QJsonObject json = readJson(path);
        QCOMPARE(json.value("id").toString(), QStringLiteral("Acme::Spot 575"));
        QCOMPARE(json.value("sourceFile").toString(), path);
        QCOMPARE(json.value("sourceFormat").toString(), QStringLiteral("Custom"));
        QCOMPARE(editor.window.definition(), definition);
        QCOMPARE(editor.window.windowTitle(), title);

        // The second Editor sets its own hooks, so from here on dialogs are recorded in reader and
        // no longer in editor. It is destroyed first, as it was built last.
        Editor reader;
        reader.files.answer = path;
        reader.click("btnFixtureEditorLoadDefinition");
        QCOMPARE(reader.files.asked.size(), 1);
        QVERIFY(!reader.files.asked.first().save);
        QCOMPARE(reader.files.asked.first().caption, QStringLiteral("Charger une definition de projecteur"));
        QVERIFY(reader.files.asked.first().start.isEmpty());
        QVERIFY(reader.boxes.asked.isEmpty());
        // The reloaded definition may differ from the original in three fields alone: the id, the
        // path and the format. Everything else, including both modes, has to match.
        FixtureDefinition expected = definition;
        expected.id = QStringLiteral("Acme::Spot 575");
        expected.sourceFile = path;
        expected.sourceFormat = QStringLiteral("Custom");
        QCOMPARE(reader.window.definition(), expected);
        QCOMPARE(reader.window.windowTitle(), QStringLiteral("Editeur de projecteur - Acme - Spot 575"));
        QCOMPARE(reader.names(reader.parameters()), (QStringList{"Pan", "Dimmer", "Red", "Macro", "Master"}));
    }

    // Nothing is reported saved unless the whole file was written, and an
    // existing file survives a failed write.
    void failedWriteSaysSo_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("diskFull"); // writes beyond 64 bytes fail
        // The folder "missing" is never created, so the target has no parent. The next row aims at
        // a name already taken by a directory.
        QTest::newRow("missing folder") << "missing/spot.json" << false;
        QTest::newRow("a folder") << "folder" << false;
        // The target already holds 3 bytes. The row relies on the default definition taking more
        // than 64 bytes as JSON; if it were shorter, the write would succeed.
        QTest::newRow("disk full") << "old.json" << true;
    }
    void failedWriteSaysSo()
    {
        QFETCH(QString, target);
        QFETCH(bool, diskFull);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
        // Written before the limit is lowered, so the preparation cannot fail in the disk full
        // row.
        writeFile(dir.filePath(QStringLiteral("old.json")), "old");
        Editor editor;
        const FixtureDefinition before = editor.window.definition();
        editor.files.answer = dir.filePath(target);
        {
            // The inner scope ends the limit before the checks run. In the other rows
            // RLIM_INFINITY is capped at the hard limit, so nothing is lowered there.
            FileSizeLimit limit(diskFull ? 64 : RLIM_INFINITY);
            editor.click("btnFixtureEditorSaveDefinitionFile");
        }

        QCOMPARE(editor.boxes.asked.size(), 1);
        const WindowDialog &box = editor.boxes.asked.first();
        QCOMPARE(box.icon, QMessageBox::Warning);
        QCOMPARE(box.title, QStringLiteral("Erreur"));
        const QString prefix = QStringLiteral("Impossible d'ecrire le fichier:\n");
        // The text must go on after the prefix, so the box also gives a reason. Its wording
        // depends on the system, so it is not compared.
        QVERIFY2(box.text.startsWith(prefix) && box.text.size() > prefix.size(), qPrintable(box.text));
        // The folder may hold no other file, which also rules out a temporary or partly written
        // one left behind by the failed save.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList{"old.json"});
        QCOMPARE(readBytes(dir.filePath(QStringLiteral("old.json"))), QByteArray("old"));
        QVERIFY(QFileInfo(dir.filePath("folder")).isDir());
        QCOMPARE(editor.window.definition(), before);
    }

    void cancelledFileDialogsDoNothing()
    {
        // The file answer is left empty, which the hook returns as a cancelled dialog for both the
        // save and the load.
        Editor editor;
        const FixtureDefinition before = editor.window.definition();
        editor.click("btnFixtureEditorSaveDefinitionFile");
        editor.click("btnFixtureEditorLoadDefinition");
        QCOMPARE(editor.files.asked.size(), 2);
        QVERIFY(editor.boxes.asked.isEmpty());
        QCOMPARE(editor.window.definition(), before);
    }

    void badFilesLeaveTheDefinition_data()
    {
        QTest::addColumn<QByteArray>("content"); // null: no file
        QTest::addColumn<QString>("expected");   // ends with "…": a prefix
        const QString invalid = QStringLiteral("Le fichier ne contient pas une definition de projecteur valide.");
        // The null array means that no file is written at all, which an empty but existing file
        // could not stand for.
        QTest::newRow("no file") << QByteArray() << "Impossible d'ouvrir le fichier:\n…";
        QTest::newRow("broken JSON") << QByteArray("{\"model\": ") << "Fichier JSON invalide:\n…";
        // The array wraps a usable looking definition. It is valid JSON, but it is reported as
        // invalid because the top level has to be an object.
        QTest::newRow("array") << QByteArray(R"([{"model": "Spot", "modes": [{"name": "M"}]}])")
                               << "Fichier JSON invalide:\n…";
        // From here on the files are proper JSON objects refused for their content: no modes key,
        // an empty modes list, and a model made of blanks.
        QTest::newRow("no modes") << QByteArray(R"({"manufacturer": "Acme", "model": "Spot"})") << invalid;
        QTest::newRow("empty modes") << QByteArray(R"({"model": "Spot", "modes": []})") << invalid;
        QTest::newRow("blank model") << QByteArray(R"({"model": "  ", "modes": [{"name": "M", "footprint": 1}]})")
                                     << invalid;
    }
    void badFilesLeaveTheDefinition()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("in.json"));
        if (!content.isNull())
            writeFile(path, content);

        // Three channels differ from the default definition, so a failed load that reset the
        // editor would show in the row count as well.
        Editor editor(definitionOf({mode("Standard", genericChannels(3), {})}));
        const FixtureDefinition before = editor.window.definition();
        const QString title = editor.window.windowTitle();
        editor.files.answer = path;
        editor.click("btnFixtureEditorLoadDefinition");

        QCOMPARE(editor.boxes.asked.size(), 1);
        const WindowDialog &box = editor.boxes.asked.first();
        QCOMPARE(box.icon, QMessageBox::Warning);
        QCOMPARE(box.title, QStringLiteral("Erreur"));
        // 0x2026 is the "…" that marks a prefix. It is cut off and the box must start with the
        // rest and be longer, so "Fichier JSON invalide:\n…" demands some text after the line
        // break.
        if (expected.endsWith(QChar(0x2026))) {
            expected.chop(1);
            QVERIFY2(box.text.startsWith(expected) && box.text.size() > expected.size(), qPrintable(box.text));
        } else {
            QCOMPARE(box.text, expected);
        }
        QCOMPARE(editor.window.definition(), before);
        QCOMPARE(editor.window.windowTitle(), title);
        QCOMPARE(editor.channels()->rowCount(), 3);
    }

    void loadedFormat_data()
    {
        QTest::addColumn<QString>("format"); // null: no key
        QTest::addColumn<QString>("expected");
        QTest::newRow("kept") << "OpenFixtureLibrary" << "OpenFixtureLibrary";
        QTest::newRow("absent") << QString() << "Custom";
        QTest::newRow("blank") << "  " << "Custom";
    }
    void loadedFormat()
    {
        QFETCH(QString, format);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("in.json"));
        QJsonObject json = definitionOf({mode("Standard", genericChannels(1), {})}).toJson();
        // The format and the id are both removed so that the loader has to supply them. Row
        // "absent" leaves the format out, while "blank" writes two spaces, and both end as Custom.
        json.remove("sourceFormat");
        json.remove("id");
        if (!format.isNull())
            json.insert("sourceFormat", format);
        writeFile(path, QJsonDocument(json).toJson());

        Editor editor;
        editor.files.answer = path;
        editor.click("btnFixtureEditorLoadDefinition");
        QVERIFY(editor.boxes.asked.isEmpty());
        QCOMPARE(editor.window.definition().sourceFormat, expected);
        QCOMPARE(editor.window.definition().sourceFile, path);
        // The file had no id, so this value was built from manufacturer and model during the load.
        QCOMPARE(editor.window.definition().id, QStringLiteral("Acme::Spot 575"));
    }

    void addChannelCountsTheChannels()
    {
        // Three channels with a footprint of 10: after the click the footprint is 4, the number of
        // channels, and not 11. Adding a channel recounts instead of incrementing.
        Editor editor(definitionOf({mode("Standard", genericChannels(3), {}, 10)}));
        editor.click("btnFixtureEditorAddChannel");

        QTableWidget *table = editor.channels();
        QCOMPARE(table->rowCount(), 4);
        QCOMPARE(table->item(3, 0)->text(), QStringLiteral("Channel 4"));
        QCOMPARE(Editor::spin(table, 3, 2)->value(), 4);
        QCOMPARE(Editor::combo(table, 3, 1)->currentText(), QStringLiteral("Custom"));
        QCOMPARE(editor.find<QSpinBox>("spinFixtureEditorFootprint")->value(), 4);
        QCOMPARE(editor.modeList()->item(0)->text(), QStringLiteral("Standard (4 ch)"));
        const FixtureMode m = editor.currentMode();
        QCOMPARE(m.footprint, 4);
        QCOMPARE(channelNumbers(m), (QList<int>{1, 2, 3, 4}));
    }

    void removeChannelRenumbers()
    {
        const QList<FixtureChannel> channels{channel(1, "A"), channel(2, "B"), channel(3, "C"), channel(4, "D")};
        Editor editor(definitionOf({mode("Standard", channels, {parameter(PT::Zoom, "Zoom", 4)})}));
        // Row 1 is B. With it gone, C and D move from 3 and 4 to 2 and 3, and the footprint
        // follows the count.
        editor.selectRow(editor.channels(), 1);
        editor.click("btnFixtureEditorRemoveChannel");

        QTableWidget *table = editor.channels();
        QCOMPARE(editor.names(table), (QStringList{"A", "C", "D"}));
        for (int row = 0; row < 3; ++row)
            QCOMPARE(Editor::spin(table, row, 2)->value(), row + 1);
        const FixtureMode m = editor.currentMode();
        QCOMPARE(channelNumbers(m), (QList<int>{1, 2, 3}));
        QCOMPARE(m.footprint, 3);
        // The parameter keeps its number, now past the last channel.
        QCOMPARE(m.parameters.first().coarseChannel, 4);
        // Zoom still points at channel 4, which no longer exists, so no channel may carry a
        // parameter name. D, which was linked to Zoom as channel 4, has to lose that link when it
        // becomes channel 3.
        for (const FixtureChannel &c : m.channels)
            QVERIFY(c.parameterName.isEmpty());

        // Nothing selected: nothing removed.
        editor.channels()->clearSelection();
        editor.click("btnFixtureEditorRemoveChannel");
        QCOMPARE(editor.channels()->rowCount(), 3);
    }

    void addParameterTakesAFreeChannel_data()
    {
        QTest::addColumn<int>("channels");
        QTest::addColumn<QList<int>>("used");
        QTest::addColumn<int>("expected");
        // The lowest unused channel is taken: with 4 channels and 1 and 2 in use it is 3. When all
        // 4 are in use the result is 5, one past the last, and with no channels it is 1.
        QTest::newRow("first free") << 4 << QList<int>{1, 2} << 3;
        QTest::newRow("every channel used") << 4 << QList<int>{1, 2, 3, 4} << 5;
        QTest::newRow("no channel") << 0 << QList<int>() << 1;
    }
    void addParameterTakesAFreeChannel()
    {
        QFETCH(int, channels);
        QFETCH(QList<int>, used);
        QFETCH(int, expected);
        QList<FixtureParameter> parameters;
        for (int number : used)
            parameters.append(parameter(PT::Custom, QStringLiteral("P%1").arg(number), number));
        // The footprint is fixed at 1 although two of the rows have 4 channels, so the free
        // channel is seen to come from the channel list and not from the footprint.
        Editor editor(definitionOf({mode("Standard", genericChannels(channels), parameters, 1)}));
        editor.click("btnFixtureEditorAddParameter");

        QTableWidget *table = editor.parameters();
        const int row = table->rowCount() - 1;
        QCOMPARE(row, used.size());
        QCOMPARE(table->item(row, 0)->text(), QStringLiteral("Custom"));
        QCOMPARE(Editor::combo(table, row, 1)->currentText(), QStringLiteral("Custom"));
        QCOMPARE(Editor::spin(table, row, 2)->value(), expected);
        // A fine channel of -1 means none, and the spin box shows it as N/A.
        QCOMPARE(Editor::spin(table, row, 3)->text(), QStringLiteral("N/A"));
        QCOMPARE(editor.currentMode().parameters.last(), parameter(PT::Custom, "Custom", expected));
    }

    // A generic channel name ("canal 3" on channel 3) takes the name of the
    // parameter that lands on it; any other name stays.
    void genericChannelNameFollowsItsParameter()
    {
        // "canal 3" sits on channel 3 and is generic, whatever its case. "Canal 5" sits on channel
        // 4, so the number does not match and the name stays although Zoom is on that channel. Pan
        // starts on 9, where there is no channel, so nothing is renamed yet.
        Editor editor(definitionOf({mode("Standard",
                                         {channel(1, "Dimmer", "Dimmer"), channel(2, "Moving"), channel(3, "canal 3"),
                                          channel(4, "Canal 5")},
                                         {parameter(PT::Dimmer, "Dimmer", 1),
                                          parameter(PT::Tilt, "Tilt", 2), parameter(PT::Pan, "Pan", 9),
                                          parameter(PT::Zoom, "Zoom", 4)})}));
        QCOMPARE(editor.names(editor.channels()), (QStringList{"Dimmer", "Moving", "canal 3", "Canal 5"}));
        // Moves Pan from channel 9 to 3. The rename comes with the next synchronisation, which
        // adding a channel brings about.
        Editor::spin(editor.parameters(), 2, 2)->setValue(3);
        editor.click("btnFixtureEditorAddChannel");

        QCOMPARE(editor.names(editor.channels()), (QStringList{"Dimmer", "Moving", "Pan", "Canal 5", "Channel 5"}));
        const FixtureMode m = editor.currentMode();
        // The link to the parameter is made whether or not the name changes: "Moving" and "Canal
        // 5" keep their names and still carry Tilt and Zoom.
        QCOMPARE(m.channels[2].parameterName, QStringLiteral("Pan"));
        QCOMPARE(m.channels[2].parameterType, ParameterType::Pan);
        QCOMPARE(m.channels[1].parameterName, QStringLiteral("Tilt"));
        QCOMPARE(m.channels[3].parameterName, QStringLiteral("Zoom"));
    }

    void modesAreAddedRemovedAndDuplicated()
    {
        Editor editor;
        editor.click("btnFixtureEditorAddMode");
        QCOMPARE(editor.modeList()->count(), 2);
        QCOMPARE(editor.modeList()->currentRow(), 1);
        QCOMPARE(editor.modeList()->item(1)->text(), QStringLiteral("Mode 2 (1 ch)"));
        // A new mode has one generic channel and no parameters, while the default mode's channel
        // is called Dimmer. Further down these names tell which mode is on show.
        QCOMPARE(editor.names(editor.channels()), QStringList{"Channel 1"});
        QCOMPARE(editor.parameters()->rowCount(), 0);

        editor.click("btnFixtureEditorDuplicateMode");
        QCOMPARE(editor.modeList()->item(2)->text(), QStringLiteral("Mode 2 (copy) (1 ch)"));
        // The name field shows the copy, so duplicating also switches to the new mode; the removal
        // that follows therefore hits the copy.
        QCOMPARE(editor.find<QLineEdit>("editFixtureEditorModeName")->text(), QStringLiteral("Mode 2 (copy)"));

        // The last of three: the new last is shown.
        editor.click("btnFixtureEditorRemoveMode");
        QCOMPARE(editor.modeList()->count(), 2);
        QCOMPARE(editor.modeList()->currentRow(), 1);
        QCOMPARE(editor.find<QLineEdit>("editFixtureEditorModeName")->text(), QStringLiteral("Mode 2"));

        // The first: the former second is shown.
        editor.selectMode(0);
        QCOMPARE(editor.names(editor.channels()), QStringList{"Dimmer"});
        editor.click("btnFixtureEditorRemoveMode");
        QCOMPARE(editor.modeList()->count(), 1);
        QCOMPARE(editor.find<QLineEdit>("editFixtureEditorModeName")->text(), QStringLiteral("Mode 2"));
        QVERIFY(editor.boxes.asked.isEmpty());

        // The last mode stays.
        editor.click("btnFixtureEditorRemoveMode");
        QCOMPARE(editor.boxes.texts(), QStringList{"Impossible de supprimer le dernier mode."});
        QCOMPARE(editor.boxes.asked.first().icon, QMessageBox::Warning);
        QCOMPARE(editor.boxes.asked.first().title, QStringLiteral("Erreur"));
        QCOMPARE(editor.window.definition().modes.size(), 1);
    }

    void switchingModesKeepsTheEdits()
    {
        Editor editor(definitionOf({mode("A", genericChannels(2), {}), mode("B", genericChannels(1), {})}));
        auto *name = editor.find<QLineEdit>("editFixtureEditorModeName");
        // Set with blanks around it to show that the name is trimmed when the mode is stored: "
        // Wide " becomes "Wide".
        name->setText(QStringLiteral("  Wide "));
        Editor::combo(editor.channels(), 1, 1)->setCurrentText(QStringLiteral("Zoom"));
        editor.selectMode(1);
        QCOMPARE(name->text(), QStringLiteral("B"));
        const FixtureMode a = editor.window.definition().modes.first();
        QCOMPARE(a.name, QStringLiteral("Wide"));
        QCOMPARE(a.channels[1].type, QStringLiteral("Zoom"));
        // No parameter exists in this mode, so the channel's parameter type follows from the type
        // chosen in the combo box.
        QCOMPARE(a.channels[1].parameterType, ParameterType::Zoom);
        // The list shows the new name at its next rebuild only.
        QCOMPARE(editor.modeList()->item(0)->text(), QStringLiteral("A (2 ch)"));
    }

    // A parameter without a coarse channel (and the virtual dimmer's) keeps
    // -1 through every operation and the synchronisation after it.
    void channelLessParameterStaysUnlinked_data()
    {
        // The operation names serve both as row titles and as the value that selects the branch in
        // the test. A new name needs a branch there, or the row would check the untouched mode.
        QTest::addColumn<QString>("operation");
        for (const char *operation : {"add channel", "remove channel", "add parameter", "remove parameter", "add mode",
                                      "duplicate mode", "switch modes", "batch rename", "virtual dimmer name",
                                      "save to file"})
            QTest::newRow(operation) << QString::fromLatin1(operation);
    }
    void channelLessParameterStaysUnlinked()
    {
        QFETCH(QString, operation);
        QTemporaryDir dir;
        // Macro is given no channel and sits between linked parameters. After the synchronisation
        // below, Master is appended at row 4, which is why rows 1 and 4 are checked for N/A.
        FixtureMode a = mode("A", {channel(1, "Dimmer", "Dimmer"), channel(2, "Red"), channel(3, "Green")},
                             {parameter(PT::Dimmer, "Dimmer", 1), parameter(PT::Macro, "Macro", -1),
                              parameter(PT::Red, "Red", 2), parameter(PT::Green, "Green", 3)});
        a.virtualDimmer = {true, QStringLiteral("Master"), {QStringLiteral("Red"), QStringLiteral("Green")}};
        syncVirtualDimmerParameter(a);
        Editor editor(definitionOf({a, mode("B", genericChannels(1), {})}));
        QTableWidget *parameters = editor.parameters();
        QCOMPARE(Editor::spin(parameters, 1, 2)->text(), QStringLiteral("N/A"));
        QCOMPARE(Editor::spin(parameters, 4, 2)->text(), QStringLiteral("N/A"));

        if (operation == "add channel") {
            editor.click("btnFixtureEditorAddChannel");
        } else if (operation == "remove channel") {
            // Removing the first channel renumbers the others, the case where a -1 could be
            // shifted or raised to a real channel by mistake.
            editor.selectRow(editor.channels(), 0);
            editor.click("btnFixtureEditorRemoveChannel");
        } else if (operation == "add parameter") {
            editor.click("btnFixtureEditorAddParameter");
        } else if (operation == "remove parameter") {
            editor.selectRow(parameters, 0);
            editor.click("btnFixtureEditorRemoveParameter");
        } else if (operation == "add mode") {
            editor.click("btnFixtureEditorAddMode");
            // Adding a mode switches to it, so the first mode is selected again to have its
            // parameters checked.
            editor.selectMode(0);
        } else if (operation == "duplicate mode") {
            // The copy stays on show, so the checks below run on the duplicated parameters, which
            // must have kept their -1.
            editor.click("btnFixtureEditorDuplicateMode");
        } else if (operation == "switch modes") {
            editor.selectMode(1);
            editor.selectMode(0);
        } else if (operation == "batch rename") {
            editor.reveal(parameters);
            parameters->setFocus();
            QItemSelectionModel *selection = parameters->selectionModel();
            // Selected through the model rather than by clicks, so that two cells are selected
            // without opening an editor. The second is the Dimmer row, which is linked, so the
            // batch covers both kinds.
            selection->select(parameters->model()->index(1, 0), QItemSelectionModel::Select);
            selection->select(parameters->model()->index(0, 0), QItemSelectionModel::Select);
            QTest::keyClick(parameters, Qt::Key_M);
            auto *field = Editor::batchField(parameters);
            QVERIFY(field);
            QTest::keyClick(field, Qt::Key_Return);
            QCOMPARE(editor.names(parameters).at(1), QStringLiteral("m"));
        } else if (operation == "virtual dimmer name") {
            auto *name = editor.find<QLineEdit>("editFixtureEditorVirtualDimmerName");
            editor.reveal(name);
            // The keys are appended to the existing text, giving "Master 2". That is why the check
            // below accepts either name.
            QTest::keyClicks(name, QStringLiteral(" 2"));
        } else if (operation == "save to file") {
            editor.files.answer = dir.filePath(QStringLiteral("a.json"));
            editor.click("btnFixtureEditorSaveDefinitionFile");
            // The file just written is loaded again, since the hook gives the same path both
            // times. This row thus covers the -1 through writing and reading.
            editor.click("btnFixtureEditorLoadDefinition");
        }

        // Returns an empty string when the rule holds, or a description of the first breach, which
        // a failed comparison then prints. Parameters are picked by type and not by name, because
        // the batch rename turns Macro into "m".
        const auto check = [](const FixtureMode &m) {
            for (const FixtureParameter &p : m.parameters) {
                if (p.type != ParameterType::Macro && p.type != ParameterType::VirtualDimmer)
                    continue;
                if (p.coarseChannel != -1 || p.fineChannel != -1)
                    return QStringLiteral("%1 on %2/%3").arg(p.name).arg(p.coarseChannel).arg(p.fineChannel);
            }
            for (const FixtureChannel &c : m.channels) {
                if (c.parameterType == ParameterType::Macro || c.parameterType == ParameterType::VirtualDimmer)
                    return QStringLiteral("channel %1 linked to %2").arg(c.index).arg(c.parameterName);
            }
            return QString();
        };
        const FixtureMode shown = editor.currentMode();
        QVERIFY(findParameter(shown, "Master") || findParameter(shown, "Master 2"));
        QCOMPARE(check(shown), QString());
        for (int row = 0; row < parameters->rowCount(); ++row) {
            // The combo box entries carry the parameter type as an int in their user data, so the
            // check does not depend on the displayed text.
            const int type = Editor::combo(parameters, row, 1)->currentData().toInt();
            if (type == int(ParameterType::Macro) || type == int(ParameterType::VirtualDimmer))
                QCOMPARE(Editor::spin(parameters, row, 2)->text(), QStringLiteral("N/A"));
        }

        // And through the synchronisation of saving.
        QSignalSpy saved(&editor.window, &FixtureEditorWindow::definitionSaved);
        editor.clickSave();
        QCOMPARE(saved.count(), 1);
        // All modes in the sent definition are checked, not just the one on show, as saving may
        // synchronise the others too.
        for (const FixtureMode &m : saved.first().first().value<FixtureDefinition>().modes)
            QCOMPARE(check(m), QString());
        // Information boxes are allowed, because saving to a file reports its success with one. A
        // warning would mean that an operation was refused.
        for (const WindowDialog &box : std::as_const(editor.boxes.asked))
            QVERIFY2(box.icon != QMessageBox::Warning, qPrintable(box.text));
    }

    // A batch rename first stores what the other cells show.
    void batchRenameKeepsPendingEdits()
    {
        Editor editor(definitionOf({mode("Standard", genericChannels(3),
                                         {parameter(PT::Pan, "Pan", 1), parameter(PT::Tilt, "Tilt", 2),
                                          parameter(PT::Zoom, "Zoom", 3)})}));
        QTableWidget *channels = editor.channels();
        editor.reveal(channels);
        // These edits sit in the cell widgets when the rename starts. A rename that rebuilt the
        // table from the stored mode without reading the cells first would lose all of them.
        Editor::spin(channels, 0, 2)->setValue(7);
        Editor::combo(channels, 2, 1)->setCurrentText(QStringLiteral("Strobe"));
        Editor::spin(channels, 1, 6)->setValue(12);
        auto *footprint = editor.find<QSpinBox>("spinFixtureEditorFootprint");
        footprint->setValue(9);

        channels->setFocus();
        QItemSelectionModel *selection = channels->selectionModel();
        selection->select(channels->model()->index(0, 0), QItemSelectionModel::Select);
        selection->select(channels->model()->index(1, 0), QItemSelectionModel::Select);
        // A cell outside the name column is selected too. The channel number in that row must
        // still be 2 afterwards, so the typed name goes to the name cells alone.
        selection->select(channels->model()->index(1, 2), QItemSelectionModel::Select);
        // The first key opens the entry, which takes the focus and the rest.
        QTest::keyClick(channels, 'W');
        auto *field = Editor::batchField(channels);
        QVERIFY(field);
        QTest::keyClicks(field, QStringLiteral("ash"));
        QTest::keyClick(field, Qt::Key_Return);

        // The third row was not selected. It already reads Zoom, because its generic name took the
        // name of the parameter on channel 3.
        QCOMPARE(editor.names(channels), (QStringList{"Wash", "Wash", "Zoom"}));
        QCOMPARE(Editor::spin(channels, 0, 2)->value(), 7);
        QCOMPARE(Editor::spin(channels, 1, 2)->value(), 2);
        QCOMPARE(Editor::combo(channels, 2, 1)->currentText(), QStringLiteral("Strobe"));
        QCOMPARE(Editor::spin(channels, 1, 6)->value(), 12);
        QCOMPARE(footprint->value(), 9);
        FixtureMode m = editor.currentMode();
        // A changed number is stored as typed: the list is neither sorted nor renumbered, and the
        // footprint stays at 9 with three channels.
        QCOMPARE(channelNumbers(m), (QList<int>{7, 2, 3}));
        QCOMPARE(m.channels[2].type, QStringLiteral("Strobe"));
        QCOMPARE(m.footprint, 9);

        // The parameters table: a pending Canal Fine survives a rename.
        QTableWidget *parameters = editor.parameters();
        editor.reveal(parameters);
        Editor::spin(parameters, 1, 3)->setValue(3);
        // Entry 1 of column 4 is the 16-bit resolution, as the stored value at the end shows.
        Editor::combo(parameters, 1, 4)->setCurrentIndex(1);
        parameters->setFocus();
        parameters->selectionModel()->select(parameters->model()->index(1, 0), QItemSelectionModel::Select);
        parameters->selectionModel()->select(parameters->model()->index(2, 0), QItemSelectionModel::Select);
        QTest::keyClick(parameters, 'B');
        field = Editor::batchField(parameters);
        QVERIFY(field);
        QTest::keyClicks(field, QStringLiteral("eam"));
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(editor.names(parameters), (QStringList{"Pan", "Beam", "Beam"}));
        QCOMPARE(Editor::spin(parameters, 1, 3)->value(), 3);
        m = editor.currentMode();
        QCOMPARE(m.parameters[1].fineChannel, 3);
        QCOMPARE(m.parameters[1].resolution, 16);
    }

    void channelTypesShowAndStore_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("items");
        // The list has 26 types. A type outside it is trimmed and added for that cell, making 27,
        // while a match in another case uses the listed spelling and an empty type shows as
        // Custom.
        QTest::newRow("listed") << "PanFine" << "PanFine" << 26;
        QTest::newRow("other case") << "dimmer" << "Dimmer" << 26;
        QTest::newRow("unlisted") << " Haze " << "Haze" << 27;
        QTest::newRow("empty") << "" << "Custom" << 26;
    }
    void channelTypesShowAndStore()
    {
        QFETCH(QString, type);
        QFETCH(QString, shown);
        QFETCH(int, items);
        FixtureDefinition definition = definitionOf({mode("Standard", genericChannels(1), {})});
        // Set after mode() has done its work, so the editor receives the raw text and has to deal
        // with its case and blanks itself.
        definition.modes[0].channels[0].type = type;
        Editor editor(definition);
        QComboBox *combo = Editor::combo(editor.channels(), 0, 1);
        QCOMPARE(combo->currentText(), shown);
        QCOMPARE(combo->count(), items);
        // Adding a channel makes the editor store its cells, so the value read back is the text
        // shown and not the one passed in: "dimmer" comes back as "Dimmer".
        editor.click("btnFixtureEditorAddChannel");
        QCOMPARE(editor.currentMode().channels.first().type, shown);
    }

    void virtualDimmerProposesColours_data()
    {
        QTest::addColumn<bool>("secondRed");
        QTest::addColumn<QStringList>("stored");
        QTest::newRow("rgb") << false << QStringList{"Red", "Green", "Blue"};
        // Targets are stored by parameter name, so the second red appears as R2. The real Dimmer
        // is listed as a target but is not in the stored list.
        QTest::newRow("second red") << true << QStringList{"Red", "Green", "Blue", "R2"};
    }
    void virtualDimmerProposesColours()
    {
        QFETCH(bool, secondRed);
        QFETCH(QStringList, stored);
        Editor editor(definitionOf({colourMode(secondRed)}));
        QListWidget *targets = editor.targets();
        QVERIFY(!targets->isEnabled());
        QCOMPARE(targets->count(), 0);

        auto *check = editor.find<QCheckBox>("checkFixtureEditorVirtualDimmer");
        editor.reveal(check);
        check->click();

        QStringList labels{"Red", "Green", "Blue", "Dimmer"};
        if (secondRed)
            labels.append("R2");
        QCOMPARE(targets->count(), labels.size());
        QVERIFY(targets->isEnabled());
        const QColor green(QStringLiteral("#1f7a1f"));
        for (int row = 0; row < targets->count(); ++row) {
            const QListWidgetItem *item = targets->item(row);
            QCOMPARE(item->text(), labels.at(row));
            QCOMPARE(item->data(Qt::UserRole).toString(), labels.at(row));
            const bool dimmer = item->text() == "Dimmer";
            // The first three rows are Red, Green and Blue. R2 in row 4 is ticked as well but does
            // not get the green text.
            const bool coloured = row < 3;
            QCOMPARE(item->checkState(), dimmer ? Qt::Unchecked : Qt::Checked);
            // The brush style is checked along with the colour, because an unset brush also
            // reports a colour; the green counts only on a solid brush.
            QCOMPARE(item->foreground().style() == Qt::SolidPattern && item->foreground().color() == green, coloured);
        }
        QTableWidget *parameters = editor.parameters();
        const int last = parameters->rowCount() - 1;
        // The virtual dimmer's parameter is appended after the real ones, so its row index equals
        // the number of targets. It is not offered as a target of itself.
        QCOMPARE(last, labels.size());
        QCOMPARE(parameters->item(last, 0)->text(), QStringLiteral("Dimmer"));
        QCOMPARE(Editor::combo(parameters, last, 1)->currentText(), QStringLiteral("Virtual Dimmer"));
        QCOMPARE(Editor::spin(parameters, last, 2)->text(), QStringLiteral("N/A"));
        QCOMPARE(Editor::spin(parameters, last, 3)->text(), QStringLiteral("N/A"));
        FixtureMode m = editor.currentMode();
        QVERIFY(m.virtualDimmer.enabled);
        // The ticks are a proposal so far. The stored list stays empty until a synchronisation
        // takes them over.
        QVERIFY(m.virtualDimmer.controlledParameterIds.isEmpty());
        QCOMPARE(m.parameters.last(), parameter(PT::VirtualDimmer, "Dimmer", -1));

        // The next synchronisation stores the ticks; they decide from then on.
        editor.click("btnFixtureEditorAddChannel");
        m = editor.currentMode();
        QCOMPARE(m.virtualDimmer.controlledParameterIds, stored);
        QCOMPARE(targets->count(), labels.size());
        for (int row = 0; row < targets->count(); ++row) {
            QCOMPARE(targets->item(row)->checkState(), row == 3 ? Qt::Unchecked : Qt::Checked);
            // Once the targets are stored they are no longer a proposal, so the green marking is
            // gone although the ticks are the same.
            QCOMPARE(targets->item(row)->foreground().style(), Qt::NoBrush);
        }
    }

    void virtualDimmerNameAndUntick()
    {
        Editor editor(definitionOf({colourMode(false)}));
        auto *check = editor.find<QCheckBox>("checkFixtureEditorVirtualDimmer");
        editor.reveal(check);
        check->click();
        auto *name = editor.find<QLineEdit>("editFixtureEditorVirtualDimmerName");
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("Master"));
        QCOMPARE(editor.currentMode().parameters.last().name, QStringLiteral("Master"));
        QCOMPARE(editor.currentMode().virtualDimmer.name, QStringLiteral("Master"));

        name->clear();
        QTest::keyClicks(name, QStringLiteral("  "));
        FixtureMode m = editor.currentMode();
        // Blanks alone do not count as a name, so the stored one falls back to "Dimmer" at once.
        // The field itself keeps the typed blanks until the next synchronisation rewrites it.
        QCOMPARE(m.virtualDimmer.name, QStringLiteral("Dimmer"));
        QCOMPARE(m.parameters.last(), parameter(PT::VirtualDimmer, "Dimmer", -1));
        editor.click("btnFixtureEditorAddChannel");
        QCOMPARE(name->text(), QStringLiteral("Dimmer"));

        // Unticking removes the parameter and empties the list.
        editor.reveal(check);
        check->click();
        m = editor.currentMode();
        QVERIFY(!m.virtualDimmer.enabled);
        // -1 means that the mode has no virtual dimmer parameter. The four rows that remain are
        // the three colours and the real Dimmer, which shares the removed one's name.
        QCOMPARE(virtualDimmerParameterIndex(m), -1);
        QCOMPARE(editor.parameters()->rowCount(), 4);
        QCOMPARE(editor.targets()->count(), 0);
        QVERIFY(!editor.targets()->isEnabled());
        QVERIFY(!name->isEnabled());
        QVERIFY(check->isEnabled());
    }

    // A parameter set to Virtual Dimmer while the virtual dimmer is off is
    // removed by the next synchronisation; the table follows at once.
    void strayVirtualDimmerParameterIsRemoved()
    {
        Editor editor(definitionOf({colourMode(false)}));
        QTableWidget *parameters = editor.parameters();
        // Row 1 is Green and row 2, removed next, is Blue. Both are gone afterwards: Blue by the
        // click, Green by the synchronisation that comes with it.
        Editor::combo(parameters, 1, 1)->setCurrentText(QStringLiteral("Virtual Dimmer"));
        editor.selectRow(parameters, 2);
        editor.click("btnFixtureEditorRemoveParameter");
        QCOMPARE(editor.names(parameters), (QStringList{"Red", "Dimmer"}));

        Editor::combo(parameters, 0, 1)->setCurrentText(QStringLiteral("Virtual Dimmer"));
        // The file dialog is cancelled, yet the stray parameter in row 0 still disappears, so the
        // synchronisation runs whether or not a file is chosen.
        editor.files.answer.clear();
        editor.click("btnFixtureEditorSaveDefinitionFile");
        QCOMPARE(editor.names(parameters), QStringList{"Dimmer"});
        QCOMPARE(editor.currentMode().parameters, QList<FixtureParameter>{parameter(PT::Dimmer, "Dimmer", 4)});
    }

    void categories()
    {
        Editor editor;
        auto *edit = editor.find<QLineEdit>("editFixtureEditorNewCategory");
        QListWidget *list = editor.find<QListWidget>("listFixtureEditorCategories");
        // "Wash" is added, "  Wash " equals it after trimming and is dropped, "wash" differs by
        // case and is added, and the blank text is refused. Two entries remain.
        for (const QString &text : {QStringLiteral("Wash"), QStringLiteral("  Wash "), QStringLiteral("wash"),
                                    QStringLiteral("   ")}) {
            edit->setText(text);
            editor.click("btnFixtureEditorAddCategory");
        }
        QCOMPARE(editor.window.definition().categories, (QStringList{"Wash", "wash"}));
        QCOMPARE(list->count(), 2);
        // A refused blank entry stays in the field.
        QCOMPARE(edit->text(), QStringLiteral("   "));

        list->setCurrentRow(0);
        editor.click("btnFixtureEditorRemoveCategory");
        QCOMPARE(editor.window.definition().categories, QStringList{"wash"});
        QCOMPARE(list->count(), 1);
    }

    void newDefinitionAndTitles()
    {
        Editor editor(definitionOf({mode("Standard", genericChannels(4), {})}));
        QCOMPARE(editor.window.windowTitle(), QStringLiteral("Editeur de projecteur - Acme - Spot 575"));
        editor.click("btnFixtureEditorNewDefinition");
        // The open definition is replaced without a question; further down the list of message
        // boxes is checked to be empty.
        QCOMPARE(editor.window.definition(), makeDefaultDefinition());
        QCOMPARE(editor.window.windowTitle(), QStringLiteral("Editeur de projecteur - Custom - New Fixture"));
        QCOMPARE(editor.find<QLineEdit>("editFixtureEditorManufacturer")->text(), QStringLiteral("Custom"));
        QCOMPARE(editor.names(editor.channels()), QStringList{"Dimmer"});
        QVERIFY(editor.boxes.asked.isEmpty());

        FakeTranslator english({{"Editeur de projecteur", "Fixture editor"},
                                {"Ajouter canal", "Add channel"},
                                {"Canaux", "Channels"},
                                {"Dimmer", "Dimmer (virtual)"},
                                {"Nom", "Name"}},
                               "Orvalis::Light::FixtureEditorWindow");
        QCoreApplication::installTranslator(&english);
        QEvent change(QEvent::LanguageChange);
        // sendEvent delivers the change before it returns, so the texts can be compared right away
        // without running the event loop.
        QCoreApplication::sendEvent(&editor.window, &change);
        // The retranslated title is the bare one: the manufacturer and model that stood in it
        // before the change are dropped.
        QCOMPARE(editor.window.windowTitle(), QStringLiteral("Fixture editor"));
        QCOMPARE(editor.find<QPushButton>("btnFixtureEditorAddChannel")->text(), QStringLiteral("Add channel"));
        QCOMPARE(editor.find<QTabWidget>("tabsFixtureEditor")->tabText(2), QStringLiteral("Channels"));
        QCOMPARE(editor.find<QLineEdit>("editFixtureEditorVirtualDimmerName")->placeholderText(),
                 QStringLiteral("Dimmer (virtual)"));
        // Headers keep the text they were built with.
        QCOMPARE(editor.channels()->horizontalHeaderItem(0)->text(), QStringLiteral("Nom"));
        // The translator is a local object, removed while it is still alive. The second event then
        // brings the source texts back.
        QCoreApplication::removeTranslator(&english);
        QCoreApplication::sendEvent(&editor.window, &change);
        QCOMPARE(editor.window.windowTitle(), QStringLiteral("Editeur de projecteur"));
    }

    void cancelKeepsTheEdits()
    {
        Editor editor;
        editor.find<QLineEdit>("editFixtureEditorModel")->setText(QStringLiteral("Beam"));
        QSignalSpy saved(&editor.window, &FixtureEditorWindow::definitionSaved);
        QTest::mouseClick(editor.find<QDialogButtonBox>("buttonsFixtureEditor")->button(QDialogButtonBox::Cancel),
                          Qt::LeftButton);
        QVERIFY(!editor.window.isVisible());
        QCOMPARE(editor.window.result(), int(QDialog::Rejected));
        QCOMPARE(saved.count(), 0);
        // Cancel hides the window but does not roll back: the definition still holds the edited
        // model, and the caller learns of the cancel from the result and the absent signal.
        QCOMPARE(editor.window.definition().model, QStringLiteral("Beam"));
    }
};

// The class with Q_OBJECT is declared in this source file, so the moc output must be included
// here, after the class, or its meta-object code would not be built.
ORV_TEST_MAIN(TestFixtureEditor)
#include "tst_fixtureeditor.moc"
