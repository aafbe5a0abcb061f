#pragma once

#include <QStringList>

#include "connection.h"

// The couriers the user keeps in tb_kdmcb.
namespace CourierList {

// Courier names in the order they were entered (by iid), as every courier box lists them.
QStringList names(const Connection &db);

} // namespace CourierList
