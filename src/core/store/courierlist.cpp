/*
 * Reads the courier names kept in tb_kdmcb, in the order of their iid, for the courier boxes.
 */
#include "courierlist.h"

#include <QVariant>

#include "query.h"

namespace CourierList {

QStringList names(const Connection &db)
{
    Query query(db);
    query.setSql(QStringLiteral("select kdmc from tb_kdmcb order by iid "));
    query.exec();
    QStringList names;
    // An empty table gives an empty list.
    while (query.next())
        names << query.value(0).toString();
    return names;
}

} // namespace CourierList
