#pragma once

#include <optional>

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtGlobal>

#include "connection.h"

// The goods of one item row, as the line editor's boxes give them.
struct LineItem {
    QString cpmc, tcmc, cpxhgg, ys, cm, bz, mfbz, ddh;
    double gmsl = 1, xsdj = 0, zzk = 0, hjje = 0, kdfy = 0;
    int sfth = 0;
    QString kdmc; // edit mode only: the courier combo's text
};

// The statements of the merge-group line editor. An item row takes the columns its merge
// group shares from the group row, read fresh from the table.
class LineItemStore {
public:
    explicit LineItemStore(const Connection &db) : m_db(db) {}

    QStringList couriers() const; // in table order
    // The stored values of the group row; nothing when it is gone.
    std::optional<QVariantMap> groupRow(qint64 iid) const;
    // The item row's stored values; nothing when it is gone.
    std::optional<QVariantMap> itemRow(qint64 iid) const;
    qint64 insert(const QVariantMap &group, const LineItem &item) const;
    void update(qint64 itemIid, const QVariantMap &group, const LineItem &item) const;

private:
    std::optional<QVariantMap> readRow(qint64 iid) const;
    Connection m_db;
};
