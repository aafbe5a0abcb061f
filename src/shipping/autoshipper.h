#pragma once

#include <functional>

#include <QList>
#include <QString>

#include "courierranking.h"
#include "shippingstore.h"

class DataSet;
class ShippingRunView;
class ShippingData;

// The shipping of the auto-shipping window: the courier ranking, one order on the
// marketplace's shipping page, and the four runs over the shipping list qzzfh. It sees the
// window only through its view.
class AutoShipper {
public:
    enum class Outcome {
        Shipped, // the marketplace showed the order detail page; the order is recorded
        Skipped, // held or already shipped: the skip line
        Failed,  // not confirmed in time, or the page did not open: the failure line
        Stopped, // the window was closed while the page loaded: the order is untouched
        // An item row whose order this run shipped: recorded with it, nothing to send or log.
        ShippedWithOrder,
    };

    AutoShipper(ShippingData &data, ShippingRunView &view);

    // Reads the shipping page of the current order of qzzfh and fills tb_kdpmb with the
    // button ordinals of each courier found there; sets or clears the time-limited flag.
    // False when the page did not open (in time, or the window was closed meanwhile).
    bool rankCourierButtons(RankingLayout layout);
    // The layout the browser version calls for.
    static RankingLayout rankingLayout();

    // Ships the current row of qzzfh. With resetBarcodeCheck the barcode check is emptied
    // after a shipment; with refuseTimeLimited the time-limited refusal comes once the page is
    // open (it ends the run with a SilentAbort). Whatever the marketplace's pages do to an
    // order (a page that does not load, a page without the shipping form, a refusal, no
    // confirmation) gives its failure line with the reason. Other errors pass on: a database
    // error.
    Outcome shipCurrentOrder(bool resetBarcodeCheck, bool refuseTimeLimited = false);

    // The runs. An error that stops a run gets a line in the log for the order it stopped at,
    // and the failure box once the run has tidied up.
    // parcel, when given, follows the general run's question: the numbers it will ship.
    void generalRun(bool batch, const QString &parcel = {});
    void oneRecordRun();
    void preScannedRun();

    // The log lines. A failure line ends with its reason.
    static QString failureLine(const QString &ddh, const QString &buyer, const QString &goods,
                               const QString &reason);
    static QString skipLine(const QString &ddh, const QString &buyer, const QString &goods);

    // The last piece of the shipping page the ranking read.
    const QString &rankedPiece() const { return m_rankedPiece; }
    // The shipping page of the last ranking offered time-limited logistics.
    bool timeLimitedOffered() const { return m_timeLimitedOffered; }

private:
    // An order a run was given: its row key, and what its log line names.
    struct ListedOrder {
        qint64 iid = 0;
        QString ddh;
        QString buyer;
        QString goods;
    };
    // The orders of qzzfh in the order the list shows them when the run starts. A run walks
    // these, whatever the list's current row does meanwhile (a click in the grid moves it).
    static QList<ListedOrder> listedOrders(DataSet &shippingList);
    static ListedOrder currentOrder(const DataSet &shippingList);
    // Ships the orders one after the other, with the progress text of each counter. Every
    // order gets its line: shipped, or its failure, skip or not-sent line. A close ends the
    // walk before the next order; an error that stops it passes on.
    void walk(const QList<ListedOrder> &orders, const std::function<QString(int)> &progress,
              bool resetBarcodeCheck);
    // The not-sent lines of orders[from..].
    void logUnsent(const QList<ListedOrder> &orders, qsizetype from, const QString &reason);
    // The run's question, which only a click answers: the scan arriving meanwhile is refused.
    bool askByClick(const QString &title, const QString &text);
    bool rankIfEmpty();
    bool refuseTimeLimited(); // true after telling the user
    // The start of a run over the list: ranks when the table is empty, then false when the
    // user stopped or the time-limited refusal came; else the last address and the log go.
    bool prepareRun();
    // Waits until the marketplace answered the submission: true when it showed the order
    // detail page. Any other page that finished loading is its answer too, so a refusal is
    // read at once; only silence waits the whole confirmation time. answered is set from
    // outside when a page finished loading after the submission.
    bool waitForDetailPage(const bool &answered);
    // Why the detail page did not come after the walk.
    QString unconfirmedReason(bool clickedAny);
    // Makes the order the current row and ships it; an error that stops the run first gets
    // the order's line in the log.
    Outcome shipOrStop(const ListedOrder &order, bool resetBarcodeCheck,
                       bool refuseTimeLimited = false);
    // Whether the row is an item row ("<ddh>_<n>") of an order this run shipped.
    bool shippedWithItsOrder(const QString &ddh) const;
    void setProgress(const QString &text);
    void hideProgress();
    void log(const QString &line);
    void showLogIfAny();
    static void reopen(DataSet &shippingList);

    ShippingData &m_data;
    ShippingRunView &m_view;
    ShippingStore m_store;
    // The orders the current run shipped; each run starts without any.
    QStringList m_shippedThisRun;
    QString m_rankedPiece;
    bool m_timeLimitedOffered = false;
};
