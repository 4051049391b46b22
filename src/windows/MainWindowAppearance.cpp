// Language, screen-dependent fonts, the operating-system text and the theme.

#include "windows/MainWindow.h"

#include "core/Language.h"
#include "core/Utility.h"
#include "windows/Ui_MainWindow.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QScreen>
#include <QSysInfo>

namespace {
// The path lives in a function-local static handed out by reference, so setBundledStyleSheetPath
// replaces it by plain assignment. Until that happens it is the resource path below. A new path
// shows only at the next applyDefaultStyleSheet call, which reads it afresh.
QString &bundledStyleSheetPath()
{
    static QString path = QStringLiteral(":/styles/orvalis_dark.qss");
    return path;
}

// Reads a style sheet file whole as UTF-8; false when it cannot be opened.
bool readStyleSheet(const QString &path, QString *text)
{
    QFile file(path);
    // The output string is written only on success, so a caller can try one path after another
    // with the same variable. A readable but empty file counts as success.
    if (!file.exists() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    *text = QString::fromUtf8(file.readAll());
    return true;
}
} // namespace

void MainWindow::createLanguageMenu()
{
    // The test on m_languageMenu makes a second call do nothing, so the actions and their
    // connections are made once.
    if (!m_ui || !m_ui->menuView || m_languageMenu)
        return;
    m_languageMenu = new QMenu(this);
    m_languageGroup = new QActionGroup(this);
    m_languageGroup->setExclusive(true);
    // The texts start empty. retranslateDynamicMenus fills them and sets the check marks, so it
    // has to run after this method, as it does in init.
    m_englishAction = m_languageMenu->addAction(QString());
    m_englishAction->setCheckable(true);
    m_languageGroup->addAction(m_englishAction);
    m_frenchAction = m_languageMenu->addAction(QString());
    m_frenchAction->setCheckable(true);
    m_languageGroup->addAction(m_frenchAction);
    // The connection is to triggered, not toggled: setChecked in retranslateDynamicMenus emits
    // toggled but not triggered, so updating the check marks does not call setLanguage again.
    connect(m_englishAction, &QAction::triggered, this, &MainWindow::setLanguageEnglish);
    connect(m_frenchAction, &QAction::triggered, this, &MainWindow::setLanguageFrench);
    // Both inserts go in front of this action, which gives the order language menu, separator,
    // style menu. With a null action Qt appends them at the end of the view menu instead.
    QAction *style = m_ui->menuStyle ? m_ui->menuStyle->menuAction() : nullptr;
    m_ui->menuView->insertMenu(style, m_languageMenu);
    m_ui->menuView->insertSeparator(style);
}

void MainWindow::setLanguageEnglish()
{
    setLanguage(QStringLiteral("en"));
}

void MainWindow::setLanguageFrench()
{
    setLanguage(QStringLiteral("fr"));
}

void MainWindow::setLanguage(const QString &code)
{
    // The switch comes first because the texts and check marks set by the next call are looked up
    // at that moment.
    applyLanguage(qApp, code);
    retranslateDynamicMenus();
}

void MainWindow::retranslateDynamicMenus()
{
    // The check marks follow the language in force, not the entry that was clicked.
    const QString code = currentLanguage();
    if (m_languageMenu)
        m_languageMenu->setTitle(tr("Language"));
    if (m_englishAction) {
        m_englishAction->setText(tr("English"));
        m_englishAction->setChecked(code == QLatin1String("en"));
    }
    if (m_frenchAction) {
        m_frenchAction->setText(tr("French"));
        m_frenchAction->setChecked(code == QLatin1String("fr"));
    }
    if (m_windowMenu) {
        m_windowMenu->setTitle(tr("Window"));
        // These entries are found by position, not by pointer: index 0 gets the first text and
        // index 1 the second. An action inserted ahead of them would take over their labels.
        const QList<QAction *> actions = m_windowMenu->actions();
        if (!actions.isEmpty())
            actions.at(0)->setText(tr("New dock window"));
        if (actions.size() >= 2)
            actions.at(1)->setText(tr("Restore default layout"));
    }
    if (m_workspaceMenu)
        m_workspaceMenu->setTitle(tr("Workspaces"));
    if (m_dockTransferMenu)
        m_dockTransferMenu->setTitle(tr("Move panel"));
    labelWorkspaceMenu();
    labelDockTransferMenu();
    retranslateCodeActions();
}

MainWindow::FontSizes MainWindow::fontSizesFor(const QSize &screen, double dpi)
{
    FontSizes sizes;
    const int w = screen.width();
    const int h = screen.height();
    // Written as !(dpi > 0) so that a NaN is refused too. The sizes are then returned as
    // constructed.
    if (w <= 0 || h <= 0 || !(dpi > 0))
        return sizes;
    const double longSide = std::max(w, h);
    const double shortSide = std::min(w, h);
    // The side with the smaller ratio decides, so a very wide screen is not scaled by its width:
    // 3440x1440 at 96 dpi gives 1.67 from the short side and 2.24 from the long one, and 1.67 is
    // used. The floor of 1.0 means the division never enlarges a size.
    const double scale =
        std::max(1.0, std::min(shortSide * 120.0 / (dpi * 1080.0), longSide * 120.0 / (1920.0 * dpi)));
    // The height is divided as an integer before scaling, so the result is rounded down twice:
    // 1080 / 80 is 13, not 13.5.
    sizes.small = int(double(h / 80) / scale);
    sizes.normal = int(double(h / 70) / scale);
    sizes.large = int(double(h / 60) / scale);
    return sizes;
}

void MainWindow::setMyObjectSize()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QSize size = screen->geometry().size();
    const FontSizes sizes = fontSizesFor(size, screen->logicalDotsPerInch());
    QFont large;
    // Qt accepts only pixel sizes above zero, and a screen less than 60 pixels high would give 0
    // here.
    large.setPixelSize(std::max(1, sizes.large));
    QFont normal;
    normal.setPixelSize(std::max(1, sizes.normal));
    QFont small;
    small.setPixelSize(std::max(1, sizes.small));
    Utility::setLargeFont(large);
    Utility::setNormalFont(normal);
    Utility::setSmallFont(small);
    Utility::setScreenSize(size);
    qDebug().noquote() << tr("Sceen size ") << size << tr(" Large font size:") << sizes.large
                       << tr(" normal font size:") << sizes.normal << tr(" small font size:") << sizes.small;
}

