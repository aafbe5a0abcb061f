#pragma once

#include <QList>
#include <QtGlobal>

#include "connection.h"

// The merge-group queries that every print job shares: the guards of a single job and the
// list of merge numbers (tb_hbxhb) a batch job prints. Every value is bound.
class PrintGroupStore {
public:
    explicit PrintGroupStore(const Connection &db);

    Connection database() const { return m_db; }

    void clearBatch(); // tb_hbxhb
    // Rows of the group neither held nor shipped; rows not printed (held and shipped too).
    int printableRows(qint64 hbxh) const;
    int unprintedRows(qint64 hbxh) const;
    // The merge numbers of a batch, in order.
    void addBatchNumbers(const QList<qint64> &numbers);

protected:
    Connection m_db;
};
