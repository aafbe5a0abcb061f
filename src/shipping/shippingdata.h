#pragma once

#include <QObject>

#include "connection.h"
#include "dataset.h"
#include "datasetmodel.h"

class OrderDataModule;

// The data sets of automatic shipping, made at its install and attached to the data module's
// connection; the shared ones (the order list, the pick lists) stay in the data module.
class ShippingData : public QObject {
    Q_OBJECT
public:
    explicit ShippingData(OrderDataModule &dataModule, QObject *parent = nullptr);

    OrderDataModule &dataModule() const { return m_dataModule; }
    Connection database() const;

    DataSet *shippingList() const { return m_shippingList; }     // orders to ship
    DataSet *scannedNumbers() const { return m_scannedNumbers; } // pre-scanned waybill numbers
    DataSet *checkGroup() const { return m_checkGroup; }     // merge group under the barcode check
    DataSet *checkedGoods() const { return m_checkedGoods; } // goods checked by barcode

    DataSetModel *shippingListSource() const { return m_shippingListSource; }
    DataSetModel *scannedNumbersSource() const { return m_scannedNumbersSource; }
    DataSetModel *checkGroupSource() const { return m_checkGroupSource; }
    DataSetModel *checkedGoodsSource() const { return m_checkedGoodsSource; }

private:
    OrderDataModule &m_dataModule;
    DataSet *m_shippingList;
    DataSet *m_scannedNumbers;
    DataSet *m_checkGroup;
    DataSet *m_checkedGoods;
    DataSetModel *m_shippingListSource;
    DataSetModel *m_scannedNumbersSource;
    DataSetModel *m_checkGroupSource;
    DataSetModel *m_checkedGoodsSource;
};
