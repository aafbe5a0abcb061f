/*
 * Prepares report templates over test datasets and checks the drawn items. It covers master and
 * detail grouping, sums and counts, page flow with page headers and footers, bands and rows taller
 * than a page, line breaking and wrapping, value formatting, and the reading of bracketed
 * expressions. The helpers in the anonymous namespace load a fixture template, run the preparer
 * and read the prepared items back by name. Tests change their copy of the template in memory
 * before preparing, so each one starts from the fixture as stored. notesOf depends on drawing
 * order: a note's "number" item must come before the rest of its items.
 */
#include <QtTest>

#include "report.h"
#include "reportdata.h"
#include "reportexpression.h"
#include "reportpreparer.h"
#include "reporttext.h"

namespace {

// What a prepared note shows, read back from the drawn items in drawing order.
struct Note {
    // Index of the page holding the note's "number" item; it stays -1 only on a Note that was
    // never filled.
    int page = -1;
    QString number;
    QString date;
    // One entry per detail line in drawing order, taken from every page the note runs over.
    QStringList products;
    QStringList lineNumbers;
    QString quantitySum;
    QString amountSum;
    QString lineCount;
    // Each page on which a "product", "number" or "amountSum" item of this note was drawn. A size
    // above 1 means the note was split over pages.
    QSet<int> pages;
};

// Walks the pages in order and starts a new Note at each "number" item. Items drawn before the
// first number, such as a page header, are skipped. Every later item belongs to the last note
// until the next number, so a note continued on a later page keeps collecting there. Example: a
// number and two products on page 0 and the amountSum on page 1 give page 0, two products and
// pages {0, 1}.
QList<Note> notesOf(const PreparedReport &report)
{
    QList<Note> notes;
    for (int p = 0; p < report.pageCount(); ++p) {
        for (const PreparedItem &item : report.pages.at(p).items) {
            // The number is handled before the isEmpty check, so the item that opens a note is
            // also counted on that note's pages below.
            if (item.name == QLatin1String("number")) {
                notes << Note();
                notes.last().page = p;
                notes.last().number = item.text;
            }
            if (notes.isEmpty())
                continue;
            Note &note = notes.last();
            // Page headings and footers that fall between notes are given to the last note, but
            // they are not counted here. Only the note's own items decide which pages it covers.
            if (item.name == QLatin1String("product") || item.name == QLatin1String("number") ||
                item.name == QLatin1String("amountSum"))
                note.pages.insert(p);
            if (item.name == QLatin1String("date"))
                note.date = item.text;
            else if (item.name == QLatin1String("product"))
                note.products << item.text;
            else if (item.name == QLatin1String("no"))
                note.lineNumbers << item.text;
            else if (item.name == QLatin1String("quantitySum"))
                note.quantitySum = item.text;
            else if (item.name == QLatin1String("amountSum"))
                note.amountSum = item.text;
            else if (item.name == QLatin1String("lineCount"))
                note.lineCount = item.text;
        }
    }
    return notes;
}

// Collects the text of every item with this name, page by page, in drawing order.
QStringList textsNamed(const PreparedReport &report, const QString &name)
{
    QStringList texts;
    for (const PreparedPage &page : report.pages) {
        for (const PreparedItem *item : page.itemsNamed(name))
            texts << item->text;
    }
    return texts;
}

// Stops the whole run if the fixture does not load, so no test goes on with an empty template. The
// template is returned by value, and the caller may change it freely.
ReportTemplate loadFixture(const QString &name)
{
    Report report;
    if (!report.load(ReportData::fixture(name)))
        qFatal("%s", qPrintable(report.lastError().text()));
    return report.reportTemplate();
}

// A failed preparation only logs the error. The test's own checks on the result then show what
// went wrong.
PreparedReport prepared(const ReportTemplate &layout, ReportDataRegistry *registry)
{
    PreparedReport result;
    QString error;
    if (!ReportPreparer::prepare(layout, registry, &result, &error))
        qWarning("%s", qPrintable(error));
    return result;
}

} // namespace

// Laying templates out over datasets: master and detail, sums, page flow, texts.
class TestReportLayout : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void linesStandUnderTheirNote_data();
    void linesStandUnderTheirNote();
    void missingNamesAreReported_data();
    void missingNamesAreReported();
    void closedDataSetsAreOpenedAndLeftOpen();
    void breaksOnCrLfAndCrlf_data();
    void breaksOnCrLfAndCrlf();
    void waybillPagesShowTheirRows();
    void wrappingKeepsEveryCharacter();
    void offsetMovesEveryItem();
    void notesFlowOverPages_data();
    void notesFlowOverPages();
    void stretchedBandPushesTheNextRecordDown();
    void bandTallerThanAPageGoesOnOverPages();
    void rowTallerThanAPageGoesOnWithItsCells();
    void valuesAreFormatted_data();
    void valuesAreFormatted();
    void expressionsAreRead_data();
    void expressionsAreRead();
};

