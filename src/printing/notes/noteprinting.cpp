/*
 * Fills the note tables tb_khb (headers) and tb_mxb (lines) and previews them through the Report
 * of a NoteStyle. install creates the object and binds each style's single and batch commands, run
 * over the list rows, along with the two after-waybill commands. A print first loads the style's
 * template, then stages one note or a batch inside a transaction. It then reopens the two attached
 * data sets ordered by rowid and shows the preview with the write-back hook. A refusal or failure
 * throws SilentAbort, after any message the user needs.
 */
#include "noteprinting.h"

#include <QComboBox>

#include "clock.h"
#include "dataset.h"
#include "explainederror.h"
#include "handlerguard.h"
#include "mainwindow.h"
#include "notedigits.h"
#include "notestyles.h"
#include "orderdatamodule.h"
#include "orderlistpanel.h"
#include "paths.h"
#include "printwriteback.h"
#include "programsettings.h"
#include "programtitles.h"
#include "prompter.h"
#include "report.h"
#include "reportdataregistry.h"
#include "reportpreview.h"
#include "rounding.h"
#include "schema.h"
#include "sqlvalue.h"
#include "transaction.h"
#include "waybillprinting.h"

namespace {

void tell(const QString &text)
{
    Prompter::instance().notice(ProgramTitle::mainProgram(), text);
}

QVariant storedDate(const QVariant &value)
{
    return SqlValue::forKind(FieldKind::Date, value);
}

// A column of the order list's current row; empty when the list's query lacks it.
QVariant listField(const DataSet &orders, const char *name)
{
    const QString field = QLatin1String(name);
    // fieldIndex is below zero when the list's query has no such column; the value is then null
    // rather than an error.
    return orders.fieldIndex(field) < 0 ? QVariant() : orders.field(field);
}

QString listText(const DataSet &orders, const char *name)
{
    const QVariant value = listField(orders, name);
    // Null values become an empty string, not the text of a null variant.
    return value.isNull() ? QString() : value.toString();
}

NoteOrder orderOf(const DataSet &orders)
{
    NoteOrder order;
    order.tbyhm = listText(orders, "tbyhm");
    // The two dates stay variants; storedDate converts them when they are written.
    order.sjcjrq = listField(orders, "sjcjrq");
    order.sjh = listText(orders, "sjh");
    order.dhhm = listText(orders, "dhhm");
    order.sfrxm = listText(orders, "sfrxm");
    order.mcdp = listText(orders, "mcdp");
    order.sfrdz = listText(orders, "sfrdz");
    order.dcjrq = listField(orders, "dcjrq");
    return order;
}

// Written under the same names as the AmountDigits fields, one per place.
void putDigits(QVariantMap &values, const AmountDigits &digits)
{
    values.insert(QStringLiteral("f1"), SqlValue::text(digits.f1));
    values.insert(QStringLiteral("j1"), SqlValue::text(digits.j1));
    values.insert(QStringLiteral("y1"), SqlValue::text(digits.y1));
    values.insert(QStringLiteral("s1"), SqlValue::text(digits.s1));
    values.insert(QStringLiteral("b1"), SqlValue::text(digits.b1));
    values.insert(QStringLiteral("q1"), SqlValue::text(digits.q1));
    values.insert(QStringLiteral("w1"), SqlValue::text(digits.w1));
    values.insert(QStringLiteral("sw1"), SqlValue::text(digits.sw1));
}

} // namespace

