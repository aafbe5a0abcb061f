/*
 * Tests the report designer at two levels: a TemplateEditor on its own, fed the small two-band
 * layout built below, and a full ReportDesigner window driven by mouse, keyboard and its panel
 * controls. Each window test loads a fresh copy of the waybill fixture made by init, edits it,
 * triggers the save action and reads the file back through TemplateFile to check what was written.
 * Items are addressed as {band, item} indexes. Panel controls and actions are found by object
 * name. The canvas is set to 4 pixels a millimetre so that pixel drags turn into exact millimetre
 * values.
 */
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QToolBar>
#include <QtTest>

#include "designcanvas.h"
#include "report.h"
#include "reportdata.h"
#include "reportdesigner.h"
#include "scriptedprompter.h"
#include "templateeditor.h"
#include "templatefile.h"

namespace {

// Builds a 20 mm page header holding one text item, then a 30 mm master band on qkhdb_s holding
// two field items; date is a copy of buyer moved 40 mm to the right. Band order matters: the tests
// rely on the header being band 0 and the master band 1.
ReportTemplate twoBands()
{
    ReportTemplate layout;
    layout.page.marginsMm = QMarginsF(10, 10, 10, 10);
    ReportBand header;
    header.type = ReportBand::Type::PageHeader;
    header.heightMm = 20;
    ReportItem title;
    title.name = QStringLiteral("title");
    title.text = QStringLiteral("发货单");
    title.rectMm = QRectF(5, 5, 40, 8);
    header.items << title;
    ReportBand master;
    master.type = ReportBand::Type::MasterData;
    master.heightMm = 30;
    master.dataSet = QStringLiteral("qkhdb_s");
    ReportItem buyer;
    buyer.kind = ReportItem::Kind::Field;
    buyer.name = QStringLiteral("buyer");
    buyer.dataSet = QStringLiteral("qkhdb_s");
    buyer.field = QStringLiteral("tbyhm");
    buyer.rectMm = QRectF(10, 4, 30, 6);
    ReportItem date = buyer;
    date.name = QStringLiteral("date");
    date.field = QStringLiteral("rq");
    date.rectMm = QRectF(50, 4, 30, 6);
    master.items << buyer << date;
    layout.bands << header << master;
    return layout;
}

} // namespace

// The designer: editing operations, and moving items with the mouse on the page.
class TestReportDesigner : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void movesAreUndoneAndRedone();
    void itemDroppedOnAnotherBandJoinsIt();
    void itemsAreAddedDeletedAndPasted();
    void bandsKeepTheirPageOrder();
    void mouseDragChangesTheItemAndSaveKeepsIt_data();
    void mouseDragChangesTheItemAndSaveKeepsIt();
    void bandHeightFollowsItsEdge();
    void panelBindsAFieldFromTheDataSetColumns();
    void panelShrinksATextToFit();
    void panelSetsWhatEndsAnEntry();
    void opensMaximisedWithEveryControlInView();
    void closingWithChangesAsksToSave_data();
    void closingWithChangesAsksToSave();

private:
    // The folder is kept in a pointer so init can replace it before each test; replacing it
    // deletes the previous folder and its copy.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_file;
};

void TestReportDesigner::init()
{
    // Qt runs init before every test function, so each test edits its own copy and no saved change
    // leaks into the next.
    m_dir = std::make_unique<QTemporaryDir>();
    m_file = m_dir->filePath(QStringLiteral("sf.rmf"));
    QVERIFY(QFile::copy(ReportData::fixture(QStringLiteral("waybill.rmf")), m_file));
    // QFile::copy gives the copy the source's permissions, so the owner is given write access here
    // for the tests that save.
    QFile::setPermissions(m_file, QFile::ReadOwner | QFile::WriteOwner);
}

