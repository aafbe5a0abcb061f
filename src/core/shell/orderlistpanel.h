#pragma once

#include <functional>

#include <QList>
#include <QStringList>

class DataSet;
class QDate;
class QObject;
class QWidget;

// What the frame asks of the order list that the order-list module puts on its first page.
class OrderListPanel {
public:
    virtual ~OrderListPanel() = default;

    // The list-mode button, which the frame puts on its toolbar.
    virtual QWidget *modeButton() const = 0;
    // The first showing's steps for the list: the "全部" tab active, the grid laid out with
    // its footers and pickers, the date range ending today.
    virtual void prepareFirstShowing(const QDate &today) = 0;
    // The common order-list query. Throws on failure, leaving the list closed.
    virtual void requery() = 0;
    // Reopens the list where it stands, when it is open.
    virtual void reopen() = 0;
    // The row the list stands on, for reading its fields; null when the list is closed or
    // empty.
    virtual const DataSet *currentOrder() const = 0;
    // Runs command once currentOrder() and the list's emptiness hold without a read of the
    // list: at once when they do, else from the event loop when the list's first row comes or
    // none is left, the window answering meanwhile. Nothing runs while another command waits,
    // or once context is gone.
    virtual void whenRowsKnown(QObject *context, std::function<void()> command) = 0;
    // Moves the list to its first row.
    virtual void moveToFirst() = 0;
    // The merge numbers of the listed rows, or of the ticked ones only, each once in the order
    // the list shows them; rows not yet numbered have none.
    virtual QList<qint64> listedGroups(bool tickedOnly) const = 0;
    // The default-courier box, without running its change handler.
    virtual void loadCouriers(const QStringList &couriers, const QString &current) = 0;
};
