#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include "connection.h"
#include "dataset.h"
#include "datasetmodel.h"
#include "orderdatabase.h"

// The data module: owns the order database connection and the datasets that windows and
// subsystems share; a subsystem's own datasets are its own and attached here. One instance, created
// first at start-up and alive for the whole run, in the main program and the capture program alike.
// Stores and statements get the connection from database().
//
// Scratch statements are not kept here: each subsystem runs its own through Query.
class OrderDataModule : public QObject {
    Q_OBJECT
public:
    explicit OrderDataModule(QObject *parent = nullptr);
    ~OrderDataModule() override;
    OrderDataModule(const OrderDataModule &) = delete;
    OrderDataModule &operator=(const OrderDataModule &) = delete;

    // Opens dat/kvtrd.mdb of the program folder (see openOrderDatabase; runCheck runs the check
    // of a file that a run which did not end left behind); throws DatabaseError and stays
    // closed on failure.
    void open(const QString &programFolder, const LeftFileCheckRunner &runCheck = {});
    // Closes every dataset and the connection.
    void close();
    // Closes and opens the same folder again (the backup copies the file in between). Datasets come
    // back closed; their users reopen them.
    void reopen();
    bool isOpen() const;
    QString programFolder() const { return m_programFolder; }
    // The open connection; a closed one (whose use throws) while the module is closed.
    Connection database() const { return m_connection; }
    // A data set that a subsystem owns goes with the connection like the shared ones: it
    // gets the connection now and at every open, and is closed by close(). Forgotten when
    // it goes.
    void attach(DataSet *dataSet);
    // A subsystem's data set, named as its users know it and in words for the user (its
    // failures say "订单列表", not "qalldd"), made for owner and attached.
    DataSet *makeAttached(const QString &name, const QString &displayName, QObject *owner,
                          const QString &sql = {});
    // The data source views show dataSet through, named after it with "_s".
    static DataSetModel *makeSource(DataSet *dataSet, QObject *owner);

    // Datasets, named as their users know them.
    DataSet *orderList() const { return m_orderList; }           // the order list
    DataSet *mergeGroupRows() const { return m_mergeGroupRows; } // rows of one merge number
    DataSet *pickLists() const { return m_pickLists; }           // status and courier pick lists
    DataSet *productRecords() const { return m_productRecords; } // products
    DataSet *senderRecords() const { return m_senderRecords; }   // sender records

    // Data sources: one model per dataset that views show; views of one dataset share it.
    DataSetModel *orderListSource() const { return m_orderListSource; }
    DataSetModel *mergeGroupRowsSource() const { return m_mergeGroupRowsSource; }
    DataSetModel *productRecordsSource() const { return m_productRecordsSource; }
    DataSetModel *senderRecordsSource() const { return m_senderRecordsSource; }

private:
    DataSet *makeDataSet(const QString &name, const QString &displayName);

    QString m_programFolder;
    QList<DataSet *> m_dataSets; // the shared ones and the attached ones
    Connection m_connection;

    DataSet *m_orderList;
    DataSet *m_mergeGroupRows;
    DataSet *m_pickLists;
    DataSet *m_productRecords;
    DataSet *m_senderRecords;

    DataSetModel *m_orderListSource;
    DataSetModel *m_mergeGroupRowsSource;
    DataSetModel *m_productRecordsSource;
    DataSetModel *m_senderRecordsSource;
};
