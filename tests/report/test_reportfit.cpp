/*
 * Tests how report text is made to fit its item, and that PDF output reads back as the text that
 * was drawn. Most cases call ReportText::fitLines directly with fonts and TextFit settings built
 * by the helpers below. Others build a ReportTemplate in memory, run ReportPreparer::prepare on
 * ReportData, and measure the items on the resulting PreparedPage. The template-file cases load
 * .rmf files from the directory in KESTROW_SOURCE_DIR. The PDF cases write through QPdfWriter or
 * ReportRenderer, then check PdfTextRepair, the PDF cross-reference table, and the text pdfText
 * extracts.
 */
#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "pdftext.h"
#include "pdftextrepair.h"
#include "report.h"
#include "reportdata.h"
#include "reportpreparer.h"
#include "reportrenderer.h"
#include "reporttext.h"

namespace {

// Sets only the family and the size; every other ReportFont field keeps its default.
ReportFont fontOf(double sizePt, const QString &family = QStringLiteral("宋体"))
{
    ReportFont font;
    font.family = family;
    font.sizePt = sizePt;
    return font;
}

// A floor of 0 leaves the engine's own floor, ReportText::LegibleMinimumPt, in force. An empty
// overflow text still produces a count line, worded in lines ("……另有 2 行"), as
// aParagraphIsShownWholeOrNotAtAll shows.
TextFit shrinking(double minSizePt = 0, const QString &overflow = {})
{
    TextFit fit;
    fit.shrink = true;
    fit.minSizePt = minSizePt;
    fit.overflowText = overflow;
    return fit;
}

// Goods lines as a waybill stores them, each ended by CRLF.
QString goodsText(int count)
{
    // Each entry carries its number and the same number padded to two digits; entry 3, for
    // example, reads "3:纯棉短袖T恤数量:2订单号:2612150003" followed by CRLF.
    QString text;
    for (int i = 1; i <= count; ++i)
        text += QStringLiteral("%1:纯棉短袖T恤数量:2订单号:26121500%2\r\n")
                    .arg(i)
                    .arg(i, 2, 10, QLatin1Char('0'));
    return text;
}

QStringList goodsLines(int count)
{
    // The text ends with a break, so the split leaves an empty trailing element, and mid(0, count)
    // drops it. The result is the entries exactly as fitLines should show them.
    return ReportText::normalizeBreaks(goodsText(count)).split(QLatin1Char('\n')).mid(0, count);
}

// Builds a prepared text item by hand so the renderer can be tested without going through the
// preparer.
PreparedItem textItem(const QString &text, const QRectF &rectMm, const ReportFont &font)
{
    PreparedItem item;
    item.kind = PreparedItem::Kind::Text;
    item.name = QStringLiteral("t");
    item.rectMm = rectMm;
    item.text = text;
    item.font = font;
    // The design size equals the drawn size, so the item stands as unshrunk.
    item.designSizePt = font.sizePt;
    // Laid out with word wrap off, so each break in the text gives one line and nothing is split
    // by width.
    item.lines = ReportText::layoutLines(text, font, 0, false);
    return item;
}

// Every object the cross-reference table names starts where the table says.
bool crossReferencesHold(const QByteArray &pdf, QString *why)
{
    // The last startxref keyword wins because it is the one a reader follows. Its 9 characters are
    // skipped, and the offset is the first line after them: "startxref\n12345\n%%EOF" gives 12345.
    const qsizetype start = pdf.lastIndexOf("startxref");
    const qsizetype xref = pdf.mid(start + 9, 24).trimmed().split('\n').first().toLongLong();
    if (!pdf.mid(xref).startsWith("xref")) {
        *why = QStringLiteral("startxref does not point at the table");
        return false;
    }
    const QList<QByteArray> lines = pdf.mid(xref, pdf.indexOf("trailer", xref) - xref).split('\n');
    const int first = lines.value(1).split(' ').value(0).toInt();
    const int count = lines.value(1).split(' ').value(1).toInt();
    // A table of fewer than two entries can hold no more than the free head entry for object 0.
    if (count < 2) {
        *why = QStringLiteral("no objects");
        return false;
    }
    for (int k = 0; k < count; ++k) {
        // Each entry is "offset generation n|f". simplified() strips the two-character line ending
        // each entry carries, so the split yields just those three fields.
        const QList<QByteArray> entry = lines.value(2 + k).simplified().split(' ');
        // Free entries have no object to find, so only in-use ones are checked.
        if (entry.value(2) != "n")
            continue;
        // Every object is expected at generation 0. With first 0 and k 5, the bytes at the entry's
        // offset must begin "5 0 obj".
        const QByteArray expected = QByteArray::number(first + k) + " 0 obj";
        if (!pdf.mid(entry.value(0).toLongLong()).startsWith(expected)) {
            *why = QStringLiteral("object %1 is not at its offset").arg(first + k);
            return false;
        }
    }
    return true;
}

} // namespace

