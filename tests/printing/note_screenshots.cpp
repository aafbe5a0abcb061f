// Pictures of printed delivery notes for a look by eye: the preview window, the first page and
// the PDF of every note style's batch job over three filled-in orders, the last with long order
// numbers, item rows up to _12 and long sizes; the second with a long address, colour and size
// and a long buyer's message.
//   note_screenshots [folder]   (default /tmp; run under Xvfb or offscreen)
#include <QApplication>
#include <QFile>
#include <QImage>

#include "commands.h"
#include "mainwindow.h"
#include "notefixture.h"
#include "reportpreview.h"
#include "reportrenderer.h"
#include "sqlvalue.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QFile skin(qEnvironmentVariable("KESTROW_SOURCE_DIR") + QStringLiteral("/resources/skin.qss"));
    if (skin.open(QIODevice::ReadOnly))
        app.setStyleSheet(QString::fromUtf8(skin.readAll()));
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp");

    NoteFixture f;
    const auto item = [](const char *product, const char *colour, const char *size, double count,
                         double price, const char *code, const char *remark) {
        return QVariantMap{{QStringLiteral("cpmc"), SqlValue::text(QString::fromUtf8(product))},
                           {QStringLiteral("ys"), SqlValue::text(QString::fromUtf8(colour))},
                           {QStringLiteral("cm"), SqlValue::text(QString::fromUtf8(size))},
                           {QStringLiteral("gmsl"), SqlValue::number(count)},
                           {QStringLiteral("xsdj"), SqlValue::currency(price)},
                           {QStringLiteral("hjje"), SqlValue::currency(count * price)},
                           {QStringLiteral("hh"), SqlValue::text(QString::fromUtf8(code))},
                           {QStringLiteral("bz"), SqlValue::text(QString::fromUtf8(remark))}};
    };
    f.tick(f.addOrder(57, QStringLiteral("2612150001"),
                      item("纯棉短袖T恤", "白色", "XL", 2, 39.9, "TX-1001", "送小礼物")));
    f.addOrder(57, QStringLiteral("2612150001_2"),
               item("休闲长裤", "卡其", "32", 1, 128, "KZ-2031", ""));
    f.addOrder(57, QStringLiteral("2612150001_3"),
               item("棒球帽", "黑色", "均码", 1, 25, "MZ-07", ""));
    // A buyer's message of two sentences and more, which the remarks box takes on several lines.
    QVariantMap second =
        item("真丝连衣裙", "藏青", "M", 1, 268.5, "LY-5520",
             "不要放快递柜，请直接送到家门口，白天家里有老人在。要藏青色M码的，上次发成黑色L码了，"
             "千万别再发错，下周要穿，急用，谢谢！");
    second.insert(QStringLiteral("mfbz"), SqlValue::text(QStringLiteral("已改价，送丝巾一条")));
    second.insert(QStringLiteral("sfrxm"), SqlValue::text(QStringLiteral("李小姐")));
    // A long address, which the note's address box takes on two lines.
    const QString longAddress =
        QStringLiteral("上海市徐汇区漕溪北路九号徐家汇商城东方商厦南楼二十三层二三零五室"
                       "前台代收工作日九点至十八点周末请放门卫室谢谢配合快递员到了电话联系");
    second.insert(QStringLiteral("sfrdz"), SqlValue::text(longAddress));
    second.insert(QStringLiteral("mcdp"), SqlValue::text(QStringLiteral("店B")));
    f.tick(f.addOrder(58, QStringLiteral("2612150002"), second));
    f.addOrder(58, QStringLiteral("2612150002_2"),
               item("丝巾", "米白", "均码", 2, 45, "SJ-11", ""));
    // A marketplace colour and size as long as buyers' orders carry them.
    QVariantMap third =
        item("加绒加厚连帽卫衣男冬季宽松潮牌外套", "颜色分类：藏青色加绒加厚款（送同色袜子一双）",
             "适合身高175-185cm体重140-160斤", 1, 159, "WY-8808", "");
    third.insert(QStringLiteral("sfrdz"), SqlValue::text(longAddress));
    f.addOrder(58, QStringLiteral("2612150002_3"), third);
    for (int i = 1; i <= 12; ++i) {
        const QString ddh = i == 1 ? QStringLiteral("1234567890123456")
                                   : QStringLiteral("1234567890123456_%1").arg(i);
        const char *sizes[] = {"180x200cm", "150x200cm", "60x40cm", "1.8m床", "200x230cm加大"};
        const qint64 iid = f.addOrder(59, ddh,
                                      item(i % 3 ? "加厚珊瑚绒四件套床单被套枕套" : "地垫",
                                           "酒红色加绒", sizes[i % 5], 1, 199, "JJ-4T-180", ""));
        if (i == 1)
            f.tick(iid);
    }
    f.addOrder(59, QStringLiteral("123456789012345"),
               item("记忆棉枕头", "白", "60x40cm", 2, 59, "WZ06", ""));
    f.showList();
    f.main().window()->resize(1366, 768);

    for (const auto &[command, name] : {std::pair{Command::BatchPrintConciseNotes, "a4jm"},
                                        std::pair{Command::BatchPrintStandardNotes, "bzdj"},
                                        std::pair{Command::BatchPrintThirdHeightNotes, "sdg"},
                                        std::pair{Command::BatchPrintColourSizeNotes, "tcdy2"},
                                        std::pair{Command::BatchPrintColoursNotes, "a4ys"},
                                        std::pair{Command::BatchPrintTotalRemarkNotes, "jdjtbz"},
                                        std::pair{Command::BatchPrintDetailRemarkNotes, "jdjtfbz"},
                                        std::pair{Command::BatchPrintSetMealNotes, "tcdy"}}) {
        const QString stem = QString::fromLatin1(name);
        f.onPreview([&](ReportPreview &preview) {
            preview.resize(1200, 760);
            preview.setZoomMode(ReportPreview::ZoomMode::PageWidth);
            QApplication::processEvents();
            preview.grab().save(folder + QStringLiteral("/note_%1_preview.png").arg(stem));
            ReportRenderer::pageImage(preview.preparedReport().pages.first(), 110)
                .save(folder + QStringLiteral("/note_%1_page.png").arg(stem));
            ReportRenderer::writePdf(preview.preparedReport(),
                                     folder + QStringLiteral("/note_%1.pdf").arg(stem));
        });
        f.press(command);
    }
    return 0;
}
