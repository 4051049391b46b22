/*
 * Shows and edits the OSC server's settings and lists the registry's parameters in a table that
 * can be filtered and searched. Server signals lead to refreshFromServer, which copies the
 * settings into the fields and then calls refreshTable; that builds the wanted rows, and showRows
 * brings the table to them with few changes. Apply takes the opposite path, from the fields to the
 * server and back through refreshFromServer. Refilling is put off while the window is hidden or
 * the table is held: m_tableStale remembers the debt, and showEvent or holdTable pays it.
 */
#include "control/OscNetworkWindow.h"

#include "control/OscApiServer.h"
#include "control/OscParameterRegistry.h"
#include "core/Factory.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The order is shared by the header labels in retranslateUi and the row lists built in
// refreshTable, so all three must change together. ColumnCount stays last because its value is the
// number of columns.
enum Column { AddressColumn, CategoryColumn, TypeColumn, AccessColumn, ValueColumn, DescriptionColumn, ColumnCount };

} // namespace

// Builds all widgets at once; the fields show setupUi's own defaults until setServer fills them
// from a server.
OscNetworkWindow::OscNetworkWindow(QWidget *parent)
    : OrvWidget(parent)
    , m_knownCategories(KnownOscCategories)
{
    setObjectName(QStringLiteral("OscNetworkWindow"));
    setupUi();
    if (m_factory)
        m_factory->connectChild();
}

// Any run of commas, semicolons and white space counts as one separator, and empty entries are
// dropped: "a, b;c;" gives a, b and c. The entries are not checked here. The expression is static,
// so it is compiled once.
QStringList OscNetworkWindow::parsePeerList(const QString &text)
{
    static const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
    return text.split(separators, Qt::SkipEmptyParts);
}