// Texts that do not fit their item: values kept whole by shrinking, boxes that show whole
// lines and count the rest, rows whose cells share one height, and PDF text that reads back
// as drawn.
class TestReportFit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs each slot once per row that its _data partner adds, and QFETCH reads that row's
    // columns.
    void cellValuesStayWhole_data();
    void cellValuesStayWhole();
    void shrinkingStopsAtTheFloorThenWraps_data();
    void shrinkingStopsAtTheFloorThenWraps();
    void grownItemKeepsItsMarginsAndMovesWhatIsBelow();
    void boxShowsWholeLinesAndCountsTheRest_data();
    void boxShowsWholeLinesAndCountsTheRest();
    void aParagraphIsShownWholeOrNotAtAll();
    void entriesEndWhereTheItemSays_data();
    void entriesEndWhereTheItemSays();
    void withoutShrinkingNothingChanges();
    void rowCellsKeepToTheRowFoot();
    void noteColumnsHoldTheirValues_data();
    void noteColumnsHoldTheirValues();
    void fittingSurvivesTheTemplateFile();
    void sharedGlyphsReadAsChineseText_data();
    void sharedGlyphsReadAsChineseText();
    void repairedPdfStaysWhole();
    void pdfTextReadsBackAsDrawn_data();
    void pdfTextReadsBackAsDrawn();
};

// The shrinks column says whether fitting must go below the 8 pt design size to keep the value on
// one line in a 5.5 mm tall cell.
void TestReportFit::cellValuesStayWhole_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("widthMm");
    QTest::addColumn<bool>("shrinks");
    QTest::newRow("16 digits and _12 in a wide column")
        << QStringLiteral("1234567890123456_12") << 27.5 << false;
    QTest::newRow("21 digits and _12")
        << QStringLiteral("123456789012345678901_12") << 27.5 << true;
    QTest::newRow("bed size in a size column") << QStringLiteral("180x200cm") << 14.0 << false;
    QTest::newRow("bed size in a narrow column") << QStringLiteral("180x200cm") << 9.0 << true;
    QTest::newRow("mat size") << QStringLiteral("60x40cm") << 9.0 << true;
    QTest::newRow("size with a Chinese unit") << QStringLiteral("1.8m床") << 7.0 << true;
    QTest::newRow("long colour") << QStringLiteral("酒红色加绒") << 11.5 << true;
    // With one line per value, the wider value, 150x200cm, sets the size for both.
    QTest::newRow("two values, the wider decides")
        << QStringLiteral("XL\n150x200cm") << 10.0 << true;
}

void TestReportFit::cellValuesStayWhole()
{
    QFETCH(QString, text);
    QFETCH(double, widthMm);
    QFETCH(bool, shrinks);
    const ReportFont font = fontOf(8);
    // No floor and no overflow text are given, so only the engine's own limits apply.
    const ReportText::Fitted fitted =
        ReportText::fitLines(text, font, QSizeF(widthMm, 5.5), false, shrinking(), false);
    // Never split: one line per value, every character kept.
    QCOMPARE(fitted.lines, text.split(QLatin1Char('\n')));
    QCOMPARE(fitted.leftOut, 0);
    // Shrinking happens exactly in the rows marked for it, and never in the others.
    QCOMPARE(fitted.sizePt < font.sizePt, shrinks);
    ReportFont drawn = font;
    drawn.sizePt = fitted.sizePt;
    // One 0.2 pt step above the chosen size must no longer fit, which shows the shrink went no
    // further than needed.
    ReportFont larger = font;
    larger.sizePt = fitted.sizePt + 0.2;
    for (const QString &line : fitted.lines) {
        // The 0.01 mm tolerance absorbs rounding in the width measure.
        QVERIFY2(ReportText::textWidthMm(line, drawn) <= widthMm + 0.01, qPrintable(line));
    }
    if (shrinks) {
        // Shrunk no further than needed, and left to wrap the value would have been split.
        double widest = 0;
        for (const QString &line : fitted.lines)
            widest = std::max(widest, ReportText::textWidthMm(line, larger));
        QVERIFY(widest > widthMm);
        // At the design size and with wrapping on, the same text breaks into more lines, so
        // shrinking is what kept it whole.
        QVERIFY(ReportText::layoutLines(text, font, widthMm, true).size() > fitted.lines.size());
    }
}