// Two ways of tying the detail lines to their note: by the template's master fields, or by a
// dataset link to the master.
void TestReportLayout::linesStandUnderTheirNote_data()
{
    QTest::addColumn<bool>("dataSetFollowsMaster");
    QTest::newRow("linked by the template") << false;
    QTest::newRow("dataset follows its master") << true;
}

void TestReportLayout::linesStandUnderTheirNote()
{
    QFETCH(bool, dataSetFollowsMaster);
    ReportData data;
    data.addNoteFixture();
    ReportTemplate layout = loadFixture(QStringLiteral("notes.rmf"));
    if (dataSetFollowsMaster) {
        // Clearing masterFields leaves the dataset link as the only thing that selects each note's
        // lines. The master is opened and moved to row 1 first, so the test can check below that
        // preparing puts it back.
        layout.band(ReportBand::Type::DetailData)->masterFields.clear();
        data.headers.open();
        data.linkLinesToHeaders();
        data.headers.setCurrentRow(1);
    }

    const PreparedReport report = prepared(layout, data.registry());
    const QList<Note> notes = notesOf(report);
    // Three header rows give three notes. Each note shows only its own lines, numbered from 1,
    // with its own quantity and amount sums.
    QCOMPARE(notes.size(), 3);
    QCOMPARE(notes.at(0).number, QStringLiteral("260301-1"));
    QCOMPARE(notes.at(0).date, QStringLiteral("2026-03-01"));
    QCOMPARE(notes.at(0).products, QStringList({"A", "B"}));
    QCOMPARE(notes.at(0).lineNumbers, QStringList({"1", "2"}));
    QCOMPARE(notes.at(0).quantitySum, QStringLiteral("3"));
    QCOMPARE(notes.at(0).amountSum, QStringLiteral("25.50"));
    // The line count is worked into a text around the number of lines, here 2 for the first note.
    QCOMPARE(notes.at(0).lineCount, QStringLiteral("共2种商品"));

    QCOMPARE(notes.at(1).number, QStringLiteral("260301-2"));
    QCOMPARE(notes.at(1).products, QStringList({"C", "D", "E"}));
    QCOMPARE(notes.at(1).lineNumbers, QStringList({"1", "2", "3"}));
    // Quantity sums keep their fraction: 6.5, not 7.
    QCOMPARE(notes.at(1).quantitySum, QStringLiteral("6.5"));
    QCOMPARE(notes.at(1).amountSum, QStringLiteral("23.00"));

    // Same buyer as the first note, another day: only that day's lines.
    QCOMPARE(notes.at(2).number, QStringLiteral("260302-3"));
    QCOMPARE(notes.at(2).date, QStringLiteral("2026-03-02"));
    QCOMPARE(notes.at(2).products, QStringList({"F", "G"}));
    QCOMPARE(notes.at(2).quantitySum, QStringLiteral("4"));
    QCOMPARE(notes.at(2).amountSum, QStringLiteral("103.00"));

    // The grand total adds up every note's amount: 25.50 + 23.00 + 103.00 = 151.50.
    QCOMPARE(textsNamed(report, QStringLiteral("grandTotal")),
             QStringList({QStringLiteral("总金额：151.50")}));
    // Preparing walks the master's rows but leaves its current row where the caller put it.
    if (dataSetFollowsMaster)
        QCOMPARE(data.headers.currentRow(), 1);
}

// Each row breaks one name in the waybill template. "reported" is the text that must show up in
// the error.
void TestReportLayout::missingNamesAreReported_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("reported");
    QTest::newRow("field item") << QStringLiteral("field") << QStringLiteral("qkdst_s.nosuch");
    QTest::newRow("text expression") << QStringLiteral("text") << QStringLiteral("qkdst_s.nope");
    QTest::newRow("band dataset") << QStringLiteral("band") << QStringLiteral("qxyz_s");
    QTest::newRow("sum of a missing column")
        << QStringLiteral("sum") << QStringLiteral("qkdst_s.hjje");
}

