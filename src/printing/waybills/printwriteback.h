#pragma once

#include <functional>

#include <QDateTime>
#include <QList>
#include <QString>

class DataSet;
class SingleWaybillNumberDialog;
class ProgramSettings;
class OrderDataModule;
class WaybillNumberRunDialog;

// What printing from a job's preview writes to the orders, after the print dialog was
// confirmed and before any page is painted. Each step writes in one transaction, opened only
// once its dialog has closed; a failure rolls the step back and is reported, and the pages
// print all the same. Everything goes by merge number, so it reaches every row of a group;
// merge number 0 (not yet numbered) is never written.
//   - a delivery-note job marks its groups printed, when str_updy is "打印发货单之后";
//   - a waybill job marks its groups printed, when str_updy is "打印快递单之后";
//   - a waybill job asks for its waybill numbers and writes them with the courier.
class PrintWriteBack {
public:
    static const QString afterNotes;    // "打印发货单之后"
    static const QString afterWaybills; // "打印快递单之后"

    PrintWriteBack(OrderDataModule &dataModule, ProgramSettings &settings,
                   SingleWaybillNumberDialog *single, WaybillNumberRunDialog *run);

    // The hook of a waybill job's preview: marks the groups of the staging rows the preview
    // shows printed and writes their waybill numbers.
    std::function<void()> waybillHook(DataSet *staging, const QString &courier);
    // The hook of a delivery-note job's preview: marks the groups of the note headers printed.
    std::function<void()> noteHook(DataSet *headers);

    void markNotesPrinted(DataSet *headers);
    void markWaybillsPrinted(const QList<qint64> &mergeNumbers);
    void writeWaybillNumbers(const QList<qint64> &mergeNumbers, const QString &courier);

    // The print time as dysj holds it: "yyyy-MM-dd H:mm:ss".
    static QString printedAtText(const QDateTime &moment);
    // The merge number of a note number ("YYMMDD-" and the number); 0 when there is none.
    static qint64 noteMergeNumber(const QString &noteNumber);

private:
    void markPrinted(const QList<qint64> &mergeNumbers);

    OrderDataModule &m_dataModule;
    ProgramSettings &m_settings;
    SingleWaybillNumberDialog *m_single;
    WaybillNumberRunDialog *m_run;
};