NotePrinting::NotePrinting(MainWindow &frame, WaybillPrinting *waybills)
    : QObject(&frame), m_frame(frame), m_waybills(waybills),
      m_noteHeaders(frame.dataModule().makeAttached(QStringLiteral("qkh"),
                                                    QStringLiteral("发货单列表"), this,
                                                    QStringLiteral("select * from tb_khb"))),
      m_noteLines(frame.dataModule().makeAttached(QStringLiteral("qdd"),
                                                  QStringLiteral("发货单明细"), this,
                                                  QStringLiteral("select * from tb_mxb"))),
      m_registry(std::make_unique<ReportDataRegistry>())
{
    setObjectName(QStringLiteral("NotePrinting"));
    // A note's lines are the tb_mxb rows of its buyer and capture day.
    m_noteLines->setMaster(m_noteHeaders,
                           {QString::fromLatin1(Columns::tbyhm), QString::fromLatin1(Columns::rq)});
    // The templates read the notes by these names (the lines as the detail of the headers).
    m_registry->add(QStringLiteral("qkhdb_s"), m_noteHeaders);
    m_registry->add(QStringLiteral("qdddb_s"), m_noteLines);
    // One report object per name; RMsdg serves three styles, each loading its own file.
    for (const NoteStyle &style : NoteStyle::all()) {
        // The first style naming an object creates its Report, and later styles share it. Loading
        // one style's template therefore replaces the layout in that shared object.
        if (m_reports.find(style.reportObject) == m_reports.end())
            m_reports.emplace(style.reportObject, std::make_unique<Report>(m_registry.get()));
    }
}

NotePrinting::~NotePrinting() = default;

NotePrinting *NotePrinting::install(MainWindow &frame, WaybillPrinting *waybills)
{
    // Parented to the frame through the QObject base, so it lives as long as the frame.
    auto *printing = new NotePrinting(frame, waybills);
    for (const NoteStyle &style : NoteStyle::all()) {
        const NoteStyle *s = &style;
        frame.setCommand(style.single, [&frame, printing, s] {
            frame.runOnListRows([printing, s] { printing->printSingle(*s); });
        });
        frame.setCommand(style.batch, [&frame, printing, s] {
            frame.runOnListRows([printing, s] { printing->printBatch(*s); });
        });
    }
    frame.setCommand(Command::NoteAfterWaybill,
                     [printing] { printing->printNoteAfterSingleWaybill(); });
    frame.setCommand(Command::NotesAfterBatchWaybills,
                     [printing] { printing->printNoteAfterBatchWaybill(); });
    return printing;
}

Report *NotePrinting::report(const QString &objectName) const
{
    const auto found = m_reports.find(objectName);
    // Every style's reportObject gets a Report in the constructor, so the styles' own names never
    // give null here.
    return found == m_reports.end() ? nullptr : found->second.get();
}

QString NotePrinting::templatePath(const NoteStyle &style)
{
    return Report::findFile(Paths::programFile(QStringLiteral("report/") + style.fileName()));
}

QString NotePrinting::noteNumber(const QDate &day, const QString &format, qint64 hbxh)
{
    // With format "yyMMdd" and hbxh 17, the number is the six date digits, a hyphen, then "17".
    return day.toString(format) + QLatin1Char('-') + QString::number(hbxh);
}

QString NotePrinting::remarksText(const QString &buyer, const QString &seller)
{
    const QString buyerLabel = QStringLiteral("买家备注：");
    const QString sellerLabel = QStringLiteral("卖家备注：");
    // Both remarks are joined by two spaces; either one alone gets its label; with neither, the
    // text is empty.
    if (!buyer.isEmpty() && !seller.isEmpty())
        return buyerLabel + buyer + QStringLiteral("  ") + sellerLabel + seller;
    if (!buyer.isEmpty())
        return buyerLabel + buyer;
    if (!seller.isEmpty())
        return sellerLabel + seller;
    return QString();
}

Report *NotePrinting::loadTemplate(const NoteStyle &style)
{
    // A missing or foreign file ends the job: never another style's layout under this name.
    Report *target = report(style.reportObject);
    if (target->load(templatePath(style)))
        return target;
    const TemplateError error = target->lastError();
    // A missing file gives a fixed message; any other failure gives the error's own text.
    tell(error.code == TemplateError::Code::Missing ? QStringLiteral("报表模板没有找到！")
                                                    : error.text());
    // Cleared, so the shared object keeps no half-loaded or stale layout.
    target->clear();
    throw SilentAbort();
}

