#pragma once

#include <functional>
#include <optional>

#include <QRect>
#include <QStringList>

#include "autoshipper.h"
#include "courierranking.h"

class CommandGuard;
class DataGrid;
class DataSet;
class ShippingListPanel;
class ShippingRunView;
class ProgramSettings;
class ShippingData;

// The commands of the shipping list: the logins, the query of unshipped orders, the row
// marks, the saving of edits, the status picker, and the runs over the list.
class ShippingListController {
public:
    // What other subsystems lend the window; each does nothing until set.
    struct Hooks {
        // The value pick list under the grid's cell editor over an open data set: the values
        // of the named fields of the row the user confirmed, or nothing.
        std::function<std::optional<QStringList>(const QRect &editor, DataSet &source,
                                                 const QStringList &fields)>
            pickValue;
        // The record search dialog on a grid.
        std::function<void(DataGrid *grid)> findInGrid;
        // Shows the order-status list window without waiting.
        std::function<void()> showStatusList;
    };

    ShippingListController(ShippingData &data, ProgramSettings &settings, CommandGuard &guard,
                           ShippingListPanel &panel, ShippingRunView &view);

    Hooks &hooks() { return m_hooks; }
    AutoShipper &shipper() { return m_shipper; }
    qint64 rememberedIid() const { return m_rememberedIid; }

    // The panel's part of each showing; the logistics list then loads.
    void prepareShowing();
    void openLogisticsList();

    void autoLogin();
    void manualLogin();
    void queryUnshipped();
    void markHeld();
    void markUnshipped();
    void markShipped();
    void resetShipped();
    // A press in the list remembers its row for the next save.
    void rememberPressedRow();
    void saveListEdits();
    void findInList();
    void pickStatus(const QString &field);
    void showStatusList();
    void openShippingPage();

    // The runs.
    void shipAll(); // "批量发货"
    // The general run over the list as it stands; parcel names the numbers a scan ships, for
    // the question.
    void shipListed(const QString &parcel = {});
    void shipCurrent(); // "一条记录发货"
    void shipPreScanned();
    void rankCouriers(RankingLayout layout);

    // Shows that a page did not open in time.
    void reportPageTimeout();

private:
    // Sets one field of the current row of the shipping list and tells "设置成功！".
    void markRow(const QString &field, const QVariant &value);
    void openLogistics();

    ShippingData &m_data;
    ProgramSettings &m_settings;
    CommandGuard &m_guard;
    ShippingListPanel &m_panel;
    ShippingRunView &m_view;
    Hooks m_hooks;
    AutoShipper m_shipper;
    // The row a save returns to: the order id of the row last pressed.
    qint64 m_rememberedIid = 0;
};
