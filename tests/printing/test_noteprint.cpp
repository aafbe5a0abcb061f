/*
 * Drives every note printing command through the fixture and checks what each writes and prints:
 * the header rows in tb_khb, the line rows in tb_mxb, the pages the preview prepares and the PDF
 * the scripted print dialog writes. Helpers in the unnamed namespace cut a PDF's text layer into
 * one box per glyph and turn the prepared items' lines, frames and borders into rule boxes, so
 * paperFaults can report glyphs that overlap and rules that cross glyphs. Each test builds its own
 * fixture, adds orders, shows the list, arms onPreview before pressing a command, then compares
 * database rows, prepared items and paper; guard tests check the prompter's texts.
 */
#include <QComboBox>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QtTest>

#include "dataset.h"
#include "handlerguard.h"
#include "mainwindow.h"
#include "notefixture.h"
#include "noteprinting.h"
#include "notestyles.h"
#include "orderdatamodule.h"
#include "orderrows.h"
#include "pdftext.h"
#include "programsettings.h"
#include "query.h"
#include "report.h"
#include "reportpreview.h"
#include "reporttext.h"
#include "scriptedprompter.h"
#include "sqlvalue.h"
#include "testfolders.h"

namespace {

// Turns a value into the text a test compares against; a null value gives an empty string, so an
// unwritten column compares equal to an empty expectation.
QString text(const QVariant &value)
{
    return value.toString();
}

// Gathers one column of every row as text, in row order; a row without the column contributes an
// empty string.
QStringList column(const QList<QVariantMap> &rows, const char *name)
{
    QStringList values;
    for (const QVariantMap &row : rows)
        values << row.value(QLatin1String(name)).toString();
    return values;
}

// Order fields for the buyer remark bz and the seller remark mfbz; an empty string leaves that
// remark blank.
QVariantMap remarks(const QString &bz, const QString &mfbz)
{
    return {{QStringLiteral("bz"), SqlValue::text(bz)},
            {QStringLiteral("mfbz"), SqlValue::text(mfbz)}};
}

// The texts of the prepared items of a name, over every page.
QStringList itemTexts(const PreparedReport &pages, const QString &name)
{
    // Pages are walked in order, and within a page items come in the order itemsNamed returns
    // them.
    QStringList texts;
    for (const PreparedPage &page : pages.pages) {
        for (const PreparedItem *item : page.itemsNamed(name))
            texts << item->text;
    }
    return texts;
}

// Header columns every style writes; everyAction adds each style's own columns with with() and
// expects every column outside the set to stay empty.
const QSet<QString> headerBase = {
    QStringLiteral("tbyhm"),  QStringLiteral("rq"),    QStringLiteral("khsjh"),
    QStringLiteral("khdhhm"), QStringLiteral("fhrq"),  QStringLiteral("jfjbr"),
    QStringLiteral("jfdwmc"), QStringLiteral("f1"),    QStringLiteral("j1"),
    QStringLiteral("y1"),     QStringLiteral("s1"),    QStringLiteral("b1"),
    QStringLiteral("q1"),     QStringLiteral("w1"),    QStringLiteral("sw1"),
    QStringLiteral("sfrxm"),  QStringLiteral("jfsjh"), QStringLiteral("hbxh")};
// Line columns every style writes, extended the same way per style in everyAction.
const QSet<QString> lineBase = {
    QStringLiteral("cpmc"), QStringLiteral("ys"),   QStringLiteral("cm"), QStringLiteral("gmsl"),
    QStringLiteral("xsdj"), QStringLiteral("hjje"), QStringLiteral("bz"), QStringLiteral("tbyhm"),
    QStringLiteral("rq"),   QStringLiteral("f1"),   QStringLiteral("j1"), QStringLiteral("y1"),
    QStringLiteral("s1"),   QStringLiteral("b1"),   QStringLiteral("q1"), QStringLiteral("w1"),
    QStringLiteral("sw1")};

// Takes the set by value and adds each comma-separated name; empty pieces are skipped, so an empty
// string adds nothing.
QSet<QString> with(QSet<QString> set, const char *more)
{
    for (const QString &name :
         QString::fromLatin1(more).split(QLatin1Char(','), Qt::SkipEmptyParts))
        set.insert(name);
    return set;
}

// The smallest size a note prints a table value at.
constexpr double NoteMinimumPt = 7;

// A colour and a size too long for their cells even at the smallest size, used to force shrinking
// to NoteMinimumPt and then wrapping.
const QString longColour = QStringLiteral("颜色分类：藏青色加绒加厚款（送同色袜子一双）");
const QString longSize = QStringLiteral("适合身高175-185cm体重140-160斤");

// The prepared item of a name whose text is the given one.
const PreparedItem *itemWithText(const PreparedPage &page, const QString &name, const QString &text)
{
    // Only the first match is returned; null when no item of the name has exactly that text.
    for (const PreparedItem *item : page.itemsNamed(name)) {
        if (item->text == text)
            return item;
    }
    return nullptr;
}

// The cells of the goods table's row that a cell stands in.
QList<const PreparedItem *> rowOf(const PreparedPage &page, const PreparedItem *cell)
{
    // Cells belong to one row when their tops agree within 0.01 mm; only items named line_ take
    // part, so column titles and header boxes are left out.
    QList<const PreparedItem *> row;
    for (const PreparedItem &item : page.items) {
        if (item.name.startsWith(QLatin1String("line_")) &&
            qAbs(item.rectMm.top() - cell->rectMm.top()) < 0.01)
            row << &item;
    }
    return row;
}

double mmToPt(double mm)
{
    // 72 points and 25.4 mm each make an inch, so 25.4 mm gives 72 pt and 10 mm about 28.35 pt.
    return mm * 72 / 25.4;
}

bool isWide(QChar c)
{
    // Counts as wide every code point from U+2E80 up, where the CJK blocks begin, and the general
    // punctuation from U+2010 to U+2027, which holds dashes and quotation marks.
    return c.unicode() >= 0x2E80 || (c.unicode() >= 0x2010 && c.unicode() <= 0x2027);
}

// The ascent and descent of the Chinese faces, per em.
std::pair<double, double> chineseFaceMetrics()
{
    // Measured once at a 1000 pixel size and divided back to per-em values, so small-size rounding
    // does not skew them; the static keeps the pair for every later call.
    static const std::pair<double, double> metrics = [] {
        QFont font(QStringLiteral("Noto Serif CJK SC"));
        font.setPixelSize(1000);
        const QFontMetricsF m(font);
        return std::pair<double, double>(m.ascent() / 1000, m.descent() / 1000);
    }();
    return metrics;
}

// Every glyph of a PDF with a box of its own, from the words of its text layer: a word's box
// shared among its characters by their widths, a Chinese character or full-width sign taking
// twice the room of a Latin one. The text layer gives a word the whole ascent and descent of
// its font, which for the Chinese faces is taller than a line set at 1.2 times the size; a
// word with Chinese glyphs gets the square they are drawn in instead, from 0.88 em above its
// baseline to 0.12 em below.
QList<PdfWord> pdfGlyphs(const QString &file)
{
    // Each wide character counts two units and each other one; a word of two Chinese characters
    // and one digit totals 5, so the digit gets a fifth of the word's width and each Chinese
    // character two fifths.
    const auto [ascent, descent] = chineseFaceMetrics();
    QList<PdfWord> glyphs;
    for (const PdfWord &word : pdfWords(file)) {
        double total = 0;
        bool chinese = false;
        for (const QChar c : word.text) {
            total += isWide(c) ? 2 : 1;
            chinese = chinese || isWide(c);
        }
        double top = word.rectPt.top();
        double height = word.rectPt.height();
        // The word's height spans the face's ascent plus descent, so dividing by their sum gives
        // the em; the top then moves down by ascent minus 0.88 em and the height becomes one em.
        // With an ascent of 1.16 and a descent of 0.28, a 14.4 pt tall word gives a 10 pt em, a
        // top 2.8 pt lower and a 10 pt height. A zero sum skips the step.
        if (chinese && ascent + descent > 0) {
            const double em = height / (ascent + descent);
            top += (ascent - 0.88) * em;
            height = em;
        }
        double x = word.rectPt.left();
        for (const QChar c : word.text) {
            const double width = word.rectPt.width() * (isWide(c) ? 2 : 1) / total;
            glyphs << PdfWord{word.page, QString(c), QRectF(x, top, width, height)};
            x += width;
        }
    }
    return glyphs;
}

// A rule as painted: a line item, a side of a frame or a border of a text, in points.
struct Rule {
    // Zero-based page index, the same counting PdfWord uses, so rules and glyphs of one page can
    // be matched.
    int page = 0;
    QRectF areaPt; // the stroke, as wide as its pen
    // Name of the prepared item that drew the rule, shown in the fault message.
    QString item;
};

QList<Rule> rulesOf(const PreparedReport &report)
{
    QList<Rule> rules;
    for (int p = 0; p < report.pageCount(); ++p) {
        for (const PreparedItem &item : report.pages.at(p).items) {
            // The item's box turned from millimetres into points, the unit of the PDF text boxes
            // it is compared with.
            const QRectF r(mmToPt(item.rectMm.left()), mmToPt(item.rectMm.top()),
                           mmToPt(item.rectMm.width()), mmToPt(item.rectMm.height()));
            // Half the pen width pads each stroke on every side; a pen under 0.05 mm counts as
            // 0.05 mm so even a hairline has area to meet a glyph.
            const double half = mmToPt(std::max(0.05, item.lineWidthMm)) / 2;
            // normalized keeps a stroke drawn right to left or upward a valid rectangle before the
            // padding is applied.
            const auto add = [&](QPointF a, QPointF b) {
                rules << Rule{p, QRectF(a, b).normalized().adjusted(-half, -half, half, half),
                              item.name};
            };
            int sides = ReportItem::NoBorder;
            // A line item adds its diagonal from top left to bottom right, a frame adds all four
            // sides, a text adds only the borders its flags name, and other kinds add nothing.
            if (item.kind == PreparedItem::Kind::Line)
                add(r.topLeft(), r.bottomRight());
            else if (item.kind == PreparedItem::Kind::Frame)
                sides = ReportItem::AllBorders;
            else if (item.kind == PreparedItem::Kind::Text)
                sides = item.borders;
            if (sides & ReportItem::LeftBorder)
                add(r.topLeft(), r.bottomLeft());
            if (sides & ReportItem::TopBorder)
                add(r.topLeft(), r.topRight());
            if (sides & ReportItem::RightBorder)
                add(r.topRight(), r.bottomRight());
            if (sides & ReportItem::BottomBorder)
                add(r.bottomLeft(), r.bottomRight());
        }
    }
    return rules;
}

// Boxes that share more than a sliver: the text layer's boxes run from a font's ascent to its
// descent, so that glyphs of lines set close may touch without any ink meeting.
bool meets(const QRectF &a, const QRectF &b)
{
    // Each box shrinks by 0.3 pt on every side before the test, so two boxes must overlap by more
    // than 0.6 pt in both directions to meet; boxes that merely touch count as apart.
    constexpr double sliver = 0.3;
    return a.adjusted(sliver, sliver, -sliver, -sliver)
        .intersects(b.adjusted(sliver, sliver, -sliver, -sliver));
}

// What is wrong on the printed paper: glyphs that stand on one another and glyphs a rule runs
// through, a few of each named; empty when nothing is.
QString paperFaults(const QString &pdf, const PreparedReport &pages)
{
    // A PDF with no text at all is reported as a fault, so a blank sheet does not pass.
    const QList<PdfWord> glyphs = pdfGlyphs(pdf);
    if (glyphs.isEmpty())
        return QStringLiteral("no text on paper");
    QStringList overlaps;
    // Every pair on the same page is compared once, j starting after i; the cost grows with the
    // square of the glyph count.
    for (int i = 0; i < glyphs.size(); ++i) {
        for (int j = i + 1; j < glyphs.size(); ++j) {
            const PdfWord &a = glyphs.at(i);
            const PdfWord &b = glyphs.at(j);
            if (a.page == b.page && meets(a.rectPt, b.rectPt))
                overlaps << QStringLiteral("%1/%2 on page %3 at %4,%5")
                                .arg(a.text, b.text)
                                .arg(a.page + 1)
                                .arg(a.rectPt.left(), 0, 'f', 1)
                                .arg(a.rectPt.top(), 0, 'f', 1);
        }
    }
    QStringList struck;
    // Every rule is checked against every glyph of its page, so a glyph crossed by two rules is
    // listed twice.
    for (const Rule &rule : rulesOf(pages)) {
        for (const PdfWord &glyph : glyphs) {
            if (glyph.page == rule.page && meets(rule.areaPt, glyph.rectPt))
                struck << QStringLiteral("%1 by %2 on page %3")
                              .arg(glyph.text, rule.item)
                              .arg(rule.page + 1);
        }
    }
    if (overlaps.isEmpty() && struck.isEmpty())
        return {};
    // The counts cover every fault found, while only the first four of each kind are named.
    return QStringLiteral("%1 glyph pairs overlap (%2); %3 glyphs struck (%4)")
        .arg(overlaps.size())
        .arg(overlaps.mid(0, 4).join(QStringLiteral("; ")))
        .arg(struck.size())
        .arg(struck.mid(0, 4).join(QStringLiteral("; ")));
}

// The text of a PDF as a reader copies it, without blanks and breaks: a value wrapped over
// lines reads back whole.
QString pdfTextRun(const QString &pdf)
{
    // Removes every whitespace character, line breaks included, so a value the layout wrapped
    // compares whole with the unwrapped value.
    return pdfText(pdf).remove(QRegularExpression(QStringLiteral("\\s")));
}

// How many items print a value whole: the item's text holds it, its lines give that text back
// with no character lost, and the paper holds each of its lines. Blanks and breaks do not count.
int printedWhole(const PreparedReport &pages, const QString &printed, const QString &value)
{
    static const QRegularExpression blanks(QStringLiteral("\\s"));
    const QString wanted = QString(value).remove(blanks);
    int count = 0;
    for (const PreparedPage &page : pages.pages) {
        for (const PreparedItem &item : page.items) {
            // Whitespace is removed from the item's text, from the value and from its joined lines
            // alike before any comparison.
            const QString text = QString(item.text).remove(blanks);
            // An item counts only if it is a text item, its text holds the value, and its lines
            // joined give its text back, so a value cut short by the layout fails here.
            if (item.kind != PreparedItem::Kind::Text || !text.contains(wanted) ||
                item.lines.join(QString()).remove(blanks) != text)
                continue;
            // The reader joins a word cut after a hyphen at a line's end, without the hyphen.
            const bool onPaper =
                std::all_of(item.lines.cbegin(), item.lines.cend(), [&](const QString &line) {
                    QString run = QString(line).remove(blanks);
                    if (run.endsWith(QLatin1Char('-')))
                        run.chop(1);
                    // Each line is looked for in the printed run on its own; the order of the
                    // lines on paper is not checked.
                    return printed.contains(run);
                });
            count += onPaper ? 1 : 0;
        }
    }
    return count;
}

} // namespace

