/*
 * Looks up the shop's stored password in its sender record and unlocks it; when there is no
 * record, empty text goes to unlock.
 */
#include "loginpassword.h"

#include "qmvsys.h"
#include "query.h"

QString storedLoginPassword(const Connection &db, const QString &shop)
{
    Query q(db);
    q.setSql(QStringLiteral("select mm from tb_fhrxxb where tbyhm= :tbyhm "));
    q.bindText(QStringLiteral("tbyhm"), shop);
    q.exec();
    const QString stored = q.next() ? q.value(QStringLiteral("mm")).toString() : QString();
    return unlock(stored, qmvsysKey());
}
