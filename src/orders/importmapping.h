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

// A cell the import reads from each row, and the title its column carries in the
// marketplace's export. PaiPai's titles are not known: its columns carry none.
struct Column {
    int cell = 0; // 1-based
    QString title;
};

// The cells the window reads, in cell order.
QList<Column> columnsRead(Marketplace marketplace);

// The columns whose title the header does not hold at its place (compared trimmed); none for
// PaiPai, whose titles are not checked.
QList<Column> missingColumns(const QStringList &header, Marketplace marketplace);

// Refuses, by ImportFormatError naming the file and the reason, a Taobao header that lacks a
// title of columnsRead() at its place, and a PaiPai header that is plainly another file's:
// Taobao's titles, or fewer cells than the deal rows are read from.
void checkHeader(const QStringList &header, Marketplace marketplace, const QString &fileName);

// Refuses, by ImportFormatError, a PaiPai deal row whose cells do not hold what a deal's cells
// hold: the deal number (`number`, cell 1 cleaned) an order number, cells 7, 8 and 13 numbers,
// cell 24 a date. The first deal row of a file tells whether it is a PaiPai export.
void checkPaiPaiDeal(const QStringList &cells, int sheetRow, const QString &number,
                     const QString &fileName);

// Maps the data rows of one file, one at a time and in sheet order: a PaiPai item row takes
// its deal's values from the deal row mapped before it.
class RowMapper {
public:
    // fileName names the file when its first PaiPai deal row refuses it (checkPaiPaiDeal).
    RowMapper(Marketplace marketplace, const QString &shop, const QDate &today,
              const QString &fileName = QString());

    enum class Outcome {
        Skipped, // nothing to stage and nothing to log
        Staged,  // row is to be staged (and logged when row.error is set)
        Refused  // row cannot be staged: logged, not stored
    };
    Outcome map(int sheetRow, const QStringList &cells, ImportRow &row);

private:
    Marketplace m_marketplace;
    QString m_shop;
    QDate m_today;
    QString m_fileName;
    bool m_dealChecked = false;
    std::optional<ImportRow> m_deal;
    int m_itemNumber = 1;
    double m_previousAmount = 0;
};

// Maps the data rows (2 to the last) of a sheet after checkHeader() on its first row; a sheet
// without rows gives nothing.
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
