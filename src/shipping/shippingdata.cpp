#include "shippingdata.h"

#include "orderdatamodule.h"

ShippingData::ShippingData(OrderDataModule &dataModule, QObject *parent)
    : QObject(parent), m_dataModule(dataModule),
      m_qzzfh(dataModule.makeAttached(QStringLiteral("qzzfh"), this)),
      m_qkdh(dataModule.makeAttached(QStringLiteral("qkdh"), this)),
      m_qhdcx(dataModule.makeAttached(QStringLiteral("qhdcx"), this)),
      m_qhdh(dataModule.makeAttached(QStringLiteral("qhdh"), this)),
      m_qzzfh_s(OrderDataModule::makeSource(m_qzzfh, this)),
      m_qkdh_s(OrderDataModule::makeSource(m_qkdh, this)),
      m_qhdcx_s(OrderDataModule::makeSource(m_qhdcx, this)),
      m_qhdh_s(OrderDataModule::makeSource(m_qhdh, this))
{
}

Connection ShippingData::database() const
{
    return m_dataModule.database();
}