void TestReportLayout::missingNamesAreReported()
{
    QFETCH(QString, change);
    QFETCH(QString, reported);
    ReportData data;
    // A single waybill with empty texts is enough, because preparation must fail before any row is
    // drawn.
    data.addWaybill(QStringLiteral("张三"), {}, {}, {}, 1);
    ReportTemplate layout = loadFixture(QStringLiteral("waybill.rmf"));
    ReportBand *band = layout.band(ReportBand::Type::MasterData);
    if (change == QLatin1String("field")) {
        band->items[1].field = QStringLiteral("nosuch");
    } else if (change == QLatin1String("text")) {
        band->items[0].text = QStringLiteral("收件人 [qkdst_s.nope]");
    } else if (change == QLatin1String("band")) {
        band->dataSet = QStringLiteral("qxyz_s");
    } else {
        // The dataset exists, but the summed column does not, so the sum's dataset.field is what
        // gets reported.
        band->items[0].text = QStringLiteral("[SUM(qkdst_s.hjje)]");
    }
    // Missing names are found when preparing starts, before any page. After a failed start, step
    // also fails and the result has no pages.
    ReportPreparer preparer(layout, data.registry());
    QVERIFY(!preparer.start());
    QVERIFY2(preparer.errorText().contains(reported), qPrintable(preparer.errorText()));
    QVERIFY(!preparer.step());
    QCOMPARE(preparer.result().pageCount(), 0);
}

// The preparer opens datasets that were closed and leaves them open, with all three header rows
// still readable afterwards.
void TestReportLayout::closedDataSetsAreOpenedAndLeftOpen()
{
    ReportData data;
    data.addNoteFixture();
    QVERIFY(!data.headers.isOpen());
    QVERIFY(!data.lines.isOpen());
    const PreparedReport report =
        prepared(loadFixture(QStringLiteral("notes.rmf")), data.registry());
    QVERIFY(report.pageCount() > 0);
    // The print write-back walks the same rows afterwards.
    QVERIFY(data.headers.isOpen());
    QVERIFY(data.lines.isOpen());
    QCOMPARE(data.headers.rowCount(), 3);
}

// CR, LF and CRLF each count as one break. LF followed by CR is two breaks, and a trailing break
// leaves an empty last line.
void TestReportLayout::breaksOnCrLfAndCrlf_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("LF") << QStringLiteral("一\n二") << QStringList({"一", "二"});
    QTest::newRow("CRLF") << QStringLiteral("一\r\n二") << QStringList({"一", "二"});
    QTest::newRow("lone CR") << QStringLiteral("一\r二") << QStringList({"一", "二"});
    QTest::newRow("mixed") << QStringLiteral("a\r\nb\rc\nd") << QStringList({"a", "b", "c", "d"});
    QTest::newRow("CR then LF is one break")
        << QStringLiteral("a\r\n\r\nb") << QStringList({"a", "", "b"});
    QTest::newRow("LF then CR is two") << QStringLiteral("a\n\rb") << QStringList({"a", "", "b"});
    QTest::newRow("trailing CR") << QStringLiteral("订单1->尺码:L\r")
                                 << QStringList({"订单1->尺码:L", ""});
    QTest::newRow("none") << QStringLiteral("abc") << QStringList({"abc"});
}

void TestReportLayout::breaksOnCrLfAndCrlf()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    // Without wrapping (width 0) and with wrapping at a width wider than any line, the lines must
    // match.
    QCOMPARE(ReportText::layoutLines(text, ReportFont(), 0, false), lines);
    // Wide enough that wrapping adds nothing.
    QCOMPARE(ReportText::layoutLines(text, ReportFont(), 500, true), lines);
}

// Two waybill rows give two pages, each the fixture's own page size in millimetres.
void TestReportLayout::waybillPagesShowTheirRows()
{
    ReportData data;
    data.addWaybill(QStringLiteral("张三"), QStringLiteral("上海市浦东新区"),
                    QStringLiteral("n:外套数量:2订单号:101\r\nn:帽子数量:1.5订单号:102\r\n"),
                    QStringLiteral("订单101->货号:x1颜色:红\r订单102->尺码:L\r"), 3.5);
    data.addWaybill(QStringLiteral("李四"), QStringLiteral("北京市"), QStringLiteral("n:鞋数量:1"),
                    QString(), 1);
    const PreparedReport report =
        prepared(loadFixture(QStringLiteral("waybill.rmf")), data.registry());
    QCOMPARE(report.pageCount(), 2);
    for (const PreparedPage &page : report.pages)
        QCOMPARE(page.sizeMm, QSizeF(230, 127));
    const PreparedPage &first = report.pages.at(0);
    QCOMPARE(first.item(QStringLiteral("receiver"))->text, QStringLiteral("张三"));
    // The goods text ends with CRLF, so its last line is empty. The attributes text ends with a
    // lone CR and does the same.
    QCOMPARE(first.item(QStringLiteral("goods"))->lines,
             QStringList({"n:外套数量:2订单号:101", "n:帽子数量:1.5订单号:102", ""}));
    QCOMPARE(first.item(QStringLiteral("attributes"))->lines,
             QStringList({"订单101->货号:x1颜色:红", "订单102->尺码:L", ""}));
    // The quantity keeps its fraction for 3.5 and has no decimals for 1.
    QCOMPARE(first.item(QStringLiteral("quantity"))->text, QStringLiteral("共 3.5 件"));
    QCOMPARE(first.item(QStringLiteral("date"))->text, QStringLiteral("2026-12-15"));
    QCOMPARE(first.item(QStringLiteral("receiver"))->rectMm, QRectF(22, 30, 50, 6));
    const PreparedPage &second = report.pages.at(1);
    QCOMPARE(second.item(QStringLiteral("receiver"))->text, QStringLiteral("李四"));
    QCOMPARE(second.item(QStringLiteral("quantity"))->text, QStringLiteral("共 1 件"));
    // Each waybill on its own page, at the same place.
    QCOMPARE(second.item(QStringLiteral("receiver"))->rectMm, QRectF(22, 30, 50, 6));
}

