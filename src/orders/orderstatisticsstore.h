#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "connection.h"

class DataSet;

// The statements of the shipping statistics (tb_fhtjb, read by its report) and of the sales
// query. Date ranges include both ends.
class OrderStatisticsStore {
public:
    explicit OrderStatisticsStore(const Connection &db);

    // Sums the shipped rows (sffh "是") captured in the range per product, model, colour and
    // size, ordered by product, and refills tb_fhtjb with them in one transaction; every row
    // carries the heading in bz. Money sums are exact to the fourth decimal. Returns the
    // number of rows written; 0 leaves tb_fhtjb as it was. Throws DatabaseError.
    int refillShippingStatistics(const QDateTime &from, const QDateTime &to,
                                 const QString &heading);
    // The statistics rows, as the report reads them.
    static void openShippingStatistics(DataSet &rows);

    // The sales query: whole order rows of the range, of one status and one product when
    // given (exact texts), ordered by merge number and iid.
    static void openSales(DataSet &rows, const QDateTime &from, const QDateTime &to,
                          const QString &status, const QString &product);

    // Provinces found in the orders, as the database returns them.
    QStringList provinces() const;

private:
    Connection m_db;
};