void TestReportFit::shrinkingStopsAtTheFloorThenWraps_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("widthMm");
    QTest::addColumn<double>("heightMm");
    QTest::addColumn<double>("minSizePt");
    QTest::addColumn<bool>("grows");
    // belowFloor means the value was kept whole on one line at a size under the floor.
    QTest::addColumn<QString>("expected"); // whole, smaller, wrapped, belowFloor

    const QString colour = QStringLiteral("颜色分类：藏青色加绒加厚款（送同色袜子一双）");
    const QString size = QStringLiteral("适合身高175-185cm体重140-160斤");
    QTest::newRow("long colour in a row that grows")
        << colour << 11.5 << 5.0 << 7.0 << true << "wrapped";
    QTest::newRow("long size in a row that grows")
        << size << 14.0 << 5.0 << 7.0 << true << "wrapped";
    QTest::newRow("the engine's floor without one of the item's")
        << colour << 11.5 << 5.0 << 0.0 << true << "wrapped";
    QTest::newRow("short colour as designed")
        << QStringLiteral("藏青色") << 11.5 << 5.0 << 7.0 << true << "whole";
    QTest::newRow("a little too wide shrinks, stays on one line")
        << QStringLiteral("180x200cm") << 12.0 << 5.0 << 7.0 << true << "smaller";
    // A box that cannot grow keeps the value on one line even below the floor, though its 20 mm
    // would hold several lines.
    QTest::newRow("a fixed box keeps the size whole")
        << size << 14.0 << 20.0 << 7.0 << false << "belowFloor";
    QTest::newRow("a fixed one-line box keeps the value whole")
        << colour << 11.5 << 3.0 << 7.0 << false << "belowFloor";
}

void TestReportFit::shrinkingStopsAtTheFloorThenWraps()
{
    QFETCH(QString, text);
    QFETCH(double, widthMm);
    QFETCH(double, heightMm);
    QFETCH(double, minSizePt);
    QFETCH(bool, grows);
    QFETCH(QString, expected);
    const ReportFont font = fontOf(8);
    // The same rule fitLines is expected to follow: with minSizePt 7 the floor is 7; with 0 it is
    // LegibleMinimumPt.
    const double floorPt = minSizePt > 0 ? minSizePt : ReportText::LegibleMinimumPt;
    const ReportText::Fitted fitted = ReportText::fitLines(text, font, QSizeF(widthMm, heightMm),
                                                           false, shrinking(minSizePt), grows);
    // Nothing is left out, and every line fits the width at the size drawn.
    QCOMPARE(fitted.lines.join(QString()), text);
    QCOMPARE(fitted.leftOut, 0);
    ReportFont drawn = font;
    drawn.sizePt = fitted.sizePt;
    for (const QString &line : fitted.lines)
        QVERIFY2(ReportText::textWidthMm(line, drawn) <= widthMm + 0.01, qPrintable(line));
    if (expected == QLatin1String("whole")) {
        QCOMPARE(fitted.sizePt, font.sizePt);
        QCOMPARE(fitted.lines.size(), 1);
    } else if (expected == QLatin1String("smaller")) {
        QVERIFY(fitted.sizePt < font.sizePt);
        QVERIFY(fitted.sizePt >= floorPt);
        QCOMPARE(fitted.lines.size(), 1);
    } else if (expected == QLatin1String("wrapped")) {
        // A wrapped value is drawn at the floor exactly: shrinking went as far as allowed before
        // it wrapped.
        QCOMPARE(fitted.sizePt, floorPt);
        QVERIFY(fitted.lines.size() > 1);
        // Wrapped only because the value is wider than the cell at the floor.
        QVERIFY(ReportText::textWidthMm(text, drawn) > widthMm);
    } else {
        // The remaining case is belowFloor.
        QVERIFY(fitted.sizePt < floorPt);
        QCOMPARE(fitted.lines.size(), 1);
    }
}

