#pragma once

#include <QString>

// Flags of a new order row for its status text, the one rule for captured and imported rows.
struct StatusFlagValues {
    QString sffk, sffh, sfthth, sfhf, sfgb; // "是" or "否"
    bool sfdy = false;                      // printed
};

// Paid, shipped, refund, exchange and closed flags of a status text; a text the rule does not
// know gives "否" throughout. A new row is never printed.
StatusFlagValues StatusFlags(const QString &statusText);
