/*
 * Builds the preferences and about windows on their own and compares their names, titles, sizes
 * and flags, then judges the dark style sheet by the colours it gives real widgets. The theme test
 * sets the sheet on the whole application while a message handler collects style warnings, shows a
 * host widget and reads the middle pixel of rendered widgets. The collector has to be in place
 * before the sheet is set, or early parse warnings would be missed.
 */
#include "OrvTest.h"

#include "audio/BassEngine.h"
#include "core/OrvDockWidget.h"
#include "core/controls/MainBouton.h"
#include "windows/AboutWindow.h"
#include "windows/PreferenceWindow.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Style sheet warnings written while it lives.
class StyleWarnings
{
public:
    StyleWarnings()
    {
        s_lines.clear();
        m_previous = qInstallMessageHandler(&StyleWarnings::handler);
    }
    ~StyleWarnings() { qInstallMessageHandler(m_previous); }
    QStringList lines() const { return s_lines; }

private:
    // Stands in for the previous handler without calling it, so a message that does not match is
    // dropped. "Could not parse application stylesheet" meets both tests and is still kept once.
    static void handler(QtMsgType type, const QMessageLogContext &, const QString &text)
    {
        if (type == QtWarningMsg && (text.contains(QLatin1String("Could not parse"))
                                     || text.contains(QLatin1String("stylesheet"), Qt::CaseInsensitive)))
            s_lines.append(text);
    }
    // Static because Qt's handler is a plain function with no object to write to; hence the
    // clearing in the constructor.
    inline static QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

// Uses the image's size, not the widget's, as a grab is in device pixels: at a ratio of 2 an 80 by
// 40 button gives 160 by 80 and the pixel at 80, 40.
QColor centreColour(QWidget *widget)
{
    const QImage image = widget->grab().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

} // namespace

class TestWindowStubs : public QObject
{
    Q_OBJECT

private slots:
    void preferenceWindowForm()
    {
        QWidget main;
        PreferenceWindow window(&main);
        QCOMPARE(window.objectName(), QStringLiteral("PreferenceWindow"));
        QCOMPARE(window.metaObject()->className(), "PreferenceWindow");
        QCOMPARE(window.size(), QSize(400, 300));
        QCOMPARE(window.windowTitle(), QStringLiteral("Preferences"));
        QCOMPARE(window.accessibleName(), QStringLiteral("Preferences"));
        // A widget with a parent is a window only if its flags say so.
        QVERIFY(window.isWindow());

        auto *tabs = window.findChild<QTabWidget *>(QStringLiteral("tabWidget"));
        QVERIFY(tabs);
        QCOMPARE(tabs->count(), 5); // the window adds Fade and Interface
        const QStringList names{QStringLiteral("Audio"), QStringLiteral("Light"), QStringLiteral("Video")};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(tabs->widget(i)->objectName(), names.at(i));
            QCOMPARE(tabs->tabText(i), names.at(i));
        }

        // On the heap so that it can go while the window lives; the window must then answer null,
        // not a stale pointer.
        auto *engine = new BassEngine;
        window.setBassEngine(engine);
        QCOMPARE(window.bassEngine(), engine);
        delete engine;
        QCOMPARE(window.bassEngine(), nullptr);
        QCOMPARE(window.cueTable(), nullptr);
    }

    void aboutWindowForm()
    {
        AboutWindow about(nullptr);
        QCOMPARE(about.objectName(), QStringLiteral("AboutWindow"));
        // Other hints are masked out. Qt::Dialog shares the Qt::Window bit but sets one more, so a
        // dialog would fail here.
        QCOMPARE(about.windowFlags() & (Qt::WindowType_Mask | Qt::WindowStaysOnTopHint),
                 Qt::Window | Qt::WindowStaysOnTopHint);
        QCOMPARE(about.windowTitle(), QStringLiteral("About Orvalis"));
        QCOMPARE(about.accessibleName(), QStringLiteral("About"));
        auto *image = about.findChild<QLabel *>(QStringLiteral("imagelabel"));
        QVERIFY(image);
        QCOMPARE(image->pixmap().size(), QSize(300, 300));
        QCOMPARE(about.findChild<QLabel *>(QStringLiteral("versionlabel"))->text(),
                 QCoreApplication::applicationVersion());
    }

    void themeParsesAndMatches()
    {
        QFile file(QStringLiteral(":/styles/orvalis_dark.qss"));
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
        const QString sheet = QString::fromUtf8(file.readAll());
        QVERIFY(sheet.contains(QLatin1String("MainBouton[transportRole=\"go\"]")));

        StyleWarnings warnings;
        qApp->setStyleSheet(sheet);

        QWidget host;
        auto *layout = new QVBoxLayout(&host);
        // Properties are set before the first show: the sheet's property selectors are matched
        // when a widget is polished, and a later change would not restyle it by itself.
        const auto button = [&](const char *role, bool override) {
            auto *b = new MainBouton(&host);
            b->setProperty("transportRole", QLatin1String(role));
            if (override)
                b->setProperty("manualOverrideActive", QStringLiteral("true"));
            b->setFixedSize(80, 40);
            layout->addWidget(b);
            return b;
        };
        MainBouton *go = button("go", false);
        MainBouton *stop = button("stop", false);
        MainBouton *autom = button("autom", false);
        MainBouton *overridden = button("autom", true);
        auto *cpu = new QProgressBar(&host);
        cpu->setObjectName(QStringLiteral("resourceCpuBar"));
        // Full on the default range of 0 to 100, so the middle pixel lies on the filled part. The
        // height is left to the sheet and compared below.
        cpu->setValue(100);
        cpu->setFixedWidth(80);
        layout->addWidget(cpu);
        auto *dock = new OrvDockWidget(&host);
        dock->setObjectName(QStringLiteral("mixerDockWidget"));
        layout->addWidget(dock);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));

        const QColor goColour = centreColour(go);
        QVERIFY2(goColour.green() > goColour.red() && goColour.green() > goColour.blue(), qPrintable(goColour.name()));
        const QColor stopColour = centreColour(stop);
        QVERIFY2(stopColour.red() > stopColour.green() && stopColour.red() > stopColour.blue(),
                 qPrintable(stopColour.name()));
        const QColor automColour = centreColour(autom);
        // Red and green nearly level, as in a grey. The override below needs a gap above 24, so no
        // colour can pass both checks.
        QVERIFY2(qAbs(automColour.red() - automColour.green()) < 16, qPrintable(automColour.name()));
        const QColor overrideColour = centreColour(overridden);
        QVERIFY2(overrideColour.red() > overrideColour.green() + 24, qPrintable(overrideColour.name()));
        QCOMPARE(cpu->height(), 8);
        const QColor cpuColour = centreColour(cpu);
        QVERIFY2(cpuColour.red() > cpuColour.blue() + 64, qPrintable(cpuColour.name()));

        // Read last, as warnings can also come while widgets are styled and shown.
        QVERIFY2(warnings.lines().isEmpty(), qPrintable(warnings.lines().join(QLatin1Char('\n'))));
        qApp->setStyleSheet(QString());
    }
};

ORV_TEST_MAIN(TestWindowStubs)
#include "tst_windowstubs.moc"
