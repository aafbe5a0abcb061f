#include "orderdatamodule.h"

#include <QStringList>

#include "connection.h"
#include "orderdatabase.h"

OrderDataModule::OrderDataModule(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("dbhouse"));

    m_orderList = makeDataSet(QStringLiteral("qalldd"));
    // The order list may hold millions of rows: it reads only what is shown.
    m_orderList->setPagedRows(true);
    m_orderList->setSortInBackground(true);
    m_mergeGroupRows = makeDataSet(QStringLiteral("qmxdd"));
    m_pickLists = makeDataSet(QStringLiteral("ADOQuery2"));
    m_productRecords = makeDataSet(QStringLiteral("qcpxx"));
    m_senderRecords = makeDataSet(QStringLiteral("qmjxx"));

    m_orderListSource = makeSource(m_orderList, this);
    m_mergeGroupRowsSource = makeSource(m_mergeGroupRows, this);
    m_productRecordsSource = makeSource(m_productRecords, this);
    m_senderRecordsSource = makeSource(m_senderRecords, this);
}

OrderDataModule::~OrderDataModule()
{
    close();
}

DataSet *OrderDataModule::makeDataSet(const QString &name)
{
    auto *dataSet = new DataSet(name, this);
    dataSet->setObjectName(name);
    m_dataSets << dataSet;
    return dataSet;
}

void OrderDataModule::attach(DataSet *dataSet)
{
    m_dataSets << dataSet;
    connect(dataSet, &QObject::destroyed, this, [this, dataSet] { m_dataSets.removeOne(dataSet); });
    if (m_connection.isOpen())
        dataSet->setDatabase(m_connection);
}

DataSet *OrderDataModule::makeAttached(const QString &name, QObject *owner, const QString &sql)
{
    auto *dataSet = new DataSet(name, owner);
    dataSet->setObjectName(name);
    if (!sql.isEmpty())
        dataSet->setSql(sql);
    attach(dataSet);
    return dataSet;
}

DataSetModel *OrderDataModule::makeSource(DataSet *dataSet, QObject *owner)
{
    auto *model = new DataSetModel(dataSet, owner);
    model->setObjectName(dataSet->name() + QStringLiteral("_s"));
    return model;
}

void OrderDataModule::open(const QString &programFolder)
{
    close();
    m_connection = openOrderDatabase(programFolder);
    m_programFolder = programFolder;
    for (DataSet *dataSet : std::as_const(m_dataSets))
        dataSet->setDatabase(m_connection);
}

void OrderDataModule::close()
{
    if (!m_connection.isOpen())
        return;
    // Every handle on the connection goes before the connection itself.
    for (DataSet *dataSet : std::as_const(m_dataSets)) {
        dataSet->close();
        dataSet->setDatabase(Connection());
    }
    // Copies held elsewhere (stores, windows) are closed with it.
    m_connection.close();
    m_connection = Connection();
}

void OrderDataModule::reopen()
{
    const QString folder = m_programFolder;
    close();
    open(folder);
}

bool OrderDataModule::isOpen() const
{
    return m_connection.isOpen();
}
