#include "dbhouse.h"

#include <QStringList>

#include "connection.h"
#include "orderdatabase.h"
#include "schema.h"

Tdbhouse::Tdbhouse(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("dbhouse"));

    m_qalldd = makeDataSet(QStringLiteral("qalldd"));
    // The order list may hold millions of rows: it reads only what is shown.
    m_qalldd->setPagedRows(true);
    m_qmxdd = makeDataSet(QStringLiteral("qmxdd"));
    m_ADOQuery2 = makeDataSet(QStringLiteral("ADOQuery2"));
    m_qcpxx = makeDataSet(QStringLiteral("qcpxx"));
    m_qmjxx = makeDataSet(QStringLiteral("qmjxx"));
    m_qkdst = makeDataSet(QStringLiteral("qkdst"), QStringLiteral("select * from tb_fhzb"));
    m_qkh = makeDataSet(QStringLiteral("qkh"), QStringLiteral("select * from tb_khb"));
    m_qdd = makeDataSet(QStringLiteral("qdd"), QStringLiteral("select * from tb_mxb"));
    m_qfhls = makeDataSet(QStringLiteral("qfhls"), QStringLiteral("select * from tb_fhtjb"));
    m_qxscx = makeDataSet(QStringLiteral("qxscx"));
    m_qlsdy = makeDataSet(QStringLiteral("qlsdy"));
    m_qzzfh = makeDataSet(QStringLiteral("qzzfh"));
    m_qkdh = makeDataSet(QStringLiteral("qkdh"));
    m_qhdcx = makeDataSet(QStringLiteral("qhdcx"));
    m_qhdh = makeDataSet(QStringLiteral("qhdh"));

    // A note's lines are the tb_mxb rows of its buyer and capture day.
    m_qdd->setMaster(m_qkh,
                     {QString::fromLatin1(Columns::tbyhm), QString::fromLatin1(Columns::rq)});

    m_qalldd_s = makeModel(m_qalldd, QStringLiteral("qalldd_s"));
    m_qmxdd_s = makeModel(m_qmxdd, QStringLiteral("qmxdd_s"));
    m_qcpxx_s = makeModel(m_qcpxx, QStringLiteral("qcpxx_s"));
    m_qmjxx_s = makeModel(m_qmjxx, QStringLiteral("qmjxx_s"));
    m_qkh_s = makeModel(m_qkh, QStringLiteral("qkh_s"));
    m_qdd_s = makeModel(m_qdd, QStringLiteral("qdd_s"));
    m_qxscx_s = makeModel(m_qxscx, QStringLiteral("qxscx_s"));
    m_qlsdy_s = makeModel(m_qlsdy, QStringLiteral("qlsdy_s"));
    m_qzzfh_s = makeModel(m_qzzfh, QStringLiteral("qzzfh_s"));
    m_qkdh_s = makeModel(m_qkdh, QStringLiteral("qkdh_s"));
    m_qhdcx_s = makeModel(m_qhdcx, QStringLiteral("qhdcx_s"));
    m_qhdh_s = makeModel(m_qhdh, QStringLiteral("qhdh_s"));
}

Tdbhouse::~Tdbhouse()
{
    close();
}

DataSet *Tdbhouse::makeDataSet(const QString &name, const QString &sql)
{
    auto *dataSet = new DataSet(name, this);
    dataSet->setObjectName(name);
    m_dataSets << dataSet;
    if (!sql.isEmpty())
        dataSet->setSql(sql);
    return dataSet;
}

DataSetModel *Tdbhouse::makeModel(DataSet *dataSet, const QString &name)
{
    auto *model = new DataSetModel(dataSet, this);
    model->setObjectName(name);
    return model;
}

void Tdbhouse::open(const QString &programFolder)
{
    close();
    m_connection = openOrderDatabase(programFolder);
    m_programFolder = programFolder;
    for (DataSet *dataSet : std::as_const(m_dataSets))
        dataSet->setDatabase(m_connection);
}

void Tdbhouse::close()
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

void Tdbhouse::reopen()
{
    const QString folder = m_programFolder;
    close();
    open(folder);
}

bool Tdbhouse::isOpen() const
{
    return m_connection.isOpen();
}
