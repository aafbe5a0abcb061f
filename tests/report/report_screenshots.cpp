// Takes pictures of the preview and the designer for a look by eye:
//   report_screenshots [folder]   (default /tmp)
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "designcanvas.h"
#include "pagesetupdialog.h"
#include "report.h"
#include "reportdata.h"
#include "reportdesigner.h"
#include "reportpreview.h"
#include "templateeditor.h"

namespace {

// A stand-in scan of a pre-printed courier form, 230 x 127 mm at 4 pixels a millimetre.
QByteArray formPicture()
{
    QImage image(920, 508, QImage::Format_RGB32);
    image.fill(QColor(0xfb, 0xf6, 0xe8));
    QPainter painter(&image);
    painter.setPen(QPen(QColor(0xc0, 0x40, 0x40), 2));
    painter.drawRect(10, 10, 900, 488);
    painter.drawLine(460, 10, 460, 498);
    painter.drawLine(10, 220, 910, 220);
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(22);
    painter.setFont(font);
    painter.setPen(QColor(0xc0, 0x40, 0x40));
    painter.drawText(20, 40, QStringLiteral("寄件人"));
    painter.drawText(470, 40, QStringLiteral("收件人"));
    painter.drawText(20, 250, QStringLiteral("内件品名"));
    painter.drawText(470, 250, QStringLiteral("寄件人签名"));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QFile skin(qEnvironmentVariable("KESTROW_SOURCE_DIR") + QStringLiteral("/resources/skin.qss"));
    if (skin.open(QIODevice::ReadOnly))
        app.setStyleSheet(QString::fromUtf8(skin.readAll()));
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp");

    ReportData data;
    data.addWaybill(QStringLiteral("王小明"),
                    QStringLiteral("浙江省杭州市西湖区文三路128号电子大厦12层"),
                    QStringLiteral("1:纯棉短袖T恤数量:2订单号:2612150001\r\n2:休闲长裤数量:1订单号:"
                                   "2612150002\r\n"),
                    QStringLiteral("订单2612150001->货号:T100颜色:白色尺码:L\r订单2612150002->"
                                   "尺码:32\r"),
                    3);
    data.addWaybill(QStringLiteral("李华"), QStringLiteral("北京市海淀区中关村大街1号"),
                    QStringLiteral("1:运动鞋数量:1订单号:2612150003\r\n"), {}, 1);
    data.addNoteFixture();

    Report waybill(data.registry());
    waybill.load(ReportData::fixture(QStringLiteral("waybill.rmf")));
    ReportPreview waybillPreview(&waybill);
    waybillPreview.resize(1200, 800);
    waybillPreview.start();
    waybillPreview.prepareAll();
    waybillPreview.show();
    waybillPreview.setZoomMode(ReportPreview::ZoomMode::PageWidth);
    QApplication::processEvents();
    waybillPreview.grab().save(folder + QStringLiteral("/kestrow-preview-waybill.png"));

    Report notes(data.registry());
    notes.load(ReportData::fixture(QStringLiteral("notes.rmf")));
    ReportPreview notesPreview(&notes);
    notesPreview.resize(1200, 800);
    notesPreview.start();
    notesPreview.prepareAll();
    notesPreview.show();
    notesPreview.setZoomMode(ReportPreview::ZoomMode::Percent, 100);
    QApplication::processEvents();
    notesPreview.findNext(QStringLiteral("bob"));
    QApplication::processEvents();
    notesPreview.grab().save(folder + QStringLiteral("/kestrow-preview-notes.png"));

    ReportTemplate layout = waybill.reportTemplate();
    layout.page.backgroundImage = formPicture();
    waybill.setTemplate(layout);
    ReportDesigner designer(&waybill);
    designer.resize(1300, 820);
    designer.show();
    designer.setZoomPercent(125);
    designer.editor()->select({0, 1});
    QApplication::processEvents();
    designer.grab().save(folder + QStringLiteral("/kestrow-designer-waybill.png"));

    ReportDesigner notesDesigner(&notes);
    notesDesigner.resize(1300, 820);
    notesDesigner.show();
    notesDesigner.editor()->selectBand(3);
    QApplication::processEvents();
    notesDesigner.grab().save(folder + QStringLiteral("/kestrow-designer-notes.png"));
    // The designer as it opens, maximised, on the whole screen, with a note's field chosen.
    Report colourSize(data.registry());
    if (colourSize.load(qEnvironmentVariable("KESTROW_SOURCE_DIR") +
                        QStringLiteral("/report/tcdy2.rmf"))) {
        ReportDesigner opened(&colourSize);
        opened.show();
        if (!QTest::qWaitForWindowExposed(&opened))
            return 1;
        opened.editor()->select({2, 4});
        QTest::qWait(300);
        opened.screen()->grabWindow(0).save(folder +
                                            QStringLiteral("/kestrow-designer-maximised.png"));
    }
    PageSetupDialog pageSetup(waybill.reportTemplate().page);
    pageSetup.show();
    QApplication::processEvents();
    pageSetup.grab().save(folder + QStringLiteral("/kestrow-page-setup.png"));
    return 0;
}
