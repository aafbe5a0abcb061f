#include "importmapping.h"

#include <cmath>

#include "gbktext.h"
#include "orderlistquery.h"
#include "rounding.h"
#include "spreadsheet.h"

ImportFormatError::ImportFormatError(const QString &message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

QString ImportRow::logLine() const
{
    QString line = QStringLiteral("出错信息：") + QStringLiteral("产品名称；") + logName +
                   QStringLiteral(";") + QStringLiteral("订单号：") + logNumber;
    if (feeDefaulted)
        line += QStringLiteral("快递费用数据格式不对：默认修成0了");
    if (priceDefaulted)
        line += QStringLiteral("售价数据格式不对：默认修成0了");
    if (dateDefaulted)
        line += QStringLiteral("成交日期数据格式不对：默认修成当前日期了");
    line += extraReason;
    return line;
}

namespace ImportMapping {

namespace {

const QString space = QStringLiteral(" ");

QString withoutSpaces(QString text)
{
    return text.remove(QLatin1Char(' '));
}

QString piece(const QStringList &pieces, int index)
{
    return index < pieces.size() ? pieces.at(index) : QString();
}

// The day of a date text, or nothing when it does not read as a date.
std::optional<QDate> readDate(const QString &text)
{
    try {
        return OrderListQuery::parseDateText(text).date();
    } catch (const InvalidDateError &) {
        return std::nullopt;
    }
}

void takeStatus(ImportRow &row, const QString &status)
{
    row.ddzt = status;
    row.flags = StatusFlags(status);
    row.flags.sfdy = false;
}

ImportRow taobaoRow(const Spreadsheet &sheet, int r, const QString &shop, const QDate &today)
{
    const auto cell = [&](int column) {
        return sheet.cell(r, column);
    };
    ImportRow row;
    row.sheetRow = r;
    row.ddh = cell(1);
    row.tbyhm = cell(2);

    const std::optional<double> amount = readMoney(cell(4));
    const std::optional<double> quantity = readNumber(cell(25));
    if (!amount || !quantity) {
        row.xsdj = 0;
        row.error = true;
    } else {
        row.xsdj = *quantity == 0 ? 0 : RoundTo(4, *amount / *quantity);
    }
    row.gmsl = quantity.value_or(0);

    if (const std::optional<double> fee = readMoney(cell(5))) {
        row.kdfy = *fee;
    } else {
        row.feeDefaulted = row.error = true;
    }
    if (const std::optional<double> price = readMoney(cell(7))) {
        row.hjje = *price;
    } else {
        row.priceDefaulted = row.error = true;
    }
    takeStatus(row, cell(11));
    row.bz = cell(12);
    row.sfrxm = cell(13);
    const QString address = cell(14);
    row.sfrdz = withoutSpaces(address);
    const QStringList parts = SplitBySeparator(address, QLatin1Char(' '));
    row.sfsf = piece(parts, 0);
    row.sfsq = piece(parts, 1);
    row.sfdq = piece(parts, 2);
    row.mjxz = cell(15);
    row.dhhm = gbkCopy(cell(16), 2, 30);
    row.sjh = gbkCopy(cell(17), 2, 30);
    row.cjrq = cell(19);
    if (const std::optional<QDate> day = readDate(row.cjrq)) {
        row.dcjrq = *day;
    } else {
        row.dcjrq = today;
        row.dateDefaulted = row.error = true;
    }
    row.cpmc = gbkCopy(cell(20), 1, 200);
    row.kddh = gbkCopy(cell(22), 4, 50);
    row.kdmc = cell(23);
    row.mfbz = cell(24);
    row.mcdp = shop;
    row.sjcjrq = today;
    row.logName = cell(20);
    row.logNumber = cell(1);
    return row;
}

ImportRow paipaiDealRow(const Spreadsheet &sheet, int r, const QString &number, const QString &shop,
                        const QDate &today)
{
    const auto cell = [&](int column) {
        return sheet.cell(r, column);
    };
    ImportRow row;
    row.sheetRow = r;
    row.ddh = number;
    row.tbyhm = cell(3) + QStringLiteral("_") + cell(4);
    if (cell(22) == QStringLiteral("无需物流")) {
        row.kdfy = 0;
    } else if (const std::optional<double> fee = readMoney(cell(11))) {
        row.kdfy = *fee;
    } else {
        row.feeDefaulted = row.error = true;
    }
    if (const std::optional<double> price = readMoney(cell(13))) {
        row.hjje = *price;
    } else {
        row.priceDefaulted = row.error = true;
    }
    takeStatus(row, PaiPaiStatus(cell(2)));
    row.cpmc = gbkCopy(cell(5), 1, 200);
    row.bz = cell(14);
    row.sfrxm = cell(15);
    row.mjxz = cell(22);
    row.dhhm = cell(20);
    row.sjh = cell(19);
    row.cjrq = cell(24);
    if (const std::optional<QDate> day = readDate(row.cjrq)) {
        row.dcjrq = *day;
    } else {
        row.dcjrq = today;
        row.dateDefaulted = row.error = true;
    }
    row.kddh = cell(29);
    row.kdmc = cell(28);
    row.mfbz = cell(30);
    row.gmsl = readNumber(cell(8)).value_or(0);
    row.xsdj = readNumber(cell(7)).value_or(0);
    const QString district = cell(17);
    row.sfrdz = cell(16).trimmed() + withoutSpaces(district);
    row.sfsf = cell(16);
    if (district.contains(QLatin1Char(' '))) {
        const QStringList parts = SplitBySeparator(district, QLatin1Char(' '));
        row.sfsq = piece(parts, 0);
        row.sfdq = piece(parts, 1);
    }
    row.yzbm = cell(18);
    row.sfxz = true;
    row.mcdp = shop;
    row.sjcjrq = today;
    row.logName = cell(5);
    row.logNumber = number;
    return row;
}

bool rowIsEmpty(const Spreadsheet &sheet, int r)
{
    if (r > sheet.rowCount())
        return true;
    for (const QString &text : sheet.rows.at(r - 1))
        if (!text.trimmed().isEmpty())
            return false;
    return true;
}

} // namespace

int columnsRead(Marketplace marketplace)
{
    return marketplace == Marketplace::Taobao ? 25 : 30;
}

std::optional<double> readMoney(const QString &text)
{
    const std::optional<double> value = readNumber(text);
    if (!value)
        return std::nullopt;
    return RoundTo(4, *value);
}

std::optional<double> readNumber(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString gbkCopy(const QString &text, int start, int count)
{
    return Gbk::decode(Gbk::copy(Gbk::encode(text), start, count));
}

QStringList SplitBySeparator(const QString &text, QChar separator)
{
    QStringList pieces;
    QString rest = text;
    qsizetype at;
    while ((at = rest.indexOf(separator)) >= 0) {
        pieces << rest.left(at);
        rest = rest.mid(at + 1);
    }
    pieces << rest;
    return pieces;
}

QString PaiPaiStatus(const QString &fileStatus)
{
    static const struct {
        const char *file;
        const char *stored;
    } table[] = {
        {"商品已拍下，等待买家付款", "等待买家付款"},
        {"买家已付款，等待卖家发货", "买家已付款，等待卖家发货"},
        {"卖家已发货，等待确认收货", "卖家已发货，等待买家确认"},
        {"交易已成功，等待双方评价", "交易成功"},
        {"交易已成功，双方完成互评", "交易成功"},
        {"交易已关闭，双方不可评价", "交易关闭"},
    };
    for (const auto &entry : table)
        if (fileStatus == QString::fromUtf8(entry.file))
            return QString::fromUtf8(entry.stored);
    return fileStatus;
}

ImportReading read(const Spreadsheet &sheet, Marketplace marketplace, const QString &shop,
                   const QDate &today, const QString &fileName)
{
    ImportReading reading;
    const int last = sheet.rowCount();
    if (last < 2)
        return reading;

    // Another marketplace's export (or another file) has a narrower header.
    int headerCells = 0;
    for (const QString &text : sheet.rows.first())
        if (!text.trimmed().isEmpty())
            ++headerCells;
    const int needed = columnsRead(marketplace);
    if (headerCells < needed) {
        throw ImportFormatError(
            QStringLiteral("文件“%1”不是%2订单导出文件：标题行只有%3列，应有%4列。")
                .arg(fileName, marketplace == Marketplace::Taobao ? QStringLiteral("淘宝")
                                                                  : QStringLiteral("拍拍"))
                .arg(headerCells)
                .arg(needed));
    }

    const ImportRow *deal = nullptr;
    ImportRow dealCopy;
    int itemNumber = 1;
    double previousAmount = 0;
    for (int r = 2; r <= last; ++r) {
        if (marketplace == Marketplace::Taobao) {
            if (sheet.cell(r, 1).trimmed().isEmpty())
                continue;
            reading.rows << taobaoRow(sheet, r, shop, today);
            continue;
        }
        if (rowIsEmpty(sheet, r))
            continue;
        const QByteArray first = Gbk::encode(sheet.cell(r, 1).trimmed());
        const QString number = Gbk::decode(Gbk::copy(first, 2, int(first.size()) - 2));
        if (!number.isEmpty()) {
            dealCopy = paipaiDealRow(sheet, r, number, shop, today);
            deal = &dealCopy;
            reading.rows << dealCopy;
            itemNumber = 1;
            previousAmount = dealCopy.hjje;
            continue;
        }
        if (!deal) {
            // Without its deal the item has no buyer, address or number: logged, not stored.
            ImportRow orphan;
            orphan.sheetRow = r;
            orphan.error = true;
            orphan.logName = sheet.cell(r, 5);
            orphan.extraReason = QStringLiteral("第%1行商品前面没有交易行：没有导入").arg(r);
            reading.refused << orphan;
            continue;
        }
        ImportRow item = *deal;
        item.sheetRow = r;
        item.itemRow = true;
        item.error = item.feeDefaulted = item.priceDefaulted = item.dateDefaulted = false;
        item.ddh = deal->ddh + QStringLiteral("_") + QString::number(++itemNumber);
        item.kdfy = 0;
        item.hjje = readMoney(sheet.cell(r, 9)).value_or(previousAmount);
        previousAmount = item.hjje;
        item.cpmc = sheet.cell(r, 5);
        item.gmsl = readNumber(sheet.cell(r, 8)).value_or(0);
        item.xsdj = readNumber(sheet.cell(r, 7)).value_or(0);
        item.logName = sheet.cell(r, 5);
        item.logNumber = item.ddh;
        reading.rows << item;
    }
    return reading;
}

} // namespace ImportMapping