void TestReportDesigner::movesAreUndoneAndRedone()
{
    TemplateEditor editor;
    editor.setTemplate(twoBands());
    QVERIFY(!editor.isModified());
    editor.select({1, 0});
    // Buyer starts at (10, 4) in its band, so a move of (2.5, -1) puts it at (12.5, 3).
    editor.moveSelection(QPointF(2.5, -1));
    QCOMPARE(editor.item({1, 0})->rectMm, QRectF(12.5, 3, 30, 6));
    QVERIFY(editor.isModified());
    // A drag is one step however many moves it makes.
    editor.beginGesture();
    editor.moveSelection(QPointF(1, 0));
    editor.moveSelection(QPointF(1, 0));
    editor.endGesture();
    QCOMPARE(editor.item({1, 0})->rectMm.x(), 14.5);
    editor.undo();
    QCOMPARE(editor.item({1, 0})->rectMm.x(), 12.5);
    // The second undo removes the single move made outside a gesture, and after it nothing is left
    // to undo, so that move counted as one step of its own.
    editor.undo();
    QCOMPARE(editor.item({1, 0})->rectMm, QRectF(10, 4, 30, 6));
    QVERIFY(!editor.canUndo());
    editor.redo();
    editor.redo();
    QCOMPARE(editor.item({1, 0})->rectMm.x(), 14.5);
    // The design page puts the master band under the 20 mm header, inside the margins.
    QCOMPARE(editor.itemRect({1, 0}), QRectF(24.5, 33, 30, 6));
    QCOMPARE(editor.itemAt(QPointF(30, 36)), (ItemRef{1, 0}));
    // The point (30, 60) falls below every item of the master band, so no item is found there.
    QVERIFY(!editor.itemAt(QPointF(30, 60)).isValid());
}

void TestReportDesigner::itemDroppedOnAnotherBandJoinsIt()
{
    TemplateEditor editor;
    editor.setTemplate(twoBands());
    editor.select({1, 1});
    editor.beginGesture();
    // From 4 mm into the master band up by 14 mm: 10 mm into the header band.
    editor.moveSelection(QPointF(0, -14));
    editor.endGesture();
    QCOMPARE(editor.layout().bands.at(1).items.size(), 1);
    QCOMPARE(editor.layout().bands.at(0).items.size(), 2);
    const ItemRef moved = editor.currentItem();
    // The moved item is appended to the header after title, so its index there is 1, while buyer
    // keeps index 0 in the master band.
    QCOMPARE(moved, (ItemRef{0, 1}));
    QCOMPARE(editor.item(moved)->name, QStringLiteral("date"));
    QCOMPARE(editor.item(moved)->rectMm, QRectF(50, 10, 30, 6));
    QCOMPARE(editor.layout().bands.at(1).items.first().name, QStringLiteral("buyer"));
    // A single undo returns the item to its old band at its old index and position, so a move
    // across bands is one step.
    editor.undo();
    QCOMPARE(editor.layout().bands.at(1).items.size(), 2);
    QCOMPARE(editor.item({1, 1})->rectMm, QRectF(50, 4, 30, 6));
}

void TestReportDesigner::itemsAreAddedDeletedAndPasted()
{
    TemplateEditor editor;
    editor.setTemplate(twoBands());
    // The new field takes its band's dataSet and the first free Field name; being appended, it
    // gets index 2.
    const ItemRef field = editor.addItem(1, ReportItem::Kind::Field, QPointF(3, 3));
    QCOMPARE(field, (ItemRef{1, 2}));
    QCOMPARE(editor.item(field)->dataSet, QStringLiteral("qkhdb_s"));
    QCOMPARE(editor.item(field)->name, QStringLiteral("Field1"));
    editor.select({1, 0});
    // Passing true adds the item to the selection instead of replacing it.
    editor.select({1, 1}, true);
    editor.copySelection();
    editor.paste();
    // The two pasted copies join the three items already in the band, and the selection moves to
    // them.
    QCOMPARE(editor.layout().bands.at(1).items.size(), 5);
    QCOMPARE(editor.selection().size(), 2);
    // Buyer's copy is shifted by 2 mm in each direction, from (10, 4) to (12, 6), and given a new
    // name that differs from both the original and the other copy.
    QCOMPARE(editor.item({1, 3})->rectMm, QRectF(12, 6, 30, 6));
    QCOMPARE(editor.item({1, 3})->field, QStringLiteral("tbyhm"));
    QVERIFY(editor.item({1, 3})->name != QLatin1String("buyer"));
    QVERIFY(editor.item({1, 4})->name != editor.item({1, 3})->name);
    editor.deleteSelection();
    QCOMPARE(editor.layout().bands.at(1).items.size(), 3);
    QCOMPARE(editor.item({1, 2})->name, QStringLiteral("Field1"));
    editor.select({1, 0});
    editor.select({1, 2}, true);
    // Deleting buyer and Field1 leaves only date, whose index falls from 1 to 0, so references
    // made before a delete can point at different items afterwards.
    editor.deleteSelection();
    QCOMPARE(editor.layout().bands.at(1).items.size(), 1);
    QCOMPARE(editor.item({1, 0})->name, QStringLiteral("date"));
}