// Creates the widgets without texts, connects them, and leaves every visible text to
// retranslateUi, which must therefore come last.
void OscNetworkWindow::setupUi()
{
    resize(980, 560);
    auto *layout = new QVBoxLayout(this);

    // Object names stay the same in every language, unlike the texts.
    auto named = [](QWidget *widget, const char *name) {
        widget->setObjectName(QLatin1String(name));
        return widget;
    };
    auto *settingsRow = new QHBoxLayout();
    m_enableCheck = new QCheckBox(this);
    m_allowLanCheck = new QCheckBox(this);
    m_listenAddressLabel = new QLabel(this);
    m_listenAddressEdit = new QLineEdit(QStringLiteral("127.0.0.1"), this);
    m_listenPortLabel = new QLabel(this);
    m_listenPortSpin = new QSpinBox(this);
    m_listenPortSpin->setRange(1, 65535);
    m_listenPortSpin->setValue(9000);
    m_responseAddressLabel = new QLabel(this);
    m_responseAddressEdit = new QLineEdit(this);
    m_responsePortLabel = new QLabel(this);
    m_responsePortSpin = new QSpinBox(this);
    // Unlike the listen port, this range includes 0, the settings' default.
    m_responsePortSpin->setRange(0, 65535);
    m_allowedPeersLabel = new QLabel(this);
    m_allowedPeersEdit = new QLineEdit(this);
    // Room for a whole IPv4 address, and for a few peers.
    const int addressWidth = fontMetrics().horizontalAdvance(QStringLiteral("255.255.255.255")) + 16;
    m_listenAddressEdit->setMinimumWidth(addressWidth);
    m_responseAddressEdit->setMinimumWidth(addressWidth);
    m_allowedPeersEdit->setMinimumWidth(addressWidth * 2);
    m_applyButton = new QPushButton(this);
    m_exposeButton = new QPushButton(this);
    m_statusLabel = new QLabel(this);
    named(m_enableCheck, "enableOscCheckBox");
    named(m_allowLanCheck, "allowLanCheckBox");
    named(m_listenAddressEdit, "listenAddressEdit");
    named(m_listenPortSpin, "listenPortSpinBox");
    named(m_responseAddressEdit, "responseAddressEdit");
    named(m_responsePortSpin, "responsePortSpinBox");
    named(m_allowedPeersEdit, "allowedPeersEdit");
    named(m_applyButton, "applyButton");
    named(m_exposeButton, "exposeApiButton");
    named(m_statusLabel, "statusLabel");
    for (QWidget *w : std::initializer_list<QWidget *>{
             m_enableCheck, m_allowLanCheck, m_listenAddressLabel, m_listenAddressEdit, m_listenPortLabel,
             m_listenPortSpin, m_responseAddressLabel, m_responseAddressEdit, m_responsePortLabel,
             m_responsePortSpin, m_allowedPeersLabel, m_allowedPeersEdit, m_applyButton, m_exposeButton})
        settingsRow->addWidget(w);
    settingsRow->addStretch();
    settingsRow->addWidget(m_statusLabel);
    layout->addLayout(settingsRow);

    auto *filterRow = new QHBoxLayout();
    m_categoryLabel = new QLabel(this);
    m_categoryCombo = new QComboBox(this);
    m_searchEdit = new QLineEdit(this);
    m_copyAddressButton = new QPushButton(this);
    named(m_categoryCombo, "categoryComboBox");
    named(m_searchEdit, "searchEdit");
    named(m_copyAddressButton, "copyAddressButton");
    filterRow->addWidget(m_categoryLabel);
    filterRow->addWidget(m_categoryCombo);
    filterRow->addWidget(m_searchEdit, 1);
    filterRow->addWidget(m_copyAddressButton);
    layout->addLayout(filterRow);

    m_table = new QTableWidget(0, ColumnCount, this);
    named(m_table, "parameterTable");
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The last column, the description, takes the width the others leave.
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(m_table, 1);

    connect(m_applyButton, &QPushButton::clicked, this, &OscNetworkWindow::applySettingsFromUi, Qt::UniqueConnection);
    connect(m_exposeButton, &QPushButton::clicked, this, &OscNetworkWindow::copyApiJson, Qt::UniqueConnection);
    connect(m_copyAddressButton, &QPushButton::clicked, this, &OscNetworkWindow::copySelectedAddress,
            Qt::UniqueConnection);
    // The new index passed by the signal is dropped; refreshTable reads the combo box itself. Code
    // that refills the combo box must block its signals, or each change of index would start
    // another refresh.
    connect(m_categoryCombo, &QComboBox::currentIndexChanged, this, &OscNetworkWindow::refreshTable,
            Qt::UniqueConnection);
    connect(m_searchEdit, &QLineEdit::textChanged, this, &OscNetworkWindow::refreshTable, Qt::UniqueConnection);

    retranslateUi();
}

void OscNetworkWindow::changeEvent(QEvent *event)
{
    // The base retranslates on a language change.
    OrvWidget::changeEvent(event);
}

// During a show event isVisible() is already true, so refreshTable doesn't put the work off again
// for that reason. If the table is still held, it stays stale until holdTable releases it.
void OscNetworkWindow::showEvent(QShowEvent *event)
{
    OrvWidget::showEvent(event);
    if (m_tableStale)
        refreshTable();
}

