#include "windows/PreferenceWindow.h"

#include "audio/BassEngine.h"
#include "cues/TableauCue.h"
#include "windows/Ui_PreferenceWindow.h"

#include <QLabel>
#include <QVBoxLayout>

PreferenceWindow::PreferenceWindow(QWidget *parent)
    : OrvWindow(parent)
    , m_ui(std::make_unique<Ui_PreferenceWindow>())
{
    m_ui->setupUi(this);

    auto *audioLayout = new QVBoxLayout(m_ui->Audio);
    m_audioSettingsLabel = new QLabel(m_ui->Audio);
    m_audioSettingsLabel->setObjectName(QStringLiteral("audioSettingsLabel"));
    m_audioSettingsLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    audioLayout->addWidget(m_audioSettingsLabel);
    audioLayout->addStretch(1);

    refreshAudioTab();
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
    m_ui->retranslateUi(this);
    refreshAudioTab();
}

void PreferenceWindow::refreshAudioTab()
{
    if (!m_audioSettingsLabel)
        return;
    if (!m_bassEngine) {
        m_audioSettingsLabel->clear();
        return;
    }
    m_audioSettingsLabel->setText(tr("Sample rate: %1 Hz\nBuffer size: %2 ms")
                                      .arg(BassEngine::sampleRate)
                                      .arg(BassEngine::bufferSizeMs));
}
