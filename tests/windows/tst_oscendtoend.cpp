/*
 * Works the OSC panel inside a real main window and compares what it shows with the server behind
 * it and with what a UDP peer sends and receives. The slots depend on their order: the first opens
 * the panel and sets m_panel, through which child() and status() reach the widgets, and the
 * response address it applies is still expected when the settings are read back. The last slot
 * saves and restores layouts to see when the parameter table is filled again. Without oscsend the
 * whole test is skipped, as the skip happens in initTestCase.
 */
#include "OrvTest.h"

#include "../audio/AudioTestFiles.h"
#include "MainWindowRig.h"

#include "audio/PlayerAudio.h"
#include "cues/Clip.h"
#include "control/OscApiServer.h"
#include "control/OscNetworkWindow.h"
#include "control/OscParameterRegistry.h"
#include "core/OrvDockWidget.h"
#include "core/Utility.h"
#include "cues/TableauCue.h"
#include "tracks/Mixer.h"
#include "tracks/Track.h"
#include "windows/Ui_MainWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkDatagram>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QUdpSocket>

namespace {

// The API description less its live values (levels, times, process load),
// which move between two reads.
QJsonArray parametersWithoutValues(QJsonArray parameters)
{
    for (qsizetype i = 0; i < parameters.size(); ++i) {
        QJsonObject parameter = parameters.at(i).toObject();
        // The object is a copy, so removing its value changes nothing in the array until it is
        // assigned back.
        parameter.remove(QStringLiteral("value"));
        parameters[i] = parameter;
    }
    return parameters;
}

QJsonObject withoutValues(const QByteArray &json)
{
    // Text that does not parse gives an empty object here, and the result then has nothing but
    // empty categories and parameters.
    QJsonObject document = QJsonDocument::fromJson(json).object();
    QJsonObject categories = document.value(QStringLiteral("categories")).toObject();
    for (auto it = categories.begin(); it != categories.end(); ++it)
        it.value() = parametersWithoutValues(it.value().toArray());
    document.insert(QStringLiteral("categories"), categories);
    document.insert(QStringLiteral("parameters"),
                    parametersWithoutValues(document.value(QStringLiteral("parameters")).toArray()));
    return document;
}

// A port free right now on loopback.
quint16 freePort()
{
    QUdpSocket probe;
    // The system picks the port and the probe lets go of it on return, so it should be bound soon
    // after. The result is 0 when the bind fails.
    return probe.bind(QHostAddress::LocalHost, 0) ? probe.localPort() : 0;
}

// The rows of the table that are not hidden.
int visibleRows(const QTableWidget *table)
{
    // The panel's filters hide rows and do not remove them, so rowCount() alone would not show
    // their effect.
    int rows = 0;
    for (int row = 0; row < table->rowCount(); ++row)
        rows += table->isRowHidden(row) ? 0 : 1;
    return rows;
}

} // namespace

// The OSC panel as an operator meets it in the window the program builds:
// opened from its action, configured and applied, driven by a real OSC peer.
class TestOscEndToEnd : public QObject
{
    Q_OBJECT

    MainWindowRig::Dialogs m_dialogs;
    QTemporaryDir m_dir;
    // Declared after m_dir and therefore destroyed before it, so the sound file outlives the
    // window whose clip refers to it.
    std::unique_ptr<MainWindow> m_window;
    // Null until applyStartsAndAPeerPlays has opened the panel; child() and status() must not be
    // called before that.
    OscNetworkWindow *m_panel = nullptr;