// Mixed Chinese and Latin text wrapped at 30 mm must produce more than two lines. Each line must
// measure within the width, allowing 0.01 mm for rounding.
void TestReportLayout::wrappingKeepsEveryCharacter()
{
    const QString text =
        QStringLiteral("浙江省杭州市西湖区文三路一百二十八号电子大厦十二层1205室 Zhang");
    ReportFont font;
    font.sizePt = 10;
    const double width = 30;
    const QStringList lines = ReportText::layoutLines(text, font, width, true);
    QVERIFY(lines.size() > 2);
    for (const QString &line : lines)
        QVERIFY2(ReportText::textWidthMm(line, font) <= width + 0.01, qPrintable(line));
    // Joining the lines must give the text back. Spaces are left out of the comparison, since a
    // space may be dropped where a line breaks.
    QCOMPARE(lines.join(QString()).remove(QLatin1Char(' ')),
             QString(text).remove(QLatin1Char(' ')));
}

// A page offset must shift every drawn item by exactly that much while the page size stays the
// same.
void TestReportLayout::offsetMovesEveryItem()
{
    ReportData data;
    data.addWaybill(QStringLiteral("张三"), QStringLiteral("上海"), QStringLiteral("n:A"),
                    QStringLiteral("x"), 1);
    ReportTemplate layout = loadFixture(QStringLiteral("waybill.rmf"));
    // The plain result is prepared before the offset is set; the layout is then changed and
    // prepared again from the same data.
    const PreparedReport plain = prepared(layout, data.registry());
    layout.page.offsetMm = QPointF(3.5, -2);
    const PreparedReport moved = prepared(layout, data.registry());
    QCOMPARE(moved.pageCount(), 1);
    const QList<PreparedItem> &before = plain.pages.at(0).items;
    const QList<PreparedItem> &after = moved.pages.at(0).items;
    QCOMPARE(after.size(), before.size());
    // The fixture waybill draws nine items, so an empty page cannot pass the comparison above by
    // accident.
    QCOMPARE(after.size(), 9);
    for (int i = 0; i < before.size(); ++i)
        QCOMPARE(after.at(i).rectMm, before.at(i).rectMm.translated(3.5, -2));
    QCOMPARE(moved.pages.at(0).sizeMm, plain.pages.at(0).sizeMm);
}

// Notes take 40, 47 and 40 mm out of 70 mm per page. When flowing, the second note starts at 40
// mm, fits 30 mm and runs on to page 1. Page quantities then split the note sums 3, 6.5 and 4:
// page 0 shows 3 + 1 = 4, page 1 shows 5.5 + 4 = 9.5 and page 2 shows 0, still 13.5 in all. Kept
// together, 40 + 47 exceeds 70, so each note takes its own page, as with a page per note.
void TestReportLayout::notesFlowOverPages_data()
{
    QTest::addColumn<bool>("keepTogether");
    QTest::addColumn<bool>("newPageAfter");
    QTest::addColumn<QList<int>>("notePages");
    QTest::addColumn<QStringList>("pageQuantities");
    // Page of 110 mm: 70 mm for notes between header and footer. Notes take 40, 47 and 40 mm.
    QTest::newRow("flowing, split where full")
        << false << false << QList<int>{0, 0, 1} << QStringList({"4", "9.5", "0"});
    QTest::newRow("flowing, notes kept together")
        << true << false << QList<int>{0, 1, 2} << QStringList({"3", "6.5", "4"});
    QTest::newRow("a page per note")
        << false << true << QList<int>{0, 1, 2} << QStringList({"3", "6.5", "4"});
}