void TestReportDesigner::bandsKeepTheirPageOrder()
{
    TemplateEditor editor;
    ReportTemplate empty;
    editor.setTemplate(empty);
    editor.addBand(ReportBand::Type::PageFooter);
    // A detail band brings the master it hangs from.
    editor.addBand(ReportBand::Type::DetailData);
    editor.addBand(ReportBand::Type::Title);
    // Asking for a second Title adds nothing and returns the index of the existing one, 0.
    QCOMPARE(editor.addBand(ReportBand::Type::Title), 0);
    QList<ReportBand::Type> types;
    for (const ReportBand &band : editor.layout().bands)
        types << band.type;
    // The bands end up in page order whatever order they were asked for, and the detail band's
    // master is placed before it.
    QCOMPARE(types,
             (QList<ReportBand::Type>{ReportBand::Type::Title, ReportBand::Type::MasterData,
                                      ReportBand::Type::DetailData, ReportBand::Type::PageFooter}));
    // What the editor makes can be saved and read back.
    TemplateError error;
    // Passing nullptr for the output only checks that the JSON reads back without error.
    QVERIFY(TemplateFile::fromJson(TemplateFile::toJson(editor.layout()), nullptr, &error));
}

void TestReportDesigner::mouseDragChangesTheItemAndSaveKeepsIt_data()
{
    QTest::addColumn<QPointF>("grabMm"); // where the mouse takes the item, from its corner
    QTest::addColumn<QPoint>("drag");    // pixels, at 4 pixels a millimetre
    QTest::addColumn<QRectF>("expected");
    // The receiver field stands at 22, 30 with a size of 50 x 6 mm.
    QTest::newRow("move") << QPointF(10, 3) << QPoint(40, 22) << QRectF(32, 35.5, 50, 6);
    // The row drags -30 by -16 pixels, which is -7.5 by -4 mm, so the corner goes to (14.5, 26).
    QTest::newRow("move left and up")
        << QPointF(10, 3) << QPoint(-30, -16) << QRectF(14.5, 26, 50, 6);
    // Grabbing at (50, 6) from the corner is the bottom-right corner of a 50 by 6 mm item; 20 by 8
    // pixels adds 5 by 2 mm, giving 55 by 8 mm while the corner stays where it was.
    QTest::newRow("resize at the bottom-right handle")
        << QPointF(50, 6) << QPoint(20, 8) << QRectF(22, 30, 55, 8);
}

void TestReportDesigner::mouseDragChangesTheItemAndSaveKeepsIt()
{
    QFETCH(QPointF, grabMm);
    QFETCH(QPoint, drag);
    QFETCH(QRectF, expected);
    ReportData data;
    Report report(data.registry());
    QVERIFY(report.load(m_file));
    ReportDesigner designer(&report);
    designer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&designer));
    DesignCanvas *canvas = designer.findChild<DesignCanvas *>(QStringLiteral("designCanvas"));
    QVERIFY(canvas);
    // The rows' pixel counts hold only at this scale.
    canvas->setPixelsPerMm(4);

    // A click selects the item; the drag then starts from the grab point.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->toWidget(QPointF(47, 33)).toPoint());
    const QPoint start = canvas->toWidget(QPointF(22, 30) + grabMm).toPoint();
    QTest::mousePress(canvas, Qt::LeftButton, {}, start);
    QCOMPARE(designer.editor()->item(designer.editor()->currentItem())->name,
             QStringLiteral("receiver"));
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(canvas, start + drag * step / 4);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, start + drag);
    QCOMPARE(designer.editor()->item(designer.editor()->currentItem())->rectMm, expected);

    // After saving, isModified must be false, showing the save also marks the editor clean.
    designer.findChild<QAction *>(QStringLiteral("saveAction"))->trigger();
    QVERIFY(!designer.editor()->isModified());
    ReportTemplate saved;
    TemplateError error;
    QVERIFY2(TemplateFile::read(m_file, &saved, &error), qPrintable(error.text()));
    // Receiver is item 1 of the first band in the fixture.
    const ReportItem &receiver = saved.bands.first().items.at(1);
    QCOMPARE(receiver.name, QStringLiteral("receiver"));
    QCOMPARE(receiver.rectMm, expected);
    // Nothing else moved.
    Report original;
    QVERIFY(original.load(ReportData::fixture(QStringLiteral("waybill.rmf"))));
    ReportTemplate expectedLayout = original.reportTemplate();
    expectedLayout.bands.first().items[1].rectMm = expected;
    // The whole template is compared with the fixture with only receiver's rectangle replaced,
    // both on disk and in the Report, so the drag changed nothing else.
    QVERIFY(saved == expectedLayout);
    QVERIFY(report.reportTemplate() == expectedLayout);
}

