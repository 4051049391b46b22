#pragma once

#include <QPointer>
#include <QWidget>

class OscApiServer;
class QLabel;

// The OSC window: shows the server's registered parameters.
class OscNetworkWindow : public QWidget
{
    Q_OBJECT
public:
    explicit OscNetworkWindow(QWidget *parent = nullptr);

    // Binds the window to the server once; later calls are ignored.
    void setServer(OscApiServer *server);
    OscApiServer *server() const { return m_server; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslateUi();
    void refresh();

    QPointer<OscApiServer> m_server;
    bool m_bound = false;
    QLabel *m_parameterCountLabel = nullptr;
};
