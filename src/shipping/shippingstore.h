#pragma once

#include <optional>

#include <QDateTime>
#include <QString>

#include "connection.h"
#include "courierranking.h"

class DataSet;

// The statements of automatic shipping: the courier button table tb_kdpmb, the shipping list
// qzzfh as the window and the launchers load it, and the record of a shipment.
class ShippingStore {
public:
    explicit ShippingStore(const Connection &db);

    // tb_kdpmb, the courier buttons of the shipping page.
    void clearCourierButtons();
    int courierButtonCount() const;
    // Adds one row; false when the database refused it.
    bool addCourierButtons(const CourierButtons &buttons);
    // The buttons of a courier (name compared without regard to ASCII case).
    std::optional<CourierButtons> courierButtons(const QString &kdmc) const;
    // The highest confirm ordinal of the online couriers; 0 when the table is empty.
    int offlineBaseOrdinal() const;

    // Empties the barcode check's tables tb_hdb and tb_ddbq.
    void clearBarcodeCheck();

    // Marks every row of the order shipped: the row of the number itself and its item rows
    // (the number, "_" and the position), with the barcode check emptied too when asked, in one
    // transaction.
    void recordShipment(const QString &ddh, bool resetBarcodeCheck);

    // Number of selling shops of the orders that carry a pre-scanned waybill number.
    int preScannedShopCount() const;
    // Whether the stored row of an order number is shipped: an item row "<ddh>_<n>" is
    // shipped with its order earlier in the same run, while the list still shows it unshipped.
    bool isShipped(const QString &ddh) const;

    // Loaders of the shipping list. Each replaces the statement of qzzfh and opens it.
    // The unshipped orders of a shop ("未发货订单查询").
    static void loadUnshipped(DataSet &shippingList, const QString &shop, bool printedOnly);
    // The first rows of the orders whose waybill number is pre-scanned, of one shop, in the
    // order of scanning.
    static void loadPreScanned(DataSet &shippingList, const QString &shop);

    // What a shipping launcher selects.
    enum class Launcher { CurrentOrder, Ticked, TickedShipped, All };
    struct LauncherFilter {
        qint64 hbxh = 0; // merge number of the order list's current row
        qint64 iid = 0;  // its row; used alone when it has no merge number yet
        QDateTime from;  // capture-date range, both ends included
        QDateTime to;
        QString buyer;   // exact; empty: any
        QString product; // exact; empty: any
    };
    static void loadLauncher(DataSet &shippingList, Launcher launcher,
                             const LauncherFilter &filter);

    // Posts the row being edited or appended. A row the database refuses is given up before
    // the error passes on, so the list shows what is stored and its closing writes nothing.
    static void postOrCancel(DataSet &rows);

private:
    Connection m_db;
};