void TestReportFit::grownItemKeepsItsMarginsAndMovesWhatIsBelow()
{
    ReportData data;
    // The first record's long address has to wrap in the 30 mm column; the second record's short
    // one fits on one line.
    data.addWaybill(QStringLiteral("张三"),
                    QStringLiteral("北京市朝阳区建国路八十八号现代城五号楼二十三层二三零一室"), {},
                    {}, 1);
    data.addWaybill(QStringLiteral("李四"), QStringLiteral("短地址"), {}, {}, 1);
    ReportTemplate layout;
    ReportBand band;
    band.type = ReportBand::Type::MasterData;
    band.dataSet = QStringLiteral("qkdst_s");
    band.heightMm = 14;
    band.stretch = true;
    ReportItem address;
    address.kind = ReportItem::Kind::Field;
    address.name = QStringLiteral("address");
    address.dataSet = QStringLiteral("qkdst_s");
    address.field = QStringLiteral("sfrdz");
    // Sits at the band's top-left, 6 mm tall inside a 14 mm band; name stands beside it to the
    // right.
    address.rectMm = QRectF(0, 0, 30, 6);
    address.font = fontOf(8);
    address.alignment = Qt::AlignLeft | Qt::AlignVCenter;
    address.stretch = true;
    ReportItem name = address;
    name.name = QStringLiteral("name");
    name.field = QStringLiteral("sfrxm");
    name.rectMm = QRectF(30, 0, 20, 6);
    ReportItem below = name;
    below.kind = ReportItem::Kind::Text;
    below.name = QStringLiteral("below");
    below.text = QStringLiteral("地址下方");
    below.stretch = false;
    // Spans 5 to 45 mm, so it stands partly under the address column.
    below.rectMm = QRectF(5, 8, 40, 4);
    ReportItem beside = below;
    beside.name = QStringLiteral("beside");
    beside.rectMm = QRectF(32, 8, 18, 4); // under the name only
    band.items << address << name << below << beside;
    layout.bands << band;

    PreparedReport report;
    QString error;
    QVERIFY2(ReportPreparer::prepare(layout, data.registry(), &report, &error), qPrintable(error));
    const PreparedPage &page = report.pages.at(0);
    const QList<const PreparedItem *> addresses = page.itemsNamed(QStringLiteral("address"));
    const QList<const PreparedItem *> names = page.itemsNamed(QStringLiteral("name"));
    const PreparedItem *grown = addresses.at(0);
    QVERIFY(grown->lines.size() > 1);
    // The lines keep the margin a one-line cell of the same design has above and below.
    const double line = ReportText::lineHeightMm(address.font);
    const double margin = (6 - line) / 2;
    QCOMPARE(grown->rectMm.height(), grown->lines.size() * line + 2 * margin);
    const double growth = grown->rectMm.height() - 6;
    // The name fits on one line and keeps its designed height, even though its neighbour grew.
    QCOMPARE(names.at(0)->rectMm.height(), 6.0);
    // What stands under the grown item moves down by its growth; what does not, stays.
    const PreparedItem *under = page.itemsNamed(QStringLiteral("below")).at(0);
    const PreparedItem *aside = page.itemsNamed(QStringLiteral("beside")).at(0);
    // Offsets are measured from the grown item's top, so they do not depend on where the band
    // starts on the page.
    QCOMPARE(under->rectMm.top() - grown->rectMm.top(), 8 + growth);
    QCOMPARE(aside->rectMm.top() - grown->rectMm.top(), 8.0);
    // The band grows by as much: the next record starts that much lower.
    QCOMPARE(addresses.at(1)->rectMm.top() - grown->rectMm.top(), 14 + growth);
    QCOMPARE(addresses.at(1)->rectMm.height(), 6.0);
}

void TestReportFit::boxShowsWholeLinesAndCountsTheRest_data()
{
    QTest::addColumn<int>("goods");
    QTest::addColumn<double>("minSizePt");
    QTest::addColumn<double>("sizePt");
    QTest::addColumn<int>("shown");
    // A box of 40.6 mm at 7 pt holds 13 lines; at 6 pt, 15.
    QTest::newRow("13 lines fit as they are") << 13 << 6.0 << 7.0 << 13;
    QTest::newRow("15 lines fit smaller") << 15 << 6.0 << 6.0 << 15;
    // At 6 pt the box holds 15 lines, but one of them goes to the count line, leaving 14 entries
    // and "另有 6 件商品".
    QTest::newRow("20 lines: 14 and the count") << 20 << 6.0 << 6.0 << 14;
    QTest::newRow("60 lines: 14 and the count") << 60 << 6.0 << 6.0 << 14;
    // With the floor at 7 pt only 13 lines fit: 12 entries and the count line.
    QTest::newRow("no smaller than 7 pt: 12 and the count") << 20 << 7.0 << 7.0 << 12;
}