void TestReportDesigner::bandHeightFollowsItsEdge()
{
    Report report;
    QVERIFY(report.load(m_file));
    ReportDesigner designer(&report);
    designer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&designer));
    DesignCanvas *canvas = designer.canvas();
    canvas->setPixelsPerMm(4);
    // The first band's lower edge lies at 127 mm on the page, so pressing there takes the edge and
    // not an item.
    const QPoint edge = canvas->toWidget(QPointF(100, 127)).toPoint();
    QTest::mousePress(canvas, Qt::LeftButton, {}, edge);
    QTest::mouseMove(canvas, edge - QPoint(0, 20));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, edge - QPoint(0, 20));
    // Twenty pixels at 4 a millimetre is 5 mm, so the edge ends at 122 mm; dragging the edge also
    // selects its band.
    QCOMPARE(designer.editor()->layout().bands.first().heightMm, 122.0);
    QCOMPARE(designer.editor()->selectedBand(), 0);
}

void TestReportDesigner::panelShrinksATextToFit()
{
    ReportData data;
    Report report(data.registry());
    QVERIFY(report.load(m_file));
    ReportDesigner designer(&report);
    // The designer is never shown here; its panel widgets exist and follow the selection all the
    // same.
    designer.editor()->select({0, 1});
    auto *shrink = designer.findChild<QCheckBox *>(QStringLiteral("itemShrinkToFit"));
    QVERIFY(shrink);
    QVERIFY(!shrink->isChecked());
    auto *minimum = designer.findChild<QDoubleSpinBox *>(QStringLiteral("minFontSize"));
    QVERIFY(minimum);
    // The minimum size can only be edited while shrinking is on.
    QVERIFY(!minimum->isEnabled());
    shrink->click();
    QVERIFY(designer.editor()->item({0, 1})->fit.shrink);
    QVERIFY(minimum->isEnabled());
    minimum->setValue(7);
    QCOMPARE(designer.editor()->item({0, 1})->fit.minSizePt, 7.0);
    designer.findChild<QAction *>(QStringLiteral("saveAction"))->trigger();
    Report saved;
    // A fresh Report reads the file, so both settings are checked as they were saved, not as they
    // are held in memory.
    QVERIFY(saved.load(m_file));
    QVERIFY(saved.reportTemplate().bands.first().items.at(1).fit.shrink);
    QCOMPARE(saved.reportTemplate().bands.first().items.at(1).fit.minSizePt, 7.0);
    // Choosing another item shows its own setting.
    designer.editor()->select({0, 0});
    QVERIFY(!shrink->isChecked());
}