// Every slot builds its own NoteFixture, so no database rows, timers or prompts carry over between
// tests.
class TestNotePrint : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyAction_data();
    void everyAction();
    void singleNoteHoldsSixLinesAndPrintingMarksTheGroup();
    void batchGroupsNumberLinesByTheirStyle();
    void remarksText_data();
    void remarksText();
    void standardNoteWritesAmountsPlaceByPlace();
    void standardBatchTakesEveryListedGroup();
    void colourSizeLinesCarryTheirOrderNumber();
    void colourSizeValuesStayWholeOnPaper();
    void longColourAndSizeKeepAReadableSize_data();
    void longColourAndSizeKeepAReadableSize();
    void longAddressStaysAboveTheGoods_data();
    void longAddressStaysAboveTheGoods();
    void wrappedProductNameKeepsTheCellMargin();
    void longRemarkPrintsOverNothing_data();
    void longRemarkPrintsOverNothing();
    void fullHeaderPrintsOverNothing_data();
    void fullHeaderPrintsOverNothing();
    void rowTallerThanAPage_data();
    void rowTallerThanAPage();
    void notesOfOneBuyerOnTwoDaysStayApart();
    void noteLinesFollowTheirHeader();
    void guardsAndQuestion();
    void batchRefusals();
    void failedLineInsertRollsBack();
    void missingTemplateEndsTheJob();
    void noteAfterWaybill_data();
    void noteAfterWaybill();
    void noteAfterWaybillOffStillRereadsTheList();
    void abortedChainedNoteSkipsTheReread();
    void waybillThenNoteMarksTheRowsPrinted();
    void senderByTheShopBox();
    void busyDatabaseLeavesStagingWhole();
};

// One row per note command, single and batch: the report object and template file expected, the
// number of lines written, the note number, fhrq, the header's sfrdz and jfdwmc, the extra columns
// the style writes, and whether sw1, y1 and f1 of the header are expected to hold no 0.
void TestNotePrint::everyAction_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("reportObject");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("lineCount");
    QTest::addColumn<QString>("noteNumber");
    QTest::addColumn<QString>("fhrq");
    QTest::addColumn<QString>("address");    // header's sfrdz when written
    QTest::addColumn<QString>("company");    // sender chosen
    QTest::addColumn<QString>("headerMore"); // columns beyond the base ones
    QTest::addColumn<QString>("lineMore");
    QTest::addColumn<bool>("digits");

    // The two note number forms for group 57: the first puts the month before the day, the second
    // the day before the month; only the colours and concise batches expect the second.
    const QString single = QStringLiteral("261215-57");
    const QString yearDayMonth = QStringLiteral("261512-57");
    const QString dealFirst = QStringLiteral("2026-12-10 00:00:00");
    const QString dealLast = QStringLiteral("2026-12-11 00:00:00");
    const QString today = QStringLiteral("2026-12-15 00:00:00");
    const QString first = QStringLiteral("北京市朝阳区建国路88号");
    const QString last = QStringLiteral("上海市徐汇区漕溪路9号");
    const QString shopA = QStringLiteral("杭州衣衣服饰");
    const QString shopB = QStringLiteral("上海鞋鞋商行");
    const char *plainLine = "zzk,kdfy,hh,xh";
    const char *setMealLine = "zzk,kdfy,hh,xh,tcmc,mfbz";
    const char *colourLine = "zzk,kdfy,hh,xh,tcmc,mfbz,ddh";
    const char *detail = "zbz,jfdhhm,mcdp,sfrdz,ts,strwz";
    const auto row = [&](const char *name, Command c, const char *object, const char *file,
                         int lines, const QString &number, const QString &fhrq,
                         const QString &address, const QString &company, const char *header,
                         const char *line, bool digits = false) {
        QTest::newRow(name) << int(c) << QString::fromLatin1(object) << QString::fromLatin1(file)
                            << lines << number << fhrq << address << company
                            << QString::fromLatin1(header) << QString::fromLatin1(line) << digits;
    };
    // From the same nine orders, singles write 6 lines and batches 8, except the set meal and
    // colour size singles, which write all 8 and take today as fhrq. The total remark, detail
    // remark, third height, set meal and colour size batches take fhrq, address and company from
    // the last order, A08; the other commands take them from the first order.
    row("MenuItem1", Command::PrintStandardNote, "rmbzdj", "bzdj.rmf", 6, single, dealFirst, {},
        shopA, "", "", true);
    row("MenuItem7", Command::BatchPrintStandardNotes, "rmbzdj", "bzdj.rmf", 8, single, dealFirst,
        {}, shopA, "", "", true);
    row("MenuItem2", Command::PrintColoursNote, "rma4ys", "a4ys.rmf", 6, single, dealFirst, {},
        shopA, "zbz", plainLine);
    row("MenuItem8", Command::BatchPrintColoursNotes, "rma4ys", "a4ys.rmf", 8, yearDayMonth,
        dealFirst, {}, shopB, "zbz", plainLine);
    row("MenuItem3", Command::PrintConciseNote, "RMa4jm", "a4jm.rmf", 6, single, dealFirst, {},
        shopA, "zbz", plainLine);
    row("MenuItem9", Command::BatchPrintConciseNotes, "RMa4jm", "a4jm.rmf", 8, yearDayMonth,
        dealFirst, {}, shopB, "zbz", plainLine);
    row("N5", Command::PrintTotalRemarkNote, "RMjdjtbz", "jdjtbz.rmf", 6, single, dealFirst, first,
        shopA, "zbz,jfdhhm,mcdp,sfrdz,ts", plainLine);
    row("N6", Command::BatchPrintTotalRemarkNotes, "RMjdjtbz", "jdjtbz.rmf", 8, single, dealLast,
        last, shopB, "zbz,jfdhhm,mcdp,sfrdz,ts", plainLine);
    row("N7", Command::PrintDetailRemarkNote, "RMjdjtfbz", "jdjtfbz.rmf", 6, single, dealFirst,
        first, shopA, detail, plainLine);
    row("N8", Command::BatchPrintDetailRemarkNotes, "RMjdjtfbz", "jdjtfbz.rmf", 8, single, dealLast,
        last, shopB, detail, plainLine);
    row("N11", Command::PrintThirdHeightNote, "RMsdg", "sdg.rmf", 6, single, dealFirst, first,
        shopA, detail, plainLine);
    row("N12", Command::BatchPrintThirdHeightNotes, "RMsdg", "sdg.rmf", 8, single, dealLast, last,
        shopB, detail, plainLine);
    row("A41", Command::PrintSetMealNote, "RMsdg", "tcdy.rmf", 8, single, today, first, shopA,
        detail, setMealLine);
    row("A42", Command::BatchPrintSetMealNotes, "RMsdg", "tcdy.rmf", 8, single, dealLast, last,
        shopB, detail, setMealLine);
    row("N119", Command::PrintColourSizeNote, "RMsdg", "tcdy2.rmf", 8, single, today, first, shopA,
        detail, colourLine);
    row("N120", Command::BatchPrintColourSizeNotes, "RMsdg", "tcdy2.rmf", 8, single, dealLast, last,
        shopB, detail, colourLine);
}

