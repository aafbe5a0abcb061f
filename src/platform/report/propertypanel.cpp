/*
 * Edits the selected report item, the selected band, or the report itself, on one of three stacked
 * pages built once in the constructor. The editor's selectionChanged and changed signals drive
 * refresh, which picks the page and copies the model into the widgets. Widget signals drive
 * applyItem or applyBand, which read every widget into a copy of the stored item or band and pass
 * it to updateItem or updateBand. The m_showing flag is shared by both directions. It is set while
 * showing and while updating, so signals raised by filling widgets, and the change notice raised
 * by an update, are ignored instead of echoing back.
 */
#include "propertypanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "reportdataregistry.h"
#include "reporttext.h"

namespace {

// Spin box for a length in millimetres, with one decimal and 0.5 steps. Keyboard tracking is off,
// so valueChanged fires when typing ends or the arrows are used, not on every digit; each change
// reaches applyItem or applyBand and so updates the editor.
QDoubleSpinBox *millimetres(const QString &name, double minimum = -1000, double maximum = 2000)
{
    auto *box = new QDoubleSpinBox;
    box->setObjectName(name);
    box->setRange(minimum, maximum);
    box->setDecimals(1);
    box->setSingleStep(0.5);
    box->setSuffix(QStringLiteral(" 毫米"));
    box->setKeyboardTracking(false);
    return box;
}

QCheckBox *check(const QString &name, const QString &text)
{
    auto *box = new QCheckBox(text);
    box->setObjectName(name);
    return box;
}

// NoInsert keeps typed text from being added as a list entry. The typed text is still read back
// through currentText.
QComboBox *combo(const QString &name, bool editable)
{
    auto *box = new QComboBox;
    box->setObjectName(name);
    box->setEditable(editable);
    box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}

QString kindCaption(ReportItem::Kind kind)
{
    switch (kind) {
    case ReportItem::Kind::Text:
        return QStringLiteral("文本");
    case ReportItem::Kind::Field:
        return QStringLiteral("数据字段");
    case ReportItem::Kind::Line:
        return QStringLiteral("线条");
    case ReportItem::Kind::Frame:
        return QStringLiteral("边框");
    case ReportItem::Kind::Image:
        return QStringLiteral("图片");
    }
    // Empty for a kind the switch does not name.
    return {};
}

void setComboText(QComboBox *box, const QString &text)
{
    // MatchFixedString compares whole texts without regard to case, so "Qty" selects an entry
    // "qty". With no match, an editable combo shows the text as typed, so a name missing from the
    // list is kept. A non-editable combo keeps its current index.
    const int index = box->findText(text, Qt::MatchFixedString);
    if (index >= 0)
        box->setCurrentIndex(index);
    else if (box->isEditable())
        box->setEditText(text);
}

} // namespace

// The editor is used without a null check, so one must be given. The registry may be null, and
// every use of it checks.
PropertyPanel::PropertyPanel(TemplateEditor *editor, ReportDataRegistry *registry, QWidget *parent)
    : QWidget(parent), m_editor(editor), m_registry(registry)
{
    setObjectName(QStringLiteral("propertyPanel"));
    // The order of these addWidget calls fixes the indices refresh switches between: 0 report, 1
    // item, 2 band.
    m_pages = new QStackedWidget;
    m_pages->addWidget(buildReportPage());
    m_pages->addWidget(buildItemPage());
    m_pages->addWidget(buildBandPage());
    auto *scroll = new QScrollArea;
    scroll->setWidget(m_pages);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    setMinimumWidth(290);

    // Both selection changes and model changes refresh the panel. refresh drops the change notice
    // raised by the panel's own updates.
    connect(m_editor, &TemplateEditor::selectionChanged, this, [this]() { refresh(); });
    connect(m_editor, &TemplateEditor::changed, this, [this]() { refresh(); });
    refresh();
}

