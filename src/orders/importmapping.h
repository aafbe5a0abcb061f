#pragma once

#include <optional>
#include <stdexcept>

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include "statusflags.h"

class Spreadsheet;

// The marketplace whose order export a file is.
enum class Marketplace { Taobao, PaiPai };

// One row for the import staging table, with what its log line needs.
struct ImportRow {
    int sheetRow = 0;
    bool itemRow = false; // a further item of a PaiPai deal
    QString ddh, tbyhm, ddzt, bz, sfrxm, mjxz, dhhm, sjh, cjrq, cpmc, kddh, kdmc, mfbz, mcdp, sfrdz,
        sfsf, sfsq, sfdq, yzbm;
    double kdfy = 0, hjje = 0, gmsl = 0, xsdj = 0;
    QDate dcjrq, sjcjrq;
    StatusFlagValues flags;
    bool sfxz = false;

    // The row log: the error flag and the three defaults that also set it.
    bool error = false, feeDefaulted = false, priceDefaulted = false, dateDefaulted = false;
    QString logName;     // product name cell as read
    QString logNumber;   // order number as the log names it
    QString extraReason; // why a row could not be taken at all

    // "出错信息：产品名称；…;订单号：…" and the reasons, in their order.
    QString logLine() const;
};

// What a file gives: rows to stage, and rows that cannot be staged (logged, not stored).
struct ImportReading {
    QList<ImportRow> rows;
    QList<ImportRow> refused;
};

// A file whose header is not that of the window's marketplace export.
class ImportFormatError : public std::runtime_error {
public:
    ImportFormatError(const QString &message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

namespace ImportMapping {

// Cells the window reads from each row: the header must name at least so many.
int columnsRead(Marketplace marketplace);

// Maps the data rows (2 to the last) of a sheet. The header is only counted: with data rows
// under it, fewer non-empty cells than columnsRead() refuse the file (ImportFormatError).
ImportReading read(const Spreadsheet &sheet, Marketplace marketplace, const QString &shop,
                   const QDate &today, const QString &fileName);

// Pieces of text between separators, the rest last (possibly empty).
QStringList SplitBySeparator(const QString &text, QChar separator);

// Status of a PaiPai deal row as stored; a text outside the table is kept as read.
QString PaiPaiStatus(const QString &fileStatus);

// Cell readings: a currency amount (4 decimals) and a number; nullopt when unreadable.
std::optional<double> readMoney(const QString &text);
std::optional<double> readNumber(const QString &text);

// GBK byte cuts: from byte `start` (1-based), at most `count` bytes; a cut never splits a
// character.
QString gbkCopy(const QString &text, int start, int count);

} // namespace ImportMapping