void TestReportLayout::notesFlowOverPages()
{
    QFETCH(bool, keepTogether);
    QFETCH(bool, newPageAfter);
    QFETCH(QList<int>, notePages);
    QFETCH(QStringList, pageQuantities);
    ReportData data;
    data.addNoteFixture();
    ReportTemplate layout = loadFixture(QStringLiteral("notes.rmf"));
    layout.page.paper = QStringLiteral("Custom");
    layout.page.heightMm = 110;
    layout.band(ReportBand::Type::MasterData)->keepTogether = keepTogether;
    layout.band(ReportBand::Type::MasterData)->newPageAfter = newPageAfter;

    const PreparedReport report = prepared(layout, data.registry());
    const QList<Note> notes = notesOf(report);
    QCOMPARE(notes.size(), 3);
    QList<int> pages;
    for (const Note &note : notes)
        pages << note.page;
    QCOMPARE(pages, notePages);
    // When notes are kept together, or each gets a new page, no note is split.
    for (const Note &note : notes) {
        if (keepTogether || newPageAfter)
            QCOMPARE(note.pages.size(), 1);
    }
    if (!keepTogether && !newPageAfter) {
        // The second note runs on to the next page, under its column headings again.
        QCOMPARE(notes.at(1).pages.size(), 2);
        // Page 1 shows the column headings twice: once above the continued second note and once
        // above the third note.
        QCOMPARE(report.pages.at(1).itemsNamed(QStringLiteral("columnProduct")).size(), 2);
    }
    const int count = report.pageCount();
    QCOMPARE(count, 3);
    QStringList numbers;
    for (int p = 0; p < count; ++p)
        numbers << report.pages.at(p).item(QStringLiteral("pageNumber"))->text;
    // Every page shows the total of three, so page numbering needs the final page count.
    QCOMPARE(numbers, QStringList({"第1页 共3页", "第2页 共3页", "第3页 共3页"}));
    QStringList quantities = textsNamed(report, QStringLiteral("pageQuantity"));
    for (QString &text : quantities)
        text.remove(QStringLiteral("本页数量："));
    QCOMPARE(quantities, pageQuantities);
    // Nothing is drawn over the page footer.
    for (const PreparedPage &page : report.pages) {
        // The footer's top, less a 1 mm gap, is the lowest any other item may reach, with a small
        // allowance for rounding.
        const double footerTop = page.item(QStringLiteral("pageQuantity"))->rectMm.top() - 1;
        for (const PreparedItem &item : page.items) {
            if (item.name != QLatin1String("pageQuantity"))
                QVERIFY2(item.rectMm.bottom() <= footerTop + 0.001, qPrintable(item.name));
        }
    }
}

// A stretching band of 8 mm holds a fixed name and an address that stretches. The first record's
// four-line address grows, and the second record must move down by as much as the address grew.
void TestReportLayout::stretchedBandPushesTheNextRecordDown()
{
    ReportData data;
    data.addWaybill(QStringLiteral("甲"), QStringLiteral("第一行\r\n第二行\r\n第三行\r\n第四行"),
                    {}, {}, 1);
    data.addWaybill(QStringLiteral("乙"), QStringLiteral("一行"), {}, {}, 1);
    ReportTemplate layout;
    layout.page.marginsMm = QMarginsF(10, 10, 10, 10);
    ReportBand band;
    band.type = ReportBand::Type::MasterData;
    band.dataSet = QStringLiteral("qkdst_s");
    band.heightMm = 8;
    band.stretch = true;
    ReportItem name;
    name.kind = ReportItem::Kind::Field;
    name.name = QStringLiteral("name");
    name.dataSet = QStringLiteral("qkdst_s");
    name.field = QStringLiteral("sfrxm");
    name.rectMm = QRectF(0, 0, 20, 6);
    ReportItem address = name;
    address.name = QStringLiteral("address");
    address.field = QStringLiteral("sfrdz");
    address.rectMm = QRectF(20, 1, 60, 6);
    address.stretch = true;
    band.items << name << address;
    layout.bands << band;

    // For example, if four lines needed 20 mm, the second name would start 8 + 20 - 6 = 22 mm
    // below the first instead of 8 mm.
    const PreparedReport report = prepared(layout, data.registry());
    QCOMPARE(report.pageCount(), 1);
    const QList<const PreparedItem *> names = report.pages.at(0).itemsNamed(QStringLiteral("name"));
    const QList<const PreparedItem *> addresses =
        report.pages.at(0).itemsNamed(QStringLiteral("address"));
    QCOMPARE(names.size(), 2);
    // The expected height comes from the text module's own measure, so the test does not depend on
    // font metrics.
    const double fourLines = ReportText::grownHeightMm(4, address.font, address.font, 6);
    QCOMPARE(addresses.at(0)->lines.size(), 4);
    QCOMPARE(addresses.at(0)->rectMm.height(), fourLines);
    // The second record starts as much lower as the address grew, not 8 mm after the first.
    QCOMPARE(names.at(1)->rectMm.top(), names.at(0)->rectMm.top() + 8 + fourLines - 6);
    // The second address has a single line and keeps its designed 6 mm.
    QCOMPARE(addresses.at(1)->rectMm.height(), 6.0);
}