QString MainWindow::osVersionText()
{
    // currentCpuArchitecture names the processor the program runs on, which can differ from the
    // one it was built for.
    return QSysInfo::productType().toUpper() + QLatin1Char('/') + QSysInfo::currentCpuArchitecture()
           + QLatin1Char('/') + QSysInfo::prettyProductName();
}

void MainWindow::setOsVersion()
{
    const QString text = osVersionText();
    Utility::setOsVersion(text);
    qDebug() << "[MainWindow] operating system:" << text;
}

QStringList MainWindow::legacyStyleSheetPaths()
{
    // Beside the program only: a file in the working folder does not
    // restyle the application.
    const QString program = QCoreApplication::applicationDirPath();
    const QString file = QStringLiteral("/stylesheet/0_default/appli.qss");
    // The order is the priority, since applyDefaultStyleSheet stops at the first file it can read.
    return {program + file,
            program + QStringLiteral("/..") + file,
            program + QStringLiteral("/../..") + file,
            program + QStringLiteral("/../ressources") + file,
            program + QStringLiteral("/../Ressources/ressources") + file,
            program + QStringLiteral("/../Resources") + file,
            program + QStringLiteral("/../../ressources") + file};
}

void MainWindow::setBundledStyleSheetPath(const QString &path)
{
    bundledStyleSheetPath() = path;
}

void MainWindow::applyDefaultPalette()
{
    QPalette palette;
    // QPalette::All writes the active, inactive and disabled groups together, so the disabled
    // colours further down must be set after these calls or they would be overwritten.
    auto set = [&palette](QPalette::ColorRole role, const QColor &colour) {
        palette.setBrush(QPalette::All, role, QBrush(colour, Qt::SolidPattern));
    };
    set(QPalette::Window, QColor(0x11, 0x14, 0x18));
    set(QPalette::WindowText, QColor(0xe7, 0xea, 0xf0));
    set(QPalette::Base, QColor(0x17, 0x1b, 0x22));
    set(QPalette::AlternateBase, QColor(0x20, 0x26, 0x31));
    set(QPalette::ToolTipBase, QColor(0x20, 0x26, 0x31));
    set(QPalette::ToolTipText, QColor(0xe7, 0xea, 0xf0));
    set(QPalette::Text, QColor(0xe7, 0xea, 0xf0));
    set(QPalette::Button, QColor(0x20, 0x26, 0x31));
    set(QPalette::ButtonText, QColor(0xe7, 0xea, 0xf0));
    set(QPalette::BrightText, Qt::white);
    set(QPalette::Light, QColor(0x34, 0x3b, 0x46).lighter(115));
    set(QPalette::Midlight, QColor(0x34, 0x3b, 0x46));
    set(QPalette::Dark, QColor(0x11, 0x14, 0x18).darker(125));
    set(QPalette::Mid, QColor(0x34, 0x3b, 0x46));
    set(QPalette::Shadow, QColor(0, 0, 0, 180));
    set(QPalette::Highlight, QColor(0x2a, 0x32, 0x40));
    set(QPalette::HighlightedText, Qt::white);
    set(QPalette::PlaceholderText, QColor(0x9a, 0xa3, 0xb2));
    set(QPalette::Link, QColor(0x35, 0x79, 0xb8));
    set(QPalette::LinkVisited, QColor(0x5f, 0x88, 0xba));
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setBrush(QPalette::Disabled, role, QBrush(QColor(0x9a, 0xa3, 0xb2), Qt::SolidPattern));
    palette.setBrush(QPalette::Disabled, QPalette::Highlight, QBrush(QColor(0x24, 0x2a, 0x33), Qt::SolidPattern));
    palette.setBrush(QPalette::Disabled, QPalette::HighlightedText,
                     QBrush(QColor(0xc7, 0xcc, 0xd4), Qt::SolidPattern));
    // The same palette again would still be sent to every widget.
    if (QApplication::palette() != palette)
        QApplication::setPalette(palette);
}

void MainWindow::applyDefaultStyleSheet()
{
    // The palette is set whether or not a style sheet is found, so the dark colours do not depend
    // on a file.
    applyDefaultPalette();
    QString sheet;
    const QString bundled = bundledStyleSheetPath();
    if (readStyleSheet(bundled, &sheet)) {
        qApp->setStyleSheet(sheet);
        qDebug().noquote() << "[StyleSheet] Loaded bundled theme:" << bundled;
        return;
    }
    const QStringList paths = legacyStyleSheetPaths();
    for (const QString &path : paths) {
        if (readStyleSheet(path, &sheet)) {
            qApp->setStyleSheet(sheet);
            qDebug().noquote() << "[StyleSheet] Loaded legacy theme:" << path;
            return;
        }
    }
    // No setStyleSheet call was made on this path, so the application keeps the sheet it had.
    qWarning() << "[StyleSheet] Unable to load bundled or legacy stylesheet. Checked paths:" << paths;
}
