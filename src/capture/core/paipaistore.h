#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

#include "connection.h"

struct PaipaiDealPage;

// The database side of the PaiPai capture, without any window. Each deal (its rows, run-list
// entries, log rows and product names) is written as one unit: whole or not at all.
class PaipaiStore {
public:
    explicit PaipaiStore(const Connection &db);

    // Adds the sender record of the greeting's shop when it has none. Returns true when added.
    bool addSenderWhenMissing(const QString &shop);
    // The deal numbers of this tick go in tb_lsddb; a tick starts with it empty.
    void clearRunList();

    struct DealResult {
        int rowsStored = 0;
        int duplicates = 0;
        QString dealNumber; // whose deal page completes the rows stored
    };
    // Parses one deal record and stores it: new rows (single-item deals unticked, items of a
    // multi-item deal ticked) with their numbers in tb_lsddb, a log row for each row already
    // stored, and every goods name into the product list. Throws DatabaseError; the deal is
    // then not written at all.
    DealResult storeDeal(const QByteArray &record, const QString &shop);

    // The numbers stored in this tick, in the order they were stored.
    QStringList runNumbers() const;
    // Completes every row whose number begins with the deal number (the item rows D_2, D_3...
    // too) with what the deal page gives. The number is matched literally. Returns rows changed.
    int completeDeal(const QString &dealNumber, const PaipaiDealPage &page);

private:
    Connection m_db;
};