void TestReportLayout::bandTallerThanAPageGoesOnOverPages()
{
    // A remark of 40 lines in a band on pages of 60 mm, 50 mm inside the margins, with a text
    // and a rule below it.
    QString remark;
    // Builds 40 numbered lines joined by CRLF. The chop removes the final CRLF, so no empty line
    // follows the last one.
    for (int i = 1; i <= 40; ++i)
        remark += QStringLiteral("第%1行\r\n").arg(i, 2, 10, QLatin1Char('0'));
    remark.chop(2);
    ReportData data;
    data.addWaybill(QStringLiteral("甲"), remark, {}, {}, 1);
    data.addWaybill(QStringLiteral("乙"), QStringLiteral("短"), {}, {}, 1);
    ReportTemplate layout;
    layout.page.paper = QStringLiteral("Custom");
    layout.page.widthMm = 100;
    layout.page.heightMm = 60;
    layout.page.marginsMm = QMarginsF(5, 5, 5, 5);
    ReportBand band;
    band.type = ReportBand::Type::MasterData;
    band.dataSet = QStringLiteral("qkdst_s");
    band.heightMm = 20;
    band.stretch = true;
    ReportItem name;
    name.kind = ReportItem::Kind::Field;
    name.name = QStringLiteral("name");
    name.dataSet = QStringLiteral("qkdst_s");
    name.field = QStringLiteral("sfrxm");
    name.rectMm = QRectF(0, 0, 90, 6);
    ReportItem text = name;
    text.name = QStringLiteral("remark");
    text.field = QStringLiteral("sfrdz");
    text.rectMm = QRectF(0, 7, 60, 5);
    text.stretch = true;
    ReportItem below = name;
    below.kind = ReportItem::Kind::Text;
    below.name = QStringLiteral("below");
    below.text = QStringLiteral("备注之下");
    below.rectMm = QRectF(0, 13, 90, 5);
    ReportItem rule;
    rule.kind = ReportItem::Kind::Line;
    rule.name = QStringLiteral("rule");
    rule.rectMm = QRectF(0, 19, 90, 0);
    band.items << name << text << below << rule;
    layout.bands << band;

    const PreparedReport report = prepared(layout, data.registry());
    // Checks that the setup really exceeds the 50 mm between the margins; otherwise the test would
    // prove nothing.
    QVERIFY(40 * ReportText::lineHeightMm(text.font) > 50); // taller than a page
    QVERIFY(report.pageCount() >= 3);
    QStringList lines;
    int lastRemarkPage = -1;
    int belowPage = -1;
    for (int p = 0; p < report.pageCount(); ++p) {
        const PreparedPage &page = report.pages.at(p);
        // Tracks the bottom of the last remark piece on this page, starting at the top margin. The
        // next piece must not start above it.
        double lowest = 5;
        for (const PreparedItem &item : page.items) {
            // Nothing outside the margins, and the parts of the remark one under the other.
            QVERIFY2(item.rectMm.top() >= 5 - 1e-6 && item.rectMm.bottom() <= 55 + 1e-6,
                     qPrintable(QStringLiteral("%1 on page %2").arg(item.name).arg(p + 1)));
            // The second waybill's short remark is left out, so only the pieces of the long remark
            // are collected.
            if (item.name == QLatin1String("remark") && item.text != QStringLiteral("短")) {
                QVERIFY(!item.lines.isEmpty());
                QVERIFY(item.rectMm.top() >= lowest - 1e-6);
                // Each piece must be tall enough for the lines it carries.
                QVERIFY(ReportText::neededHeightMm(int(item.lines.size()), item.font) <=
                        item.rectMm.height() + 1e-6);
                lowest = item.rectMm.bottom();
                lines << item.lines;
                lastRemarkPage = p;
            }
            if (item.name == QLatin1String("below") && belowPage < 0) {
                belowPage = p;
                // Under the last part of the remark, as far below it as designed.
                QCOMPARE(item.rectMm.top(), lowest + 1);
            }
        }
    }
    // Every line once, in order; what stood under the remark follows its last part.
    QCOMPARE(lines, ReportText::normalizeBreaks(remark).split(QLatin1Char('\n')));
    QCOMPARE(belowPage, lastRemarkPage);
    QCOMPARE(textsNamed(report, QStringLiteral("name")), QStringList({"甲", "乙"}));
    // The rule has no text but is still drawn once per record, so there are two items.
    QCOMPARE(textsNamed(report, QStringLiteral("rule")).size(), 2);
}

