#pragma once

#include <QString>

#include "connection.h"

// The marketplace password stored in the shop's sender record, unlocked; empty text without a
// record or password. Throws QmvsysError when the stored text does not unlock, DatabaseError
// on a database failure.
QString storedLoginPassword(const Connection &db, const QString &shop);