QWidget *PropertyPanel::buildReportPage()
{
    auto *page = new QWidget;
    m_title = new QLineEdit;
    m_title->setObjectName(QStringLiteral("reportTitle"));
    // The title is stored only when editing ends, and not while refresh is putting the model's
    // title into the box.
    connect(m_title, &QLineEdit::editingFinished, this, [this]() {
        if (!m_showing)
            m_editor->setTitle(m_title->text());
    });
    m_pageSummary = new QLabel;
    m_pageSummary->setWordWrap(true);
    auto *setup = new QPushButton(QStringLiteral("页面设置…"));
    setup->setObjectName(QStringLiteral("pageSetupButton"));
    // The button does not open a dialog here; it only forwards pageSetupRequested.
    connect(setup, &QPushButton::clicked, this, &PropertyPanel::pageSetupRequested);
    auto *box = new QGroupBox(QStringLiteral("报表"));
    auto *form = new QFormLayout(box);
    form->addRow(QStringLiteral("名称："), m_title);
    form->addRow(QStringLiteral("纸张："), m_pageSummary);
    form->addRow(QString(), setup);
    auto *hint = new QLabel(
        QStringLiteral("单击项目可选中，拖动可移动，拖动蓝色小方块可改变大小；"
                       "拖动栏的下边线可改变栏高。方向键每次移动 1 毫米，按住 Ctrl 每次 0.1 毫米，"
                       "按住 Shift 改变大小。"));
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color: #4a5a70;"));
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(box);
    layout->addWidget(hint);
    layout->addStretch();
    return page;
}

