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

    DataSet *qzzfh() const { return m_qzzfh; } // orders to ship
    DataSet *qkdh() const { return m_qkdh; }   // pre-scanned waybill numbers
    DataSet *qhdcx() const { return m_qhdcx; } // merge group under the barcode check
    DataSet *qhdh() const { return m_qhdh; }   // goods checked by barcode

    DataSetModel *qzzfh_s() const { return m_qzzfh_s; }
    DataSetModel *qkdh_s() const { return m_qkdh_s; }
    DataSetModel *qhdcx_s() const { return m_qhdcx_s; }
    DataSetModel *qhdh_s() const { return m_qhdh_s; }

private:
    OrderDataModule &m_dataModule;
    DataSet *m_qzzfh;
    DataSet *m_qkdh;
    DataSet *m_qhdcx;
    DataSet *m_qhdh;
    DataSetModel *m_qzzfh_s;
    DataSetModel *m_qkdh_s;
    DataSetModel *m_qhdcx_s;
    DataSetModel *m_qhdh_s;
};
