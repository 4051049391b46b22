/*
 * Checks the dialog that lets an operator pick which parts of a backup to import. Each test builds
 * its own dialog from a set of available component flags, then drives it without showing it,
 * through its check boxes and by clicks on buttons found by object name. What was picked is read
 * back as flags and turned into keys, so results compare as ordered string lists. The tests share
 * no state except the application's translators, which the language test restores before it checks
 * anything.
 */
#include "OrvTest.h"

#include "FakeTranslator.h"
#include "windows/ImportPartielDialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using PartialImport::ComponentFlags;

namespace {

ComponentFlags flagsOf(const QStringList &keys)
{
    ComponentFlags flags;
    for (const QString &key : keys)
        PartialImport::setComponentFlag(flags, key, true);
    return flags;
}

// The boxes in layout order, by key.
QStringList boxesOf(const ImportPartielDialog &dialog)
{
    // Walks only the dialog's top-level layout: an item that is a nested layout or a spacer has no
    // widget and is skipped, so a check box counts only if it sits directly in that layout.
    QStringList keys;
    const QLayout *layout = dialog.layout();
    for (int i = 0; i < layout->count(); ++i) {
        if (auto *box = qobject_cast<QCheckBox *>(layout->itemAt(i)->widget()))
            keys << box->objectName();
    }
    return keys;
}

// Null when no child has that object name; callers use the result unchecked, so renaming a button
// in the dialog means renaming it here.
QPushButton *button(const ImportPartielDialog &dialog, const char *name)
{
    return dialog.findChild<QPushButton *>(QLatin1String(name));
}

} // namespace

class TestImportPartielDialog : public QObject
{
    Q_OBJECT

private slots:
    void offersAvailableComponents_data()
    {
        QTest::addColumn<QStringList>("available");
        QTest::addColumn<QStringList>("boxes");
        QTest::newRow("none") << QStringList() << QStringList();
        QTest::newRow("clips only") << QStringList{"clips"} << QStringList{"clips"};
        // Flags carry no order, so the boxes must follow the component order, not the order given:
        // oscMappings goes in first and comes out third.
        QTest::newRow("component order")
            << QStringList{"oscMappings", "audioTracks", "routingMatrices", "masterScenes"}
            << QStringList{"audioTracks", "masterScenes", "oscMappings", "routingMatrices"};
        // Derived from the full key list, so a newly added component is expected to get a box
        // without a change here.
        QStringList allButInserts = PartialImport::componentKeys();
        allButInserts.removeAll("audioInserts");
        QTest::newRow("inserts are never offered") << PartialImport::componentKeys() << allButInserts;
    }
    void offersAvailableComponents()
    {
        QFETCH(QStringList, available);
        QFETCH(QStringList, boxes);
        ImportPartielDialog dialog(flagsOf(available));
        QCOMPARE(boxesOf(dialog), boxes);
        // A box's object name is its component key, which is how its label is looked up.
        for (QCheckBox *box : dialog.findChildren<QCheckBox *>()) {
            QVERIFY(!box->isChecked());
            QCOMPARE(box->text(), ImportPartielDialog::componentLabel(box->objectName()));
        }
        QVERIFY(!dialog.checkBox("audioInserts"));
        QCOMPARE(dialog.selection(), ComponentFlags());

        // Import is enabled as soon as there is a box to tick, even though nothing is ticked yet.
        const bool any = !boxes.isEmpty();
        QCOMPARE(button(dialog, "importButton")->isEnabled(), any);
        QCOMPARE(button(dialog, "selectAllButton")->isEnabled(), any);
        QCOMPARE(button(dialog, "clearAllButton")->isEnabled(), any);
        QVERIFY(button(dialog, "cancelButton")->isEnabled());

        // In the "none" row this button is disabled and the click does nothing, so the selection
        // stays empty like the expected list.
        QTest::mouseClick(button(dialog, "selectAllButton"), Qt::LeftButton);
        QCOMPARE(PartialImport::selectedComponentKeys(dialog.selection()), boxes);
        QCOMPARE(dialog.selectedComponents(), dialog.selection());
        QTest::mouseClick(button(dialog, "clearAllButton"), Qt::LeftButton);
        QCOMPARE(dialog.selection(), ComponentFlags());
    }

    void tickedBoxesMakeTheSelection()
    {
        ImportPartielDialog dialog(flagsOf({"clips", "palettes", "midiMappings"}));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Partial import"));
        QCOMPARE(dialog.checkBox("clips")->text(), QStringLiteral("Clips / cues"));
        // Ticked in reverse, yet the keys below come back as clips, then midiMappings: the order
        // of ticking leaves no trace.
        dialog.checkBox("midiMappings")->setChecked(true);
        dialog.checkBox("clips")->setChecked(true);
        QCOMPARE(PartialImport::selectedComponentKeys(dialog.selection()), (QStringList{"clips", "midiMappings"}));
        QVERIFY(dialog.isChecked("clips"));
        QVERIFY(!dialog.isChecked("palettes"));
        QVERIFY(!dialog.isChecked("audioTracks")); // no box
        // Keys are case-sensitive.
        QVERIFY(!dialog.isChecked("Clips"));

        QTest::mouseClick(button(dialog, "importButton"), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        ImportPartielDialog cancelled(flagsOf({"clips"}));
        QTest::mouseClick(button(cancelled, "cancelButton"), Qt::LeftButton);
        QCOMPARE(cancelled.result(), int(QDialog::Rejected));
    }

    void languageChangeRetranslates()
    {
        ImportPartielDialog dialog(flagsOf({"audioTracks", "oscMappings"}));
        FakeTranslator translator({{"Partial import", "Import partiel"},
                                   {"Choose the components to import from the backup.", "Choisir"},
                                   {"Select all", "Tout"},
                                   {"Clear all", "Rien"},
                                   {"Import", "Importer"},
                                   {"Cancel", "Annuler"},
                                   {"Audio tracks", "Pistes audio"},
                                   {"OSC mappings", "Mappages OSC"}},
                                  "ImportPartielDialog");
        // The application posts the language change to its windows.
        QCoreApplication::installTranslator(&translator);
        // No event loop runs here, so the posted change has to be delivered by hand or the dialog
        // would keep its English texts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        // Texts are collected first and compared only once the translator is removed: a failing
        // QCOMPARE returns at once and would leave it installed. The last entry has no known
        // component, so its key comes back as the label.
        const QStringList shown{dialog.windowTitle(),
                                dialog.findChild<QLabel *>()->text(),
                                button(dialog, "selectAllButton")->text(),
                                button(dialog, "clearAllButton")->text(),
                                button(dialog, "importButton")->text(),
                                button(dialog, "cancelButton")->text(),
                                dialog.checkBox("audioTracks")->text(),
                                dialog.checkBox("oscMappings")->text(),
                                ImportPartielDialog::componentLabel("unknown")};
        QCoreApplication::removeTranslator(&translator);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        QCOMPARE(shown, (QStringList{"Import partiel", "Choisir", "Tout", "Rien", "Importer", "Annuler",
                                     "Pistes audio", "Mappages OSC", "unknown"}));
        // With the translator gone, the second language change brings back the source texts.
        QCOMPARE(dialog.checkBox("audioTracks")->text(), QStringLiteral("Audio tracks"));
        QCOMPARE(button(dialog, "cancelButton")->text(), QStringLiteral("Cancel"));
    }
};

ORV_TEST_MAIN(TestImportPartielDialog)
#include "tst_importpartieldialog.moc"