QWidget *PropertyPanel::buildItemPage()
{
    auto *page = new QWidget;
    // Connects any widget signal, whatever its arguments, to applyItem. applyItem then reads every
    // widget at once.
    auto applyOnChange = [this](auto *widget, auto signal) {
        connect(widget, signal, this, [this]() { applyItem(); });
    };

    m_itemKind = new QLabel;
    m_itemName = new QLineEdit;
    m_itemName->setObjectName(QStringLiteral("itemName"));
    applyOnChange(m_itemName, &QLineEdit::editingFinished);
    auto *identity = new QGroupBox(QStringLiteral("项目"));
    auto *identityForm = new QFormLayout(identity);
    // Name and kind share a row, so that the whole panel stands on a 768-pixel screen.
    auto *identityRow = new QHBoxLayout;
    identityRow->addWidget(m_itemName, 1);
    identityRow->addWidget(new QLabel(QStringLiteral("类型：")));
    identityRow->addWidget(m_itemKind);
    identityForm->addRow(QStringLiteral("名称："), identityRow);

    m_contentBox = new QGroupBox(QStringLiteral("内容"));
    auto *content = new QFormLayout(m_contentBox);
    m_text = new QPlainTextEdit;
    m_text->setObjectName(QStringLiteral("itemText"));
    m_text->setFixedHeight(54);
    // textChanged fires on every keystroke, so the text is stored as it is typed. showItem blocks
    // this signal while it loads text.
    applyOnChange(m_text, &QPlainTextEdit::textChanged);
    m_textLabel = new QLabel(QStringLiteral("文本："));
    content->addRow(m_textLabel, m_text);
    m_dataSet = combo(QStringLiteral("itemDataSet"), true);
    m_field = combo(QStringLiteral("itemField"), true);
    // A new data set refills the field list with that combo's signals blocked, so no half-changed
    // item is applied from there. The item is then applied once, and only for Field items: for
    // Text items both combos only feed insertField.
    connect(m_dataSet, &QComboBox::currentTextChanged, this, [this](const QString &name) {
        if (m_showing)
            return;
        {
            const QSignalBlocker block(m_field);
            fillFields(m_field, name);
        }
        if (m_editor->item(m_editor->currentItem()) &&
            m_editor->item(m_editor->currentItem())->kind == ReportItem::Kind::Field)
            applyItem();
    });
    // The same Field-only rule applies here. For a Text item, the chosen field waits for the
    // Insert button.
    connect(m_field, &QComboBox::currentTextChanged, this, [this]() {
        if (m_editor->item(m_editor->currentItem()) &&
            m_editor->item(m_editor->currentItem())->kind == ReportItem::Kind::Field)
            applyItem();
    });
    content->addRow(QStringLiteral("数据集："), m_dataSet);
    auto *fieldRow = new QHBoxLayout;
    fieldRow->addWidget(m_field, 1);
    m_insertField = new QPushButton(QStringLiteral("插入"));
    m_insertField->setObjectName(QStringLiteral("insertField"));
    m_insertField->setToolTip(QStringLiteral("把字段插入到文本的光标处"));
    connect(m_insertField, &QPushButton::clicked, this, [this]() { insertField(); });
    fieldRow->addWidget(m_insertField);
    content->addRow(QStringLiteral("字段："), fieldRow);
    m_format = combo(QStringLiteral("itemFormat"), true);
    // The empty first entry stands for no format.
    m_format->addItems({QString(), QStringLiteral("yyyy-MM-dd"), QStringLiteral("yyyy年M月d日"),
                        QStringLiteral("0.00"), QStringLiteral("#,##0.00"), QStringLiteral("0"),
                        QStringLiteral("qty")});
    m_format->setToolTip(QStringLiteral("日期如 yyyy-MM-dd；金额 0.00；数量 qty（最简形式）"));
    applyOnChange(m_format, &QComboBox::currentTextChanged);
    m_formatLabel = new QLabel(QStringLiteral("格式："));
    content->addRow(m_formatLabel, m_format);
    m_image = new QPushButton(QStringLiteral("选择图片…"));
    m_image->setObjectName(QStringLiteral("itemImage"));
    connect(m_image, &QPushButton::clicked, this, &PropertyPanel::imageRequested);
    content->addRow(QString(), m_image);

    m_fontBox = new QGroupBox(QStringLiteral("字体和对齐"));
    auto *fontForm = new QFormLayout(m_fontBox);
    m_fontFamily = combo(QStringLiteral("fontFamily"), true);
    // Five Chinese family names come first, then every family the font database knows that is not
    // already listed, so no name appears twice.
    QStringList families = {QStringLiteral("宋体"), QStringLiteral("黑体"), QStringLiteral("楷体"),
                            QStringLiteral("仿宋"), QStringLiteral("微软雅黑")};
    for (const QString &family : QFontDatabase::families()) {
        if (!families.contains(family))
            families << family;
    }
    m_fontFamily->addItems(families);
    applyOnChange(m_fontFamily, &QComboBox::currentTextChanged);
    fontForm->addRow(QStringLiteral("字体："), m_fontFamily);
    m_fontSize = new QDoubleSpinBox;
    m_fontSize->setObjectName(QStringLiteral("fontSize"));
    // Font size runs from 4 to 96 points in half-point steps.
    m_fontSize->setRange(4, 96);
    m_fontSize->setDecimals(1);
    m_fontSize->setSingleStep(0.5);
    m_fontSize->setSuffix(QStringLiteral(" 磅"));
    m_fontSize->setKeyboardTracking(false);
    applyOnChange(m_fontSize, &QDoubleSpinBox::valueChanged);
    m_minFontSize = new QDoubleSpinBox;
    m_minFontSize->setObjectName(QStringLiteral("minFontSize"));
    m_minFontSize->setRange(0, 96);
    m_minFontSize->setDecimals(1);
    m_minFontSize->setSingleStep(0.5);
    m_minFontSize->setSuffix(QStringLiteral(" 磅"));
    // At 0, the range's minimum, the box shows this special text. The tooltip gives the size
    // fitting uses in that case.
    m_minFontSize->setSpecialValueText(QStringLiteral("默认"));
    m_minFontSize->setKeyboardTracking(false);
    m_minFontSize->setToolTip(QStringLiteral("缩小字体填充时不小于此字号；默认为 %1 磅")
                                  .arg(ReportText::LegibleMinimumPt));
    applyOnChange(m_minFontSize, &QDoubleSpinBox::valueChanged);
    auto *sizeRow = new QHBoxLayout;
    sizeRow->addWidget(m_fontSize, 1);
    sizeRow->addWidget(new QLabel(QStringLiteral("最小：")));
    sizeRow->addWidget(m_minFontSize, 1);
    fontForm->addRow(QStringLiteral("字号："), sizeRow);
    m_bold = check(QStringLiteral("fontBold"), QStringLiteral("粗体"));
    m_italic = check(QStringLiteral("fontItalic"), QStringLiteral("斜体"));
    m_underline = check(QStringLiteral("fontUnderline"), QStringLiteral("下划线"));
    auto *styleRow = new QHBoxLayout;
    for (QCheckBox *box : {m_bold, m_italic, m_underline}) {
        applyOnChange(box, &QCheckBox::toggled);
        styleRow->addWidget(box);
    }
    fontForm->addRow(QStringLiteral("字形："), styleRow);
    m_alignH = combo(QStringLiteral("alignHorizontal"), false);
    m_alignH->addItem(QStringLiteral("左对齐"), int(Qt::AlignLeft));
    m_alignH->addItem(QStringLiteral("居中"), int(Qt::AlignHCenter));
    m_alignH->addItem(QStringLiteral("右对齐"), int(Qt::AlignRight));
    m_alignV = combo(QStringLiteral("alignVertical"), false);
    m_alignV->addItem(QStringLiteral("顶端"), int(Qt::AlignTop));
    m_alignV->addItem(QStringLiteral("居中"), int(Qt::AlignVCenter));
    m_alignV->addItem(QStringLiteral("底端"), int(Qt::AlignBottom));
    applyOnChange(m_alignH, &QComboBox::currentIndexChanged);
    applyOnChange(m_alignV, &QComboBox::currentIndexChanged);
    auto *alignRow = new QHBoxLayout;
    alignRow->addWidget(m_alignH);
    alignRow->addWidget(m_alignV);
    fontForm->addRow(QStringLiteral("对齐："), alignRow);
    m_wordWrap = check(QStringLiteral("itemWordWrap"), QStringLiteral("自动换行"));
    m_clip = check(QStringLiteral("itemClip"), QStringLiteral("超出部分不打印"));
    m_stretch = check(QStringLiteral("itemStretch"), QStringLiteral("自动伸展"));
    m_stretch->setToolTip(QStringLiteral("内容多时向下加高，显示全部行"));
    m_shrinkToFit = check(QStringLiteral("itemShrinkToFit"), QStringLiteral("缩小字体填充"));
    // The minimum size can be edited only while shrinking is on. showItem also sets this directly,
    // because setChecked raises toggled only when the state changes.
    connect(m_shrinkToFit, &QCheckBox::toggled, m_minFontSize, &QWidget::setEnabled);
    m_shrinkToFit->setToolTip(
        QStringLiteral("放不下时缩小字体，但不小于最小字号；自动伸展的项目再放不下时换行加高，"
                       "其他项目行数仍太多时只显示完整的行，并注明另有几行"));
    auto *optionGrid = new QGridLayout;
    optionGrid->setContentsMargins(0, 0, 0, 0);
    const QList<QCheckBox *> options = {m_wordWrap, m_clip, m_stretch, m_shrinkToFit};
    // Two options per row: index i goes to row i/2, column i%2. So wrap and clip share row 0, and
    // stretch and shrink share row 1.
    for (int i = 0; i < options.size(); ++i) {
        applyOnChange(options.at(i), &QCheckBox::toggled);
        optionGrid->addWidget(options.at(i), i / 2, i % 2);
    }
    fontForm->addRow(QStringLiteral("文字："), optionGrid);
    // What the count of left-out lines counts: an entry may hold breaks of its own.
    m_entryEnd = combo(QStringLiteral("itemEntryEnd"), false);
    // Each entry carries its TextFit::EntryEnd value as int data. showItem finds the entry by that
    // data, and applyItem casts it back.
    m_entryEnd->addItem(QStringLiteral("每个换行"), int(TextFit::EntryEnd::AnyBreak));
    m_entryEnd->addItem(QStringLiteral("回车"), int(TextFit::EntryEnd::Cr));
    m_entryEnd->addItem(QStringLiteral("回车换行"), int(TextFit::EntryEnd::CrLf));
    m_entryEnd->setToolTip(
        QStringLiteral("行数太多时注明另有几条，一条以什么结束：每个换行结束一条，"
                       "或只有回车（CR）、回车换行（CRLF）结束一条，条目内的其他换行不另计"));
    applyOnChange(m_entryEnd, &QComboBox::currentIndexChanged);
    fontForm->addRow(QStringLiteral("条目结束："), m_entryEnd);

    auto *lineBox = new QGroupBox(QStringLiteral("边框和线条"));
    auto *lineForm = new QFormLayout(lineBox);
    m_borderLeft = check(QStringLiteral("borderLeft"), QStringLiteral("左"));
    m_borderTop = check(QStringLiteral("borderTop"), QStringLiteral("上"));
    m_borderRight = check(QStringLiteral("borderRight"), QStringLiteral("右"));
    m_borderBottom = check(QStringLiteral("borderBottom"), QStringLiteral("下"));
    m_bordersRow = new QWidget;
    auto *borderRow = new QHBoxLayout(m_bordersRow);
    borderRow->setContentsMargins(0, 0, 0, 0);
    for (QCheckBox *box : {m_borderLeft, m_borderTop, m_borderRight, m_borderBottom}) {
        applyOnChange(box, &QCheckBox::toggled);
        borderRow->addWidget(box);
    }
    lineForm->addRow(QStringLiteral("边框："), m_bordersRow);
    // Line width runs from 0.05 to 10 mm, with two decimals so the 0.1 steps show.
    m_lineWidth = millimetres(QStringLiteral("lineWidth"), 0.05, 10);
    m_lineWidth->setDecimals(2);
    m_lineWidth->setSingleStep(0.1);
    applyOnChange(m_lineWidth, &QDoubleSpinBox::valueChanged);
    lineForm->addRow(QStringLiteral("线宽："), m_lineWidth);

    auto *geometry = new QGroupBox(QStringLiteral("位置和大小（相对于栏的左上角）"));
    auto *geometryForm = new QFormLayout(geometry);
    m_x = millimetres(QStringLiteral("itemX"));
    m_y = millimetres(QStringLiteral("itemY"));
    // Position may be negative (default minimum -1000); width and height do not go below 0.
    m_width = millimetres(QStringLiteral("itemWidth"), 0, 2000);
    m_height = millimetres(QStringLiteral("itemHeight"), 0, 2000);
    for (QDoubleSpinBox *box : {m_x, m_y, m_width, m_height})
        applyOnChange(box, &QDoubleSpinBox::valueChanged);
    // Two to a row, so that the whole panel stands on a 768-pixel screen.
    auto pair = [](QWidget *first, const QString &secondLabel, QWidget *second) {
        auto *row = new QHBoxLayout;
        row->addWidget(first, 1);
        row->addWidget(new QLabel(secondLabel));
        row->addWidget(second, 1);
        return row;
    };
    geometryForm->addRow(QStringLiteral("左："), pair(m_x, QStringLiteral("上："), m_y));
    geometryForm->addRow(QStringLiteral("宽："), pair(m_width, QStringLiteral("高："), m_height));

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(identity);
    layout->addWidget(geometry);
    layout->addWidget(m_contentBox);
    layout->addWidget(m_fontBox);
    layout->addWidget(lineBox);
    layout->addStretch();
    return page;
}