void TestNotePrint::everyAction()
{
    QFETCH(int, command);
    QFETCH(QString, reportObject);
    QFETCH(QString, file);
    QFETCH(int, lineCount);
    QFETCH(QString, noteNumber);
    QFETCH(QString, fhrq);
    QFETCH(QString, address);
    QFETCH(QString, company);
    QFETCH(QString, headerMore);
    QFETCH(QString, lineMore);
    QFETCH(bool, digits);

    NoteFixture f;
    // Group 57: eight printable rows; the last by order number differs in address, shop and
    // deal date. A held row and a row without product never become lines.
    for (int i = 1; i <= 8; ++i) {
        // hjje is ten times i plus 0.125, so row 1 is 10.125, which the first line must hold as
        // 10.12.
        QVariantMap more = remarks(QStringLiteral("送小礼物"), QStringLiteral("已改价"));
        more.insert(QStringLiteral("tcmc"), SqlValue::text(QStringLiteral("情侣套餐")));
        more.insert(QStringLiteral("zzk"), SqlValue::number(0.9));
        more.insert(QStringLiteral("hjje"), SqlValue::currency(10 * i + 0.125));
        if (i == 8) {
            more.insert(QStringLiteral("sfrdz"),
                        SqlValue::text(QStringLiteral("上海市徐汇区漕溪路9号")));
            more.insert(QStringLiteral("mcdp"), SqlValue::text(QStringLiteral("店B")));
            more.insert(QStringLiteral("dcjrq"), SqlValue::date(QDate(2026, 12, 11)));
        }
        const qint64 iid = f.addOrder(57, QStringLiteral("A0%1").arg(i), more);
        // Only A01 is ticked, which gives the batch commands one ticked row of group 57.
        if (i == 1)
            f.tick(iid);
    }
    f.addOrder(57, QStringLiteral("A00"), {{QStringLiteral("sfth"), SqlValue::boolean(true)}});
    f.addOrder(57, QStringLiteral("A09"), {{QStringLiteral("cpmc"), SqlValue::text(QString())}});
    f.showList();
    // Single commands start from the current row, here A01.
    f.select(QStringLiteral("A01"));

    f.onPreview();
    f.press(Command(command));
    QCOMPARE(f.previewsShown, 1);
    // The report is looked up by the object name in the row, and its file name must be the row's
    // template.
    const Report *report = f.printing()->report(reportObject);
    QVERIFY(report);
    QCOMPARE(QFileInfo(report->fileName()).fileName(), file);
    QVERIFY(f.lastPages.pageCount() > 0);

    const QList<QVariantMap> headers = f.headers();
    QCOMPARE(headers.size(), 1);
    const QVariantMap &header = headers.first();
    QCOMPARE(text(header.value(QStringLiteral("hbxh"))), noteNumber);
    QCOMPARE(text(header.value(QStringLiteral("fhrq"))), fhrq);
    QCOMPARE(text(header.value(QStringLiteral("jfdwmc"))), company);
    QCOMPARE(text(header.value(QStringLiteral("tbyhm"))), QStringLiteral("买家57"));
    QCOMPARE(text(header.value(QStringLiteral("rq"))), QStringLiteral("2026-12-15 00:00:00"));
    if (!address.isEmpty())
        QCOMPARE(text(header.value(QStringLiteral("sfrdz"))), address);
    // Written columns hold a value, the others their default.
    const QSet<QString> headerWritten = with(headerBase, headerMore.toLatin1().constData());
    // Each header column is either written with a non-empty value or left empty; a written column
    // that is empty, or an unlisted column that holds a value, fails with that column's name.
    for (auto it = header.cbegin(); it != header.cend(); ++it) {
        const bool empty = it.value().isNull() || it.value().toString().isEmpty();
        QVERIFY2(empty != headerWritten.contains(it.key()), qPrintable(it.key()));
    }
    // Joins sw1, y1 and f1; styles marked with digits must show no 0 among them, every other style
    // must show at least one.
    const QString headerDigits = column({header}, "sw1").join(QString()) +
                                 text(header.value(QStringLiteral("y1"))) +
                                 text(header.value(QStringLiteral("f1")));
    QCOMPARE(headerDigits.contains(QLatin1Char('0')), !digits);

    const QList<QVariantMap> lines = f.lines();
    QCOMPARE(lines.size(), lineCount);
    const QSet<QString> lineWritten = with(lineBase, lineMore.toLatin1().constData());
    for (const QVariantMap &line : lines) {
        for (auto it = line.cbegin(); it != line.cend(); ++it) {
            const QVariant &value = it.value();
            // A line column counts as default when null, empty, or a zero that is not a string, so
            // numeric columns left at 0 count as unwritten.
            const bool isDefault = value.isNull() || value.toString().isEmpty() ||
                                   (value.typeId() != QMetaType::QString && value.toDouble() == 0);
            QVERIFY2(isDefault != lineWritten.contains(it.key()), qPrintable(it.key()));
        }
    }
    QCOMPARE(lines.first().value(QStringLiteral("hjje")).toDouble(), 10.12); // half to even
    // Where a style writes xh, the lines must be numbered from 1 upwards in the order they were
    // written.
    if (lineWritten.contains(QStringLiteral("xh"))) {
        for (int i = 0; i < lines.size(); ++i)
            QCOMPARE(lines.at(i).value(QStringLiteral("xh")).toInt(), i + 1);
    }
    // Where a style writes ddh, the last line belongs to A08, the highest printable ddh; A09 has
    // no product and never becomes a line.
    if (lineWritten.contains(QStringLiteral("ddh")))
        QCOMPARE(text(lines.last().value(QStringLiteral("ddh"))), QStringLiteral("A08"));
}

void TestNotePrint::singleNoteHoldsSixLinesAndPrintingMarksTheGroup()
{
    NoteFixture f;
    QList<qint64> rows;
    // Eight orders go in with ddh descending, so the line order can only come from the job's own
    // sorting.
    for (int i = 8; i >= 1; --i)
        rows << f.addOrder(57, QStringLiteral("A0%1").arg(i));
    f.showList();
    f.onPreview([](ReportPreview &preview) { preview.printReport(); });
    f.press(Command::PrintColoursNote);
    QCOMPARE(f.previewsShown, 1);
    const QList<QVariantMap> lines = f.lines();
    // The colours note writes six lines numbered 1 to 6, yet printing from the preview sets sfdy
    // on all eight rows of the group.
    QCOMPARE(column(lines, "xh"), QStringList({"1", "2", "3", "4", "5", "6"}));
    QCOMPARE(text(f.headers().first().value(QStringLiteral("hbxh"))), QStringLiteral("261215-57"));
    // The preview printed a real PDF, and the write-back marked all eight rows.
    QVERIFY(QFileInfo(f.pdf()).size() > 0);
    for (const qint64 iid : rows)
        QCOMPARE(f.orderValue(iid, QStringLiteral("sfdy")).toInt(), 1);
    // The report stays loaded after the job has printed.
    QCOMPARE(f.printing()->report(QStringLiteral("rma4ys"))->isLoaded(), true);
}

void TestNotePrint::batchGroupsNumberLinesByTheirStyle()
{
    struct Case {
        Command command;
        QStringList xh;
        QString number;
        QString firstAddress;
        QString firstCompany;
    };
    // The detail remark batch numbers xh straight through both notes and writes sfrdz from A3; the
    // concise batch starts xh again at 1 for each note and writes no sfrdz. Both take jfdwmc from
    // A3's shop, 店B.
    const QList<Case> cases = {
        {Command::BatchPrintDetailRemarkNotes,
         {"1", "2", "3", "4", "5"},
         QStringLiteral("261215-57"),
         QStringLiteral("上海市徐汇区漕溪路9号"),
         QStringLiteral("上海鞋鞋商行")},
        {Command::BatchPrintConciseNotes,
         {"1", "2", "3", "1", "2"},
         QStringLiteral("261512-57"),
         QString(),
         QStringLiteral("上海鞋鞋商行")},
    };
    for (const Case &c : cases) {
        NoteFixture f;
        // A1 is ticked and holds only a buyer remark, B1 is ticked for group 58, and B2 holds only
        // a seller remark, so each header's zbz shows one labelled remark.
        f.tick(f.addOrder(57, QStringLiteral("A1"), remarks(QStringLiteral("送小礼物"), {})));
        f.addOrder(57, QStringLiteral("A2"));
        f.addOrder(
            57, QStringLiteral("A3"),
            {{QStringLiteral("sfrdz"), SqlValue::text(QStringLiteral("上海市徐汇区漕溪路9号"))},
             {QStringLiteral("mcdp"), SqlValue::text(QStringLiteral("店B"))}});
        f.tick(f.addOrder(58, QStringLiteral("B1")));
        f.addOrder(58, QStringLiteral("B2"), remarks({}, QStringLiteral("已改价")));
        f.addOrder(59, QStringLiteral("C1")); // not ticked
        f.showList();
        f.onPreview();
        f.press(c.command);
        QCOMPARE(f.previewsShown, 1);
        const QList<QVariantMap> headers = f.headers();
        // Two headers, for the ticked groups 57 and 58; group 59 has no ticked row and is left
        // out.
        QCOMPARE(headers.size(), 2);
        QCOMPARE(column(f.lines(), "xh"), c.xh);
        QCOMPARE(text(headers.at(0).value(QStringLiteral("hbxh"))), c.number);
        QCOMPARE(text(headers.at(0).value(QStringLiteral("jfdwmc"))), c.firstCompany);
        QCOMPARE(text(headers.at(0).value(QStringLiteral("sfrdz"))), c.firstAddress);
        // Each note's remarks are its own.
        QCOMPARE(text(headers.at(0).value(QStringLiteral("zbz"))),
                 QStringLiteral("买家备注：送小礼物"));
        QCOMPARE(text(headers.at(1).value(QStringLiteral("zbz"))),
                 QStringLiteral("卖家备注：已改价"));
        // The batch leaves the list on its first row.
        QCOMPARE(f.orders()->currentRow(), 0);
    }
}

