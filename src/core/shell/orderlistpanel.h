#pragma once

#include <QStringList>

class QDate;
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
    // The default-courier box, without running its change handler.
    virtual void loadCouriers(const QStringList &couriers, const QString &current) = 0;
};
