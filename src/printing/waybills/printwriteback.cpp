/*
 * Writes a preview's results back to the orders once printing is confirmed. The hooks built here
 * collect merge numbers from the staging rows or the note headers. They then mark those groups
 * printed and, for waybills, store the numbers the dialogs return along with the courier. Each
 * write runs through runStep, so an exception is reported with text saying what was not recorded,
 * and the next step still runs. Groups are marked only when the markPrintedAfter setting equals
 * afterNotes or afterWaybills exactly.
 */
#include "printwriteback.h"

#include <algorithm>
#include <exception>

#include "clock.h"
#include "dataset.h"
#include "explainederror.h"
#include "handlerguard.h"
#include "orderdatamodule.h"
#include "programsettings.h"
#include "transaction.h"
#include "waybillnumberdialogs.h"
#include "waybillnumbers.h"
#include "waybillstore.h"

const QString PrintWriteBack::afterNotes = QStringLiteral("打印发货单之后");
const QString PrintWriteBack::afterWaybills = QStringLiteral("打印快递单之后");

namespace {

// Runs one step. Its failure is reported saying what prints all the same and what was not
// recorded, so that nobody takes the orders for marked or numbered; the next step and the
// pages go on.
void runStep(const QString &notRecorded, const std::function<void()> &step)
{
    // SilentAbort ends the step with no report. An ExplainedError keeps its own detail but takes
    // notRecorded as its user text. Any other exception is wrapped so that the user still sees
    // notRecorded.
    try {
        step();
    } catch (const SilentAbort &) {
    } catch (ExplainedError &error) {
        error.setUserText(notRecorded);
        reportFailure(std::current_exception());
    } catch (const std::exception &error) {
        reportFailure(std::make_exception_ptr(
            ExplainedError(error.what(), QString::fromUtf8(error.what()), notRecorded)));
    } catch (...) {
        reportFailure(std::make_exception_ptr(ExplainedError("unknown error", {}, notRecorded)));
    }
}

int groupCount(const QList<qint64> &mergeNumbers)
{
    // Zeros are not counted, because markPrinted and writeWaybillNumbers skip merge number 0: {12,
    // 0, 15} gives 2.
    return int(std::count_if(mergeNumbers.cbegin(), mergeNumbers.cend(),
                             [](qint64 hbxh) { return hbxh != 0; }));
}

} // namespace

PrintWriteBack::PrintWriteBack(OrderDataModule &dataModule, ProgramSettings &settings,
                               SingleWaybillNumberDialog *single, WaybillNumberRunDialog *run)
    : m_dataModule(dataModule), m_settings(settings), m_single(single), m_run(run)
{
}

std::function<void()> PrintWriteBack::waybillHook(DataSet *staging, const QString &courier)
{
    return [this, staging, courier] {
        // If reading the staging rows fails, numbers stays empty, so both later steps return at
        // once and their messages count 0.
        QList<qint64> numbers;
        runStep(QStringLiteral("快递单照常打印，但订单没有标记为已打印，快递单号也没有写入。"),
                [&] { numbers = WaybillStore::stagedNumbers(staging); });
        const QString printed = QStringLiteral("%1 张快递单照常打印，").arg(groupCount(numbers));
        runStep(printed + QStringLiteral("订单没有标记为已打印。"),
                [&] { markWaybillsPrinted(numbers); });
        runStep(printed + QStringLiteral("快递单号没有写入。"),
                [&] { writeWaybillNumbers(numbers, courier); });
    };
}

std::function<void()> PrintWriteBack::noteHook(DataSet *headers)
{
    return [this, headers] {
        runStep(QStringLiteral("发货单照常打印，订单没有标记为已打印。"),
                [&] { markNotesPrinted(headers); });
    };
}

void PrintWriteBack::markNotesPrinted(DataSet *headers)
{
    if (m_settings.markPrintedAfter() != afterNotes || !headers)
        return;
    if (!headers->isOpen())
        headers->open();
    // Every row is fetched so that the loop reaches all headers; the set goes back to its first
    // row afterwards.
    headers->fetchAll();
    QList<qint64> numbers;
    const int field = headers->fieldIndex(QStringLiteral("hbxh"));
    for (int row = 0; row < headers->rowCount(); ++row) {
        // A header without a merge number in its note number marks nothing.
        const qint64 number = noteMergeNumber(headers->value(row, field).toString());
        if (number != 0)
            numbers << number;
    }
    markPrinted(numbers);
    headers->first();
}

void PrintWriteBack::markWaybillsPrinted(const QList<qint64> &mergeNumbers)
{
    if (m_settings.markPrintedAfter() != afterWaybills)
        return;
    markPrinted(mergeNumbers);
}

void PrintWriteBack::markPrinted(const QList<qint64> &mergeNumbers)
{
    if (mergeNumbers.isEmpty())
        return;
    // The date and the dysj text both come from this one moment, so they always agree, even across
    // midnight.
    const QDateTime now = Clock::now();
    const QString printedAt = printedAtText(now);
    WaybillStore store(m_dataModule.database());
    // All groups are written in one transaction; if store.markPrinted throws, commit is never
    // reached.
    Transaction transaction(store.database());
    for (const qint64 hbxh : mergeNumbers) {
        if (hbxh != 0)
            store.markPrinted(hbxh, now.date(), printedAt);
    }
    transaction.commit();
}

void PrintWriteBack::writeWaybillNumbers(const QList<qint64> &mergeNumbers, const QString &courier)
{
    if (mergeNumbers.isEmpty())
        return;
    QStringList numbers;
    // A single merge number asks for one number. Two or more ask for a run, which sequence expands
    // to one number per list position, zeros included, so indexes line up below. A dialog closed
    // without input leaves the list empty.
    if (mergeNumbers.size() == 1) {
        m_single->exec();
        if (m_single->numberEntered())
            numbers << m_single->number();
    } else {
        m_run->exec();
        if (m_run->continuous()) {
            numbers = WaybillNumbers::sequence(m_run->startNumber(), m_run->increment(),
                                               int(mergeNumbers.size()));
        }
    }
    WaybillStore store(m_dataModule.database());
    Transaction transaction(store.database());
    for (qsizetype i = 0; i < mergeNumbers.size(); ++i) {
        const qint64 hbxh = mergeNumbers.at(i);
        if (hbxh == 0)
            continue;
        // Positions past the entered numbers get only the courier; if the user chose to print
        // without numbers, that is every position.
        if (i < numbers.size())
            store.writeWaybill(hbxh, numbers.at(i), courier);
        else
            store.writeCourier(hbxh, courier);
    }
    transaction.commit();
}

QString PrintWriteBack::printedAtText(const QDateTime &moment)
{
    // H gives the hour without a leading zero; month, day, minute and second are padded to two
    // digits.
    return moment.toString(QStringLiteral("yyyy-MM-dd H:mm:ss"));
}

qint64 PrintWriteBack::noteMergeNumber(const QString &noteNumber)
{
    bool isNumber = false;
    // Drops the first seven characters and reads the rest: "YYMMDD-42" gives 42. An empty,
    // non-numeric, zero or negative rest gives 0.
    const qint64 number = noteNumber.mid(7).trimmed().toLongLong(&isNumber);
    return isNumber && number > 0 ? number : 0;
}