void TestNotePrint::remarksText_data()
{
    QTest::addColumn<QString>("buyer");
    QTest::addColumn<QString>("seller");
    QTest::addColumn<QString>("expected");
    // The buyer remark comes first with its label, then two blanks, then the seller remark with
    // its label. An empty part drops out together with its label and separator, both empty give an
    // empty text, and a remark repeated within itself is kept as it is.
    QTest::newRow("both") << "送小礼物"
                          << "已改价"
                          << "买家备注：送小礼物  卖家备注：已改价";
    QTest::newRow("buyer") << "送小礼物"
                           << ""
                           << "买家备注：送小礼物";
    QTest::newRow("seller") << ""
                            << "已改价"
                            << "卖家备注：已改价";
    QTest::newRow("none") << ""
                          << ""
                          << "";
    QTest::newRow("repeated") << "送小礼物送小礼物"
                              << ""
                              << "买家备注：送小礼物送小礼物";
}

void TestNotePrint::remarksText()
{
    QFETCH(QString, buyer);
    QFETCH(QString, seller);
    QFETCH(QString, expected);
    QCOMPARE(NotePrinting::remarksText(buyer, seller), expected);
}

void TestNotePrint::standardNoteWritesAmountsPlaceByPlace()
{
    NoteFixture f;
    f.addOrder(57, QStringLiteral("A1"), {{QStringLiteral("hjje"), SqlValue::currency(25)}});
    f.addOrder(57, QStringLiteral("A2"), {{QStringLiteral("hjje"), SqlValue::currency(14.5)}});
    f.showList();
    f.onPreview();
    f.press(Command::PrintStandardNote);
    QCOMPARE(f.previewsShown, 1);
    const QList<QVariantMap> lines = f.lines();
    // Lines spread hjje over eight places from sw1 down to f1: 25 gives 00002500 and 14.5 gives
    // 00001450, while the header holds their total, 39.5, as capitals.
    const auto digits = [](const QVariantMap &row) {
        QString all;
        for (const char *place : {"sw1", "w1", "q1", "b1", "s1", "y1", "j1", "f1"})
            all += row.value(QLatin1String(place)).toString();
        return all;
    };
    QCOMPARE(digits(lines.at(0)), QStringLiteral("00002500"));
    QCOMPARE(digits(lines.at(1)), QStringLiteral("00001450"));
    QCOMPARE(digits(f.headers().first()), QStringLiteral("零零零零叁玖伍零"));
    // The capitals reach the printed page.
    QVERIFY(itemTexts(f.lastPages, QStringLiteral("totalCapitals"))
                .first()
                .contains(QStringLiteral("零拾万零万零仟零佰叁拾玖元伍角零分")));
}

void TestNotePrint::standardBatchTakesEveryListedGroup()
{
    NoteFixture f;
    f.addOrder(57, QStringLiteral("A1"), {{QStringLiteral("hjje"), SqlValue::currency(100)}});
    f.addOrder(58, QStringLiteral("B1"), {{QStringLiteral("hjje"), SqlValue::currency(30)}});
    f.addOrder(58, QStringLiteral("B2"), {{QStringLiteral("hjje"), SqlValue::currency(20)}});
    // A group with nothing to ship gets no header.
    f.addOrder(59, QStringLiteral("C1"),
               {{QStringLiteral("sffh"), SqlValue::text(QStringLiteral("是"))}});
    f.showList();
    f.onPreview([](ReportPreview &preview) { preview.printReport(); });
    f.press(Command::BatchPrintStandardNotes); // nothing ticked
    QCOMPARE(f.previewsShown, 1);
    // Headers for groups 57 and 58 only; their totals, 100 and 30 plus 20, are written place by
    // place as capitals.
    const QList<QVariantMap> headers = f.headers();
    QCOMPARE(headers.size(), 2);
    QStringList totals;
    for (const QVariantMap &header : headers) {
        QString all;
        for (const char *place : {"sw1", "w1", "q1", "b1", "s1", "y1", "j1", "f1"})
            all += header.value(QLatin1String(place)).toString();
        totals << all;
    }
    QCOMPARE(totals, QStringList({"零零零壹零零零零", "零零零零伍零零零"}));
    // The standard note carries its note number, so printing marks its groups.
    QCOMPARE(OrderRows::scalar(f.db(), QStringLiteral("select count(*) from tb_ddb where sfdy=1"))
                 .toInt(),
             3);
}

void TestNotePrint::colourSizeLinesCarryTheirOrderNumber()
{
    NoteFixture f;
    // ddh values go in out of order; the job sorts them as text, so X_10 comes before X_2, and
    // both the lines and the printed line_ddh items follow that order.
    for (const char *ddh : {"Y", "X_2", "X", "X_10"})
        f.addOrder(57, QString::fromLatin1(ddh));
    f.showList();
    f.onPreview();
    f.press(Command::PrintColourSizeNote);
    QCOMPARE(column(f.lines(), "ddh"), QStringList({"X", "X_10", "X_2", "Y"}));
    QCOMPARE(itemTexts(f.lastPages, QStringLiteral("line_ddh")),
             QStringList({"X", "X_10", "X_2", "Y"}));
}

void TestNotePrint::colourSizeValuesStayWholeOnPaper()
{
    NoteFixture f;
    // The ddh values are 15, 16, 19, 18, 22 and 23 characters long: the 22 and 23 ones are
    // expected below 8 pt, and only the 23 one, past 22, on two lines. Of the sizes only the one
    // with 加大 is expected to shrink below 8 pt and wrap.
    const QList<std::pair<QString, QString>> rows = {
        {QStringLiteral("123456789012345"), QStringLiteral("180x200cm")},
        {QStringLiteral("1234567890123456"), QStringLiteral("150x200cm")},
        {QStringLiteral("1234567890123456_12"), QStringLiteral("1.8m床")},
        {QStringLiteral("1234567890123456_2"), QStringLiteral("60x40cm")},
        {QStringLiteral("1234567890123456789_12"), QStringLiteral("150x200cm")},
        {QStringLiteral("12345678901234567890_12"), QStringLiteral("200x230cm加大")},
    };
    for (const auto &[ddh, size] : rows) {
        f.addOrder(57, ddh,
                   {{QStringLiteral("cm"), SqlValue::text(size)},
                    {QStringLiteral("hh"), SqlValue::text(QStringLiteral("JJ-4T-180"))},
                    {QStringLiteral("cpmc"),
                     SqlValue::text(QStringLiteral("加厚珊瑚绒四件套床单被套枕套套装冬季保暖"))}});
    }
    f.showList();
    f.onPreview([](ReportPreview &preview) { preview.printReport(); });
    f.press(Command::PrintColourSizeNote);
    QCOMPARE(f.previewsShown, 1);

    const PreparedPage &page = f.lastPages.pages.first();
    const QList<const PreparedItem *> numbers = page.itemsNamed(QStringLiteral("line_ddh"));
    const QList<const PreparedItem *> sizes = page.itemsNamed(QStringLiteral("line_cm"));
    QCOMPARE(numbers.size(), rows.size());
    QCOMPARE(sizes.size(), rows.size());
    for (int i = 0; i < numbers.size(); ++i) {
        // Every character kept, inside the cell, no smaller than 7 pt; up to 16 digits and
        // "_12" at the template's own size, a longer number smaller, and on one line up to
        // 19 digits and "_12". Only a value too wide at 7 pt takes a second line.
        for (const PreparedItem *cell : {numbers.at(i), sizes.at(i)}) {
            // Joined lines must give the whole text back, with no character dropped or elided.
            QCOMPARE(cell->lines.join(QString()), cell->text);
            QVERIFY(cell->font.sizePt >= 7);
            const bool tooWide =
                cell->text.size() > 22 || cell->text.contains(QStringLiteral("加大"));
            QCOMPARE(cell->lines.size() > 1, tooWide);
            for (const QString &line : cell->lines) {
                // Each line must fit the cell's content width, with 0.01 mm allowed for rounding.
                QVERIFY2(ReportText::textWidthMm(line, cell->font) <=
                             ReportText::contentRect(cell->rectMm).width() + 0.01,
                         qPrintable(line));
            }
        }
        QCOMPARE(numbers.at(i)->font.sizePt<8, numbers.at(i)->text.size()> 19);
        QCOMPARE(sizes.at(i)->font.sizePt < 8, sizes.at(i)->text.contains(QStringLiteral("加大")));
        // The long product name makes the row taller; every cell of the row keeps to it, so
        // the table's lines run unbroken.
        for (const PreparedItem &item : page.items) {
            if (!item.name.startsWith(QLatin1String("line_")) ||
                qAbs(item.rectMm.top() - numbers.at(i)->rectMm.top()) > 0.01)
                continue;
            // QCOMPARE on doubles compares fuzzily, so tiny rounding differences between cells of
            // one row still pass.
            QCOMPARE(item.rectMm.height(), numbers.at(i)->rectMm.height());
        }
        QVERIFY(numbers.at(i)->rectMm.height() > 6);
    }

    // The printed PDF gives every value back whole, line by line.
    const QString printed = pdfText(f.pdf(), true);
    for (int i = 0; i < numbers.size(); ++i) {
        for (const PreparedItem *cell : {numbers.at(i), sizes.at(i)}) {
            for (const QString &line : cell->lines)
                QVERIFY2(printed.contains(line), qPrintable(line + QLatin1Char('\n') + printed));
        }
    }
    QVERIFY2(printed.contains(QStringLiteral("JJ-4T-180")), qPrintable(printed));
}

void TestNotePrint::longColourAndSizeKeepAReadableSize_data()
{
    QTest::addColumn<int>("command");
    // Seven single commands, each expected to print line_ys and line_cm cells for the same two
    // orders.
    QTest::newRow("颜色尺码") << int(Command::PrintColourSizeNote);
    QTest::newRow("A4多单据有颜色尺码") << int(Command::PrintColoursNote);
    QTest::newRow("即打即停明细备注") << int(Command::PrintDetailRemarkNote);
    QTest::newRow("即打即停总备注") << int(Command::PrintTotalRemarkNote);
    QTest::newRow("A4简明") << int(Command::PrintConciseNote);
    QTest::newRow("三等分高") << int(Command::PrintThirdHeightNote);
    QTest::newRow("套餐") << int(Command::PrintSetMealNote);
}