void OscNetworkWindow::retranslateUi()
{
    // The table is the last widget setupUi creates, so once it exists all the others used below do
    // too.
    if (!m_table)
        return;
    setWindowTitle(tr("OSC Network"));
    m_enableCheck->setText(tr("Enable OSC"));
    m_allowLanCheck->setText(tr("Allow LAN"));
    m_listenAddressLabel->setText(tr("Listen IP"));
    m_listenPortLabel->setText(tr("Listen Port"));
    m_responseAddressLabel->setText(tr("Response IP"));
    m_responsePortLabel->setText(tr("Response Port"));
    m_allowedPeersLabel->setText(tr("Allowed peers"));
    m_allowedPeersEdit->setToolTip(tr("Addresses or networks (CIDR) allowed besides this machine, separated by commas"));
    m_applyButton->setText(tr("Apply"));
    m_exposeButton->setText(tr("Expose API"));
    m_copyAddressButton->setText(tr("Copy OSC Address"));
    m_categoryLabel->setText(tr("Category"));
    m_searchEdit->setPlaceholderText(tr("OSC Search"));
    m_table->setHorizontalHeaderLabels(
        {tr("Address"), tr("Category"), tr("Type"), tr("Access"), tr("Value"), tr("Description")});
    // "All" is the first item, also while a hidden table waits.
    if (m_categoryCombo->count() > 0)
        m_categoryCombo->setItemText(0, tr("All"));
    // With a server, the status text and the table are redone in the new language through the
    // normal refresh, which also puts back the fields from the server's settings.
    if (m_server) {
        refreshFromServer();
        return;
    }
    m_statusLabel->setText(tr("Server inactive"));
    if (m_categoryCombo->count() == 0) {
        // The first item moves the current index from -1 to 0, which would otherwise emit
        // currentIndexChanged. The item's data is an empty string, which refreshTable takes as no
        // category filter.
        const QSignalBlocker blocker(m_categoryCombo);
        m_categoryCombo->addItem(tr("All"), QString());
    }
}

OscApiServer *OscNetworkWindow::server() const
{
    return m_server;
}

// Calling it again with the same server does nothing. That matters for the lambda below, which
// Qt::UniqueConnection can't cover and which would otherwise be connected twice.
void OscNetworkWindow::setServer(OscApiServer *server)
{
    if (server == m_server)
        return;
    // Cuts every connection from the old server to this window, the lambda's included because
    // `this` is its context object. Otherwise the old server could still change the fields and the
    // status.
    if (m_server)
        disconnect(m_server, nullptr, this, nullptr);
    m_server = server;
    if (!server)
        return;
    connect(server, &OscApiServer::settingsChanged, this, &OscNetworkWindow::refreshFromServer, Qt::UniqueConnection);
    connect(server, &OscApiServer::serverStateChanged, this, &OscNetworkWindow::refreshFromServer,
            Qt::UniqueConnection);
    // A rebuild changes the parameters but not the settings, so only the table is refreshed and
    // the fields are left alone.
    connect(server, &OscApiServer::registryRebuilt, this, &OscNetworkWindow::refreshTable, Qt::UniqueConnection);
    connect(server, &OscApiServer::errorOccurred, this, [this](const QString &message) {
        m_statusLabel->setText(tr("Error: %1").arg(message));
        // A failed start is followed at once by "Server inactive": the
        // reason stays on the label's tooltip until the server runs.
        m_statusLabel->setToolTip(m_statusLabel->text());
    });
    refreshFromServer();
}

// Overwrites the fields with the server's settings, so edits not yet applied are replaced whenever
// the settings or the running state change.
void OscNetworkWindow::refreshFromServer()
{
    if (!m_server) {
        m_statusLabel->setText(tr("Server inactive"));
        return;
    }
    const OscApiSettings settings = m_server->settings();
    m_enableCheck->setChecked(settings.enabled);
    m_allowLanCheck->setChecked(settings.allowLan);
    m_listenAddressEdit->setText(settings.listenAddress);
    m_listenPortSpin->setValue(settings.listenPort); // 0 shows as the minimum, 1
    m_responseAddressEdit->setText(settings.responseAddress);
    m_responsePortSpin->setValue(settings.responsePort);
    m_allowedPeersEdit->setText(settings.allowedPeers.join(QStringLiteral(", ")));
    m_statusLabel->setText(m_server->isRunning() ? tr("Server active") : tr("Server inactive"));
    if (m_server->isRunning())
        m_statusLabel->setToolTip(QString());
    refreshTable();
}

