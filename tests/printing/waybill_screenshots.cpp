// Pictures of printed waybills for a look by eye: the preview window and the page itself of
// 顺丰, 申通 and EMS jobs on a filled-in order.
//   waybill_screenshots [folder]   (default /tmp; run under Xvfb or offscreen)
#include <QApplication>
#include <QFile>
#include <QImage>

#include "formmain.h"
#include "reportpreview.h"
#include "reportrenderer.h"
#include "sqlvalue.h"
#include "waybillfixture.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QFile skin(qEnvironmentVariable("KESTROW_SOURCE_DIR") + QStringLiteral("/resources/skin.qss"));
    if (skin.open(QIODevice::ReadOnly))
        app.setStyleSheet(QString::fromUtf8(skin.readAll()));
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp");

    WaybillFixture f;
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
    f.main().window()->resize(1366, 768);

    for (const auto &[command, name] :
         {std::pair{Command::N21, "sf"}, std::pair{Command::N20, "st"},
          std::pair{Command::EMS1, "ems"}}) {
        const QString stem = QString::fromLatin1(name);
        f.onPreview([&](ReportPreview &preview) {
            preview.resize(1200, 760);
            preview.setZoomMode(ReportPreview::ZoomMode::PageWidth);
            QApplication::processEvents();
            preview.grab().save(folder + QStringLiteral("/waybill_%1_preview.png").arg(stem));
            ReportRenderer::pageImage(preview.preparedReport().pages.first(), 150)
                .save(folder + QStringLiteral("/waybill_%1_page.png").arg(stem));
        });
        f.press(command);
    }
    return 0;
}