void TestNotePrint::longColourAndSizeKeepAReadableSize()
{
    QFETCH(int, command);
    NoteFixture f;
    // One order with the long colour and size, one with short ones, so the short row shows the
    // size an unpressed cell keeps and where the next row begins.
    f.addOrder(57, QStringLiteral("A01"),
               {{QStringLiteral("ys"), SqlValue::text(longColour)},
                {QStringLiteral("cm"), SqlValue::text(longSize)},
                {QStringLiteral("cpmc"), SqlValue::text(QStringLiteral("加绒卫衣"))}});
    f.addOrder(57, QStringLiteral("A02"),
               {{QStringLiteral("ys"), SqlValue::text(QStringLiteral("白色"))},
                {QStringLiteral("cm"), SqlValue::text(QStringLiteral("XL"))},
                {QStringLiteral("cpmc"), SqlValue::text(QStringLiteral("棒球帽"))}});
    f.showList();
    f.onPreview([](ReportPreview &preview) { preview.printReport(); });
    f.press(Command(command));
    QCOMPARE(f.previewsShown, 1);

    const PreparedPage &page = f.lastPages.pages.first();
    const PreparedItem *colour = itemWithText(page, QStringLiteral("line_ys"), longColour);
    const PreparedItem *size = itemWithText(page, QStringLiteral("line_cm"), longSize);
    const PreparedItem *shortColour =
        itemWithText(page, QStringLiteral("line_ys"), QStringLiteral("白色"));
    QVERIFY(colour && size && shortColour);
    for (const PreparedItem *cell : {colour, size}) {
        // Shrunk to the floor and no further; then on as many lines as it takes, inside the
        // cell, every character kept.
        QCOMPARE(cell->font.sizePt, NoteMinimumPt);
        QVERIFY2(cell->lines.size() > 1, qPrintable(cell->lines.join('|')));
        QCOMPARE(cell->lines.join(QString()), cell->text);
        for (const QString &line : cell->lines) {
            QVERIFY2(ReportText::textWidthMm(line, cell->font) <=
                         ReportText::contentRect(cell->rectMm).width() + 0.01,
                     qPrintable(line));
        }
        // The cell's height must hold as many lines as it wrapped into, at the font it ended with.
        QVERIFY(ReportText::neededHeightMm(int(cell->lines.size()), cell->font) <=
                cell->rectMm.height() + 1e-6);
    }
    // The row grew for them, every cell of it alike, and the next row starts below it.
    const double rowHeight = colour->rectMm.height();
    QVERIFY(rowHeight > shortColour->rectMm.height());
    for (const PreparedItem *cell : rowOf(page, colour))
        QCOMPARE(cell->rectMm.height(), rowHeight);
    // The short row comes next, so its top must not rise above the long row's bottom.
    QVERIFY(shortColour->rectMm.top() >= colour->rectMm.bottom() - 1e-6);
    QCOMPARE(shortColour->lines, QStringList{QStringLiteral("白色")});
    QVERIFY(shortColour->font.sizePt > NoteMinimumPt);

    // On paper: each line of the colour and the size is there, as tall as a 7-point text.
    const QList<PdfWord> words = pdfWords(f.pdf());
    QVERIFY(!words.isEmpty());
    for (const PreparedItem *cell : {colour, size}) {
        for (const QString &line : cell->lines) {
            // The text layer may split a line into several words, so a word longer than two
            // characters that lies inside the line counts as found.
            const auto found = std::find_if(words.cbegin(), words.cend(), [&](const PdfWord &w) {
                return w.text.contains(line) || (w.text.size() > 2 && line.contains(w.text));
            });
            QVERIFY2(found != words.cend(), qPrintable(line));
            // The text box height stands for the printed size, with half a point allowed below 7
            // pt.
            QVERIFY2(found->rectPt.height() >= NoteMinimumPt - 0.5,
                     qPrintable(QString::number(found->rectPt.height())));
        }
    }
}

void TestNotePrint::longAddressStaysAboveTheGoods_data()
{
    QTest::addColumn<int>("command");
    // Five single commands whose templates place a receiverAddress box above the goods table.
    QTest::newRow("套餐") << int(Command::PrintSetMealNote);
    QTest::newRow("颜色尺码") << int(Command::PrintColourSizeNote);
    QTest::newRow("即打即停总备注") << int(Command::PrintTotalRemarkNote);
    QTest::newRow("即打即停明细备注") << int(Command::PrintDetailRemarkNote);
    QTest::newRow("三等分高") << int(Command::PrintThirdHeightNote);
}

void TestNotePrint::longAddressStaysAboveTheGoods()
{
    QFETCH(int, command);
    const QString address =
        QStringLiteral("广东省深圳市南山区粤海街道科技园社区科苑路十五号科兴科学园B栋三单元十二层"
                       "一二零五室前台代收工作日九点至十八点周末请放门卫室谢谢配合快递员电话联系"
                       "如无人接听请发短信留言放在快递柜内");
    // A 90-character address, long enough to wrap inside the receiverAddress box of every style
    // listed.
    QCOMPARE(address.size(), 90);
    NoteFixture f;
    f.addOrder(57, QStringLiteral("A01"), {{QStringLiteral("sfrdz"), SqlValue::text(address)}});
    f.showList();
    f.onPreview([](ReportPreview &preview) { preview.printReport(); });
    f.press(Command(command));
    QCOMPARE(f.previewsShown, 1);

    const PreparedPage &page = f.lastPages.pages.first();
    const PreparedItem *box = page.item(QStringLiteral("receiverAddress"));
    QVERIFY(box);
    // The box's text must end with the address, so a label before it is allowed.
    QVERIFY(box->text.endsWith(address));
    QVERIFY2(box->lines.size() > 1, qPrintable(box->lines.join('|')));
    QCOMPARE(box->lines.join(QString()), box->text);
    // The box holds its lines, and the goods table starts below it.
    QVERIFY(ReportText::neededHeightMm(int(box->lines.size()), box->font) <=
            box->rectMm.height() + 1e-6);
    // The table's top is the highest head_ or line_ item; starting from the page height means a
    // page without a table yields its bottom edge.
    double tableTop = page.sizeMm.height();
    for (const PreparedItem &item : page.items) {
        if (item.name.startsWith(QLatin1String("head_")) ||
            item.name.startsWith(QLatin1String("line_")))
            tableTop = std::min(tableTop, item.rectMm.top());
    }
    QVERIFY2(box->rectMm.bottom() <= tableTop + 1e-6,
             qPrintable(QStringLiteral("%1 > %2").arg(box->rectMm.bottom()).arg(tableTop)));

    // On paper no part of the address crosses the table's top rule.
    const QList<PdfWord> words = pdfWords(f.pdf());
    QVERIFY(!words.isEmpty());
    int found = 0;
    for (const PdfWord &word : words) {
        // Only first-page words of three or more characters found in the box text are checked, so
        // short fragments shared with other texts are ignored; at least two must be found.
        if (word.page != 0 || word.text.size() < 3 || !box->text.contains(word.text))
            continue;
        ++found;
        // tableTop is turned into points to match the text layer, with 0.1 pt of slack.
        QVERIFY2(word.rectPt.bottom() <= mmToPt(tableTop) + 0.1,
                 qPrintable(QStringLiteral("%1 at %2 pt, table at %3 pt")
                                .arg(word.text)
                                .arg(word.rectPt.bottom())
                                .arg(mmToPt(tableTop))));
    }
    QVERIFY(found >= 2);
}

void TestNotePrint::wrappedProductNameKeepsTheCellMargin()
{
    // A long product name beside a short one in the colour size note: the wrapped cell must keep
    // the same room above and below as the one-line cell.
    const QString longName =
        QStringLiteral("加厚珊瑚绒四件套床单被套枕套冬季保暖法兰绒双面绒宝宝绒床上用品");
    NoteFixture f;
    f.addOrder(57, QStringLiteral("A01"),
               {{QStringLiteral("cpmc"), SqlValue::text(QStringLiteral("棒球帽"))}});
    f.addOrder(57, QStringLiteral("A02"), {{QStringLiteral("cpmc"), SqlValue::text(longName)}});
    f.showList();
    f.onPreview([](ReportPreview &preview) { preview.printReport(); });
    f.press(Command::PrintColourSizeNote);
    QCOMPARE(f.previewsShown, 1);

    const PreparedPage &page = f.lastPages.pages.first();
    const PreparedItem *wrapped = itemWithText(page, QStringLiteral("line_cpmc"), longName);
    const PreparedItem *single =
        itemWithText(page, QStringLiteral("line_cpmc"), QStringLiteral("棒球帽"));
    QVERIFY(wrapped && single);
    QVERIFY(wrapped->lines.size() > 1);
    // Room above the first line and below the last, as a cell of one line has.
    const double line = ReportText::lineHeightMm(wrapped->font);
    // The one-line cell's margin is half its height beyond one line; a 6 mm cell with a 4 mm line
    // leaves 1 mm each side, so a wrapped cell of three lines must be 3 × 4 + 2 = 14 mm tall.
    const double singleMargin = (single->rectMm.height() - line) / 2;
    QVERIFY(singleMargin > 0.5);
    QCOMPARE(wrapped->rectMm.height(), wrapped->lines.size() * line + 2 * singleMargin);

    // On paper: the first line stands as far below the cell's top rule as the single line.
    const QList<PdfWord> words = pdfWords(f.pdf());
    auto topOf = [&words](const QString &start) {
        for (const PdfWord &w : words) {
            if (w.text.startsWith(start))
                return w.rectPt.top();
        }
        return -1.0;
    };
    // The wrapped cell's first word is found by the first four characters of its first line, since
    // the text layer may split the line; topOf gives -1 when nothing matches, which fails the gap
    // check.
    const double wrappedGap = topOf(wrapped->lines.first().left(4)) - mmToPt(wrapped->rectMm.top());
    const double singleGap = topOf(QStringLiteral("棒球帽")) - mmToPt(single->rectMm.top());
    QVERIFY2(singleGap > 1, qPrintable(QString::number(singleGap)));
    QVERIFY2(qAbs(wrappedGap - singleGap) < 0.3,
             qPrintable(QStringLiteral("%1 against %2").arg(wrappedGap).arg(singleGap)));
}

void TestNotePrint::longRemarkPrintsOverNothing_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<bool>("batch");
    // One single and one batch row for each style NoteStyle::all lists.
    for (const NoteStyle &style : NoteStyle::all()) {
        QTest::addRow("%s single", qPrintable(style.name)) << style.name << false;
        QTest::addRow("%s batch", qPrintable(style.name)) << style.name << true;
    }
}