QWidget *PropertyPanel::buildBandPage()
{
    auto *page = new QWidget;
    m_bandType = new QLabel;
    m_bandName = new QLineEdit;
    m_bandName->setObjectName(QStringLiteral("bandName"));
    connect(m_bandName, &QLineEdit::editingFinished, this, [this]() { applyBand(); });
    // A band is at least 1 mm high.
    m_bandHeight = millimetres(QStringLiteral("bandHeight"), 1, 2000);
    // Each band widget applies the whole band at once through applyBand.
    connect(m_bandHeight, &QDoubleSpinBox::valueChanged, this, [this]() { applyBand(); });
    m_bandDataSet = combo(QStringLiteral("bandDataSet"), true);
    connect(m_bandDataSet, &QComboBox::currentTextChanged, this, [this]() { applyBand(); });
    m_bandMasterFields = new QLineEdit;
    m_bandMasterFields->setObjectName(QStringLiteral("bandMasterFields"));
    m_bandMasterFields->setPlaceholderText(QStringLiteral("如 tbyhm;rq"));
    connect(m_bandMasterFields, &QLineEdit::editingFinished, this, [this]() { applyBand(); });
    m_bandNewPage = check(QStringLiteral("bandNewPage"), QStringLiteral("每条记录打印在新的一页"));
    m_bandKeepTogether =
        check(QStringLiteral("bandKeepTogether"), QStringLiteral("一条记录及其明细不分页"));
    m_bandStretch = check(QStringLiteral("bandStretch"), QStringLiteral("随内容加高"));
    m_bandRepeat = check(QStringLiteral("bandRepeat"), QStringLiteral("换页后重复打印"));
    for (QCheckBox *box : {m_bandNewPage, m_bandKeepTogether, m_bandStretch, m_bandRepeat})
        connect(box, &QCheckBox::toggled, this, [this]() { applyBand(); });
    auto *box = new QGroupBox(QStringLiteral("栏"));
    auto *form = new QFormLayout(box);
    form->addRow(QStringLiteral("类型："), m_bandType);
    form->addRow(QStringLiteral("名称："), m_bandName);
    form->addRow(QStringLiteral("高度："), m_bandHeight);
    form->addRow(QStringLiteral("数据集："), m_bandDataSet);
    form->addRow(QStringLiteral("关联字段："), m_bandMasterFields);
    form->addRow(m_bandNewPage);
    form->addRow(m_bandKeepTogether);
    form->addRow(m_bandStretch);
    form->addRow(m_bandRepeat);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(box);
    layout->addStretch();
    return page;
}

