#pragma once

#include <functional>

#include <QObject>
#include <QString>
#include <QVariantMap>

#include "commands.h"
#include "ordercommandstore.h"

class DataSet;
class OrderListPage;
class QMenu;
class MainWindow;
class OrderDataModule;

// The commands of the order list: the pop-up menu PopupMenu1 of the ten status grids and the
// main-menu items that run the same commands. Marks edit the listed rows in place (they stay
// listed until the next refresh); deletes refresh the list; the address editor opens on a
// double click too. The grid tools of the menu's last items belong to the grid tools.
class OrderCommands : public QObject {
    Q_OBJECT
public:
    OrderCommands(MainWindow &window, OrderListPage &page, OrderDataModule &dataModule,
                  QObject *parent = nullptr);

    QMenu *gridMenu() const { return m_popup; }

    // Handlers of the commands of the same names.
    void mergeBuyerOrders(); // one buyer, one address and merge number
    void editReceiver();
    void showHalfPrintedGroups();
    void repairAddresses();
    void markRefunding();
    void markExchanging();
    void markClosed();
    void markCurrentUnshipped(); // unship a merge group
    void deleteCurrentOrder();
    void deleteTickedOrders();
    void deleteWeekOldOrders(); // by capture date
    void deleteAllOrders();
    void deleteTodaysOrders(); // captured today
    void deleteTodaysClosedOrders();
    void deleteClosedOrders();

private:
    void buildPopup();
    void installCommands();
    // Asks the question and sets the values on the listed rows in scope.
    void markListed(const QString &question, bool tickedOnly, const QVariantMap &values);
    void markCurrent(const QString &question, const QVariantMap &values);
    bool ask(const QString &text) const;
    ListRange listRange() const; // throws BoxValueError when a date box holds no date
    // The command, started once the list's rows are known (ListRowsGate).
    std::function<void()> onListRows(std::function<void()> command);
    bool listHasRows() const;
    void refresh();
    OrderCommandStore store() const;

    MainWindow &m_window;
    OrderListPage &m_page;
    OrderDataModule &m_dataModule;
    QMenu *m_popup = nullptr;
};