void TestNotePrint::longRemarkPrintsOverNothing()
{
    QFETCH(QString, style);
    QFETCH(bool, batch);
    const NoteStyle *noteStyle = NoteStyle::byName(style);
    QVERIFY(noteStyle);
    QString message;
    // The message is repeated and then cut to exactly 300 characters.
    while (message.size() < 300)
        message += QStringLiteral("不要放快递柜，请直接送到家门口，白天家里有老人在。要藏青色XL码"
                                  "的，上次发成黑色M码了，千万别再发错，急用，谢谢！");
    message.truncate(300);

    NoteFixture f;
    // A batch uses three groups and a single only group 57; each group's first order is ticked and
    // carries the long remark and a seller remark, the second order carries none.
    const QList<qint64> groups = batch ? QList<qint64>{57, 58, 59} : QList<qint64>{57};
    for (const qint64 group : groups) {
        f.tick(f.addOrder(group, QStringLiteral("%1-1").arg(group),
                          remarks(message, QStringLiteral("已改价，送袜子一双"))));
        f.addOrder(group, QStringLiteral("%1-2").arg(group));
    }
    f.showList();
    f.onPreview([](ReportPreview &preview) { preview.printReport(); });
    f.press(batch ? noteStyle->batch : noteStyle->single);
    QCOMPARE(f.previewsShown, 1);
    QCOMPARE(f.headers().size(), groups.size());
    const PreparedReport &pages = f.lastPages;

    // On paper no glyph stands on another and no rule runs through a glyph.
    const QString faults = paperFaults(f.pdf(), pages);
    QVERIFY2(faults.isEmpty(), qPrintable(faults));

    // Every item stands inside its page: what does not fit goes on over the next page. The
    // remarks box shows each note's remark whole.
    QString remarksShown;
    for (const PreparedPage &page : pages.pages) {
        for (const PreparedItem &item : page.items) {
            // No item may reach past its page's bottom edge.
            QVERIFY2(item.rectMm.bottom() <= page.sizeMm.height() + 1e-6,
                     qPrintable(item.name + QLatin1Char(' ') + item.text));
            if (item.name != QLatin1String("remarks"))
                continue;
            // Breaks are dropped from the text, so its lines joined without separators must give
            // the rest back exactly.
            const QString text = QString(item.text).remove(QLatin1Char('\n'));
            QCOMPARE(item.lines.join(QString()), text);
            QVERIFY(ReportText::neededHeightMm(int(item.lines.size()), item.font) <=
                    item.rectMm.height() + 1e-6);
            remarksShown += text;
        }
    }
    const bool hasRemarksBox = !remarksShown.isEmpty();
    // The bzdj and jdjtfbz styles are expected to have no remarks box; every other style must have
    // one.
    QCOMPARE(hasRemarksBox, style != QLatin1String("bzdj") && style != QLatin1String("jdjtfbz"));
    if (hasRemarksBox) {
        // The boxes together must hold the whole message once per note, and so must the printed
        // text with all whitespace removed.
        QCOMPARE(remarksShown.count(message), groups.size());
        const QString printed = pdfText(f.pdf()).remove(QRegularExpression(QStringLiteral("\\s")));
        QVERIFY2(printed.count(message) == groups.size(), qPrintable(printed));
    }
}

void TestNotePrint::fullHeaderPrintsOverNothing_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<bool>("batch");
    // The same single and batch pairs per style as for the long remark test.
    for (const NoteStyle &style : NoteStyle::all()) {
        QTest::addRow("%s single", qPrintable(style.name)) << style.name << false;
        QTest::addRow("%s batch", qPrintable(style.name)) << style.name << true;
    }
}

// What a seller's shop and a buyer's order can put into a note's header: an ordinary long shop
// name, the shop's long web address, a message of several lines, two mobile numbers and a
// telephone with its extension.
void TestNotePrint::fullHeaderPrintsOverNothing()
{
    QFETCH(QString, style);
    QFETCH(bool, batch);
    const NoteStyle *noteStyle = NoteStyle::byName(style);
    QVERIFY(noteStyle);
    const QString shop = QStringLiteral("杭州衣衣服饰男女童装鞋帽包官方旗舰店");
    // The lengths are checked so the shop name stays at 18 characters and the web address at 130.
    QCOMPARE(shop.size(), 18);
    const QString web = QStringLiteral("https://yiyifushi-nannv-tongzhuang-xiemaobao.tmall.com/"
                                       "shop/view_shop.htm?spm=a1z10.1-b-s.0.0.5f3c1a2bXyZ&"
                                       "user_number_id=220651234");
    QCOMPARE(web.size(), 130);
    const QStringList messageLines = {
        QStringLiteral("不要放快递柜"),       QStringLiteral("请直接送到家门口"),
        QStringLiteral("白天家里有老人在"),   QStringLiteral("要藏青色XL码的"),
        QStringLiteral("上次发成黑色M码了"),  QStringLiteral("千万别再发错"),
        QStringLiteral("急用，麻烦尽快发货"), QStringLiteral("谢谢！")};
    // Lines joined by CR LF, so the message carries line breaks of its own.
    const QString message = messageLines.join(QStringLiteral("\r\n"));

    NoteFixture f;
    // A sender row whose tbyhm and dwmc are both the long shop name, whose phone has an extension,
    // and whose strwz is the long web address.
    Query sender(f.db());
    sender.setSql(QStringLiteral("insert into tb_fhrxxb (tbyhm,jjr,dh,sjhm,jbr,dwmc,bzsm,strwz) "
                                 "values (:shop,'孙寄件','0571-88881234-8001','13900000003',"
                                 "'周经办',:shop,'七天无理由退换，质量问题包邮',"
                                 ":web)"));
    sender.bindText(QStringLiteral("shop"), shop);
    sender.bindText(QStringLiteral("web"), web);
    sender.exec();
    const QList<qint64> groups = batch ? QList<qint64>{57, 58, 59} : QList<qint64>{57};
    for (const qint64 group : groups) {
        // Both orders of a group carry the shop, the buyer name, two mobile numbers and a phone
        // with extension; only the first, ticked order keeps the remarks.
        QVariantMap first = remarks(message, QStringLiteral("已改价，送袜子一双"));
        first.insert(QStringLiteral("mcdp"), SqlValue::text(shop));
        first.insert(QStringLiteral("tbyhm"),
                     SqlValue::text(QStringLiteral("tb_yiyi_%1_buyer").arg(group)));
        first.insert(QStringLiteral("sjh"),
                     SqlValue::text(QStringLiteral("13800000002,13912345678")));
        first.insert(QStringLiteral("dhhm"), SqlValue::text(QStringLiteral("0571-88880000转8001")));
        QVariantMap second = first;
        second.remove(QStringLiteral("bz"));
        second.remove(QStringLiteral("mfbz"));
        f.tick(f.addOrder(group, QStringLiteral("%1-1").arg(group), first));
        f.addOrder(group, QStringLiteral("%1-2").arg(group), second);
    }
    f.showList();
    f.onPreview([](ReportPreview &preview) { preview.printReport(); });
    f.press(batch ? noteStyle->batch : noteStyle->single);
    QCOMPARE(f.previewsShown, 1);
    QCOMPARE(f.headers().size(), groups.size());
    const PreparedReport &pages = f.lastPages;

    // On paper no glyph stands on another and no rule runs through a glyph.
    const QString faults = paperFaults(f.pdf(), pages);
    QVERIFY2(faults.isEmpty(), qPrintable(faults));

    // Every header box holds its lines inside its page, at no less than 7 pt.
    for (const PreparedPage &page : pages.pages) {
        for (const PreparedItem &item : page.items) {
            // Only header boxes are checked: text items with lines, leaving out the table's head_
            // and line_ cells.
            if (item.kind != PreparedItem::Kind::Text || item.lines.isEmpty() ||
                item.name.startsWith(QLatin1String("line_")) ||
                item.name.startsWith(QLatin1String("head_")))
                continue;
            QVERIFY2(ReportText::neededHeightMm(int(item.lines.size()), item.font) <=
                         item.rectMm.height() + 1e-6,
                     qPrintable(item.name + QLatin1Char(' ') + item.text));
            QVERIFY2(item.rectMm.bottom() <= page.sizeMm.height() + 1e-6, qPrintable(item.name));
            // The title is exempt from the 7 pt floor.
            if (item.name != QLatin1String("title"))
                QVERIFY2(item.font.sizePt >= NoteMinimumPt - 1e-6, qPrintable(item.name));
        }
    }

    // Every value reads back whole from the paper, once a note.
    const QString printed = pdfTextRun(f.pdf());
    // Each value must print whole once per note; the shop line and the web address are checked
    // only for styles that write mcdp or strwz.
    QCOMPARE(printedWhole(pages, printed, message), groups.size());
    QCOMPARE(printedWhole(pages, printed, QStringLiteral("13800000002,13912345678")),
             groups.size());
    if (noteStyle->writesColumn(QStringLiteral("mcdp")))
        QCOMPARE(printedWhole(pages, printed, QStringLiteral("店铺：") + shop), groups.size());
    if (noteStyle->writesColumn(QStringLiteral("strwz")))
        QCOMPARE(printedWhole(pages, printed, web), groups.size());
}

void TestNotePrint::rowTallerThanAPage_data()
{
    QTest::addColumn<QString>("style");
    // Two styles, each paired with the line column that carries the long remark.
    QTest::addColumn<QString>("remarkColumn"); // the line's column that holds the long text
    QTest::newRow("即打即停明细备注, buyer's remark")
        << QStringLiteral("jdjtfbz") << QStringLiteral("bz");
    QTest::newRow("套餐, seller's remark") << QStringLiteral("tcdy") << QStringLiteral("mfbz");
}

