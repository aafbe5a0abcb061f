/*
 * Maps an order's status text, matched exactly, to the flag texts of a new row: each of the six
 * known texts sets sffk to "是", and four of them also set one more flag.
 */
#include "statusflags.h"

StatusFlagValues StatusFlags(const QString &statusText)
{
    const QString yes = QStringLiteral("是");
    const QString no = QStringLiteral("否");
    // Starts all five at "否" and unprinted, which is the result for an unknown text.
    StatusFlagValues flags{no, no, no, no, no, false};
    if (statusText == QStringLiteral("买家已付款，等待卖家发货") ||
        statusText == QStringLiteral("交易成功")) {
        flags.sffk = yes;
    } else if (statusText == QStringLiteral("卖家已发货，等待买家确认")) {
        flags.sffk = yes;
        flags.sffh = yes;
    } else if (statusText == QStringLiteral("交易关闭")) {
        flags.sffk = yes;
        flags.sfgb = yes;
    } else if (statusText == QStringLiteral("退款中的订单")) {
        flags.sffk = yes;
        flags.sfthth = yes;
    } else if (statusText == QStringLiteral("换货中的订单")) {
        flags.sffk = yes;
        flags.sfhf = yes;
    }
    return flags;
}