QString NotePrinting::senderShop(const QString &orderShop) const
{
    // The sender's shop comes either from the order or from the shop picked in the main window, as
    // the setting chooses.
    return m_frame.settings().senderByOrderShop() ? orderShop
                                                  : m_frame.sellingShopBox()->currentText();
}

void NotePrinting::printSingle(const NoteStyle &style)
{
    m_waybills->printState().beginNoteJob();
    // The template is loaded before staging, so a missing file ends the job before any note rows
    // are written.
    Report *target = loadTemplate(style);
    stageSingle(style);
    showPreview(target);
}

void NotePrinting::printBatch(const NoteStyle &style)
{
    m_waybills->printState().beginNoteJob();
    Report *target = loadTemplate(style);
    stageBatch(style);
    showPreview(target);
}

void NotePrinting::writeNote(const NoteStyle &style, NoteStore::Writer &writer,
                             const QList<NoteLine> &lines, const NoteInput &input, int &lineNumber)
{
    QString buyerRemarks;
    QString sellerRemarks;
    double total = 0;
    // One map serves every line; each key is rewritten on each pass, so no value carries over from
    // the previous line.
    QVariantMap values;
    for (const NoteLine &line : lines) {
        // Taken by reference, so a batch can continue its numbering from one note to the next.
        ++lineNumber;
        values.insert(QStringLiteral("cpmc"), SqlValue::text(line.cpmc));
        values.insert(QStringLiteral("ys"), SqlValue::text(line.ys));
        values.insert(QStringLiteral("cm"), SqlValue::text(line.cm));
        values.insert(QStringLiteral("gmsl"), SqlValue::number(line.gmsl));
        values.insert(QStringLiteral("xsdj"), SqlValue::currency(line.xsdj));
        // The stored amount is rounded to 2 decimals; the place digits round on their own in
        // AmountDigits::of.
        values.insert(QStringLiteral("hjje"), SqlValue::number(RoundTo(2, line.hjje)));
        values.insert(QStringLiteral("bz"), SqlValue::text(line.bz));
        values.insert(QStringLiteral("tbyhm"), SqlValue::text(line.order.tbyhm));
        values.insert(QStringLiteral("rq"), storedDate(line.order.sjcjrq));
        // Lines get plain digits, while the header below gets the total's capitals.
        putDigits(values,
                  style.worksOutAmounts ? AmountDigits::of(line.hjje) : AmountDigits::zeros());
        values.insert(QStringLiteral("zzk"), SqlValue::number(line.zzk));
        values.insert(QStringLiteral("kdfy"), SqlValue::currency(line.kdfy));
        values.insert(QStringLiteral("hh"), SqlValue::text(line.hh));
        values.insert(QStringLiteral("xh"), SqlValue::integer(lineNumber));
        values.insert(QStringLiteral("tcmc"), SqlValue::text(line.tcmc));
        values.insert(QStringLiteral("mfbz"), SqlValue::text(line.mfbz));
        values.insert(QStringLiteral("ddh"), SqlValue::text(line.ddh));
        try {
            writer.insertLine(values);
        } catch (ExplainedError &e) {
            // The cause (a damaged file, a full disk) stays under the text.
            e.setUserText(QStringLiteral("发货单明细没有写入，订单号：%1").arg(line.ddh));
            throw;
        } catch (const std::exception &e) {
            // A note printed without one of its lines would go unnoticed: the refill rolls
            // back and the job ends here.
            throw ExplainedError(e.what(), QString::fromUtf8(e.what()),
                                 QStringLiteral("发货单明细没有写入，订单号：%1").arg(line.ddh));
        }
        // Remarks are joined with no separator between lines.
        buyerRemarks += line.bz;
        sellerRemarks += line.mfbz;
        // The unrounded amounts are summed, and the sum is rounded once when its digits are made.
        total += line.hjje;
    }

    const NoteOrder &order = input.order;
    const NoteSender &sender = input.sender;
    QVariantMap header;
    header.insert(QStringLiteral("tbyhm"), SqlValue::text(order.tbyhm));
    header.insert(QStringLiteral("rq"), storedDate(order.sjcjrq));
    header.insert(QStringLiteral("khsjh"), SqlValue::text(order.sjh));
    header.insert(QStringLiteral("khdhhm"), SqlValue::text(order.dhhm));
    header.insert(QStringLiteral("fhrq"), storedDate(input.fhrq));
    header.insert(QStringLiteral("jfjbr"), SqlValue::text(sender.jbr));
    header.insert(QStringLiteral("jfdwmc"), SqlValue::text(sender.dwmc));
    putDigits(header,
              style.worksOutAmounts ? AmountDigits::of(total).capitals() : AmountDigits::zeros());
    header.insert(QStringLiteral("zbz"), SqlValue::text(remarksText(buyerRemarks, sellerRemarks)));
    header.insert(QStringLiteral("sfrxm"), SqlValue::text(order.sfrxm));
    header.insert(QStringLiteral("hbxh"), SqlValue::text(input.noteNumber));
    header.insert(QStringLiteral("jfdhhm"), SqlValue::text(sender.dh));
    header.insert(QStringLiteral("mcdp"), SqlValue::text(order.mcdp));
    header.insert(QStringLiteral("sfrdz"), SqlValue::text(order.sfrdz));
    header.insert(QStringLiteral("ts"), SqlValue::text(sender.bzsm));
    header.insert(QStringLiteral("strwz"), SqlValue::text(sender.strwz));
    header.insert(QStringLiteral("jfsjh"), SqlValue::text(sender.sjhm));
    // Written after all its lines, with the totals and remarks gathered from them.
    writer.insertHeader(header);
}