void TestReportFit::boxShowsWholeLinesAndCountsTheRest()
{
    QFETCH(int, goods);
    QFETCH(double, minSizePt);
    QFETCH(double, sizePt);
    QFETCH(int, shown);
    // 80 mm is wide enough that no goods line wraps, so each entry takes exactly one line.
    const QSizeF box(80, 40.6);
    const ReportText::Fitted fitted =
        ReportText::fitLines(goodsText(goods), fontOf(7), box, true,
                             shrinking(minSizePt, QStringLiteral("……另有 %1 件商品")), false);
    QCOMPARE(fitted.sizePt, sizePt);
    QStringList expected = goodsLines(goods).mid(0, shown);
    if (shown < goods)
        expected << QStringLiteral("……另有 %1 件商品").arg(goods - shown);
    QCOMPARE(fitted.lines, expected);
    // leftOut counts entries, not lines: 20 entries with 14 shown gives 6.
    QCOMPARE(fitted.leftOut, goods - shown);
    // Every line shown is whole: all of them fit the box's height.
    QVERIFY(ReportText::neededHeightMm(int(fitted.lines.size()), fontOf(sizePt)) <=
            box.height() + 1e-6);
}

void TestReportFit::aParagraphIsShownWholeOrNotAtAll()
{
    const ReportFont font = fontOf(9);
    const double width = 40;
    const QString longLine = QStringLiteral("2:加厚珊瑚绒四件套床单被套数量:1");
    // At 40 mm this entry takes two lines; the other two entries take one each.
    QCOMPARE(ReportText::layoutLines(longLine, font, width, true).size(), 2);
    const QString text =
        QStringLiteral("1:枕头数量:2\r\n") + longLine + QStringLiteral("\r\n3:毛巾数量:3");
    // Room for three lines: the second entry needs two, and the count one.
    const QSizeF box(width + 0.01, ReportText::neededHeightMm(3, font));
    // The floor equals the 9 pt design size, so the text cannot shrink and has to drop entries
    // instead.
    TextFit fit = shrinking(9);
    const ReportText::Fitted fitted = ReportText::fitLines(text, font, box, true, fit, false);
    // Entry 2 would need two lines plus one for the count, four in all, so it is dropped whole.
    // Entry 3 goes with it even though it alone would fit.
    QCOMPARE(fitted.lines, QStringList({"1:枕头数量:2", "……另有 2 行"}));
    QCOMPARE(fitted.leftOut, 2);
    // The same text in a box that grows downwards shows everything.
    QCOMPARE(ReportText::fitLines(text, font, box, true, fit, true).lines.size(), 4);
}

void TestReportFit::entriesEndWhereTheItemSays_data()
{
    QTest::addColumn<int>("entryEnd");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("roomLines");
    QTest::addColumn<QStringList>("lines");
    // Attributes of items end in a lone CR; a buyer's message inside one has lines of its own.
    const QString attributes = QStringLiteral("订单A->尺码:L备注:一\r\n二\n三\r订单B->尺码:M\r");
    const int cr = int(TextFit::EntryEnd::Cr);
    QTest::newRow("room for every line")
        << cr << attributes << 4
        << QStringList{"订单A->尺码:L备注:一", "二", "三", "订单B->尺码:M"};
    // With room for only two lines, each entry is drawn on one line and its inner breaks become
    // spaces.
    QTest::newRow("the message's breaks give way")
        << cr << attributes << 2 << QStringList{"订单A->尺码:L备注:一 二 三", "订单B->尺码:M"};
    // Three entries with room for two lines: A is shown, and B and C are counted as "另有 2 件".
    QTest::newRow("items counted, not lines")
        << cr << attributes + QStringLiteral("订单C->尺码:S\r") << 2
        << QStringList{"订单A->尺码:L备注:一 二 三", "……另有 2 件"};
    // Goods lines end in CRLF; a lone LF inside one is no entry of its own.
    QTest::newRow("goods lines") << int(TextFit::EntryEnd::CrLf)
                                 << QStringLiteral("1:枕头\n套装数量:2\r\n2:毛巾数量:3\r\n"
                                                   "3:拖鞋数量:1\r\n")
                                 << 2 << QStringList{"1:枕头 套装数量:2", "……另有 2 件"};
    // Every break ends an entry here, giving "1:枕头", "套装数量:2" and "2:毛巾数量:3"; one is shown and two
    // are counted.
    QTest::newRow("every break, as before")
        << int(TextFit::EntryEnd::AnyBreak) << QStringLiteral("1:枕头\n套装数量:2\r\n2:毛巾数量:3")
        << 2 << QStringList{"1:枕头", "……另有 2 件"};
}

