#include "shippingdata.h"

#include "dbhouse.h"

ShippingData::ShippingData(Tdbhouse &dbhouse, QObject *parent)
    : QObject(parent), m_dbhouse(dbhouse),
      m_qzzfh(dbhouse.makeAttached(QStringLiteral("qzzfh"), this)),
      m_qkdh(dbhouse.makeAttached(QStringLiteral("qkdh"), this)),
      m_qhdcx(dbhouse.makeAttached(QStringLiteral("qhdcx"), this)),
      m_qhdh(dbhouse.makeAttached(QStringLiteral("qhdh"), this)),
      m_qzzfh_s(Tdbhouse::makeSource(m_qzzfh, this)), m_qkdh_s(Tdbhouse::makeSource(m_qkdh, this)),
      m_qhdcx_s(Tdbhouse::makeSource(m_qhdcx, this)), m_qhdh_s(Tdbhouse::makeSource(m_qhdh, this))
{
}

Connection ShippingData::database() const
{
    return m_dbhouse.database();
}