void PropertyPanel::fillFields(QComboBox *fields, const QString &dataSet)
{
    // The text shown before the refill is kept. Clearing and re-adding would otherwise leave the
    // combo on the first field, and a typed name missing from the new list is put back as edit
    // text.
    const QString current = fields->currentText();
    fields->clear();
    // Without a registry the list stays empty, and only typed names are possible.
    if (m_registry)
        fields->addItems(m_registry->fieldNames(dataSet));
    setComboText(fields, current);
}

void PropertyPanel::refresh()
{
    // Nested calls are dropped. This also drops the editor's change notice while applyItem or
    // applyBand is updating.
    if (m_showing)
        return;
    // Set while widgets are filled, so signals raised by their setters reach applyItem and
    // applyBand only to return at once.
    m_showing = true;
    const ItemRef ref = m_editor->currentItem();
    // A selected item wins over a selected band. With neither, the report page is shown.
    if (const ReportItem *item = m_editor->item(ref)) {
        showItem(*item);
        m_pages->setCurrentIndex(1);
    } else if (const ReportBand *band = m_editor->band(m_editor->selectedBand())) {
        showBand(*band);
        m_pages->setCurrentIndex(2);
    } else {
        const PageSetup &page = m_editor->layout().page;
        // A title being typed is not overwritten by a refresh.
        if (!m_title->hasFocus())
            m_title->setText(m_editor->layout().title);
        // The paper name "Custom" is shown in Chinese; other paper names are shown as stored.
        m_pageSummary->setText(
            QStringLiteral("%1  %2 × %3 毫米\n边距 左%4 上%5 右%6 下%7 毫米\n打印偏移 %8, %9 毫米")
                .arg(page.paper == QLatin1String("Custom") ? QStringLiteral("自定义") : page.paper)
                .arg(page.pageSizeMm().width())
                .arg(page.pageSizeMm().height())
                .arg(page.marginsMm.left())
                .arg(page.marginsMm.top())
                .arg(page.marginsMm.right())
                .arg(page.marginsMm.bottom())
                .arg(page.offsetMm.x())
                .arg(page.offsetMm.y()));
        m_pages->setCurrentIndex(0);
    }
    m_showing = false;
}

