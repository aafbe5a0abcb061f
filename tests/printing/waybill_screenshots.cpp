// Pictures of printed waybills for a look by eye: the preview window and the page itself of
// 顺丰, 申通 and EMS jobs on a filled-in order, then the page and PDF of 顺丰 and 申通 with twenty
// goods lines.
//   waybill_screenshots [folder]   (default /tmp; run under Xvfb or offscreen)
#include <QApplication>
#include <QFile>
#include <QImage>

#include "mainwindow.h"
#include "reportpreview.h"
#include "reportrenderer.h"
#include "sqlvalue.h"
#include "waybillfixture.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The stylesheet is optional: if the file cannot be opened, the pictures show the default
    // look.
    QFile skin(qEnvironmentVariable("KESTROW_SOURCE_DIR") + QStringLiteral("/resources/skin.qss"));
    if (skin.open(QIODevice::ReadOnly))
        app.setStyleSheet(QString::fromUtf8(skin.readAll()));
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp");

    // No note after each waybill: nobody would close its preview.
    WaybillFixture f(QByteArray("[judge]\ncbdpxz=1\nstr_dylx=0\n"));
    // Entries given here replace the fixture's default fields for the order. The first order adds
    // colour, size and remark values, and the second adds gmsl and hh. Both orders are in group 1.
    f.addOrder(1, QStringLiteral("2612130001"),
               {{QStringLiteral("cpmc"), SqlValue::text(QStringLiteral("纯棉短袖T恤"))},
                {QStringLiteral("ys"), SqlValue::text(QStringLiteral("白色"))},
                {QStringLiteral("cm"), SqlValue::text(QStringLiteral("XL"))},
                {QStringLiteral("bz"), SqlValue::text(QStringLiteral("请用顺丰"))},
                {QStringLiteral("sfrdz"),
                 SqlValue::text(QStringLiteral("北京市朝阳区建国路88号SOHO现代城A座1201室"))}});
    f.addOrder(1, QStringLiteral("2612130001_2"),
               {{QStringLiteral("cpmc"), SqlValue::text(QStringLiteral("休闲长裤"))},
                {QStringLiteral("gmsl"), SqlValue::number(1)},
                {QStringLiteral("hh"), SqlValue::text(QStringLiteral("KZ-2031"))},
                {QStringLiteral("sfrdz"),
                 SqlValue::text(QStringLiteral("北京市朝阳区建国路88号SOHO现代城A座1201室"))}});
    f.showList();
    // A fixed window size keeps the pictures comparable from one run to the next.
    f.main().window()->resize(1366, 768);

    // For each carrier, the preview handler is registered before the command is pressed, because
    // the preview it waits for appears as a result of the press.
    for (const auto &[command, name] : {std::pair{Command::PrintShunfengWaybill, "sf"},
                                        std::pair{Command::PrintShentongWaybill, "st"},
                                        std::pair{Command::PrintEmsWaybill, "ems"}}) {
        const QString stem = QString::fromLatin1(name);
        f.onPreview([&](ReportPreview &preview) {
            preview.resize(1200, 760);
            preview.setZoomMode(ReportPreview::ZoomMode::PageWidth);
            // processEvents lets the resize and zoom change take effect before grab() pictures the
            // window.
            QApplication::processEvents();
            preview.grab().save(folder + QStringLiteral("/waybill_%1_preview.png").arg(stem));
            // The first prepared page is rendered on its own with ReportRenderer::pageImage,
            // giving the printed page apart from the preview window around it.
            ReportRenderer::pageImage(preview.preparedReport().pages.first(), 150)
                .save(folder + QStringLiteral("/waybill_%1_page.png").arg(stem));
        });
        f.press(command);
    }

    // Orders 3 to 20 join the two above, so group 1 has twenty goods lines for the "_many"
    // pictures.
    for (int i = 3; i <= 20; ++i) {
        f.addOrder(1, QStringLiteral("2612130001_%1").arg(i),
                   {{QStringLiteral("cpmc"), SqlValue::text(QStringLiteral("纯棉袜子五双装"))},
                    {QStringLiteral("gmsl"), SqlValue::number(1)},
                    {QStringLiteral("cm"), SqlValue::text(QStringLiteral("180x200cm"))},
                    {QStringLiteral("sfrdz"),
                     SqlValue::text(QStringLiteral("北京市朝阳区建国路88号SOHO现代城A座1201室"))}});
    }
    // The list is shown again so that it reloads and includes the orders just added.
    f.showList();
    for (const auto &[command, name] : {std::pair{Command::PrintShunfengWaybill, "sf_many"},
                                        std::pair{Command::PrintShentongWaybill, "st_many"}}) {
        const QString stem = QString::fromLatin1(name);
        f.onPreview([&](ReportPreview &preview) {
            ReportRenderer::pageImage(preview.preparedReport().pages.first(), 150)
                .save(folder + QStringLiteral("/waybill_%1_page.png").arg(stem));
            // The whole prepared report also goes to PDF, so any pages after the first are kept
            // too.
            ReportRenderer::writePdf(preview.preparedReport(),
                                     folder + QStringLiteral("/waybill_%1.pdf").arg(stem));
        });
        f.press(command);
    }
    return 0;
}
