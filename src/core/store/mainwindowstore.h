#pragma once

#include <QDate>
#include <QStringList>

#include "connection.h"

// The reads of the main window's first showing and close check.
class MainWindowStore {
public:
    explicit MainWindowStore(const Connection &db);

    // Seller shops of the sender records, for the shop box.
    QStringList sellerShops() const;
    // Courier names in list order, for the default-courier box.
    QStringList courierNames() const;
    // The day of the last backup; a null date when none is recorded.
    QDate lastBackupDay() const;

private:
    Connection m_db;
};