// A row of two bordered, stretching, vertically centred cells must continue on every page as a
// pair of equal height. The remark is 40 LF-separated lines, and the name is one line.
void TestReportLayout::rowTallerThanAPageGoesOnWithItsCells()
{
    // A row of two bordered cells whose text is centred: a remark of 40 lines beside a name of
    // one. Pages of 50 mm inside the margins.
    QString remark;
    for (int i = 1; i <= 40; ++i)
        remark += QStringLiteral("第%1行\n").arg(i, 2, 10, QLatin1Char('0'));
    remark.chop(1);
    ReportData data;
    data.addWaybill(QStringLiteral("甲"), remark, {}, {}, 1);
    ReportTemplate layout;
    layout.page.paper = QStringLiteral("Custom");
    layout.page.widthMm = 100;
    layout.page.heightMm = 60;
    layout.page.marginsMm = QMarginsF(5, 5, 5, 5);
    ReportBand band;
    band.type = ReportBand::Type::MasterData;
    band.dataSet = QStringLiteral("qkdst_s");
    band.heightMm = 6;
    band.stretch = true;
    ReportItem name;
    name.kind = ReportItem::Kind::Field;
    name.name = QStringLiteral("name");
    name.dataSet = QStringLiteral("qkdst_s");
    name.field = QStringLiteral("sfrxm");
    name.rectMm = QRectF(0, 0, 30, 6);
    name.alignment = Qt::AlignLeft | Qt::AlignVCenter;
    name.borders = ReportItem::AllBorders;
    name.stretch = true;
    // The remark copies the name item, so it also has all borders, centred alignment and stretch;
    // only its name, field and rectangle change.
    ReportItem text = name;
    text.name = QStringLiteral("remark");
    text.field = QStringLiteral("sfrdz");
    text.rectMm = QRectF(30, 0, 60, 6);
    band.items << name << text;
    layout.bands << band;

    const PreparedReport report = prepared(layout, data.registry());
    QVERIFY(report.pageCount() >= 3);
    QStringList lines;
    QStringList names;
    for (int p = 0; p < report.pageCount(); ++p) {
        const PreparedPage &page = report.pages.at(p);
        const PreparedItem *left = page.item(QStringLiteral("name"));
        const PreparedItem *right = page.item(QStringLiteral("remark"));
        // Both cells go on, side by side and as tall, on every page, inside the margins.
        QVERIFY(left && right);
        QCOMPARE(left->rectMm.top(), right->rectMm.top());
        QCOMPARE(left->rectMm.bottom(), right->rectMm.bottom());
        QVERIFY(left->rectMm.top() >= 5 - 1e-6 && left->rectMm.bottom() <= 55 + 1e-6);
        QCOMPARE(left->borders, int(ReportItem::AllBorders));
        QVERIFY(ReportText::neededHeightMm(int(right->lines.size()), right->font) <=
                right->rectMm.height() + 1e-6);
        lines << right->lines;
        // Across all pages the name appears only once. Its pieces on later pages are empty
        // bordered boxes.
        names << left->lines;
    }
    QCOMPARE(lines, remark.split(QLatin1Char('\n')));
    QCOMPARE(names, QStringList({"甲"}));
    // The one-line cell prints in the row's first piece, not in the middle of the whole row.
    QCOMPARE(report.pages.first().item(QStringLiteral("name"))->lines, QStringList({"甲"}));
}

