/*
 * Each setter stores a changed value and emits its signal; setting the same value again emits
 * nothing.
 */
#include "orderliststate.h"

void OrderListState::setCurrentOrderId(qint64 iid)
{
    if (iid == m_currentOrderId)
        return;
    m_currentOrderId = iid;
    Q_EMIT currentOrderIdChanged(iid);
}

void OrderListState::setMergeView(bool on)
{
    if (on == m_mergeView)
        return;
    m_mergeView = on;
    Q_EMIT mergeViewChanged(on);
}