void OscNetworkWindow::applySettingsFromUi()
{
    if (!m_server)
        return;
    // Starts from the server's current settings so that members without a field here, such as
    // `port`, keep their values. All fields are read before setSettings, because a settingsChanged
    // signal rewrites them.
    OscApiSettings settings = m_server->settings();
    settings.enabled = m_enableCheck->isChecked();
    settings.allowLan = m_allowLanCheck->isChecked();
    settings.listenAddress = m_listenAddressEdit->text().trimmed();
    settings.responseAddress = m_responseAddressEdit->text().trimmed();
    // The spin boxes' ranges end at 65535, so the cast to 16 bits loses nothing.
    settings.listenPort = quint16(m_listenPortSpin->value());
    settings.responsePort = quint16(m_responsePortSpin->value());
    settings.allowedPeers = parsePeerList(m_allowedPeersEdit->text());
    m_server->setSettings(settings);
    // A failed start or the server's end may drop the window's server.
    const QPointer<OscApiServer> server = m_server;
    // setSettings only stores the values, so starting or stopping is a separate step. The local
    // copy decides, whatever the check box shows by now.
    if (settings.enabled)
        server->startServer();
    else
        server->stopServer();
    refreshFromServer();
}

// Works in three steps: refill the category list, pick the matching parameters, and hand their
// texts to showRows. It is called for each change of the search text or category as well as by
// server signals.
void OscNetworkWindow::refreshTable()
{
    if (!m_server || !m_table)
        return;
    // A large show's tree has tens of thousands of rows: a hidden window
    // refills when it is shown, not on every rebuild.
    m_tableStale = !isVisible() || m_tableHeld > 0;
    if (m_tableStale)
        return;
    // Without a registry the list is empty, and the table is emptied too.
    OscParameterRegistry *registry = m_server->registry();
    const QList<OscParameterDescriptor> parameters = registry ? registry->parameters() : QList<OscParameterDescriptor>();
    const QString filter = m_categoryCombo->currentData().toString();
    const QString search = m_searchEdit->text().trimmed().toLower();

    QStringList categories = m_knownCategories;
    for (const OscParameterDescriptor &p : parameters)
        categories.append(p.category);
    // std::unique drops only neighbouring duplicates, so the list must be sorted first: A, B, B,
    // A, C becomes A, A, B, B, C and then A, B, C.
    std::sort(categories.begin(), categories.end());
    categories.erase(std::unique(categories.begin(), categories.end()), categories.end());
    {
        // Clearing and refilling move the current index; without the blocker each move would call
        // refreshTable from inside itself.
        const QSignalBlocker blocker(m_categoryCombo);
        const QVariant remembered = m_categoryCombo->currentData();
        m_categoryCombo->clear();
        m_categoryCombo->addItem(tr("All"), QString());
        for (const QString &category : std::as_const(categories))
            m_categoryCombo->addItem(category, category);
        // The earlier choice is found by its data, not its position, since new categories shift
        // the positions and the text of "All" depends on the language.
        for (int i = 0; i < m_categoryCombo->count(); ++i) {
            if (m_categoryCombo->itemData(i) == remembered) {
                m_categoryCombo->setCurrentIndex(i);
                break;
            }
        }
    }

    QList<QStringList> rows;
    for (const OscParameterDescriptor &p : parameters) {
        if (!filter.isEmpty() && p.category != filter)
            continue;
        if (!search.isEmpty()) {
            // The search text must occur as one piece, in any letter case. As the fields are
            // joined by spaces, a match may run from the end of one into the next. The value and
            // the type are not searched.
            const QString haystack =
                QStringList{p.address, p.name, p.category, p.description}.join(QLatin1Char(' ')).toLower();
            if (!haystack.contains(search))
                continue;
        }
        // The cells must follow the order of Column. `registry` can't be null here, since without
        // one there are no parameters to loop over. A value that QVariant can't turn into text
        // shows as an empty cell.
        rows.append({p.address, p.category, p.type, p.access, registry->value(p.address).toString(), p.description});
    }
    showRows(rows);
}