// A goods row whose remark runs over several pages: the row starts where the first page has
// room, its one-line cells stand in its first piece, and the remark goes on over the pages
// whole.
void TestNotePrint::rowTallerThanAPage()
{
    QFETCH(QString, style);
    QFETCH(QString, remarkColumn);
    const NoteStyle *noteStyle = NoteStyle::byName(style);
    QVERIFY(noteStyle);
    QString remark;
    // Numbered sentences are appended until the remark reaches at least 3000 characters, so any
    // piece out of order breaks the joined comparison.
    for (int i = 1; remark.size() < 3000; ++i)
        remark +=
            QStringLiteral("第%1条：不要放快递柜，请直接送到家门口，白天家里有老人在。").arg(i);

    NoteFixture f;
    f.addOrder(57, QStringLiteral("A01"),
               {{QStringLiteral("cpmc"), SqlValue::text(QStringLiteral("加绒卫衣"))},
                {QStringLiteral("hh"), SqlValue::text(QStringLiteral("WY-2024"))},
                {QStringLiteral("ys"), SqlValue::text(QStringLiteral("藏青色"))},
                {QStringLiteral("cm"), SqlValue::text(QStringLiteral("XL"))},
                {QStringLiteral("gmsl"), SqlValue::number(3)},
                {QStringLiteral("xsdj"), SqlValue::currency(129.5)},
                {QStringLiteral("hjje"), SqlValue::currency(388.5)},
                {remarkColumn, SqlValue::text(remark)}});
    f.showList();
    f.onPreview([](ReportPreview &preview) { preview.printReport(); });
    f.press(noteStyle->single);
    QCOMPARE(f.previewsShown, 1);
    const PreparedReport &pages = f.lastPages;
    // At least three pages, so the remark crosses more than one page break.
    QVERIFY(pages.pageCount() >= 3);

    // The remark's pieces, page by page, give the remark whole; the first stands on the first
    // page, right under the column titles.
    const QString remarkCell = QStringLiteral("line_") + remarkColumn;
    QString remarkShown;
    int firstPage = -1;
    // Pieces are joined in page order, and the first page that holds one is recorded.
    for (int p = 0; p < pages.pageCount(); ++p) {
        for (const PreparedItem *piece : pages.pages.at(p).itemsNamed(remarkCell)) {
            if (firstPage < 0)
                firstPage = p;
            remarkShown += piece->lines.join(QString());
        }
    }
    QCOMPARE(remarkShown, remark);
    QCOMPARE(firstPage, 0);
    const PreparedPage &first = pages.pages.first();
    const PreparedItem *title = first.item(QStringLiteral("head_cpmc"));
    const PreparedItem *firstPiece = first.item(remarkCell);
    QVERIFY(title && firstPiece);
    // The first piece's top must meet head_cpmc's bottom within 0.01 mm, so the row starts right
    // under the column titles.
    QVERIFY(qAbs(firstPiece->rectMm.top() - title->rectMm.bottom()) < 0.01);

    // Product, item code, colour, size, quantity and prices print in the row's first piece.
    const QStringList values = {QStringLiteral("加绒卫衣"), QStringLiteral("WY-2024"),
                                QStringLiteral("藏青色"),   QStringLiteral("XL"),
                                QStringLiteral("3"),        QStringLiteral("129.50"),
                                QStringLiteral("388.50")};
    for (const QString &value : values) {
        const PreparedItem *cell = nullptr;
        for (const PreparedItem &item : first.items) {
            // A cell matches when its lines are exactly that one value; the loop does not stop, so
            // the last match on the first page is kept.
            if (item.name.startsWith(QLatin1String("line_")) && item.lines == QStringList{value})
                cell = &item;
        }
        QVERIFY2(cell, qPrintable(value));
        QVERIFY(cell->rectMm.top() >= firstPiece->rectMm.top() - 0.01);
        QVERIFY(cell->rectMm.bottom() <= firstPiece->rectMm.bottom() + 0.01);
    }
    // On later pages only the remark cell may carry text; every other line_ item there must have
    // no lines.
    for (int p = 1; p < pages.pageCount(); ++p) {
        for (const PreparedItem &item : pages.pages.at(p).items) {
            if (item.name.startsWith(QLatin1String("line_")) && item.name != remarkCell)
                QVERIFY2(item.lines.isEmpty(),
                         qPrintable(item.name + QLatin1Char(' ') + item.text));
        }
    }

    // On paper: the first sheet carries the row's values, nothing stands on anything else.
    const QString faults = paperFaults(f.pdf(), pages);
    QVERIFY2(faults.isEmpty(), qPrintable(faults));
    const QList<PdfWord> words = pdfWords(f.pdf());
    for (const QString &value : values) {
        const bool onFirstSheet = std::any_of(words.cbegin(), words.cend(), [&](const PdfWord &w) {
            // A value longer than two characters may also sit inside a longer word of the text
            // layer.
            return w.page == 0 && (w.text == value || (value.size() > 2 && w.text.contains(value)));
        });
        QVERIFY2(onFirstSheet, qPrintable(value));
    }
}

void TestNotePrint::notesOfOneBuyerOnTwoDaysStayApart()
{
    NoteFixture f;
    const QVariantMap buyer = {{QStringLiteral("tbyhm"), SqlValue::text(QStringLiteral("老顾客"))}};
    QVariantMap first = buyer;
    first.insert(QStringLiteral("hjje"), SqlValue::currency(10));
    QVariantMap second = buyer;
    second.insert(QStringLiteral("hjje"), SqlValue::currency(7));
    // The same buyer name on two capture days with groups 60 and 61 gives two notes: D1 and D2 sum
    // to 20.00 and E1 to 7.00.
    f.tick(f.addOrder(60, QStringLiteral("D1"), first, QDate(2026, 12, 14)));
    f.addOrder(60, QStringLiteral("D2"), first, QDate(2026, 12, 14));
    f.tick(f.addOrder(61, QStringLiteral("E1"), second, QDate(2026, 12, 15)));
    f.showList();
    f.onPreview();
    f.press(Command::BatchPrintColourSizeNotes);
    QCOMPARE(f.headers().size(), 2);
    QStringList sums = itemTexts(f.lastPages, QStringLiteral("sumAmount"));
    // Sorted as text, so 20.00 comes before 7.00.
    sums.sort();
    QCOMPARE(sums, QStringList({"20.00", "7.00"}));
    QCOMPARE(itemTexts(f.lastPages, QStringLiteral("line_ddh")).size(), 3);
}

void TestNotePrint::guardsAndQuestion()
{
    {
        NoteFixture f;
        // A held order, sfth set, makes the single command show one notice and write no header.
        f.addOrder(57, QStringLiteral("A1"), {{QStringLiteral("sfth"), SqlValue::boolean(true)}});
        f.showList();
        f.press(Command::PrintTotalRemarkNote);
        QCOMPARE(f.main().prompter()->texts(ScriptedPrompter::Shown::Notice),
                 QStringList({"当前订单已标注为屯货或已经发货了，不能打印和发货！"}));
        QCOMPARE(OrderRows::count(f.db(), QStringLiteral("tb_khb")), 0);
    }
    {
        NoteFixture f;
        // An order already marked printed asks a question first: no ends the job before any
        // preview, yes prints one line.
        f.addOrder(57, QStringLiteral("A1"), {{QStringLiteral("sfdy"), SqlValue::boolean(true)}});
        f.showList();
        f.main().prompter()->answer(false);
        f.press(Command::PrintDetailRemarkNote);
        QCOMPARE(f.main().prompter()->texts(ScriptedPrompter::Shown::Question),
                 QStringList({"当前订单已标注为打印，您确定还要打印吗？"}));
        QCOMPARE(f.previewsShown, 0);
        f.main().prompter()->answer(true);
        f.onPreview();
        f.press(Command::PrintDetailRemarkNote);
        QCOMPARE(f.previewsShown, 1);
        QCOMPARE(f.lines().size(), 1);
    }
    {
        // An empty list has no group: nothing runs with merge number 0.
        NoteFixture f;
        // Captured before the date range showList sets, so the list holds no row.
        f.addOrder(0, QStringLiteral("Z1"), {}, QDate(2026, 11, 1));
        f.showList();
        f.press(Command::PrintColoursNote);
        QVERIFY(f.main().prompter()->shown.isEmpty());
        QCOMPARE(f.previewsShown, 0);
    }
}

void TestNotePrint::batchRefusals()
{
    NoteFixture f;
    f.addOrder(57, QStringLiteral("A1"));
    const qint64 held =
        f.addOrder(58, QStringLiteral("B1"), {{QStringLiteral("sfth"), SqlValue::boolean(true)}});
    f.showList();
    f.press(Command::BatchPrintThirdHeightNotes);
    // With nothing ticked the batch command shows one refusal and opens no preview.
    QCOMPARE(f.main().prompter()->texts(), QStringList({"请您先选择记录！"}));
    QCOMPARE(f.previewsShown, 0);

    // A ticked group without printable lines gets no header and stays unprinted.
    f.tick(held);
    f.tick(f.addOrder(57, QStringLiteral("A2")));
    f.showList();
    f.onPreview([](ReportPreview &preview) { preview.printReport(); });
    f.press(Command::BatchPrintThirdHeightNotes);
    QCOMPARE(f.previewsShown, 1);
    QCOMPARE(column(f.headers(), "hbxh"), QStringList({"261215-57"}));
    // B1 is ticked but held, so it keeps sfdy 0 although the job printed.
    QCOMPARE(f.orderValue(held, QStringLiteral("sfdy")).toInt(), 0);
}

void TestNotePrint::failedLineInsertRollsBack()
{
    NoteFixture f;
    f.addOrder(57, QStringLiteral("A1"));
    f.addOrder(57, QStringLiteral("A2"),
               {{QStringLiteral("cpmc"), SqlValue::text(QStringLiteral("坏"))}});
    // The trigger aborts the line insert for A2's product; the job must show one failure naming A2
    // and leave both tb_mxb and tb_khb empty, so A1's line and the header are gone too.
    OrderRows::exec(f.db(),
                    QStringLiteral("create trigger refuse before insert on tb_mxb when "
                                   "new.cpmc = '坏' begin select raise(abort, 'refused'); end"));
    f.showList();
    f.press(Command::PrintColoursNote);
    QCOMPARE(f.previewsShown, 0);
    const QStringList failures = f.main().prompter()->texts(ScriptedPrompter::Shown::Failure);
    QCOMPARE(failures.size(), 1);
    QVERIFY2(failures.first().contains(QStringLiteral("A2")), qPrintable(failures.first()));
    QCOMPARE(OrderRows::count(f.db(), QStringLiteral("tb_mxb")), 0);
    QCOMPARE(OrderRows::count(f.db(), QStringLiteral("tb_khb")), 0);
}

void TestNotePrint::missingTemplateEndsTheJob()
{
    NoteFixture f;
    f.addOrder(57, QStringLiteral("A1"));
    f.showList();
    f.onPreview();
    // The set meal note prints once, then tcdy2.rmf is removed; the colour size note shares the
    // RMsdg report object, so it must show the not-found prompt, open no preview and leave that
    // report unloaded.
    f.press(Command::PrintSetMealNote);
    QCOMPARE(f.previewsShown, 1);
    QVERIFY(QFile::remove(f.main().folders()->homeFile(QStringLiteral("report/tcdy2.rmf"))));
    f.press(Command::PrintColourSizeNote);
    QCOMPARE(f.previewsShown, 1);
    QCOMPARE(f.main().prompter()->texts(), QStringList({"报表模板没有找到！"}));
    QVERIFY(!f.printing()->report(QStringLiteral("RMsdg"))->isLoaded());

    // A file in another format is refused with its own message.
    QFile foreign(f.main().folders()->homeFile(QStringLiteral("report/tcdy2.rmf")));
    QVERIFY(foreign.open(QIODevice::WriteOnly));
    foreign.write("RMF binary");
    foreign.close();
    // forget clears the prompts so far, so only the new one is counted.
    f.main().prompter()->forget();
    f.press(Command::PrintColourSizeNote);
    QCOMPARE(f.previewsShown, 1);
    QCOMPARE(f.main().prompter()->shown.size(), 1);
    QVERIFY(f.main().prompter()->texts().first() != QStringLiteral("报表模板没有找到！"));
}

