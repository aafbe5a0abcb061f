/*
 * Turns the rows of a Taobao or PaiPai order export into ImportRow values for the staging table,
 * and refuses files whose header or first deal row do not look like the chosen marketplace's
 * export. checkHeader() runs on sheet row 1 first; a RowMapper then takes the data rows in sheet
 * order. For PaiPai the mapper keeps the last deal row, so each item row under it copies the
 * buyer's values and gets a numbered order number. Cell texts go through readMoney, readNumber and
 * readDate, and unreadable ones get defaults and error flags that logLine() turns into reasons.
 * read() maps a whole sheet held in memory; ImportFile::read drives the same RowMapper one row at
 * a time.
 */
#include "importmapping.h"

#include <algorithm>
#include <cmath>

#include "gbktext.h"
#include "orderlistquery.h"
#include "rounding.h"
#include "spreadsheet.h"

ImportFormatError::ImportFormatError(const QString &message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

// The reasons follow the name and number with no separator between them, and extraReason comes
// last. A row with a defaulted fee and a defaulted date gives the fixed prefix, then the fee
// reason, then the date reason.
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

// Removes only ASCII spaces; tabs and other whitespace stay in the text.
QString withoutSpaces(QString text)
{
    return text.remove(QLatin1Char(' '));
}

// An index past the end gives an empty string, so an address with fewer pieces leaves the later
// fields empty.
QString piece(const QStringList &pieces, int index)
{
    return index < pieces.size() ? pieces.at(index) : QString();
}

// Digits at text[at..at+count) as a number; -1 when one is not a digit.
int digits(QStringView text, qsizetype at, qsizetype count)
{
    // There is no overflow check; callers pass counts of at most 4. For example, "12a" gives 12
    // with count 2 and -1 with count 3.
    int value = 0;
    for (qsizetype i = at; i < at + count; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// The common forms of an export's dates, "yyyy-M-d" or "yyyy/M/d" with or without
// " H:mm:ss" or " H:mm", read without the date parser (which looks up the time zone for every
// row); anything else is left to it.
std::optional<QDate> readCommonDate(QStringView text)
{
    // Eight characters is the shortest accepted form, four digits, a separator, one-digit month,
    // separator, one-digit day. The first four characters must be digits.
    if (text.size() < 8 || digits(text, 0, 4) < 0)
        return std::nullopt;
    const QChar separator = text.at(4);
    if (separator != u'-' && separator != u'/')
        return std::nullopt;
    qsizetype at = 5;
    // Reads up to `most` digits at `at` and moves `at` past them, or gives -1 when there are none.
    // isDigit() alone also accepts non-ASCII digits, which digits() cannot convert, so the < 0x80
    // test is needed.
    const auto number = [&](qsizetype most) {
        qsizetype length = 0;
        while (at + length < text.size() && length < most && text.at(at + length).isDigit() &&
               text.at(at + length).unicode() < 0x80)
            ++length;
        const int value = length > 0 ? digits(text, at, length) : -1;
        at += length;
        return value;
    };
    const int month = number(2);
    // The month must be followed by the same separator that followed the year, so mixed "-" and
    // "/" forms fall through to the parser.
    if (month < 0 || at >= text.size() || text.at(at) != separator)
        return std::nullopt;
    ++at;
    const int day = number(2);
    // QDate is invalid for an out-of-range month or day. A day of -1 is also tested explicitly,
    // before the date is trusted.
    const QDate date(digits(text, 0, 4), month, day);
    if (day < 0 || !date.isValid())
        return std::nullopt;
    if (at == text.size())
        return date;
    if (text.at(at) != u' ')
        return std::nullopt;
    ++at;
    const int hour = number(2);
    // The hour may have one or two digits, but the minute must have exactly two. `at + 3` makes
    // room for ":mm".
    if (hour < 0 || hour > 23 || at + 3 > text.size() || text.at(at) != u':')
        return std::nullopt;
    const int minute = digits(text, at + 1, 2);
    at += 3;
    if (minute < 0 || minute > 59)
        return std::nullopt;
    if (at == text.size())
        return date;
    // Seconds are accepted only as a final ":ss". The time is checked but never returned, only the
    // day.
    if (at + 3 != text.size() || text.at(at) != u':')
        return std::nullopt;
    const int second = digits(text, at + 1, 2);
    if (second < 0 || second > 59)
        return std::nullopt;
    return date;
}

// The day of a date text, or nothing when it does not read as a date.
std::optional<QDate> readDate(const QString &text)
{
    // The fast path gets trimmed text, while the parser gets the text as read. InvalidDateError
    // from the parser means the text is not a date.
    if (const std::optional<QDate> day = readCommonDate(QStringView(text).trimmed()))
        return day;
    try {
        return OrderListQuery::parseDateText(text).date();
    } catch (const InvalidDateError &) {
        return std::nullopt;
    }
}

// The flags are derived from the status text, and then sfdy is cleared whatever the status says.
void takeStatus(ImportRow &row, const QString &status)
{
    row.ddzt = status;
    row.flags = StatusFlags(status);
    row.flags.sfdy = false;
}

// The text of a 1-based cell; empty past the row's end.
QString cellOf(const QStringList &cells, int column)
{
    return column >= 1 && column <= cells.size() ? cells.at(column - 1) : QString();
}

// Reads the Taobao columns listed in columnsRead(). A default sets `error` together with the
// matching *Defaulted flag, so logLine() can name the reason.
ImportRow taobaoRow(const QStringList &cells, int r, const QString &shop, const QDate &today)
{
    const auto cell = [&](int column) {
        return cellOf(cells, column);
    };
    ImportRow row;
    row.sheetRow = r;
    row.ddh = cell(1);
    row.tbyhm = cell(2);

    const std::optional<double> amount = readMoney(cell(4));
    const std::optional<double> quantity = readNumber(cell(25));
    // An unreadable amount or quantity sets `error` but no *Defaulted flag, so the log line for it
    // gives no specific reason.
    if (!amount || !quantity) {
        row.xsdj = 0;
        row.error = true;
    } else {
        // The unit price is the amount divided by the quantity, at 4 decimals. An amount of 10
        // with a quantity of 3 gives 3.3333. A quantity of 0 gives a price of 0 with no error.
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
    // The address is split on single spaces, so two spaces in a row give an empty piece. Its first
    // three pieces fill sfsf, sfsq and sfdq, while sfrdz keeps the whole address with every space
    // removed.
    const QStringList parts = SplitBySeparator(address, QLatin1Char(' '));
    row.sfsf = piece(parts, 0);
    row.sfsq = piece(parts, 1);
    row.sfdq = piece(parts, 2);
    row.mjxz = cell(15);
    // Starting at byte 2 drops the first byte of each phone cell, and at most 30 bytes are kept.
    row.dhhm = gbkCopy(cell(16), 2, 30);
    row.sjh = gbkCopy(cell(17), 2, 30);
    row.cjrq = cell(19);
    // When the date cannot be read, `today` is stored and the row is flagged.
    if (const std::optional<QDate> day = readDate(row.cjrq)) {
        row.dcjrq = *day;
    } else {
        row.dcjrq = today;
        row.dateDefaulted = row.error = true;
    }
    // The product name is cut to 200 GBK bytes, while logName keeps the full cell.
    row.cpmc = gbkCopy(cell(20), 1, 200);
    // Starting at byte 4 drops the first three bytes of the waybill cell.
    row.kddh = gbkCopy(cell(22), 4, 50);
    row.kdmc = cell(23);
    row.mfbz = cell(24);
    row.mcdp = shop;
    row.sjcjrq = today;
    row.logName = cell(20);
    row.logNumber = cell(1);
    return row;
}

// `number` is cell 1 already cleaned by map(). Item rows of this deal later copy every field set
// here.
ImportRow paipaiDealRow(const QStringList &cells, int r, const QString &number, const QString &shop,
                        const QDate &today)
{
    const auto cell = [&](int column) {
        return cellOf(cells, column);
    };
    ImportRow row;
    row.sheetRow = r;
    row.ddh = number;
    row.tbyhm = cell(3) + QStringLiteral("_") + cell(4);
    // When cell 22 holds this text, the fee is 0 without reading cell 11 and without a flag.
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
    // Unlike Taobao, the unit price is read from cell 7 rather than computed. Unreadable quantity
    // or price cells give 0 without setting `error`.
    row.gmsl = readNumber(cell(8)).value_or(0);
    row.xsdj = readNumber(cell(7)).value_or(0);
    const QString district = cell(17);
    // The stored address is the trimmed cell 16 followed by cell 17 with its spaces removed. sfsf
    // takes cell 16 untrimmed.
    row.sfrdz = cell(16).trimmed() + withoutSpaces(district);
    row.sfsf = cell(16);
    // sfsq and sfdq are set only when the district contains a space; otherwise they stay empty.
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

// Cells holding only whitespace count as empty, and a row with no cells is empty.
bool rowIsEmpty(const QStringList &cells)
{
    for (const QString &text : cells)
        if (!text.trimmed().isEmpty())
            return false;
    return true;
}

QString marketplaceName(Marketplace marketplace)
{
    return marketplace == Marketplace::Taobao ? QStringLiteral("淘宝") : QStringLiteral("拍拍");
}

} // namespace

// Both lists are in ascending cell order, and checkHeader() relies on last() being the highest
// cell, 30 for PaiPai. Taobao has 18 titled columns.
QList<Column> columnsRead(Marketplace marketplace)
{
    static const struct {
        int cell;
        const char *title;
    } taobao[] = {
        {1, "订单编号"},      {2, "买家会员名"},  {4, "买家应付货款"}, {5, "买家应付邮费"},
        {7, "总金额"},        {11, "订单状态"},   {12, "买家留言"},    {13, "收货人姓名"},
        {14, "收货地址"},     {15, "运送方式"},   {16, "联系电话"},    {17, "联系手机"},
        {19, "订单付款时间"}, {20, "宝贝标题"},   {22, "物流单号"},    {23, "物流公司"},
        {24, "订单备注"},     {25, "宝贝总数量"},
    };
    static const int paipai[] = {1,  2,  3,  4,  5,  7,  8,  9,  11, 13, 14,
                                 15, 16, 17, 18, 19, 20, 22, 24, 28, 29, 30};
    QList<Column> columns;
    if (marketplace == Marketplace::Taobao) {
        for (const auto &c : taobao)
            columns << Column{c.cell, QString::fromUtf8(c.title)};
    } else {
        for (const int cell : paipai)
            columns << Column{cell, QString()};
    }
    return columns;
}

QList<Column> missingColumns(const QStringList &header, Marketplace marketplace)
{
    QList<Column> missing;
    // PaiPai columns carry no titles, so there is nothing to compare.
    if (marketplace == Marketplace::PaiPai)
        return missing;
    for (const Column &column : columnsRead(marketplace))
        if (cellOf(header, column.cell).trimmed() != column.title)
            missing << column;
    return missing;
}

namespace {

// Always throws, so callers never continue after it.
[[noreturn]] void refuse(const QString &fileName, Marketplace marketplace, const QString &reason)
{
    throw ImportFormatError(QStringLiteral("文件“%1”不是%2订单导出文件，没有导入。%3")
                                .arg(fileName, marketplaceName(marketplace), reason));
}

// A cell's text as a message quotes it: trimmed, and shortened when long.
QString quoted(const QString &text)
{
    const QString shown = text.trimmed();
    // A trimmed text of 30 characters shows as its first 24 characters followed by "…".
    return QStringLiteral("“%1”").arg(shown.size() > 24 ? shown.left(24) + QStringLiteral("…")
                                                        : shown);
}

// Letters, digits, "-" and "_" with at least one digit: what marketplaces number orders with.
bool looksLikeOrderNumber(const QString &text)
{
    // For example, "A-12" is accepted, "ABC" is refused because it has no digit, and "12 34" is
    // refused because of the space.
    if (text.isEmpty() || text.size() > 64)
        return false;
    bool digit = false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            digit = true;
        else if (!((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || u == u'-' || u == u'_'))
            return false;
    }
    return digit;
}

} // namespace

void checkHeader(const QStringList &header, Marketplace marketplace, const QString &fileName)
{
    if (marketplace == Marketplace::PaiPai) {
        // PaiPai's titles are not known; refuse only what is plainly another file. A Taobao
        // export carries most of its known titles at their places.
        const qsizetype taobaoTitles = columnsRead(Marketplace::Taobao).size();
        // The file is refused as a Taobao header when fewer than half of the 18 titles are
        // missing. 8 missing gives 16 < 18 and is refused; 9 missing gives 18 and passes.
        if (missingColumns(header, Marketplace::Taobao).size() * 2 < taobaoTitles)
            refuse(fileName, marketplace, QStringLiteral("它的标题行是淘宝订单导出文件的标题。"));
        // Trailing blank cells are not counted. An empty header has 0 cells and is refused by the
        // column count.
        qsizetype cells = header.size();
        while (cells > 0 && header.at(cells - 1).trimmed().isEmpty())
            --cells;
        const int needed = columnsRead(marketplace).last().cell;
        if (cells < needed)
            refuse(fileName, marketplace,
                   QStringLiteral("标题行只有%1列，拍拍订单导出文件至少有%2列。")
                       .arg(cells)
                       .arg(needed));
        return;
    }
    // An empty Taobao header misses all 18 titles, and the message lists them all.
    const QList<Column> missing = missingColumns(header, marketplace);
    if (missing.isEmpty())
        return;
    QStringList names;
    for (const Column &column : missing)
        names << QStringLiteral("“%1”（第%2列）").arg(column.title).arg(column.cell);
    refuse(fileName, marketplace,
           QStringLiteral("标题行缺少：%1。").arg(names.join(QStringLiteral("、"))));
}

void checkPaiPaiDeal(const QStringList &cells, int sheetRow, const QString &number,
                     const QString &fileName)
{
    // Every failing cell is collected first, so one message names all of them. The order-number
    // test uses the cleaned `number`, but the message quotes the raw cell 1.
    QStringList problems;
    if (!looksLikeOrderNumber(number))
        problems << QStringLiteral("第1列%1不是订单编号").arg(quoted(cellOf(cells, 1)));
    for (const int cell : {7, 8, 13}) {
        if (!readNumber(cellOf(cells, cell)))
            problems
                << QStringLiteral("第%1列%2不是数字").arg(cell).arg(quoted(cellOf(cells, cell)));
    }
    if (!readDate(cellOf(cells, 24)))
        problems << QStringLiteral("第24列%1不是日期").arg(quoted(cellOf(cells, 24)));
    if (problems.isEmpty())
        return;
    refuse(fileName, Marketplace::PaiPai,
           QStringLiteral("第%1行不像拍拍订单：%2。")
               .arg(sheetRow)
               .arg(problems.join(QStringLiteral("、"))));
}

std::optional<double> readMoney(const QString &text)
{
    const std::optional<double> value = readNumber(text);
    if (!value)
        return std::nullopt;
    // Rounds to 4 decimals, so amounts carry the same precision as the unit price computed in
    // taobaoRow().
    return RoundTo(4, *value);
}

std::optional<double> readNumber(const QString &text)
{
    // Up to 15 digits with at most 15 after the point: the digits and the power of ten are
    // both exact doubles, so their quotient is the correctly rounded value, as the parser's.
    {
        const QStringView view = QStringView(text).trimmed();
        qsizetype at = view.startsWith(u'-') ? 1 : 0;
        quint64 digits = 0;
        int count = 0;
        int decimals = -1;
        bool plain =
            at < view.size() && view.at(at).unicode() >= u'0' && view.at(at).unicode() <= u'9';
        for (; plain && at < view.size(); ++at) {
            const char16_t c = view.at(at).unicode();
            if (c >= u'0' && c <= u'9') {
                digits = digits * 10 + (c - u'0');
                ++count;
                if (decimals >= 0)
                    ++decimals;
            } else if (c == u'.' && decimals < 0) {
                decimals = 0;
            } else {
                plain = false;
            }
        }
        if (plain && count <= 15 && decimals != 0) {
            static constexpr double powers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
            const double value = double(digits) / powers[qMax(decimals, 0)];
            return view.startsWith(u'-') ? -value : value;
        }
    }
    bool ok = false;
    // A lone "-" or an empty text fails here. Infinities and NaN are refused as well.
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString gbkCopy(const QString &text, int start, int count)
{
    // ASCII is the same in GBK, a byte a character: phones and waybill numbers are cut as
    // they are, without a conversion each way.
    if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; })) {
        // On the ASCII path a start below 1 counts as 1, and a non-positive count or a start past
        // the end gives an empty string. "ABCDEFG" with start 2 and count 3 gives "BCD".
        const qsizetype first = qMax(start, 1) - 1;
        if (count <= 0 || first >= text.size())
            return QString(QLatin1String(""));
        return text.mid(first, qMin<qsizetype>(text.size(), first + count) - first);
    }
    // Non-ASCII text is cut on its GBK bytes and decoded back.
    return Gbk::decode(Gbk::copy(Gbk::encode(text), start, count));
}

// "a  b" split on a space gives "a", "", "b". A text without the separator gives one piece, and an
// empty text gives one empty piece.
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
    // The status must match a file text exactly; untrimmed text or any other variant is kept as
    // read.
    for (const auto &entry : table)
        if (fileStatus == QString::fromUtf8(entry.file))
            return QString::fromUtf8(entry.stored);
    return fileStatus;
}

RowMapper::RowMapper(Marketplace marketplace, const QString &shop, const QDate &today,
                     const QString &fileName)
    : m_marketplace(marketplace), m_shop(shop), m_today(today), m_fileName(fileName)
{
}

RowMapper::Outcome RowMapper::map(int r, const QStringList &cells, ImportRow &row)
{
    // Taobao rows keep no state between calls. A row is skipped when cell 1 is blank.
    if (m_marketplace == Marketplace::Taobao) {
        if (cellOf(cells, 1).trimmed().isEmpty())
            return Outcome::Skipped;
        row = taobaoRow(cells, r, m_shop, m_today);
        return Outcome::Staged;
    }
    if (rowIsEmpty(cells))
        return Outcome::Skipped;
    // The deal number is the trimmed cell 1 without its first and last GBK bytes. A row whose cell
    // 1 gives an empty number is treated as an item row.
    const QByteArray first = Gbk::encode(cellOf(cells, 1).trimmed());
    const QString number = Gbk::decode(Gbk::copy(first, 2, int(first.size()) - 2));
    if (!number.isEmpty()) {
        // Only the first deal row of a file is checked; the deals after it are mapped without the
        // check.
        if (!m_dealChecked) {
            checkPaiPaiDeal(cells, r, number, m_fileName);
            m_dealChecked = true;
        }
        m_deal = paipaiDealRow(cells, r, number, m_shop, m_today);
        // Each deal restarts item numbering, so its first item row gets "_2". The previous amount
        // starts at the deal's total.
        m_itemNumber = 1;
        m_previousAmount = m_deal->hjje;
        row = *m_deal;
        return Outcome::Staged;
    }
    // An item row before any deal row is refused and logged, and mapping goes on.
    if (!m_deal) {
        // Without its deal the item has no buyer, address or number: logged, not stored.
        row = ImportRow();
        row.sheetRow = r;
        row.error = true;
        row.logName = cellOf(cells, 5);
        row.extraReason = QStringLiteral("第%1行商品前面没有交易行：没有导入").arg(r);
        return Outcome::Refused;
    }
    row = *m_deal;
    row.sheetRow = r;
    row.itemRow = true;
    // The deal's flags are cleared and nothing in this branch sets them again, so an item row is
    // staged without a log line.
    row.error = row.feeDefaulted = row.priceDefaulted = row.dateDefaulted = false;
    // For a deal numbered "X1", the item rows become "X1_2", "X1_3", and so on.
    row.ddh = m_deal->ddh + QStringLiteral("_") + QString::number(++m_itemNumber);
    row.kdfy = 0;
    // When cell 9 cannot be read, the row repeats the amount of the row before it, whether that
    // was the deal or an earlier item.
    row.hjje = readMoney(cellOf(cells, 9)).value_or(m_previousAmount);
    m_previousAmount = row.hjje;
    // Unlike the deal's product name, this one is not cut to 200 GBK bytes.
    row.cpmc = cellOf(cells, 5);
    row.gmsl = readNumber(cellOf(cells, 8)).value_or(0);
    row.xsdj = readNumber(cellOf(cells, 7)).value_or(0);
    row.logName = cellOf(cells, 5);
    row.logNumber = row.ddh;
    return Outcome::Staged;
}

ImportReading read(const Spreadsheet &sheet, Marketplace marketplace, const QString &shop,
                   const QDate &today, const QString &fileName)
{
    ImportReading reading;
    if (sheet.rowCount() < 1)
        return reading;
    // An ImportFormatError from the header check, or from the first PaiPai deal inside map(),
    // leaves this function before any row is returned.
    checkHeader(sheet.rows.first(), marketplace, fileName);
    RowMapper mapper(marketplace, shop, today, fileName);
    // `r` is the 1-based sheet row, so the cells of row r are rows.at(r - 1), and row 1 is the
    // header.
    for (int r = 2; r <= sheet.rowCount(); ++r) {
        ImportRow row;
        switch (mapper.map(r, sheet.rows.at(r - 1), row)) {
        case RowMapper::Outcome::Staged:
            reading.rows << row;
            break;
        case RowMapper::Outcome::Refused:
            reading.refused << row;
            break;
        case RowMapper::Outcome::Skipped:
            break;
        }
    }
    return reading;
}

} // namespace ImportMapping