void PropertyPanel::showItem(const ReportItem &item)
{
    // Visibility follows the kind. The text box and Insert button show only for Text items, the
    // format only for Field items, and the picture button only for Image items. The data set and
    // field combos, the font group and the borders follow isText.
    const bool text = item.isText();
    m_itemKind->setText(kindCaption(item.kind));
    if (!m_itemName->hasFocus())
        m_itemName->setText(item.name);
    m_contentBox->setVisible(text || item.kind == ReportItem::Kind::Image);
    m_textLabel->setVisible(item.kind == ReportItem::Kind::Text);
    m_text->setVisible(item.kind == ReportItem::Kind::Text);
    // The text is reloaded only when it differs, so a refresh does not reset the cursor in text
    // already shown. Signals are blocked so the load is not applied back.
    if (item.kind == ReportItem::Kind::Text && m_text->toPlainText() != item.text) {
        const QSignalBlocker block(m_text);
        m_text->setPlainText(item.text);
    }
    // The casts give the braced list a single element type, QWidget *.
    for (QWidget *w : {static_cast<QWidget *>(m_dataSet), static_cast<QWidget *>(m_field)})
        w->setVisible(text);
    m_insertField->setVisible(item.kind == ReportItem::Kind::Text);
    m_formatLabel->setVisible(item.kind == ReportItem::Kind::Field);
    m_format->setVisible(item.kind == ReportItem::Kind::Field);
    m_image->setVisible(item.kind == ReportItem::Kind::Image);
    if (text) {
        // All three combos are refilled with signals blocked, so the data-set handler neither
        // refills fields nor applies the item partway through the load.
        const QSignalBlocker blockDataSet(m_dataSet);
        const QSignalBlocker blockField(m_field);
        const QSignalBlocker blockFormat(m_format);
        m_dataSet->clear();
        if (m_registry)
            m_dataSet->addItems(m_registry->names());
        QString dataSet = item.dataSet;
        // An item without its own data set shows the data set of the band that holds it, so the
        // field list offers that band's fields.
        if (dataSet.isEmpty()) {
            if (const ReportBand *band = m_editor->band(m_editor->currentItem().band))
                dataSet = band->dataSet;
        }
        setComboText(m_dataSet, dataSet);
        // Fields are listed for whatever data set the combo ended up showing, and then the item's
        // own field is chosen in that list.
        fillFields(m_field, m_dataSet->currentText());
        setComboText(m_field, item.field);
        setComboText(m_format, item.format);
    }
    m_fontBox->setVisible(text);
    setComboText(m_fontFamily, item.font.family);
    m_fontSize->setValue(item.font.sizePt);
    m_bold->setChecked(item.font.bold);
    m_italic->setChecked(item.font.italic);
    m_underline->setChecked(item.font.underline);
    // Bits are tested in order: centre, then right, else left. For example, AlignRight |
    // AlignBottom gives index 2 in both combos, and an alignment with no horizontal bit shows
    // left.
    m_alignH->setCurrentIndex(item.alignment & Qt::AlignHCenter ? 1
                              : item.alignment & Qt::AlignRight ? 2
                                                                : 0);
    m_alignV->setCurrentIndex(item.alignment & Qt::AlignVCenter  ? 1
                              : item.alignment & Qt::AlignBottom ? 2
                                                                 : 0);
    m_wordWrap->setChecked(item.wordWrap);
    m_clip->setChecked(item.clip);
    m_stretch->setChecked(item.stretch);
    m_shrinkToFit->setChecked(item.fit.shrink);
    // Set even when shrinking is off, so the stored minimum shows again when shrinking is turned
    // on.
    m_minFontSize->setValue(item.fit.minSizePt);
    m_minFontSize->setEnabled(item.fit.shrink);
    // findData gives -1 for an unlisted value, which leaves no entry chosen.
    m_entryEnd->setCurrentIndex(m_entryEnd->findData(int(item.fit.entryEnd)));
    m_bordersRow->setVisible(text);
    m_borderLeft->setChecked(item.borders & ReportItem::LeftBorder);
    m_borderTop->setChecked(item.borders & ReportItem::TopBorder);
    m_borderRight->setChecked(item.borders & ReportItem::RightBorder);
    m_borderBottom->setChecked(item.borders & ReportItem::BottomBorder);
    m_lineWidth->setValue(item.lineWidthMm);
    // Geometry is shown for every kind of item.
    m_x->setValue(item.rectMm.x());
    m_y->setValue(item.rectMm.y());
    m_width->setValue(item.rectMm.width());
    m_height->setValue(item.rectMm.height());
}