void TestNotePrint::noteAfterWaybill_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<int>("single");
    QTest::addColumn<int>("batch");
    // Each row pairs a default note style text with the single and batch commands expected after a
    // waybill. An empty text, a text no style matches and one with a trailing blank all fall back
    // to the concise commands, so the match is exact.
    const auto row = [](const char *name, const QString &style, Command single, Command batch) {
        QTest::newRow(name) << style << int(single) << int(batch);
    };
    row("colours", QStringLiteral("A4多单据有颜色尺码批量打印"), Command::PrintColoursNote,
        Command::BatchPrintColoursNotes);
    row("concise", QStringLiteral("A4简明多单据批量打印"), Command::PrintConciseNote,
        Command::BatchPrintConciseNotes);
    row("total remark", QStringLiteral("即打即停总备注单据批量打印"), Command::PrintTotalRemarkNote,
        Command::BatchPrintTotalRemarkNotes);
    row("detail remark", QStringLiteral("即打即停明细备注单据批量打印"),
        Command::PrintDetailRemarkNote, Command::BatchPrintDetailRemarkNotes);
    row("third height", QStringLiteral("三等分高发货单批量打印"), Command::PrintThirdHeightNote,
        Command::BatchPrintThirdHeightNotes);
    row("set meal", QStringLiteral("套餐A4多订单批量打印"), Command::PrintSetMealNote,
        Command::BatchPrintSetMealNotes);
    row("empty", QString(), Command::PrintConciseNote, Command::BatchPrintConciseNotes);
    row("standard", QStringLiteral("标准单据批量打印"), Command::PrintConciseNote,
        Command::BatchPrintConciseNotes);
    row("colour size", QStringLiteral("颜色尺码批量打印"), Command::PrintConciseNote,
        Command::BatchPrintConciseNotes);
    row("trailing blank", QStringLiteral("即打即停总备注单据批量打印 "), Command::PrintConciseNote,
        Command::BatchPrintConciseNotes);
}

void TestNotePrint::noteAfterWaybill()
{
    QFETCH(QString, style);
    QFETCH(int, single);
    QFETCH(int, batch);
    NoteFixture f;
    f.addOrder(57, QStringLiteral("A1"));
    f.showList();
    f.main().settings()->setDefaultNoteStyle(style);
    // Every note command records itself instead of printing.
    QList<int> pressed;
    // Every note command is replaced by one that only records itself, so the test sees which
    // commands were chosen without printing.
    for (const NoteStyle &s : NoteStyle::all()) {
        for (const Command c : {s.single, s.batch})
            f.main().window()->replaceCommand(c, [&pressed, c] { pressed << int(c); });
    }
    int rereads = 0;
    // Each aboutToReset of the list counts as a reread; the two calls must reread once each.
    connect(f.orders(), &DataSet::aboutToReset, this, [&rereads] { ++rereads; });
    f.printing()->printNoteAfterSingleWaybill();
    f.printing()->printNoteAfterBatchWaybill();
    QCOMPARE(pressed, QList<int>({single, batch}));
    QCOMPARE(rereads, 2);
}

void TestNotePrint::noteAfterWaybillOffStillRereadsTheList()
{
    // With str_dylx 0 the note after a waybill neither previews nor writes a header, yet the list
    // is still reread once.
    NoteFixture f(QByteArray("[judge]\nstr_dylx=0\n"));
    f.addOrder(57, QStringLiteral("A1"));
    f.showList();
    int rereads = 0;
    connect(f.orders(), &DataSet::aboutToReset, this, [&rereads] { ++rereads; });
    f.printing()->printNoteAfterSingleWaybill();
    QCOMPARE(f.previewsShown, 0);
    QCOMPARE(OrderRows::count(f.db(), QStringLiteral("tb_khb")), 0);
    QCOMPARE(rereads, 1);
}

void TestNotePrint::abortedChainedNoteSkipsTheReread()
{
    NoteFixture f;
    // An order already printed plus a no answer: the chained note throws SilentAbort after one
    // question, and the list is not reread.
    f.addOrder(57, QStringLiteral("A1"), {{QStringLiteral("sfdy"), SqlValue::boolean(true)}});
    f.showList();
    int rereads = 0;
    connect(f.orders(), &DataSet::aboutToReset, this, [&rereads] { ++rereads; });
    f.main().prompter()->answer(false);
    QVERIFY_THROWS_EXCEPTION(SilentAbort, f.printing()->printNoteAfterSingleWaybill());
    QCOMPARE(f.main().prompter()->texts(ScriptedPrompter::Shown::Question).size(), 1);
    QCOMPARE(f.previewsShown, 0);
    QCOMPARE(rereads, 0);
}

void TestNotePrint::waybillThenNoteMarksTheRowsPrinted()
{
    // A single waybill printed with its number, then the concise note after it, printed too.
    NoteFixture f;
    const qint64 iid = f.addOrder(57, QStringLiteral("A1"));
    f.showList();
    QString noteTemplate;
    // The first preview is the waybill: it arms the number dialog hook, prints, then arms the hook
    // for the note preview that follows, since each hook fires only once.
    f.onPreview([&f, &noteTemplate](ReportPreview &waybill) {
        // The number dialog gets SF1001 in Edit1 and is confirmed with BitBtn1; the number is
        // expected in kddh afterwards.
        f.whenShown(QStringLiteral("TFormdgts"), [](QWidget *dialog) {
            dialog->findChild<QLineEdit *>(QStringLiteral("Edit1"))
                ->setText(QStringLiteral("SF1001"));
            dialog->findChild<QPushButton *>(QStringLiteral("BitBtn1"))->click();
        });
        waybill.printReport();
        f.onPreview([&f, &noteTemplate](ReportPreview &note) {
            noteTemplate = f.printing()->report(QStringLiteral("RMa4jm"))->fileName();
            note.printReport();
        });
    });
    f.press(Command::PrintShunfengWaybill);
    // Two previews, the waybill and then the concise note from the a4jm.rmf template.
    QCOMPARE(f.previewsShown, 2);
    QCOMPARE(QFileInfo(noteTemplate).fileName(), QStringLiteral("a4jm.rmf"));
    QCOMPARE(f.orderValue(iid, QStringLiteral("kddh")).toString(), QStringLiteral("SF1001"));
    QCOMPARE(f.orderValue(iid, QStringLiteral("sfdy")).toInt(), 1);
    QCOMPARE(text(f.headers().first().value(QStringLiteral("hbxh"))), QStringLiteral("261215-57"));
}

void TestNotePrint::senderByTheShopBox()
{
    // With cbdpxz "0" the shop box names the sender record, whatever the order's shop; a name
    // without a record leaves the sender columns empty and the note still prints.
    struct Case {
        QString shop;
        QString company;
        QString phone;
    };
    const QList<Case> cases = {
        {QStringLiteral("店B"), QStringLiteral("上海鞋鞋商行"), QStringLiteral("021-66660000")},
        {QStringLiteral("无此店"), QString(), QString()}};
    for (const Case &c : cases) {
        NoteFixture f(QByteArray("[judge]\ncbdpxz=0\nstr_dylx=1\n"));
        f.addOrder(57, QStringLiteral("A1"));
        f.showList();
        // The shop box text picks the sender record, while the header's mcdp still holds the
        // order's own shop.
        f.main().window()->sellingShopBox()->setEditText(c.shop);
        f.onPreview();
        f.press(Command::PrintThirdHeightNote);
        QCOMPARE(f.previewsShown, 1);
        const QVariantMap header = f.headers().first();
        QCOMPARE(text(header.value(QStringLiteral("jfdwmc"))), c.company);
        QCOMPARE(text(header.value(QStringLiteral("jfdhhm"))), c.phone);
        QCOMPARE(text(header.value(QStringLiteral("mcdp"))), QStringLiteral("店A"));
    }
}

void TestNotePrint::busyDatabaseLeavesStagingWhole()
{
    NoteFixture f;
    // Prints once for group 57, then tries group 58 while a second connection holds the write
    // lock: one failure is shown, no preview opens, and after the lock is released header and
    // lines are as before.
    f.addOrder(57, QStringLiteral("A1"));
    f.addOrder(58, QStringLiteral("B1"));
    f.showList();
    f.onPreview();
    f.press(Command::PrintColoursNote);
    const QList<QVariantMap> before = f.headers();
    QCOMPARE(before.size(), 1);

    // Another program holds the write lock through the whole wait.
    const Connection second =
        Connection::open(f.main().folders()->homeFile(QStringLiteral("dat/kvtrd.mdb")));
    OrderRows::exec(second, QStringLiteral("begin immediate"));
    f.main().prompter()->forget();
    f.select(QStringLiteral("B1"));
    f.press(Command::PrintColoursNote);
    QCOMPARE(f.main().prompter()->texts(ScriptedPrompter::Shown::Failure).size(), 1);
    QCOMPARE(f.previewsShown, 1);
    OrderRows::exec(second, QStringLiteral("rollback"));
    // Comparing the header maps checks every column, so the failed job left the staged rows
    // untouched.
    QCOMPARE(f.headers(), before);
    QCOMPARE(f.lines().size(), 1);
}

// The templates read a note's lines as the detail of its header.
void TestNotePrint::noteLinesFollowTheirHeader()
{
    NoteFixture f;
    const Connection db = f.db();
    const QDate day1(2027, 3, 8);
    const QDate day2(2027, 3, 9);
    const auto header = [&db](const QString &buyer, const QDate &day) {
        Query q(db);
        q.setSql(QStringLiteral("insert into tb_khb (tbyhm, rq) values (:tbyhm, :rq)"));
        q.bindText(QStringLiteral("tbyhm"), buyer);
        q.bindDate(QStringLiteral("rq"), day);
        q.exec();
    };
    const auto line = [&db](const QString &buyer, const QDate &day, const QString &goods) {
        Query q(db);
        q.setSql(QStringLiteral("insert into tb_mxb (tbyhm, rq, cpmc) values (:tbyhm, :rq, "
                                ":cpmc)"));
        q.bindText(QStringLiteral("tbyhm"), buyer);
        q.bindDate(QStringLiteral("rq"), day);
        q.bindText(QStringLiteral("cpmc"), goods);
        q.exec();
    };
    // Two headers on one day and lines for both buyers, plus a line for amy on the next day that
    // no header owns.
    header(QStringLiteral("amy"), day1);
    header(QStringLiteral("bo"), day1);
    line(QStringLiteral("amy"), day1, QStringLiteral("连衣裙"));
    line(QStringLiteral("bo"), day1, QStringLiteral("T恤"));
    line(QStringLiteral("amy"), day1, QStringLiteral("围巾"));
    line(QStringLiteral("amy"), day2, QStringLiteral("帽子")); // another day: another note

    DataSet *noteHeaders = f.printing()->noteHeaders();
    DataSet *noteLines = f.printing()->noteLines();
    // Both data sets are opened; moving noteHeaders with next changes which lines noteLines holds.
    noteHeaders->open();
    noteLines->open();
    // Reads cpmc of each row noteLines holds at that moment, for the current header.
    const auto goods = [noteLines] {
        QStringList names;
        for (int row = 0; row < noteLines->rowCount(); ++row)
            names.append(noteLines->value(row, QStringLiteral("cpmc")).toString());
        return names;
    };
    QCOMPARE(noteHeaders->text(QStringLiteral("tbyhm")), QStringLiteral("amy"));
    QCOMPARE(goods(), (QStringList{QStringLiteral("连衣裙"), QStringLiteral("围巾")}));
    noteHeaders->next();
    QCOMPARE(noteHeaders->text(QStringLiteral("tbyhm")), QStringLiteral("bo"));
    QCOMPARE(goods(), QStringList{QStringLiteral("T恤")});
}

QTEST_MAIN(TestNotePrint)
#include "test_noteprint.moc"