void TestReportFit::entriesEndWhereTheItemSays()
{
    QFETCH(int, entryEnd);
    QFETCH(QString, text);
    QFETCH(int, roomLines);
    QFETCH(QStringList, lines);
    const ReportFont font = fontOf(9);
    // The 9 pt floor matches the font, so fitting can only join breaks or drop entries, never
    // shrink.
    TextFit fit = shrinking(9, QStringLiteral("……另有 %1 件"));
    fit.entryEnd = TextFit::EntryEnd(entryEnd);
    // The box is 100 mm wide and exactly roomLines tall at 9 pt.
    const QSizeF box(100, ReportText::neededHeightMm(roomLines, font));
    const ReportText::Fitted fitted = ReportText::fitLines(text, font, box, true, fit, false);
    QCOMPARE(fitted.lines, lines);
    QCOMPARE(fitted.sizePt, 9.0);
}

void TestReportFit::withoutShrinkingNothingChanges()
{
    const QString text = goodsText(20);
    const ReportText::Fitted fitted =
        ReportText::fitLines(text, fontOf(7), QSizeF(80, 40.6), true, TextFit(), false);
    QCOMPARE(fitted.sizePt, 7.0);
    QCOMPARE(fitted.lines, ReportText::layoutLines(text, fontOf(7), 80, true));
}

void TestReportFit::rowCellsKeepToTheRowFoot()
{
    ReportData data;
    // The first argument lands in the field the number cell shows; the long address makes its row
    // grow.
    data.addWaybill(QStringLiteral("1234567890123456_12"),
                    QStringLiteral("北京市朝阳区建国路八十八号现代城五号楼二十三层二三零一室"), {},
                    {}, 1);
    ReportTemplate layout;
    ReportBand band;
    band.type = ReportBand::Type::MasterData;
    band.dataSet = QStringLiteral("qkdst_s");
    band.heightMm = 6;
    band.stretch = true;
    ReportItem number;
    number.kind = ReportItem::Kind::Field;
    number.name = QStringLiteral("number");
    number.dataSet = QStringLiteral("qkdst_s");
    number.field = QStringLiteral("sfrxm");
    number.rectMm = QRectF(0, 0, 24, 6);
    number.font = fontOf(8);
    number.borders = ReportItem::AllBorders;
    number.stretch = true;
    // Not wrapped but shrinking, the number must shrink to stay on one line in its 24 mm.
    number.wordWrap = false;
    number.fit.shrink = true;
    ReportItem address = number;
    address.name = QStringLiteral("address");
    address.field = QStringLiteral("sfrdz");
    address.rectMm = QRectF(24, 0, 30, 6);
    address.wordWrap = true;
    // The address wraps and never shrinks, so it is the cell that sets the row's height.
    address.fit = TextFit();
    ReportItem label = number;
    label.kind = ReportItem::Kind::Text;
    label.name = QStringLiteral("label");
    label.text = QStringLiteral("件");
    label.rectMm = QRectF(54, 0, 10, 4); // ends above the row's foot: not a cell of the row
    band.items << number << address << label;
    layout.bands << band;

    PreparedReport report;
    QString error;
    QVERIFY2(ReportPreparer::prepare(layout, data.registry(), &report, &error), qPrintable(error));
    const PreparedPage &page = report.pages.at(0);
    const PreparedItem *numberCell = page.item(QStringLiteral("number"));
    const PreparedItem *addressCell = page.item(QStringLiteral("address"));
    QVERIFY(addressCell->lines.size() > 2);
    // The expected height of a 6 mm designed row that holds this many lines of the address font.
    const double rowHeight =
        ReportText::grownHeightMm(int(addressCell->lines.size()), address.font, address.font, 6);
    QCOMPARE(addressCell->rectMm.height(), rowHeight);
    // The number stays on one line, and its borders run the whole row down.
    QCOMPARE(numberCell->lines, QStringList({"1234567890123456_12"}));
    QVERIFY(numberCell->font.sizePt < 8);
    QCOMPARE(numberCell->rectMm.top(), addressCell->rectMm.top());
    // The number cell is stretched to the same height and top as the address, so the row's borders
    // line up.
    QCOMPARE(numberCell->rectMm.height(), rowHeight);
    // An item ending above the row's foot keeps its own height.
    QCOMPARE(page.item(QStringLiteral("label"))->rectMm.height(), 4.0);
}