// The designer picks what ends an entry of a text with the keyboard; the saved template keeps
// it, and each item shows its own.
void TestReportDesigner::panelSetsWhatEndsAnEntry()
{
    ReportData data;
    Report report(data.registry());
    QVERIFY(report.load(m_file));
    ReportDesigner designer(&report);
    designer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&designer));
    designer.editor()->select({0, 1});
    auto *entryEnd = designer.findChild<QComboBox *>(QStringLiteral("itemEntryEnd"));
    QVERIFY(entryEnd);
    // The designer is shown for this test because key clicks need a visible, focused combo box.
    QVERIFY(entryEnd->isVisible());
    QCOMPARE(entryEnd->currentText(), QStringLiteral("每个换行"));
    entryEnd->setFocus();
    QTest::keyClick(entryEnd, Qt::Key_Down);
    // The entries go in the order AnyBreak, Cr, CrLf, so one Down press picks Cr and a second
    // picks CrLf.
    QCOMPARE(designer.editor()->item({0, 1})->fit.entryEnd, TextFit::EntryEnd::Cr);
    QTest::keyClick(entryEnd, Qt::Key_Down);
    QCOMPARE(entryEnd->currentText(), QStringLiteral("回车换行"));
    designer.findChild<QAction *>(QStringLiteral("saveAction"))->trigger();

    ReportTemplate onDisk;
    QVERIFY(TemplateFile::read(m_file, &onDisk, nullptr));
    QCOMPARE(onDisk.bands.first().items.at(1).fit.entryEnd, TextFit::EntryEnd::CrLf);
    // Item 0 was never touched, so it keeps the default, AnyBreak.
    QCOMPARE(onDisk.bands.first().items.at(0).fit.entryEnd, TextFit::EntryEnd::AnyBreak);
    designer.editor()->select({0, 0});
    QCOMPARE(entryEnd->currentText(), QStringLiteral("每个换行"));
    designer.editor()->select({0, 1});
    QCOMPARE(entryEnd->currentText(), QStringLiteral("回车换行"));

    // Back to every break: the file holds no setting for it.
    QTest::keyClick(entryEnd, Qt::Key_Home);
    designer.findChild<QAction *>(QStringLiteral("saveAction"))->trigger();
    QVERIFY(TemplateFile::read(m_file, &onDisk, nullptr));
    QCOMPARE(onDisk.bands.first().items.at(1).fit.entryEnd, TextFit::EntryEnd::AnyBreak);
}

void TestReportDesigner::opensMaximisedWithEveryControlInView()
{
    ReportData data;
    Report report(data.registry());
    // tcdy2.rmf is read from the source tree named by KESTROW_SOURCE_DIR.
    QVERIFY(report.load(qEnvironmentVariable("KESTROW_SOURCE_DIR") +
                        QStringLiteral("/report/tcdy2.rmf")));
    ReportDesigner designer(&report);
    designer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&designer));
    QVERIFY(designer.windowState() & Qt::WindowMaximized);
    // When maximised, the frame, including its decorations, fills the screen's available area
    // exactly.
    QCOMPARE(designer.frameGeometry(), designer.screen()->availableGeometry());

    // A 1366x768 screen, less a window manager's title bar.
    designer.setWindowState(Qt::WindowNoState);
    designer.setGeometry(0, 0, 1366, 738);
    // Window geometry may be applied late by the window manager, so the size is polled until it
    // matches.
    QTRY_COMPARE(designer.size(), QSize(1366, 738));
    const QRect window = designer.rect();
    auto *panel = designer.findChild<QWidget *>(QStringLiteral("propertyPanel"));
    QVERIFY(panel);
    auto *panelScroll = panel->findChild<QScrollArea *>();
    QVERIFY(panelScroll);

    // Every command of the tool bar is on it, none in its overflow menu.
    auto *bar = designer.findChild<QToolBar *>(QStringLiteral("designerToolBar"));
    QVERIFY(bar);
    for (QAction *action : bar->actions()) {
        if (action->isSeparator())
            continue;
        // A command pushed into the overflow menu has no visible button on the bar, so it fails
        // the check on the next line.
        QWidget *button = bar->widgetForAction(action);
        QVERIFY2(button && button->isVisible(), qPrintable(action->text()));
        const QRect place(button->mapTo(&designer, QPoint(0, 0)), button->size());
        QVERIFY2(window.contains(place), qPrintable(action->text()));
    }

    // Every control of the panel stands inside it, without scrolling, for each kind of item.
    const int lineBand = 2;
    // The three references pick items of different kinds; lineBand names band 2 for the item it
    // holds.
    for (const ItemRef &ref : {ItemRef{0, 0}, ItemRef{lineBand, 4}, ItemRef{0, 1}}) {
        designer.editor()->select(ref);
        QApplication::processEvents();
        const QRect viewport(panelScroll->viewport()->mapTo(&designer, QPoint(0, 0)),
                             panelScroll->viewport()->size());
        QVERIFY(window.contains(viewport));
        int controls = 0;
        for (QWidget *control : panel->findChildren<QWidget *>()) {
            const bool isControl =
                qobject_cast<QAbstractButton *>(control) || qobject_cast<QComboBox *>(control) ||
                qobject_cast<QAbstractSpinBox *>(control) || qobject_cast<QLineEdit *>(control) ||
                qobject_cast<QPlainTextEdit *>(control);
            // isVisibleTo asks whether the control is shown within the panel, whether or not the
            // panel itself is on screen.
            if (!isControl || !control->isVisibleTo(panel) ||
                qobject_cast<QLineEdit *>(control->parentWidget()))
                continue;
            // A line edit inside a spin box or combo box is part of that control, which is checked
            // already, so each control is measured once.
            if (qobject_cast<QAbstractSpinBox *>(control->parentWidget()) ||
                qobject_cast<QComboBox *>(control->parentWidget()))
                continue;
            ++controls;
            const QRect place(control->mapTo(&designer, QPoint(0, 0)), control->size());
            QVERIFY2(
                viewport.contains(place),
                qPrintable(QStringLiteral("%1 at %2,%3 %4x%5, panel %6,%7 %8x%9")
                               .arg(control->objectName().isEmpty()
                                        ? QString::fromLatin1(control->metaObject()->className())
                                        : control->objectName())
                               .arg(place.x())
                               .arg(place.y())
                               .arg(place.width())
                               .arg(place.height())
                               .arg(viewport.x())
                               .arg(viewport.y())
                               .arg(viewport.width())
                               .arg(viewport.height())));
        }
        // More than ten controls must have been checked, so a panel that shows almost nothing
        // can't pass the test.
        QVERIFY(controls > 10);
    }
    auto *shrink = designer.findChild<QCheckBox *>(QStringLiteral("itemShrinkToFit"));
    QVERIFY(shrink && shrink->isVisible());
}

