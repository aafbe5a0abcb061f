#pragma once

#include <QObject>
#include <QtGlobal>

// What the order list's windows share about the list: the current order and the view. The
// frame owns it; the hidden edit editiid and the caption of the mode button bitbtnms show it.
class OrderListState : public QObject {
    Q_OBJECT
public:
    explicit OrderListState(QObject *parent = nullptr) : QObject(parent) {}

    // The iid of the order row last clicked in the list or the item grid; 0 means a new
    // order, which the single-order page's save inserts.
    qint64 currentOrderId() const { return m_currentOrderId; }
    void setCurrentOrderId(qint64 iid);

    // The merge view lists one row per merge group, with the group's items under the list;
    // the detail view lists every row.
    bool mergeView() const { return m_mergeView; }
    void setMergeView(bool on);

Q_SIGNALS:
    void currentOrderIdChanged(qint64 iid);
    void mergeViewChanged(bool on);

private:
    qint64 m_currentOrderId = 0;
    bool m_mergeView = false;
};