void TestReportFit::noteColumnsHoldTheirValues_data()
{
    QTest::addColumn<QString>("file");
    for (const char *name : {"tcdy2.rmf", "tcdy.rmf", "a4ys.rmf", "a4jm.rmf", "jdjtbz.rmf",
                             "jdjtfbz.rmf", "sdg.rmf", "bzdj.rmf"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestReportFit::noteColumnsHoldTheirValues()
{
    QFETCH(QString, file);
    Report report;
    // The templates are read from the source tree's report directory, which KESTROW_SOURCE_DIR
    // must name.
    QVERIFY2(
        report.load(qEnvironmentVariable("KESTROW_SOURCE_DIR") + QStringLiteral("/report/") + file),
        qPrintable(report.lastError().text()));
    const ReportBand *lines = report.reportTemplate().band(ReportBand::Type::DetailData);
    QVERIFY(lines);
    // The values a column must show at the template's own size.
    const QHash<QString, QString> widest = {
        {QStringLiteral("line_ddh"), QStringLiteral("1234567890123456_12")},
        {QStringLiteral("line_cm"), QStringLiteral("180x200cm")},
        {QStringLiteral("line_hh"), QStringLiteral("JJ-4T-180")},
        {QStringLiteral("line_hjje"), QStringLiteral("99999.00")},
    };
    int checked = 0;
    for (const ReportItem &item : lines->items) {
        const QString value = widest.value(item.name);
        // Items not in the table get an empty value and are skipped by the width check.
        if (!value.isEmpty()) {
            ++checked;
            QVERIFY2(ReportText::textWidthMm(value, item.font) <=
                         ReportText::contentRect(item.rectMm).width(),
                     qPrintable(item.name));
        }
        // Values shrink before they are split, no smaller than a packer reads at arm's
        // length; past that the row grows.
        if (item.name == QLatin1String("line_ddh") || item.name == QLatin1String("line_cm") ||
            item.name == QLatin1String("line_ys") || item.name == QLatin1String("line_hh")) {
            // line_ys has no widest value but must still shrink rather than wrap.
            QVERIFY2(item.fit.shrink && !item.wordWrap, qPrintable(item.name));
            // These cells stretch exactly when their band does, so they grow together with the
            // row.
            QVERIFY2(item.stretch == lines->stretch, qPrintable(item.name));
        }
        if (item.fit.shrink)
            QVERIFY2(item.fit.minSizePt >= 7, qPrintable(item.name));
    }
    // At least one column must have been measured, so the test cannot pass when none of the names
    // match.
    QVERIFY(checked >= 1);
}

void TestReportFit::fittingSurvivesTheTemplateFile()
{
    QTemporaryDir dir;
    Report report;
    QVERIFY(
        report.load(qEnvironmentVariable("KESTROW_SOURCE_DIR") + QStringLiteral("/report/sf.rmf")));
    const ReportBand *band = report.reportTemplate().band(ReportBand::Type::MasterData);
    // The goods item is found by its field, not its name.
    const auto goods = std::find_if(band->items.cbegin(), band->items.cend(),
                                    [](const ReportItem &item) { return item.field == "fhnr"; });
    QVERIFY(goods != band->items.cend());
    QVERIFY(goods->fit.shrink);
    QCOMPARE(goods->fit.minSizePt, 6.0);
    QCOMPARE(goods->fit.overflowText, QStringLiteral("……另有 %1 件商品"));
    QCOMPARE(goods->fit.entryEnd, TextFit::EntryEnd::CrLf);
    const auto attributes =
        std::find_if(band->items.cbegin(), band->items.cend(),
                     [](const ReportItem &item) { return item.field == "cmyshh"; });
    QVERIFY(attributes != band->items.cend());
    QCOMPARE(attributes->fit.entryEnd, TextFit::EntryEnd::Cr);
    // Saved into a temporary directory and loaded back; every fitting setting checked above must
    // survive the round trip unchanged.
    const QString copy = dir.filePath(QStringLiteral("sf.rmf"));
    QVERIFY(report.saveAs(copy));
    Report again;
    QVERIFY(again.load(copy));
    QCOMPARE(again.reportTemplate(), report.reportTemplate());
}

void TestReportFit::sharedGlyphsReadAsChineseText_data()
{
    QTest::addColumn<uint>("drawn");
    QTest::addColumn<uint>("read");
    // U+2F08 is the Kangxi radical that looks like 人; text drawn with that glyph should read as
    // the ideograph U+4EBA.
    QTest::newRow("人 from the Kangxi radical") << 0x2F08u << 0x4EBAu;
    QTest::newRow("大 from the Kangxi radical") << 0x2F24u << 0x5927u;
    QTest::newRow("门 from the radical supplement") << 0x2ED4u << 0x95E8u;
    QTest::newRow("长 from the radical supplement") << 0x2ED3u << 0x957Fu;
    // A tab reads as an ordinary space.
    QTest::newRow("space from the tab") << 0x09u << 0x20u;
    // Ideographs, digits and fullwidth punctuation map to themselves.
    QTest::newRow("人 stays") << 0x4EBAu << 0x4EBAu;
    QTest::newRow("digit stays") << uint('4') << uint('4');
    QTest::newRow("fullwidth colon stays") << 0xFF1Au << 0xFF1Au;
}

void TestReportFit::sharedGlyphsReadAsChineseText()
{
    QFETCH(uint, drawn);
    QFETCH(uint, read);
    // Converts to char32_t and back so the comparison is between plain code points.
    QCOMPARE(uint(PdfTextRepair::preferredReading(char32_t(drawn))), read);
}

void TestReportFit::repairedPdfStaysWhole()
{
    QBuffer buffer;
    // Writes into memory so the raw PDF bytes can be inspected without a file.
    buffer.open(QIODevice::WriteOnly);
    {
        // The scope ends the painter and then the writer, which finishes the PDF before the buffer
        // is read.
        QPdfWriter writer(&buffer);
        QPainter painter(&writer);
        painter.setFont(ReportText::qfont(fontOf(12)));
        // The text includes 人, 大, 门 and 长, each of which has a radical with a matching look.
        painter.drawText(QPointF(500, 1000), QStringLiteral("收货人 大门 长 4"));
    }
    const QByteArray raw = buffer.data();
    QString why;
    QVERIFY2(crossReferencesHold(raw, &why), qPrintable(why));
    // Qt's output names the radical U+2F08 for the glyph drawn as 人; this is what the repair has
    // to change.
    QVERIFY(raw.contains("<2F08>"));
    const QByteArray mended = PdfTextRepair::repaired(raw);
    // Repair changes content lengths, so the cross-reference offsets must be rewritten to stay
    // valid.
    QVERIFY(crossReferencesHold(mended, &why));
    QVERIFY(!mended.contains("<2F08>"));
    QVERIFY(mended.contains("<4EBA>"));
    QVERIFY(!mended.contains("<2ED4>"));
    // Nothing left to mend, and what is not a PDF, pass unchanged.
    QCOMPARE(PdfTextRepair::repaired(mended), mended);
    QCOMPARE(PdfTextRepair::repaired("plain text"), QByteArray("plain text"));
}

void TestReportFit::pdfTextReadsBackAsDrawn_data()
{
    QTest::addColumn<QString>("family");
    // Both families are run, so the check holds for more than one font's glyph sharing.
    QTest::newRow("宋体") << QStringLiteral("宋体");
    QTest::newRow("黑体") << QStringLiteral("黑体");
}

void TestReportFit::pdfTextReadsBackAsDrawn()
{
    QFETCH(QString, family);
    // Mixes Latin, digits, ideographs that match radicals, fullwidth letters and digits, and the
    // plain ideograph zero, so each kind of character is read back.
    const QStringList texts = {
        QStringLiteral("JJ-4T-180 WZ06 ab12"),           QStringLiteral("收货人：大门长见马"),
        QStringLiteral("订单号：1234567890123456_12"),   QStringLiteral("180x200cm 1.8m床 office"),
        QStringLiteral("〇一二三 乙 鱼鸟贝车 ＷＺ０６"),
    };
    PreparedReport report;
    PreparedPage page;
    page.sizeMm = QSizeF(210, 297);
    for (int i = 0; i < texts.size(); ++i)
        page.items << textItem(texts.at(i), QRectF(10, 10 + 10 * i, 150, 8), fontOf(10, family));
    report.pages << page;
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("text.pdf"));
    QString error;
    QVERIFY2(ReportRenderer::writePdf(report, pdf, &error), qPrintable(error));
    // Extracts the text of the written PDF for comparison.
    const QString read = pdfText(pdf);
    for (const QString &text : texts)
        QVERIFY2(read.contains(text), qPrintable(read));
    // The range covers the CJK Radicals Supplement and Kangxi Radicals blocks; none of those code
    // points may show up in the extracted text.
    static const QRegularExpression radicals(QStringLiteral("[\\x{2E80}-\\x{2FDF}]"));
    QVERIFY2(!read.contains(radicals), qPrintable(read));
}

// Generates the main function that runs every private slot of the class.
QTEST_MAIN(TestReportFit)
#include "test_reportfit.moc"