// Compares the table with the wanted rows by address, like merging two sorted lists. Ascending
// addresses keep the number of moves small; in another order the result is still right but takes
// more removals and insertions.
void OscNetworkWindow::showRows(const QList<QStringList> &rows)
{
    // Rows that come or go, counted first: a few are inserted or removed
    // in place, many (another show's tree) fill the table anew, since each
    // insertion moves every row after it.
    auto addressAt = [this](int row) {
        const QTableWidgetItem *cell = m_table->item(row, AddressColumn);
        return cell ? cell->text() : QString();
    };
    const int shown = m_table->rowCount();
    qsizetype moves = 0;
    // Counts without touching the table. With a, c, d shown and a, b, d wanted, a matches, b
    // counts as an insertion, c as a removal and d matches: two moves.
    for (qsizetype r = 0, w = 0; r < shown || w < rows.size();) {
        if (r < shown && w < rows.size() && addressAt(int(r)) == rows.at(w).at(AddressColumn)) {
            ++r;
            ++w;
        } else if (w >= rows.size() || (r < shown && addressAt(int(r)) < rows.at(w).at(AddressColumn))) {
            ++r;
            ++moves;
        } else {
            ++w;
            ++moves;
        }
    }
    auto fill = [this](int row, const QStringList &cells) {
        // The table owns the items given to setItem and deletes the one that was in the cell
        // before.
        for (int column = 0; column < ColumnCount; ++column)
            m_table->setItem(row, column, new QTableWidgetItem(cells.at(column)));
    };
    constexpr qsizetype kMovesInPlace = 64;
    // Up to 64 moves are made in place; from 65 on the table is emptied and filled again, which
    // also loses the current cell that the other path can keep.
    if (moves > kMovesInPlace) {
        m_table->setRowCount(0);
        m_table->setRowCount(int(rows.size()));
        for (int row = 0; row < rows.size(); ++row)
            fill(row, rows.at(row));
        return;
    }
    // Before each turn, rows 0 to r - 1 already equal the first r wanted rows. In the example
    // above, b is inserted at row 1, then c is removed from row 2 and d is found there.
    int r = 0;
    for (const QStringList &cells : rows) {
        const QString &address = cells.at(AddressColumn);
        // r stays put, because each removal moves the next row up into its place.
        while (r < m_table->rowCount() && addressAt(r) < address)
            m_table->removeRow(r);
        if (r < m_table->rowCount() && addressAt(r) == address) {
            // Only cells whose text differs are written, so unchanged rows cause no change signals
            // and keep their items.
            for (int column = 0; column < ColumnCount; ++column) {
                QTableWidgetItem *cell = m_table->item(r, column);
                if (!cell)
                    m_table->setItem(r, column, new QTableWidgetItem(cells.at(column)));
                else if (cell->text() != cells.at(column))
                    cell->setText(cells.at(column));
            }
        } else {
            m_table->insertRow(r);
            fill(r, cells);
        }
        ++r;
    }
    // What is left after the last wanted row is surplus. Removing from the end means no other row
    // has to move.
    while (m_table->rowCount() > r)
        m_table->removeRow(m_table->rowCount() - 1);
}

// Holds are counted, so they can be nested: after two holds and one release the table is still
// held. A release too many leaves the count at 0. The last release refills only if a refresh was
// put off meanwhile; for a hidden window that is left to showEvent.
void OscNetworkWindow::holdTable(bool held)
{
    m_tableHeld = std::max(0, m_tableHeld + (held ? 1 : -1));
    if (m_tableHeld == 0 && m_tableStale && isVisible())
        refreshTable();
}

// Any cell of a row can be the current one, so the address is looked up in that row's address
// column. With no current cell the clipboard is left as it is.
void OscNetworkWindow::copySelectedAddress()
{
    const QTableWidgetItem *current = m_table ? m_table->currentItem() : nullptr;
    if (!current)
        return;
    if (const QTableWidgetItem *address = m_table->item(current->row(), AddressColumn))
        QApplication::clipboard()->setText(address->text());
}

// Puts the description on the clipboard as text, decoded from the UTF-8 bytes the server returns.
// Without a server the clipboard is unchanged.
void OscNetworkWindow::copyApiJson()
{
    if (m_server)
        QApplication::clipboard()->setText(QString::fromUtf8(m_server->apiJson()));
}
