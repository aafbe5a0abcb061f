#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

#include "commands.h"
#include "ordercommandstore.h"

class DataSet;
class OrderListPage;
class QMenu;
class TFormmain;
class Tdbhouse;

// The commands of the order list: the pop-up menu PopupMenu1 of the ten status grids and the
// main-menu items that run the same commands. Marks edit the listed rows in place (they stay
// listed until the next refresh); deletes refresh the list; the address editor opens on a
// double click too. The grid tools of the menu's last items belong to the grid tools.
class OrderCommands : public QObject {
    Q_OBJECT
public:
    OrderCommands(TFormmain &window, OrderListPage &page, Tdbhouse &dbhouse,
                  QObject *parent = nullptr);

    QMenu *PopupMenu1() const { return m_popup; }

    // Handlers, named after their menu items.
    void N72Click(); // one buyer, one address and merge number
    void N73Click(); // the receiver address editor
    void N80Click(); // half-printed merge groups
    void N98Click(); // address repair
    void N85Click();
    void N86Click();
    void N87Click();
    void N117Click(); // unship a merge group
    void N89Click();  // delete the current row
    void N91Click();  // delete the ticked rows
    void N92Click();  // older than a week
    void N93Click();  // every order
    void N99Click();  // captured today
    void N113Click(); // closed trades captured today
    void N114Click(); // every closed trade

private:
    void buildPopup();
    void installCommands();
    // Asks the question and sets the values on the listed rows in scope.
    void markListed(const QString &question, bool tickedOnly, const QVariantMap &values);
    void markCurrent(const QString &question, const QVariantMap &values);
    bool ask(const QString &text) const;
    ListRange listRange() const; // throws BoxValueError when a date box holds no date
    bool listHasRows() const;
    void refresh();
    OrderCommandStore store() const;

    TFormmain &m_window;
    OrderListPage &m_page;
    Tdbhouse &m_dbhouse;
    QMenu *m_popup = nullptr;
};
