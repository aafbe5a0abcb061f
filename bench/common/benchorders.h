#pragma once

#include <QDate>

#include "connection.h"

// The order table of the list benchmarks, as a shop fills it: every column of tb_ddb holds a
// value, with Chinese names, addresses and goods texts of real lengths. Orders of 20,000 buyers
// over 400 capture days ending on lastDay, two to three rows per merge group, every third
// group printed. The merge counter is set past the last group. The same rows for every run.
void fillOrders(const Connection &db, int rows, const QDate &lastDay);
