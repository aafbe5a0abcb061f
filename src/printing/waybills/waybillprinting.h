#pragma once

#include <memory>

#include <QObject>
#include <QString>

#include "printstate.h"

class DataSet;
class PrintWriteBack;
class Report;
class ReportDataRegistry;
class SingleWaybillNumberDialog;
class MainWindow;
class ProgramSettings;
class WaybillNumberRunDialog;
class WaybillReportHolder;
struct WaybillTemplate;

// Courier waybill printing on the main window: the single and batch print jobs and template
// editing of the nineteen courier templates, the waybill-number dialogs and the print
// write-back. A job fills the staging table tb_fhzb from the order list, shows its template
// in the preview and, once the preview has closed after a normal end, runs the command of the
// delivery note after a single or a batch waybill.
class WaybillPrinting : public QObject {
    Q_OBJECT
public:
    // Makes the module, owned by the frame, and sets the commands it owns; the two notes after
    // a waybill reopen the order list until the delivery notes take them over.
    static WaybillPrinting *install(MainWindow &frame);
    ~WaybillPrinting() override;

    // The jobs of a template.
    void printSingle(const WaybillTemplate &waybill);
    void printBatch(const WaybillTemplate &waybill);
    void editTemplate(const WaybillTemplate &waybill);
    // The staging steps of the jobs: tb_fhzb emptied and filled for the current row's group or
    // for the ticked groups, in one transaction. A refusal is told and ends in SilentAbort.
    void stageSingle(const WaybillTemplate &waybill);
    void stageBatch(const WaybillTemplate &waybill);

    // The template file of a courier: report/<name> in the program folder.
    static QString templatePath(const WaybillTemplate &waybill);
    // The default-courier box of the single-order page: a non-empty text becomes the setting
    // (the frame's shop box does the same).
    static void rememberDefaultCourier(ProgramSettings &settings, const QString &text);

    // The staged waybills, tb_fhzb, which the templates read as "qkdst_s".
    DataSet *stagedWaybills() const { return m_stagedWaybills; } // staged waybills, tb_fhzb
    // The report object the templates load into.
    Report *report() const { return m_report.get(); }
    PrintState &printState() { return m_state; }
    PrintWriteBack *writeBack() const { return m_writeBack.get(); }
    SingleWaybillNumberDialog *singleNumberDialog() const { return m_singleNumberDialog; }
    WaybillNumberRunDialog *numberRunDialog() const { return m_numberRunDialog; }

private:
    explicit WaybillPrinting(MainWindow &frame);
    // Loads a template into the report object; false after telling the user why it cannot.
    bool loadTemplate(const WaybillTemplate &waybill);
    // The shop whose sender record prints for an order of the given selling shop.
    QString senderShop(const QString &orderShop) const;
    void showPreview(const WaybillTemplate &waybill);

    MainWindow &m_frame;
    PrintState m_state;
    DataSet *m_stagedWaybills;
    std::unique_ptr<ReportDataRegistry> m_registry;
    std::unique_ptr<Report> m_report;
    SingleWaybillNumberDialog *m_singleNumberDialog;
    WaybillNumberRunDialog *m_numberRunDialog;
    WaybillReportHolder *m_reportHolder;
    std::unique_ptr<PrintWriteBack> m_writeBack;
};
