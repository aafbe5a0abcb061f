#pragma once

#include <optional>

#include <QString>
#include <QtGlobal>

#include "connection.h"
#include "ordercommandstore.h"

// The receiver data of one merge group, as the address editor shows it.
struct GroupReceiver {
    qint64 iid = 0;  // the row shown
    qint64 hbxh = 0; // 0: a row not yet numbered, which stands alone
    QString sfrxm, dhhm, sjh, sfsf, sfsq, sfdq, sfrdz, kdmc, bz, mfbz;
};

// The statements of the receiver address editor.
class AddressStore {
public:
    explicit AddressStore(const Connection &db) : m_db(db) {}

    // Writes the receiver data and the courier to every row of the group; a row without a
    // merge number alone. The remarks are the rows' own and stay as they are.
    void save(const GroupReceiver &receiver) const;
    // The first row of the next numbered group after the merge number in the range, or of the
    // one before it; nothing at the end.
    std::optional<GroupReceiver> next(qint64 mergeNumber, const ListRange &range) const;
    std::optional<GroupReceiver> previous(qint64 mergeNumber, const ListRange &range) const;

private:
    std::optional<GroupReceiver> step(qint64 mergeNumber, const ListRange &range,
                                      bool forward) const;
    Connection m_db;
};
