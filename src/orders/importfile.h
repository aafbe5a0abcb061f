#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include "connection.h"
#include "importmapping.h"
#include "offthread.h"
#include "spreadsheet.h"

// What reading one export file into the staging table gave.
struct ImportFileResult {
    int staged = 0;
    // One line per row that needed a default, was refused by the database or could not be
    // taken, in sheet order.
    QStringList log;
};

// Reads a marketplace export file row by row and stages its rows as they come, so that only
// the row at hand is held: the whole file is staged in one transaction or not at all.
namespace ImportFile {

// Throws ImportFormatError (header of another file, or a PaiPai file whose first deal row
// holds no deal), SpreadsheetLimitError (past a bound),
// SpreadsheetError (not readable) or DatabaseError; nothing is then staged. progress gets the
// sheet rows read so far (of a total not known).
ImportFileResult read(const Connection &db, const QString &path, Marketplace marketplace,
                      const QString &shop, const QDate &today, const SpreadsheetLimits &limits = {},
                      const OffThread::Progress &progress = {});

} // namespace ImportFile