void NotePrinting::stageSingle(const NoteStyle &style)
{
    NoteStore store(m_frame.dataModule().database());
    store.clearNotes();
    // Without a current row, or on a row not yet numbered, there is no group to print: merge
    // number 0 would reach every unnumbered row.
    OrderListPanel *list = m_frame.orderListPanel();
    const DataSet *current = list ? list->currentOrder() : nullptr;
    if (!current)
        throw SilentAbort();
    // The merge number of the current row picks the group whose lines make the note.
    const qint64 hbxh = current->integer(QStringLiteral("hbxh"));
    if (hbxh == 0)
        throw SilentAbort();
    // With no printable rows the job stops after a message. With no unprinted rows, the user must
    // confirm a reprint.
    if (store.printableRows(hbxh) == 0) {
        tell(QStringLiteral("当前订单已标注为屯货或已经发货了，不能打印和发货！"));
        throw SilentAbort();
    }
    if (store.unprintedRows(hbxh) == 0 &&
        !Prompter::instance().ask(QStringLiteral("询问"),
                                  QStringLiteral("当前订单已标注为打印，您确定还要打印吗？")))
        throw SilentAbort();

    const QDate today = Clock::today();
    NoteInput input;
    input.order = orderOf(*current);
    // Depending on the style, the delivery date is either today or the order's own date.
    input.fhrq = style.singleDatedToday ? SqlValue::date(today) : input.order.dcjrq;
    input.noteNumber = noteNumber(today, QStringLiteral("yyMMdd"), hbxh);

    // The refill lands whole or not at all; no box waits while it holds the write lock.
    Transaction transaction(store.database());
    NoteStore::Writer writer(store.database(), style.headerColumns, style.singleLineColumns);
    const QList<NoteLine> lines =
        NoteStore::LineReader(store.database(), style.singleLineQuery).lines(hbxh);
    input.sender = store.sender(senderShop(input.order.mcdp));
    int lineNumber = 0;
    writeNote(style, writer, lines, input, lineNumber);
    transaction.commit();
}