    Ui_MainWindow *ui() const { return m_window->form(); }
    template <typename T>
    T *child(const char *name) const
    {
        // Matches both the object name and the type, and gives null when no such widget exists in
        // the panel.
        return m_panel->findChild<T *>(QString::fromLatin1(name));
    }
    QString status() const { return child<QLabel>("statusLabel")->text(); }

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("oscsend")).isEmpty())
            QSKIP("oscsend (liblo-tools) is not installed");
        QVERIFY(m_dir.isValid());
        m_dialogs.install();
        MainWindowRig::prepareStartup();
        QSettings().remove(QStringLiteral("oscApi"));
        m_window = std::make_unique<MainWindow>();
        QVERIFY(MainWindowRig::routeToNullDevice(m_window.get()));
        const QString file = m_dir.filePath(QStringLiteral("tone.wav"));
        // Ten seconds of stereo at 48 kHz, 480000 frames with every sample at 0.5, so the clip is
        // still playing when the test looks for an active channel.
        const auto data = AudioTestFiles::makeShorts(48000 * 10, 2, [](int, int) { return 0.5; });
        QVERIFY(AudioTestFiles::writeShorts(file, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, data));
        TableauCue *table = ui()->tableCue;
        while (table->rowCount() < 1)
            table->addSceneCmd(-1, -1, QJsonObject());
        QJsonObject clip;
        clip.insert(QStringLiteral("filepath"), file);
        table->createClipAction(0, 0, Utility::Audio, clip);
        QVERIFY(table->clipAt(0, 0));
        // Row 0 is the one the peer's play is expected to start; the next slot compares it with
        // the second argument of needPlay.
        table->setPressetAt(0);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanupTestCase()
    {
        // Playback stops before the window is destroyed. The window is null when initTestCase
        // skipped or failed early.
        if (Mixer *mixer = m_window ? m_window->mixer() : nullptr)
            mixer->stopAll();
        m_window.reset();
    }

    void applyStartsAndAPeerPlays()
    {
        ui()->actionOSCIn->trigger();
        auto *dock = m_window->findChild<OrvDockWidget *>(QStringLiteral("OscCmdDockWidget"));
        QVERIFY(dock);
        QTRY_VERIFY(dock->isVisible());
        QCOMPARE(dock->windowTitle(), QStringLiteral("OSC Cmd"));
        m_panel = m_window->oscNetworkWindow();
        QVERIFY(m_panel && m_panel->isVisible());
        // The stored oscApi settings were removed before the window was built, so the server is
        // expected to stay off until Apply.
        QCOMPARE(status(), QStringLiteral("Server inactive"));

        const quint16 listen = freePort();
        QUdpSocket replies;
        // This socket stays bound for the whole slot, so its port cannot be taken by others before
        // the pong arrives.
        QVERIFY(replies.bind(QHostAddress::LocalHost, 0));
        child<QCheckBox>("enableOscCheckBox")->setChecked(true);
        child<QSpinBox>("listenPortSpinBox")->setValue(listen);
        child<QLineEdit>("responseAddressEdit")->setText(QStringLiteral("127.0.0.1"));
        child<QSpinBox>("responsePortSpinBox")->setValue(replies.localPort());
        child<QPushButton>("applyButton")->click();
        // Compared without a retry: the server has to be started by the time click() returns.
        QCOMPARE(status(), QStringLiteral("Server active"));
        QVERIFY(m_window->oscServer()->isRunning());

        // The peer's play reaches the preset row on the null device.
        PlayerAudio *player = qobject_cast<PlayerAudio *>(Mixer::trackAt(0)->player().data());
        QVERIFY(player);
        // The spy must be in place before the message goes out, or the signal could be missed.
        QSignalSpy played(ui()->tableCue, &TableauCue::needPlay);
        // execute() blocks until oscsend exits, and 0 tells just that the message was sent. Its
        // arrival is awaited by the QTRY checks, which process events meanwhile.
        QCOMPARE(QProcess::execute(QStringLiteral("oscsend"),
                                   {QStringLiteral("127.0.0.1"), QString::number(listen),
                                    QStringLiteral("/Orvalis/transport/play")}),
                 0);
        QTRY_COMPARE(played.size(), 1);
        QCOMPARE(played.first().at(1).toInt(), 0);
        // needPlay shows that the table asked for playback; an active channel shows that the
        // player really began.
        QTRY_VERIFY(player->isChannelActive(player->newChannel()));
        m_window->mixer()->stopAll();

        // A ping is answered on the response port.
        QCOMPARE(QProcess::execute(QStringLiteral("oscsend"), {QStringLiteral("127.0.0.1"), QString::number(listen),
                                                              QStringLiteral("/Orvalis/ping")}),
                 0);
        QTRY_VERIFY(replies.hasPendingDatagrams());
        // An OSC message begins with its address as plain text, so the raw bytes can be checked
        // without decoding them.
        QVERIFY(replies.receiveDatagram().data().startsWith("/Orvalis/pong"));
    }

    void tableFiltersAndCopies()
    {
        auto *table = child<QTableWidget>("parameterTable");
        auto *category = child<QComboBox>("categoryComboBox");
        auto *search = child<QLineEdit>("searchEdit");
        QVERIFY(table && category && search);
        // The unfiltered count is the baseline, and clearing both filters at the end must bring it
        // back.
        const int all = visibleRows(table);
        QVERIFY(all > 10);
        // Picked by item data, so the test depends neither on the label nor on the position of the
        // entry.
        category->setCurrentIndex(category->findData(QStringLiteral("transport")));
        const int transport = visibleRows(table);
        QVERIFY(transport > 0 && transport < all);
        // Upper case is deliberate: the address sought below is in lower case, so the search has
        // to ignore case. It also has to narrow the category filter and not replace it, hence
        // fewer rows than transport alone.
        search->setText(QStringLiteral("PLAY"));
        QVERIFY(visibleRows(table) >= 1 && visibleRows(table) < transport);
        int playRow = -1;
        for (int row = 0; row < table->rowCount() && playRow < 0; ++row) {
            // The item is checked for null before its text is read, as a table cell may hold no
            // item.
            if (!table->isRowHidden(row) && table->item(row, 0)
                && table->item(row, 0)->text() == QLatin1String("/Orvalis/transport/play"))
                playRow = row;
        }
        QVERIFY(playRow >= 0);
        table->setCurrentCell(playRow, 0);
        child<QPushButton>("copyAddressButton")->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("/Orvalis/transport/play"));
        child<QPushButton>("exposeApiButton")->click();
        const QByteArray copied = QGuiApplication::clipboard()->text().toUtf8();
        // Two texts that fail to parse would also compare equal below, so the copied one must
        // first prove to have categories.
        QVERIFY(!withoutValues(copied).value(QStringLiteral("categories")).toObject().isEmpty());
        QCOMPARE(withoutValues(copied), withoutValues(m_window->oscServer()->apiJson()));
        search->clear();
        category->setCurrentIndex(0);
        QCOMPARE(visibleRows(table), all);
    }

    void heldPortFailsThenUntickedStopsAndSettingsPersist()
    {
        QUdpSocket holder;
        // The holder keeps the port until the slot returns, so the server cannot bind it.
        QVERIFY(holder.bind(QHostAddress::LocalHost, 0));
        QStringList shown;
        // The status is read inside the signal because the error text is short-lived: when click()
        // returns, the label already says the server is inactive. This relies on the panel having
        // connected earlier, since direct connections run in the order they were made.
        connect(m_window->oscServer(), &OscApiServer::errorOccurred, this, [&] { shown << status(); });
        child<QSpinBox>("listenPortSpinBox")->setValue(holder.localPort());
        child<QPushButton>("applyButton")->click();
        QVERIFY(!shown.isEmpty());
        QVERIFY2(shown.last().startsWith(QStringLiteral("Error: ")), qPrintable(shown.last()));
        QCOMPARE(status(), QStringLiteral("Server inactive"));
        QCOMPARE(child<QLabel>("statusLabel")->toolTip(), shown.last()); // the reason stays at hand
        QVERIFY(!m_window->oscServer()->isRunning());

        const quint16 listen = freePort();
        child<QSpinBox>("listenPortSpinBox")->setValue(listen);
        child<QPushButton>("applyButton")->click();
        QCOMPARE(status(), QStringLiteral("Server active"));
        // A successful start has to clear the reason left by the failed one.
        QVERIFY(child<QLabel>("statusLabel")->toolTip().isEmpty());
        child<QCheckBox>("enableOscCheckBox")->setChecked(false);
        child<QPushButton>("applyButton")->click();
        QCOMPARE(status(), QStringLiteral("Server inactive"));
        QVERIFY(!m_window->oscServer()->isRunning());

        // A separate QSettings object reads what Apply stored. The port is kept although the
        // server is disabled, and the response address still comes from the first slot.
        QSettings settings;
        settings.beginGroup(QStringLiteral("oscApi"));
        QCOMPARE(settings.value(QStringLiteral("enabled")).toBool(), false);
        QCOMPARE(settings.value(QStringLiteral("listenPort")).toUInt(), uint(listen));
        QCOMPARE(settings.value(QStringLiteral("responseAddress")).toString(), QStringLiteral("127.0.0.1"));
    }

    // Opening a show whose layout keeps the panel hidden leaves its list as
    // it was (the layout's restore shows every panel a while); shown, the
    // panel lists the new show's tree. A layout that shows it fills it.
    void openingAShowFillsTheListOnlyWhereShown()
    {
        OrvDockWidget *dock = m_window->oscCmdDock();
        auto *list = child<QTableWidget>("parameterTable");
        OscParameterRegistry *registry = m_window->oscServer()->registry();
        QVERIFY(dock->isVisible());
        QCOMPARE(list->rowCount(), registry->parameters().size());
        QJsonObject shownLayout;
        // Saved with the panel visible and before the extra clip exists, so restoring it at the
        // end must bring back the panel and the shorter list.
        m_window->buildProject(shownLayout);
        dock->hide();
        const int before = list->rowCount();
        ui()->tableCue->createClipAction(0, 1, Utility::Audio, QJsonObject());
        QVERIFY(ui()->tableCue->clipAt(0, 1));
        // The registry grows with the new clip while the panel is hidden, and the table must not
        // follow.
        m_window->oscServer()->rebuildRegistry();
        QCOMPARE(list->rowCount(), before);
        QJsonObject hiddenLayout;
        // This layout holds the extra clip together with the hidden panel.
        m_window->buildProject(hiddenLayout);

        // An empty string from restoreProject() means success, so a failure prints its reason.
        QCOMPARE(m_window->restoreProject(hiddenLayout), QString());
        QVERIFY(!dock->isVisible());
        QVERIFY(registry->parameters().size() > before);
        QCOMPARE(list->rowCount(), before);
        ui()->actionOSCIn->trigger();
        QTRY_VERIFY(dock->isVisible());
        QCOMPARE(list->rowCount(), registry->parameters().size());

        QCOMPARE(m_window->restoreProject(shownLayout), QString());
        QVERIFY(dock->isVisible());
        // The row count must match both the old number and the registry, which shows that the list
        // was filled again from the restored show.
        QCOMPARE(list->rowCount(), before);
        QCOMPARE(list->rowCount(), registry->parameters().size());
    }
};

ORV_TEST_MAIN(TestOscEndToEnd)
#include "tst_oscendtoend.moc"
