#pragma once

#include "core/OrvWidget.h"

#include <QPointer>
#include <QStringList>

class OscApiServer;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

// The OSC panel: edits, applies and shows the server's settings and state,
// and lists every registered parameter, filtered by category and search.
class OscNetworkWindow : public OrvWidget
{
    Q_OBJECT
public:
    explicit OscNetworkWindow(QWidget *parent = nullptr);

    // Binds the window to the server (null unbinds nothing more).
    void setServer(OscApiServer *server);
    OscApiServer *server() const;

    // "a, b c" into ["a", "b", "c"].
    static QStringList parsePeerList(const QString &text);
    // While held (a show being restored shows and hides panels on its way)
    // the table waits; released, it is filled once if the window is shown.
    void holdTable(bool held);

public slots:
    void applySettingsFromUi();
    void refreshFromServer();
    void refreshTable();
    void copySelectedAddress();
    void copyApiJson();
    void retranslateUi() override;

protected:
    void changeEvent(QEvent *event) override;
    // A table left stale while hidden is refilled when shown.
    void showEvent(QShowEvent *event) override;

private:
    void setupUi();
    // The rows shown brought to these (sorted by address): rows that
    // stay keep their items, the others are removed or inserted.
    void showRows(const QList<QStringList> &rows);

    QPointer<OscApiServer> m_server;
    bool m_tableStale = false;
    int m_tableHeld = 0;
    const QStringList m_knownCategories;

    QCheckBox *m_enableCheck = nullptr;
    QCheckBox *m_allowLanCheck = nullptr;
    QLabel *m_listenAddressLabel = nullptr;
    QLineEdit *m_listenAddressEdit = nullptr;
    QLabel *m_listenPortLabel = nullptr;
    QSpinBox *m_listenPortSpin = nullptr;
    QLabel *m_responseAddressLabel = nullptr;
    QLineEdit *m_responseAddressEdit = nullptr;
    QLabel *m_responsePortLabel = nullptr;
    QSpinBox *m_responsePortSpin = nullptr;
    QLabel *m_allowedPeersLabel = nullptr;
    QLineEdit *m_allowedPeersEdit = nullptr;
    QPushButton *m_applyButton = nullptr;
    QPushButton *m_exposeButton = nullptr;
    QLabel *m_statusLabel = nullptr;
    QLabel *m_categoryLabel = nullptr;
    QComboBox *m_categoryCombo = nullptr;
    QLineEdit *m_searchEdit = nullptr;
    QPushButton *m_copyAddressButton = nullptr;
    QTableWidget *m_table = nullptr;
};
