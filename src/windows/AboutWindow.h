#pragma once

#include <QWidget>

class QFrame;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;

// The about box: the program's icon, name and version.
class AboutWindow : public QWidget
{
    Q_OBJECT
public:
    explicit AboutWindow(QWidget *parent = nullptr);
    ~AboutWindow() override;

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslateUi();

    QLabel *m_imageLabel = nullptr;
    QFrame *m_frame = nullptr;
    QVBoxLayout *m_frameLayout = nullptr;
    QLabel *m_productLabel = nullptr;
    QHBoxLayout *m_versionLayout = nullptr;
    QLabel *m_tempLabel = nullptr;
    QLabel *m_versionLabel = nullptr;
};
