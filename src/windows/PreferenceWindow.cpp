#include "windows/PreferenceWindow.h"

#include "audio/BassEngine.h"
#include "cues/TableauCue.h"

#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

PreferenceWindow::PreferenceWindow(QWidget *parent)
    : OrvWindow(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("PreferenceWindow"));
    resize(400, 300);

    m_verticalLayout = new QVBoxLayout(this);
    m_verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    m_tabWidget = new QTabWidget(this);
    m_tabWidget->setObjectName(QStringLiteral("tabWidget"));

    m_audioPage = new QWidget;
    m_audioPage->setObjectName(QStringLiteral("Audio"));
    auto *audioLayout = new QVBoxLayout(m_audioPage);
    m_audioSettingsLabel = new QLabel(m_audioPage);
    m_audioSettingsLabel->setObjectName(QStringLiteral("audioSettingsLabel"));
    m_audioSettingsLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    audioLayout->addWidget(m_audioSettingsLabel);
    audioLayout->addStretch(1);
    m_tabWidget->addTab(m_audioPage, QString());

    m_lightPage = new QWidget;
    m_lightPage->setObjectName(QStringLiteral("Light"));
    m_tabWidget->addTab(m_lightPage, QString());

    m_videoPage = new QWidget;
    m_videoPage->setObjectName(QStringLiteral("Video"));
    m_tabWidget->addTab(m_videoPage, QString());

    m_verticalLayout->addWidget(m_tabWidget);

    PreferenceWindow::retranslateUi();
}

PreferenceWindow::~PreferenceWindow() = default;

void PreferenceWindow::setBassEngine(BassEngine *engine)
{
    if (m_bassEngine)
        disconnect(m_bassEngine, nullptr, this, nullptr);
    m_bassEngine = engine;
    if (engine)
        connect(engine, &BassEngine::frequencyChanged, this, &PreferenceWindow::refreshAudioTab);
    refreshAudioTab();
}

BassEngine *PreferenceWindow::bassEngine() const
{
    return m_bassEngine.data();
}

void PreferenceWindow::setCueTable(TableauCue *table)
{
    m_cueTable = table;
}

TableauCue *PreferenceWindow::cueTable() const
{
    return m_cueTable.data();
}

void PreferenceWindow::retranslateUi()
{
    setWindowTitle(tr("Preferences"));
    setAccessibleName(tr("Preferences"));
    m_tabWidget->setTabText(m_tabWidget->indexOf(m_audioPage), tr("Audio"));
    m_tabWidget->setTabText(m_tabWidget->indexOf(m_lightPage), tr("Light"));
    m_tabWidget->setTabText(m_tabWidget->indexOf(m_videoPage), tr("Video"));
    refreshAudioTab();
}

void PreferenceWindow::refreshAudioTab()
{
    if (!m_bassEngine) {
        m_audioSettingsLabel->clear();
        return;
    }
    m_audioSettingsLabel->setText(tr("Sample rate: %1 Hz\nBuffer size: %2 ms")
                                      .arg(BassEngine::sampleRate)
                                      .arg(BassEngine::bufferSizeMs));
}