void PropertyPanel::showBand(const ReportBand &band)
{
    m_bandType->setText(ReportBand::typeCaption(band.type));
    if (!m_bandName->hasFocus())
        m_bandName->setText(band.name);
    m_bandHeight->setValue(band.heightMm);
    // Clearing and refilling raise currentTextChanged. applyBand ignores it because refresh has
    // set m_showing.
    m_bandDataSet->clear();
    if (m_registry)
        m_bandDataSet->addItems(m_registry->names());
    // An empty first entry lets a band have no data set.
    m_bandDataSet->insertItem(0, QString());
    setComboText(m_bandDataSet, band.dataSet);
    // Only data bands take a data set, and only DetailData bands take master link fields.
    m_bandDataSet->setEnabled(band.isDataBand());
    if (!m_bandMasterFields->hasFocus())
        m_bandMasterFields->setText(band.masterFields.join(QLatin1Char(';')));
    m_bandMasterFields->setEnabled(band.type == ReportBand::Type::DetailData);
    m_bandNewPage->setChecked(band.newPageAfter);
    // New-page and keep-together show only for MasterData bands, and repeat only for master and
    // detail headers. Hidden boxes still hold the band's values, and applyBand writes them back.
    m_bandNewPage->setVisible(band.type == ReportBand::Type::MasterData);
    m_bandKeepTogether->setChecked(band.keepTogether);
    m_bandKeepTogether->setVisible(band.type == ReportBand::Type::MasterData);
    m_bandStretch->setChecked(band.stretch);
    m_bandRepeat->setChecked(band.repeatOnNewPage);
    m_bandRepeat->setVisible(band.type == ReportBand::Type::MasterHeader ||
                             band.type == ReportBand::Type::DetailHeader);
}