void TestReportLayout::valuesAreFormatted_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("text");
    const int date = int(FieldKind::Date), text = int(FieldKind::Text),
              dbl = int(FieldKind::Double), money = int(FieldKind::Currency),
              integer = int(FieldKind::Integer);
    const QDateTime day(QDate(2026, 3, 1), QTime(0, 0));
    QTest::newRow("whole day") << QVariant(day) << date << QString() << "2026-03-01";
    QTest::newRow("day and time") << QVariant(QDateTime(QDate(2026, 3, 1), QTime(9, 5, 7))) << date
                                  << QString() << "2026-03-01 9:05:07";
    QTest::newRow("date pattern") << QVariant(day) << date << "yyyy年M月d日"
                                  << "2026年3月1日";
    // A date stored as text is read and formatted with the date pattern.
    QTest::newRow("stored date text") << QVariant("2026-03-01 00:00:00") << text << "yyyy-MM-dd"
                                      << "2026-03-01";
    QTest::newRow("quantity whole") << QVariant(2.0) << dbl << "qty"
                                    << "2";
    QTest::newRow("quantity part") << QVariant(1.50) << dbl << "qty"
                                   << "1.5";
    // In double arithmetic 0.1 + 0.2 is not exactly 0.3. With no format, the value must still show
    // as 0.3.
    QTest::newRow("quantity sum noise") << QVariant(0.1 + 0.2) << dbl << QString() << "0.3";
    // Text holding a number, even with a leading space, is read as a number under the "qty"
    // format.
    QTest::newRow("quantity from text") << QVariant(" 3.0") << text << "qty"
                                        << "3";
    QTest::newRow("money") << QVariant(12.5) << dbl << "0.00"
                           << "12.50";
    QTest::newRow("currency default") << QVariant(8.0) << money << QString() << "8.00";
    QTest::newRow("grouped") << QVariant(1234567.5) << dbl << "#,##0.00"
                             << "1,234,567.50";
    QTest::newRow("whole number") << QVariant(qint64(7)) << integer << QString() << "7";
    // The "0" format rounds 2.6 to 3 instead of cutting it to 2.
    QTest::newRow("no decimals") << QVariant(2.6) << dbl << "0"
                                 << "3";
    // A null value gives an empty text even under a number format.
    QTest::newRow("null") << QVariant() << dbl << "0.00"
                          << "";
    // Text that is not a number or a date is shown as it stands, whatever the format.
    QTest::newRow("text kept under a number format") << QVariant("abc") << text << "0.00"
                                                     << "abc";
    QTest::newRow("text kept under a date format") << QVariant("none") << text << "yyyy-MM-dd"
                                                   << "none";
    QTest::newRow("plain text") << QVariant("顺丰") << text << QString() << "顺丰";
}

void TestReportLayout::valuesAreFormatted()
{
    QFETCH(QVariant, value);
    QFETCH(int, kind);
    QFETCH(QString, format);
    QFETCH(QString, text);
    QCOMPARE(ReportExpression::formatValue(value, FieldKind(kind), format), text);
}

void TestReportLayout::expressionsAreRead_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("parts"); // kind:dataset.field|format or "text"
    QTest::newRow("field") << "[qkdst_s.sfrxm]" << QStringList({"field:qkdst_s.sfrxm|"});
    QTest::newRow("in text") << "收件人：[qkdst_s.sfrxm] 先生"
                             << QStringList({"'收件人：'", "field:qkdst_s.sfrxm|", "' 先生'"});
    QTest::newRow("format") << "[qkhdb_s.rq | yyyy-MM-dd]"
                            << QStringList({"field:qkhdb_s.rq|yyyy-MM-dd"});
    QTest::newRow("sum") << "[SUM(qdddb_s.hjje)|0.00]" << QStringList({"sum:qdddb_s.hjje|0.00"});
    // Spaces inside the parentheses are allowed. A count names only a dataset, so the field stays
    // empty.
    QTest::newRow("count") << "[count( qdddb_s )]" << QStringList({"count:qdddb_s.|"});
    QTest::newRow("pages") << "[Page]/[Pages]" << QStringList({"page:.|", "'/'", "pages:.|"});
    // Brackets without a dataset.field or a known function stay literal text, as do an unclosed
    // bracket and a sum without a column.
    QTest::newRow("plain brackets") << "[备注]" << QStringList({"'[备注]'"});
    QTest::newRow("unclosed") << "[qkdst_s.sfrxm" << QStringList({"'[qkdst_s.sfrxm'"});
    QTest::newRow("sum needs a column") << "[SUM(qdddb_s)]" << QStringList({"'[SUM(qdddb_s)]'"});
}

void TestReportLayout::expressionsAreRead()
{
    QFETCH(QString, text);
    QFETCH(QStringList, parts);
    QStringList read;
    // Writes each parsed part as a string. Literals are quoted; every other kind becomes a prefix
    // followed by dataSet.field|format.
    for (const ReportExpression &e : ReportExpression::parse(text)) {
        switch (e.kind) {
        case ReportExpression::Kind::Literal:
            read << QLatin1Char('\'') + e.text + QLatin1Char('\'');
            // Literals have no dataset, field or format, so they skip the suffix added after the
            // switch.
            continue;
        case ReportExpression::Kind::Field:
            read << QStringLiteral("field:");
            break;
        case ReportExpression::Kind::Sum:
            read << QStringLiteral("sum:");
            break;
        case ReportExpression::Kind::Count:
            read << QStringLiteral("count:");
            break;
        case ReportExpression::Kind::Page:
            read << QStringLiteral("page:");
            break;
        case ReportExpression::Kind::Pages:
            read << QStringLiteral("pages:");
            break;
        default:
            read << QStringLiteral("other:");
            break;
        }
        // The suffix is appended to the kind prefix just added, turning the pair into one entry.
        read.last() += e.dataSet + QLatin1Char('.') + e.field + QLatin1Char('|') + e.format;
    }
    QCOMPARE(read, parts);
}

QTEST_MAIN(TestReportLayout)
#include "test_reportlayout.moc"
