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
class NotePrinting;
class QWidget;
class ReportPreview;

// The main window with waybill and note printing installed, every template in the program
// folder, sender records for 店A and 店B, the clock on 15 December 2026 and the print dialog
// printing to a PDF file. The preview a job opens is answered by a script armed before it runs.
class NoteFixture : public QObject {
    Q_OBJECT
public:
    static const QDate today;

    explicit NoteFixture(const QByteArray &settingsText = {});
    ~NoteFixture() override;

    MainWindowFixture &main() { return *m_main; }
    Connection db() const { return m_main->db(); }
    NotePrinting *printing() const { return m_printing; }
    ScriptedPrintDialog &printDialog() { return *m_printDialog; }
    QString pdf() const { return m_pdf; }
    DataSet *orders() const;

    // An order row of the group for buyer 买家<group> (or the tbyhm given), printable, from shop
    // 店A, captured today; more fields override.
    qint64 addOrder(qint64 group, const QString &ddh, const QVariantMap &more = {},
                    const QDate &captured = today);
    void showList();
    void tick(qint64 iid);
    // Makes the row of the order number the list's current row.
    void select(const QString &ddh);
    void press(Command command);

    // Runs `action` once on the first shown top-level widget of the name.
    void whenShown(const QString &name, std::function<void(QWidget *)> action);
    // The next preview: pages prepared, then `inPreview`, then closed.
    void onPreview(std::function<void(ReportPreview &)> inPreview = {});
    int previewsShown = 0;
    PreparedReport lastPages;

    QList<QVariantMap> headers() const; // tb_khb in written order
    QList<QVariantMap> lines() const;   // tb_mxb in written order
    QVariant orderValue(qint64 iid, const QString &column) const;

    static QString templateFile(const QString &name);

private:
    std::unique_ptr<MainWindowFixture> m_main;
    std::unique_ptr<ScriptedPrintDialog> m_printDialog;
    QTemporaryDir m_dir;
    QString m_pdf;
    NotePrinting *m_printing = nullptr;
    QList<QPointer<QTimer>> m_timers;
};
