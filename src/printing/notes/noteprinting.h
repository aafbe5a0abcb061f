#pragma once

#include <map>
#include <memory>

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>

#include "notestore.h"

class DataSet;
class Report;
class ReportDataRegistry;
class MainWindow;
class WaybillPrinting;
struct NoteStyle;

// Delivery-note printing on the main window: the single and batch jobs of the eight note
// styles and the note printed after a waybill. A job fills the staging
// tables tb_khb and tb_mxb, then shows its style's template in the preview, whose print runs
// the delivery-note step of the waybill module's print write-back.
class NotePrinting : public QObject {
    Q_OBJECT
public:
    // Makes the module, owned by the frame, and sets the sixteen note commands and the two
    // notes after a waybill, which take over from the waybill module's interim ones.
    static NotePrinting *install(MainWindow &frame, WaybillPrinting *waybills);
    ~NotePrinting() override;

    void printSingle(const NoteStyle &style);
    void printBatch(const NoteStyle &style);
    // The staging steps of the jobs. A refusal is told and ends in SilentAbort.
    void stageSingle(const NoteStyle &style);
    void stageBatch(const NoteStyle &style);

    // After a single / batch waybill: the note the settings name, then the order list reread.
    void printNoteAfterSingleWaybill();
    void printNoteAfterBatchWaybill();

    // The staged notes as the templates read them: headers of tb_khb ("qkhdb_s") and the
    // tb_mxb lines of the current header ("qdddb_s").
    DataSet *noteHeaders() const { return m_noteHeaders; } // note headers, tb_khb
    DataSet *noteLines() const { return m_noteLines; }     // the current header's lines, tb_mxb

    // The report object of a name ("rma4ys", "RMsdg", …) with the template it loaded last.
    Report *report(const QString &objectName) const;
    static QString templatePath(const NoteStyle &style);
    // "YYMMDD"-style date, "-", the merge number.
    static QString noteNumber(const QDate &day, const QString &format, qint64 hbxh);
    // The remarks text of a note from its gathered buyer and seller remarks.
    static QString remarksText(const QString &buyer, const QString &seller);

private:
    NotePrinting(MainWindow &frame, WaybillPrinting *waybills);
    Report *loadTemplate(const NoteStyle &style);
    QString senderShop(const QString &orderShop) const;
    void showPreview(Report *report);
    void noteAfterWaybill(bool batch);

    // Writes one note: its lines, then its header. `lineNumber` counts on from its value.
    struct NoteInput {
        NoteOrder order;
        NoteSender sender;
        QVariant fhrq;
        QString noteNumber;
    };
    void writeNote(const NoteStyle &style, NoteStore::Writer &writer, const QList<NoteLine> &lines,
                   const NoteInput &input, int &lineNumber);

    MainWindow &m_frame;
    WaybillPrinting *m_waybills;
    DataSet *m_noteHeaders;
    DataSet *m_noteLines;
    std::unique_ptr<ReportDataRegistry> m_registry;
    std::map<QString, std::unique_ptr<Report>> m_reports;
};
