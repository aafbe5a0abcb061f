#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include "connection.h"
#include "dataset.h"
#include "datasetmodel.h"

// The data module: owns the order database connection and the datasets that windows and
// subsystems share; a subsystem's own datasets are its own and attached here. One instance, created
// first at start-up and alive for the whole run, in the main program and the capture program alike.
// Stores and statements get the connection from database().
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
    // A data set that a subsystem owns goes with the connection like the shared ones: it
    // gets the connection now and at every open, and is closed by close(). Forgotten when
    // it goes.
    void attach(DataSet *dataSet);
    // A subsystem's data set, named as its users know it, made for owner and attached.
    DataSet *makeAttached(const QString &name, QObject *owner, const QString &sql = {});
    // The data source views show dataSet through, named after it with "_s".
    static DataSetModel *makeSource(DataSet *dataSet, QObject *owner);

    // Datasets, named as their users know them.
    DataSet *qalldd() const { return m_qalldd; }       // the order list
    DataSet *qmxdd() const { return m_qmxdd; }         // rows of one merge number
    DataSet *ADOQuery2() const { return m_ADOQuery2; } // status and courier pick lists
    DataSet *qcpxx() const { return m_qcpxx; }         // products
    DataSet *qmjxx() const { return m_qmjxx; }         // sender records

    // Data sources: one model per dataset that views show; views of one dataset share it.
    DataSetModel *qalldd_s() const { return m_qalldd_s; }
    DataSetModel *qmxdd_s() const { return m_qmxdd_s; }
    DataSetModel *qcpxx_s() const { return m_qcpxx_s; }
    DataSetModel *qmjxx_s() const { return m_qmjxx_s; }

private:
    DataSet *makeDataSet(const QString &name);

    QString m_programFolder;
    QList<DataSet *> m_dataSets; // the shared ones and the attached ones
    Connection m_connection;

    DataSet *m_qalldd;
    DataSet *m_qmxdd;
    DataSet *m_ADOQuery2;
    DataSet *m_qcpxx;
    DataSet *m_qmjxx;

    DataSetModel *m_qalldd_s;
    DataSetModel *m_qmxdd_s;
    DataSetModel *m_qcpxx_s;
    DataSetModel *m_qmjxx_s;
};
