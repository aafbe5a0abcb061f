#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include "connection.h"
#include "dataset.h"
#include "datasetmodel.h"

// The data module: owns the order database connection and the datasets that windows and
// subsystems share. One instance, created first at start-up and alive for the whole run,
// in the main program and the capture program alike. Stores and statements get the
// connection from database().
//
// Scratch statements are not kept here: each subsystem runs its own through Query.
class Tdbhouse : public QObject {
    Q_OBJECT
public:
    explicit Tdbhouse(QObject *parent = nullptr);
    ~Tdbhouse() override;
    Tdbhouse(const Tdbhouse &) = delete;
    Tdbhouse &operator=(const Tdbhouse &) = delete;

    // Opens dat/kvtrd.mdb of the program folder (see openOrderDatabase); throws
    // DatabaseError and stays closed on failure.
    void open(const QString &programFolder);
    // Closes every dataset and the connection.
    void close();
    // Closes and opens the same folder again (the backup copies the file in between).
    // Datasets come back closed; their users reopen them.
    void reopen();
    bool isOpen() const;
    QString programFolder() const { return m_programFolder; }
    // The open connection; a closed one (whose use throws) while the module is closed.
    Connection database() const { return m_connection; }

    // Datasets, named as their users know them.
    DataSet *qalldd() const { return m_qalldd; }       // the order list
    DataSet *qmxdd() const { return m_qmxdd; }         // rows of one merge number
    DataSet *ADOQuery2() const { return m_ADOQuery2; } // status and courier pick lists
    DataSet *qcpxx() const { return m_qcpxx; }         // products
    DataSet *qmjxx() const { return m_qmjxx; }         // sender records
    DataSet *qkdst() const { return m_qkdst; }         // waybill staging, tb_fhzb
    DataSet *qkh() const { return m_qkh; }             // note headers, tb_khb
    DataSet *qdd() const { return m_qdd; }             // note lines of qkh's current header
    DataSet *qfhls() const { return m_qfhls; }         // shipping statistics, tb_fhtjb
    DataSet *qxscx() const { return m_qxscx; }         // sales query
    DataSet *qlsdy() const { return m_qlsdy; }         // import staging
    DataSet *qzzfh() const { return m_qzzfh; }         // orders to ship
    DataSet *qkdh() const { return m_qkdh; }           // pre-scanned waybill numbers
    DataSet *qhdcx() const { return m_qhdcx; }         // merge group under the barcode check
    DataSet *qhdh() const { return m_qhdh; }           // goods checked by barcode

    // Data sources: one model per dataset that views show; views of one dataset share it.
    DataSetModel *qalldd_s() const { return m_qalldd_s; }
    DataSetModel *qmxdd_s() const { return m_qmxdd_s; }
    DataSetModel *qcpxx_s() const { return m_qcpxx_s; }
    DataSetModel *qmjxx_s() const { return m_qmjxx_s; }
    DataSetModel *qkh_s() const { return m_qkh_s; }
    DataSetModel *qdd_s() const { return m_qdd_s; }
    DataSetModel *qxscx_s() const { return m_qxscx_s; }
    DataSetModel *qlsdy_s() const { return m_qlsdy_s; }
    DataSetModel *qzzfh_s() const { return m_qzzfh_s; }
    DataSetModel *qkdh_s() const { return m_qkdh_s; }
    DataSetModel *qhdcx_s() const { return m_qhdcx_s; }
    DataSetModel *qhdh_s() const { return m_qhdh_s; }

    // The report templates read these datasets by these names; the report engine binds
    // them to a report it prints (templates reach qdddb_s as the detail of qkhdb_s).
    DataSet *qkdst_s() const { return m_qkdst; }
    DataSet *qkhdb_s() const { return m_qkh; }
    DataSet *qdddb_s() const { return m_qdd; }
    DataSet *qftjb_s() const { return m_qfhls; }

private:
    DataSet *makeDataSet(const QString &name, const QString &sql = {});
    DataSetModel *makeModel(DataSet *dataSet, const QString &name);

    QString m_programFolder;
    QList<DataSet *> m_dataSets; // all of them, in the order made
    Connection m_connection;

    DataSet *m_qalldd;
    DataSet *m_qmxdd;
    DataSet *m_ADOQuery2;
    DataSet *m_qcpxx;
    DataSet *m_qmjxx;
    DataSet *m_qkdst;
    DataSet *m_qkh;
    DataSet *m_qdd;
    DataSet *m_qfhls;
    DataSet *m_qxscx;
    DataSet *m_qlsdy;
    DataSet *m_qzzfh;
    DataSet *m_qkdh;
    DataSet *m_qhdcx;
    DataSet *m_qhdh;

    DataSetModel *m_qalldd_s;
    DataSetModel *m_qmxdd_s;
    DataSetModel *m_qcpxx_s;
    DataSetModel *m_qmjxx_s;
    DataSetModel *m_qkh_s;
    DataSetModel *m_qdd_s;
    DataSetModel *m_qxscx_s;
    DataSetModel *m_qlsdy_s;
    DataSetModel *m_qzzfh_s;
    DataSetModel *m_qkdh_s;
    DataSetModel *m_qhdcx_s;
    DataSetModel *m_qhdh_s;
};