void PropertyPanel::applyItem()
{
    if (m_showing)
        return;
    const ItemRef ref = m_editor->currentItem();
    const ReportItem *current = m_editor->item(ref);
    if (!current)
        return;
    // Editing starts from a copy of the stored item, so anything the panel does not show is kept.
    ReportItem item = *current;
    // A blank name keeps the old one, so this panel never leaves an item nameless.
    item.name = m_itemName->text().trimmed().isEmpty() ? item.name : m_itemName->text().trimmed();
    if (item.kind == ReportItem::Kind::Text)
        item.text = m_text->toPlainText();
    // Only Field items take data set, field and format from the combos.
    if (item.kind == ReportItem::Kind::Field) {
        item.dataSet = m_dataSet->currentText().trimmed();
        item.field = m_field->currentText().trimmed();
        item.format = m_format->currentText().trimmed();
    }
    if (item.isText()) {
        // A blank font family keeps the old family.
        item.font.family = m_fontFamily->currentText().trimmed().isEmpty()
                               ? item.font.family
                               : m_fontFamily->currentText().trimmed();
        item.font.sizePt = m_fontSize->value();
        item.font.bold = m_bold->isChecked();
        item.font.italic = m_italic->isChecked();
        item.font.underline = m_underline->isChecked();
        item.alignment = Qt::Alignment(m_alignH->currentData().toInt()) |
                         Qt::Alignment(m_alignV->currentData().toInt());
        item.wordWrap = m_wordWrap->isChecked();
        item.clip = m_clip->isChecked();
        item.stretch = m_stretch->isChecked();
        item.fit.shrink = m_shrinkToFit->isChecked();
        item.fit.minSizePt = m_minFontSize->value();
        item.fit.entryEnd = TextFit::EntryEnd(m_entryEnd->currentData().toInt());
        // Checked boxes become a bitmask; for example, left and bottom checked give LeftBorder |
        // BottomBorder.
        item.borders = (m_borderLeft->isChecked() ? ReportItem::LeftBorder : 0) |
                       (m_borderTop->isChecked() ? ReportItem::TopBorder : 0) |
                       (m_borderRight->isChecked() ? ReportItem::RightBorder : 0) |
                       (m_borderBottom->isChecked() ? ReportItem::BottomBorder : 0);
    }
    item.lineWidthMm = m_lineWidth->value();
    item.rectMm = QRectF(m_x->value(), m_y->value(), m_width->value(), m_height->value());
    // Held across updateItem, so the editor's change notice does not refresh the panel and
    // overwrite the widget being edited.
    m_showing = true;
    m_editor->updateItem(ref, item);
    m_showing = false;
}

void PropertyPanel::applyBand()
{
    if (m_showing)
        return;
    const int index = m_editor->selectedBand();
    const ReportBand *current = m_editor->band(index);
    if (!current)
        return;
    ReportBand band = *current;
    band.name = m_bandName->text().trimmed();
    band.heightMm = m_bandHeight->value();
    // Other bands have the data-set combo disabled, so their data set stays as it was.
    if (band.isDataBand())
        band.dataSet = m_bandDataSet->currentText().trimmed();
    band.masterFields.clear();
    // For example, " tbyhm; rq;" gives tbyhm and rq: empty parts are dropped and each part is
    // trimmed.
    const QStringList fields =
        m_bandMasterFields->text().split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &field : fields)
        band.masterFields << field.trimmed();
    band.newPageAfter = m_bandNewPage->isChecked();
    band.keepTogether = m_bandKeepTogether->isChecked();
    band.stretch = m_bandStretch->isChecked();
    band.repeatOnNewPage = m_bandRepeat->isChecked();
    // As in applyItem, this keeps the editor's change notice from refreshing the widgets mid-edit.
    m_showing = true;
    m_editor->updateBand(index, band);
    m_showing = false;
}

void PropertyPanel::insertField()
{
    // Needs both a data set and a field. For example, data set "orders" and field "qty" insert
    // "[orders.qty]" at the cursor, and textChanged then stores it through applyItem.
    const QString dataSet = m_dataSet->currentText().trimmed();
    const QString field = m_field->currentText().trimmed();
    if (dataSet.isEmpty() || field.isEmpty())
        return;
    m_text->insertPlainText(QLatin1Char('[') + dataSet + QLatin1Char('.') + field +
                            QLatin1Char(']'));
    // Focus goes back to the text, so typing carries on after the inserted field.
    m_text->setFocus();
}

void PropertyPanel::focusText()
{
    // Text items get their whole text selected for overtyping, and Field items focus the field
    // combo. Other kinds, or no selected item, do nothing.
    const ReportItem *item = m_editor->item(m_editor->currentItem());
    if (!item)
        return;
    if (item->kind == ReportItem::Kind::Text) {
        m_text->setFocus();
        m_text->selectAll();
    } else if (item->kind == ReportItem::Kind::Field) {
        m_field->setFocus();
    }
}