void NotePrinting::stageBatch(const NoteStyle &style)
{
    NoteStore store(m_frame.dataModule().database());
    // The batch number list is cleared along with the notes, so only this job's groups are read
    // back below.
    store.clearBatch();
    store.clearNotes();
    OrderListPanel *list = m_frame.orderListPanel();
    if (!list || !list->currentOrder())
        throw SilentAbort();

    // A style that takes every listed group stops quietly when there are none. The others first
    // ask the user to select records.
    const QList<qint64> numbers = list->listedGroups(!style.batchTakesEveryListedGroup);
    if (numbers.isEmpty()) {
        if (!style.batchTakesEveryListedGroup)
            tell(QStringLiteral("请您先选择记录！"));
        throw SilentAbort();
    }
    list->moveToFirst();

    const QDate today = Clock::today();
    Transaction transaction(store.database());
    store.addBatchNumbers(numbers);
    NoteStore::Writer writer(store.database(), style.headerColumns, style.batchLineColumns);
    NoteStore::LineReader reader(store.database(), style.batchLineQuery);
    int lineNumber = 0;
    // Groups are read back in the order the store gives them, and each note's number uses its own
    // hbxh.
    for (const qint64 hbxh : store.batchNumbers()) {
        const QList<NoteLine> lines = reader.lines(hbxh);
        // A group with nothing to print gets no note: a blank one would mark it printed.
        if (lines.isEmpty())
            continue;
        // Example: notes of 3 and 2 lines are numbered 1–3 then 4–5 when numbering runs through
        // the job, and otherwise 1–3 then 1–2.
        if (!style.lineNumbersThroughJob)
            lineNumber = 0;
        // Each style chooses whether the header data and the sender come from the group's first
        // line or its last.
        const NoteLine &headerLine =
            style.batchHeaderFrom == NoteStyle::From::LastLine ? lines.last() : lines.first();
        const NoteLine &senderLine =
            style.batchSenderFrom == NoteStyle::From::LastLine ? lines.last() : lines.first();
        NoteInput input;
        input.order = headerLine.order;
        input.fhrq = headerLine.order.dcjrq;
        input.sender = store.sender(senderShop(senderLine.order.mcdp));
        input.noteNumber = noteNumber(today, style.batchDateFormat, hbxh);
        writeNote(style, writer, lines, input, lineNumber);
    }
    if (style.worksOutAmounts)
        store.dropBuyerlessHeaders();
    transaction.commit();
}

void NotePrinting::showPreview(Report *target)
{
    DataSet *headers = m_noteHeaders;
    DataSet *lines = m_noteLines;
    // Closed, so that the report reads the new rows; in the order they were written.
    lines->close();
    headers->close();
    headers->clearSql();
    headers->setSql(QStringLiteral("select * from tb_khb order by rowid "));
    lines->clearSql();
    lines->setSql(QStringLiteral("select * from tb_mxb order by rowid "));
    // False from the preview ends the job.
    if (!ReportPreview::showReport(target, m_waybills->writeBack()->noteHook(headers), &m_frame))
        throw SilentAbort(); // the preview said why
}

void NotePrinting::noteAfterWaybill(bool batch)
{
    ProgramSettings &settings = m_frame.settings();
    // Runs the default style's note command, the single or batch variant, through the frame.
    if (settings.noteAfterWaybill())
        m_frame.runCommand(::noteAfterWaybill(settings.defaultNoteStyle(), batch));
    // Reached only when the note job ran to its end or was not asked for.
    if (OrderListPanel *list = m_frame.orderListPanel())
        list->reopen();
}

void NotePrinting::printNoteAfterSingleWaybill()
{
    noteAfterWaybill(false);
}

void NotePrinting::printNoteAfterBatchWaybill()
{
    noteAfterWaybill(true);
}
