#pragma once

#include <functional>
#include <memory>

#include "connection.h"
#include <QDate>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>
#include <QVariantMap>

#include "commands.h"
#include "mainwindowfixture.h"
#include "preparedreport.h"
#include "scriptedprintdialog.h"

class DataSet;
class QWidget;
class ReportPreview;
class WaybillPrinting;

// The main window with waybill printing installed, the nineteen templates in the program
// folder, a sender record with every field filled, the clock at 9:05:07 and the print dialog
// printing to a PDF file. Modal windows the jobs open (the preview, the number dialogs) are
// answered by scripts armed before the job runs.
class WaybillFixture : public QObject {
    Q_OBJECT
public:
    static const QDate today;

    explicit WaybillFixture(const QByteArray &settingsText = {});
    ~WaybillFixture() override;

    MainWindowFixture &main() { return *m_main; }
    Connection db() const { return m_main->db(); }
    WaybillPrinting *printing() const { return m_printing; }
    ScriptedPrintDialog &printDialog() { return *m_printDialog; }
    QString pdf() const { return m_pdf; }
    DataSet *orders() const;

    // An order row of the given group for buyer 买家<group>, receiver fields filled, printable,
    // from shop 店A; more fields override.
    qint64 addOrder(qint64 group, const QString &ddh, const QVariantMap &more = {});
    // The order list over today's rows (the list's own query), detail or merge view.
    void showList(bool mergeView = false);
    void tick(qint64 iid);

    // Runs a command as its menu item does (through the handler guard).
    void press(Command command);

    // The next preview: pages prepared, then `inPreview`, then closed.
    void onPreview(std::function<void(ReportPreview &)> inPreview = {});
    // Answers of the next number dialogs: a number ("" presses "不填快递单号").
    void answerSingle(const QString &number);
    void answerRun(const QString &start, const QString &increment);
    // Prints from the preview: the dialog answered as given.
    static void print(ReportPreview &preview);

    int previewsShown = 0;
    int singleDialogs = 0;
    int runDialogs = 0;
    bool flagInPreview = false;
    PreparedReport lastPages;
    QString lastTemplate;

    // Column values of tb_ddb and tb_fhzb.
    QVariant orderValue(qint64 iid, const QString &column) const;
    QList<QVariantMap> stagingRows() const;

    static QString templateFile(const QString &name);

private:
    // Runs `action` once on the first shown top-level widget of the name.
    void whenShown(const QString &name, std::function<void(QWidget *)> action);

    std::unique_ptr<MainWindowFixture> m_main;
    std::unique_ptr<ScriptedPrintDialog> m_printDialog;
    QTemporaryDir m_dir;
    QString m_pdf;
    WaybillPrinting *m_printing = nullptr;
    QList<QPointer<QTimer>> m_timers;
};