void TestReportDesigner::panelBindsAFieldFromTheDataSetColumns()
{
    ReportData data;
    Report report(data.registry());
    QVERIFY(report.load(m_file));
    ReportDesigner designer(&report);
    designer.editor()->select({0, 1});
    auto *fields = designer.findChild<QComboBox *>(QStringLiteral("itemField"));
    QVERIFY(fields);
    QStringList columns;
    for (int i = 0; i < fields->count(); ++i)
        columns << fields->itemText(i);
    // The column list is exactly the waybill data set's field names, in the same order.
    QCOMPARE(columns, data.waybills.fieldNames());
    QVERIFY(columns.contains(QStringLiteral("sfrdz")));
    fields->setCurrentIndex(fields->findText(QStringLiteral("sfrdz")));
    QCOMPARE(designer.editor()->item({0, 1})->field, QStringLiteral("sfrdz"));
    // Picking a column also binds the item to that column's data set.
    QCOMPARE(designer.editor()->item({0, 1})->dataSet, QStringLiteral("qkdst_s"));

    // A text item takes its words from the text box, with fields put in at the cursor.
    designer.editor()->select({0, 0});
    auto *text = designer.findChild<QPlainTextEdit *>(QStringLiteral("itemText"));
    text->setPlainText(QStringLiteral("寄："));
    text->moveCursor(QTextCursor::End);
    fields->setCurrentIndex(fields->findText(QStringLiteral("sfrxm")));
    designer.findChild<QPushButton *>(QStringLiteral("insertField"))->click();
    // The field goes in at the cursor, written as [dataSet.field].
    QCOMPARE(designer.editor()->item({0, 0})->text, QStringLiteral("寄：[qkdst_s.sfrxm]"));
    QVERIFY(designer.editor()->isModified());
}

void TestReportDesigner::closingWithChangesAsksToSave_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("save") << true;
    QTest::newRow("discard") << false;
}

void TestReportDesigner::closingWithChangesAsksToSave()
{
    QFETCH(bool, answer);
    ScriptedPrompter prompter;
    // The prompter is set up before the designer and will give this answer to the next question.
    prompter.answer(answer);
    Report report;
    QVERIFY(report.load(m_file));
    ReportDesigner designer(&report);
    designer.editor()->select({0, 1});
    designer.editor()->moveSelection(QPointF(1, 1));
    // Closing with a change still unsaved shows exactly one question.
    designer.reject();
    QCOMPARE(prompter.texts(ScriptedPrompter::Shown::Question),
             QStringList({QStringLiteral("报表模板已修改，是否保存？")}));
    ReportTemplate onDisk;
    QVERIFY(TemplateFile::read(m_file, &onDisk, nullptr));
    // The item was moved by (1, 1) from (22, 30), so the file shows (23, 31) only when the answer
    // was to save.
    QCOMPARE(onDisk.bands.first().items.at(1).rectMm.topLeft(),
             answer ? QPointF(23, 31) : QPointF(22, 30));
}

QTEST_MAIN(TestReportDesigner)
#include "test_reportdesigner.moc"
