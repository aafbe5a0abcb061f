/*
 * Turns the grid's visible columns, rows and footer sums into a report template, then previews or
 * prints it. GridPrint::layout converts the column widths from screen pixels to millimetres and
 * can scale them to the printable width. It builds an optional title, a page header and footer, a
 * column-title band repeated on each page, a data band whose field items read the data set named
 * GridPrint::dataSetName, and a summary band of footer texts. Preview and print both read the
 * settings and then the whole list, register the grid's data set under that same name, and build
 * the layout anew.
 */
#include "gridprintdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include "controltable.h"
#include "datagrid.h"
#include "dataset.h"
#include "gridcolumns.h"
#include "inputerror.h"
#include "preparedreport.h"
#include "printdialogprovider.h"
#include "prompter.h"
#include "report.h"
#include "reportdataregistry.h"
#include "reportpreparer.h"
#include "reportpreview.h"
#include "reportprinter.h"

namespace GridPrint {

namespace {

// These values assume 96 screen pixels and 72 points to the inch, so a 100-pixel column becomes
// about 26.46 mm.
constexpr double mmPerPixel = 25.4 / 96.0;
constexpr double mmPerPoint = 25.4 / 72.0;

// Uses a line spacing of one and a half. A 9-point font gives 9 × 0.3528 × 1.5 ≈ 4.76 mm.
double lineHeight(const ReportFont &font)
{
    return font.sizePt * mmPerPoint * 1.5;
}

ReportItem textItem(const QString &text, const QRectF &rect, const ReportFont &font,
                    Qt::Alignment alignment)
{
    ReportItem item;
    item.kind = ReportItem::Kind::Text;
    item.text = text;
    item.rectMm = rect;
    item.font = font;
    // Every text is centred vertically and clipped to its rectangle without wrapping, so a long
    // title or value is cut off at the cell edge.
    item.alignment = alignment | Qt::AlignVCenter;
    item.wordWrap = false;
    item.clip = true;
    return item;
}

// A line of zero height spanning the full width at depth y, used for the header and footer rules.
ReportItem lineItem(double y, double width)
{
    ReportItem item;
    item.kind = ReportItem::Kind::Line;
    item.rectMm = QRectF(0, y, width, 0);
    return item;
}

// Page header or footer: the three texts and the rule, under the texts for the header and
// above them for the footer.
ReportBand marginBand(ReportBand::Type type, const GridPrintSettings::Margin &margin, double width)
{
    ReportBand band;
    band.type = type;
    const double textHeight = lineHeight(margin.font);
    // A rule takes 1.5 mm, which is enough for the second line of a double rule drawn 0.8 mm below
    // the first.
    const double ruleSpace = margin.rule == GridPrintSettings::NoRule ? 0 : 1.5;
    const bool header = type == ReportBand::Type::PageHeader;
    // All three texts share one full-width rectangle and differ only in alignment. Empty texts are
    // left out.
    const double textTop = header ? 0 : ruleSpace;
    const Qt::Alignment alignments[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    for (int i = 0; i < 3; ++i) {
        if (!margin.texts.at(size_t(i)).isEmpty())
            band.items.append(textItem(margin.texts.at(size_t(i)),
                                       QRectF(0, textTop, width, textHeight), margin.font,
                                       alignments[i]));
    }
    // In the header the rule lies 0.3 mm below the texts. In the footer it lies 0.3 mm from the
    // top, above texts that start at 1.5 mm.
    const double ruleTop = header ? textHeight + 0.3 : 0.3;
    if (margin.rule != GridPrintSettings::NoRule)
        band.items.append(lineItem(ruleTop, width));
    if (margin.rule == GridPrintSettings::DoubleRule)
        band.items.append(lineItem(ruleTop + 0.8, width));
    // With a 9-point font and a single rule this is 4.76 + 1.5 + 1 ≈ 7.26 mm. With no rule it is
    // about 5.76 mm.
    band.heightMm = textHeight + ruleSpace + 1;
    return band;
}

// Cells of these field kinds are right-aligned, both in the data band and in the summary band.
bool isNumber(FieldKind kind)
{
    return kind == FieldKind::Currency || kind == FieldKind::Double || kind == FieldKind::Integer ||
           kind == FieldKind::Counter;
}

} // namespace

ReportTemplate layout(const DataGrid &grid, const GridPrintSettings &settings)
{
    ReportTemplate result;
    result.title = settings.title;
    result.page.marginsMm = settings.marginsMm;
    const double pageWidth = result.page.printableRectMm().width();
    const GridColumns columns = GridColumns::of(grid);

    QList<double> widths;
    double total = 0;
    for (const int pixels : columns.widths) {
        // The widths come from the grid's columns in screen pixels, and each is converted to
        // millimetres here.
        widths.append(pixels * mmPerPixel);
        total += widths.last();
    }
    // Fitting scales every column by the same factor, both down and up. For example, columns
    // totalling 300 mm on a 190 mm page are each multiplied by about 0.633. Zero-width grids are
    // left as they are.
    if (settings.fitToWidth && total > 0) {
        for (double &width : widths)
            width *= pageWidth / total;
        total = pageWidth;
    }
    const double tableWidth = qMin(total, pageWidth);

    // Only the chosen family is taken from the settings; the body is always 9 points, so each row
    // is about 5.76 mm high.
    const ReportFont body{settings.bodyFont, 9};
    const double rowHeight = lineHeight(body) + 1;

    // The title band exists only for a non-empty title. It uses bold 16 points: 8.47 mm of text
    // plus 3 mm of space.
    if (!settings.title.isEmpty()) {
        ReportBand title;
        title.type = ReportBand::Type::Title;
        const ReportFont font{settings.bodyFont, 16, true};
        title.heightMm = lineHeight(font) + 3;
        title.items.append(textItem(settings.title, QRectF(0, 0, pageWidth, lineHeight(font)), font,
                                    Qt::AlignHCenter));
        result.bands.append(title);
    }
    // A page header is added even when all its texts are empty and it has no rule.
    result.bands.append(marginBand(ReportBand::Type::PageHeader, settings.header, pageWidth));

    ReportBand titles;
    titles.type = ReportBand::Type::MasterHeader;
    // Repeating the column titles keeps them above the rows on every printed page.
    titles.repeatOnNewPage = true;
    titles.heightMm = rowHeight;
    ReportBand rows;
    rows.type = ReportBand::Type::MasterData;
    // The data band and its field items use the name under which preview and print register the
    // grid's data set. If the two names differ, no rows are found.
    rows.dataSet = QLatin1String(dataSetName);
    rows.heightMm = rowHeight;
    double left = 0;
    for (int c = 0; c < columns.count(); ++c) {
        const QRectF cell(left, 0, widths.at(c), rowHeight);
        left += widths.at(c);
        // Columns are placed edge to edge from the left, each starting where the previous one
        // ended.
        ReportItem title = textItem(columns.titles.at(c), cell,
                                    ReportFont{settings.bodyFont, 9, true}, Qt::AlignHCenter);
        title.borders = ReportItem::AllBorders;
        if (settings.colour)
            title.fillColor = QColor(0xD4, 0xE4, 0xF7);
        titles.items.append(title);
        // The value item has no text of its own; as a Field item it shows the column's field from
        // each row of the data set.
        ReportItem value = textItem(QString(), cell, body,
                                    isNumber(columns.kinds.at(c)) ? Qt::AlignRight : Qt::AlignLeft);
        value.kind = ReportItem::Kind::Field;
        value.dataSet = QLatin1String(dataSetName);
        value.field = columns.fields.at(c);
        value.borders = ReportItem::AllBorders;
        rows.items.append(value);
    }
    result.bands.append(titles);
    result.bands.append(rows);

    // Footer sums are printed only when the grid shows them. Each footer row is a line of cells in
    // the summary band, so the band's height is rows × rowHeight.
    if (grid.sumListActive() && grid.footerRowCount() > 0) {
        ReportBand footers;
        footers.type = ReportBand::Type::Summary;
        footers.heightMm = rowHeight * grid.footerRowCount();
        for (int r = 0; r < grid.footerRowCount(); ++r) {
            // The column position starts again at the left edge for each footer row, which is
            // offset downward by r × rowHeight.
            left = 0;
            for (int c = 0; c < columns.count(); ++c) {
                ReportItem item =
                    textItem(grid.footerText(r, columns.fields.at(c)),
                             QRectF(left, r * rowHeight, widths.at(c), rowHeight), body,
                             isNumber(columns.kinds.at(c)) ? Qt::AlignRight : Qt::AlignLeft);
                item.borders = ReportItem::AllBorders;
                if (settings.colour)
                    item.fillColor = QColor(0xF2, 0xF2, 0xF2);
                footers.items.append(item);
                left += widths.at(c);
            }
        }
        result.bands.append(footers);
    }
    result.bands.append(marginBand(ReportBand::Type::PageFooter, settings.footer, pageWidth));
    (void)tableWidth;
    return result;
}

} // namespace GridPrint

namespace {

using Control = GridPrintDialog::Control;
// This table maps each control to its object name and caption, and each button to the dialog
// method it runs.
const ControlInfo<GridPrintDialog, Control> controls[] = {
    {Control::Title, "LabeledEdit1", "报表标题"},
    {Control::HeaderFont, "LabeledEdit2", "字体"},
    {Control::HeaderLeft, "LabeledEdit3", "左边文本"},
    {Control::HeaderCentre, "LabeledEdit4", "中间文本"},
    {Control::HeaderRight, "LabeledEdit5", "右边文本"},
    {Control::FooterFont, "LabeledEdit6", "字体"},
    {Control::FooterLeft, "LabeledEdit7", "左边文本"},
    {Control::FooterCentre, "LabeledEdit8", "中间文本"},
    {Control::FooterRight, "LabeledEdit9", "右边文本"},
    {Control::BodyFont, "LabeledEdit10", "报表字体"},
    {Control::TopMargin, "seUpMargin", "顶"},
    {Control::BottomMargin, "seLowMargin", "底"},
    {Control::LeftMargin, "seLeftMargin", "左"},
    {Control::RightMargin, "seRightMargin", "右"},
    {Control::HeaderRule, "ComboBox1", "线型"},
    {Control::FooterRule, "ComboBox2", "线型"},
    {Control::FitToWidth, "cbFitWidthToPage", "适合一页的宽度"},
    {Control::Colour, "CheckBox1", "颜色"},
    {Control::Header, "GroupBox1", "页眉"},
    {Control::Footer, "GroupBox2", "页脚"},
    {Control::ChooseBodyFont, "Button3", "...", &GridPrintDialog::chooseBodyFont},
    {Control::PrinterSetup, "bPrinterSetupDialog", "打印机设置", &GridPrintDialog::choosePrinter},
    {Control::PageSetup, "btnPageSetup", "页面设置", &GridPrintDialog::setUpPage},
    {Control::Preview, "btnPreview", "预览", &GridPrintDialog::preview},
    {Control::Print, "btnPrint", "打印", &GridPrintDialog::print},
    {Control::Close, "btnClose", "关闭", &GridPrintDialog::reject},
};

QString captionOf(Control control)
{
    return controlCaption(controls, control);
}

QLineEdit *labeledEdit(Control control, QWidget *parent)
{
    return named(controls, control, new QLineEdit(parent));
}

QString fontText(const ReportFont &font, bool withSize)
{
    // Header and footer fonts are shown with their whole point size appended, as in "宋体12". The
    // body font is shown by family alone, since the layout fixes its size.
    return withSize ? font.family + QString::number(int(font.sizePt)) : font.family;
}

} // namespace

GridPrintDialog::GridPrintDialog(DataGrid &grid, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_grid(grid), m_title(labeledEdit(Control::Title, this)),
      m_headerFont(labeledEdit(Control::HeaderFont, this)),
      m_footerFont(labeledEdit(Control::FooterFont, this)),
      m_bodyFont(labeledEdit(Control::BodyFont, this)),
      m_headerRule(named(controls, Control::HeaderRule, new QComboBox(this))),
      m_footerRule(named(controls, Control::FooterRule, new QComboBox(this))),
      m_headerTexts{labeledEdit(Control::HeaderLeft, this),
                    labeledEdit(Control::HeaderCentre, this),
                    labeledEdit(Control::HeaderRight, this)},
      m_footerTexts{labeledEdit(Control::FooterLeft, this),
                    labeledEdit(Control::FooterCentre, this),
                    labeledEdit(Control::FooterRight, this)},
      m_top(labeledEdit(Control::TopMargin, this)),
      m_bottom(labeledEdit(Control::BottomMargin, this)),
      m_left(labeledEdit(Control::LeftMargin, this)),
      m_right(labeledEdit(Control::RightMargin, this)),
      m_fit(makeCaptioned<QCheckBox>(controls, Control::FitToWidth, this)),
      m_colour(makeCaptioned<QCheckBox>(controls, Control::Colour, this)),
      m_printerSetup(makePlainButton(controls, Control::PrinterSetup, this)),
      m_pageSetup(makePlainButton(controls, Control::PageSetup, this)),
      m_preview(makePlainButton(controls, Control::Preview, this)),
      m_print(makePlainButton(controls, Control::Print, this)),
      m_close(makePlainButton(controls, Control::Close, this))
{
    setObjectName(QStringLiteral("FormPrint"));
    setWindowTitle(QStringLiteral("打印设置"));
    resize(472, 360);
    // readSettings casts the selected index straight to GridPrintSettings::Rule, so these items
    // must keep the order of that enum.
    const QStringList rules = {QStringLiteral("无"), QStringLiteral("单线"),
                               QStringLiteral("双线")};
    for (QComboBox *rule : {m_headerRule, m_footerRule}) {
        rule->addItems(rules);
        rule->setCurrentIndex(0);
    }
    // The font boxes are read-only; a font is changed only through the "..." buttons, which update
    // both the box and the matching font choice.
    for (QLineEdit *font : {m_headerFont, m_footerFont, m_bodyFont}) {
        font->setText(QStringLiteral("宋体"));
        font->setReadOnly(true);
    }
    // Margins are in millimetres, and readSettings accepts only whole numbers.
    for (QLineEdit *margin : {m_top, m_bottom, m_left, m_right})
        margin->setText(QStringLiteral("2"));

    // Builds the header or footer group. Both groups use the header controls' captions, which are
    // the same texts as the footer's. The font button edits the given choice and shows its size.
    auto marginGroup = [this](Control control, QLineEdit *font, QComboBox *rule,
                              const std::array<QLineEdit *, 3> &texts, ReportFont *choice) {
        auto *group = makeCaptioned<QGroupBox>(controls, control, this);
        auto *grid = new QGridLayout(group);
        auto *fontButton = new QPushButton(QStringLiteral("..."), group);
        fontButton->setFixedWidth(40);
        connect(fontButton, &QPushButton::clicked, this,
                [this, font, choice] { chooseFont(font, choice, true); });
        grid->addWidget(new QLabel(captionOf(Control::HeaderFont), group), 0, 0);
        grid->addWidget(font, 0, 1);
        grid->addWidget(fontButton, 0, 2);
        grid->addWidget(new QLabel(captionOf(Control::HeaderRule), group), 0, 3);
        grid->addWidget(rule, 0, 4);
        const Control labels[] = {Control::HeaderLeft, Control::HeaderCentre, Control::HeaderRight};
        for (int i = 0; i < 3; ++i) {
            grid->addWidget(new QLabel(captionOf(labels[i]), group), 1, i * 2 == 4 ? 4 : i * 2);
            // The left and centre texts span two grid columns and the right text spans one, so the
            // right text sits below the rule box.
            grid->addWidget(texts.at(size_t(i)), 2, i * 2 == 4 ? 4 : i * 2, 1, i == 2 ? 1 : 2);
        }
        return group;
    };
    auto *header =
        marginGroup(Control::Header, m_headerFont, m_headerRule, m_headerTexts, &m_headerChoice);
    auto *footer =
        marginGroup(Control::Footer, m_footerFont, m_footerRule, m_footerTexts, &m_footerChoice);

    auto *titleGroup = new QGroupBox(QStringLiteral("标题"), this);
    auto *titleLayout = new QFormLayout(titleGroup);
    // A report title is a line of text: the box takes the group's width, and never less than
    // room for some twenty characters.
    titleLayout->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_title->setMinimumWidth(m_title->fontMetrics().horizontalAdvance(QStringLiteral("报")) * 20);
    titleLayout->addRow(captionOf(Control::Title), m_title);
    auto *marginBox = new QGroupBox(QStringLiteral("边"), this);
    auto *margins = new QGridLayout(marginBox);
    margins->addWidget(new QLabel(captionOf(Control::TopMargin), marginBox), 0, 0);
    margins->addWidget(m_top, 0, 1);
    margins->addWidget(new QLabel(captionOf(Control::BottomMargin), marginBox), 0, 2);
    margins->addWidget(m_bottom, 0, 3);
    margins->addWidget(new QLabel(captionOf(Control::LeftMargin), marginBox), 1, 0);
    margins->addWidget(m_left, 1, 1);
    margins->addWidget(new QLabel(captionOf(Control::RightMargin), marginBox), 1, 2);
    margins->addWidget(m_right, 1, 3);
    auto *bodyButton = makePlainButton(controls, Control::ChooseBodyFont, this);
    bodyButton->setFixedWidth(40);
    auto *options = new QHBoxLayout;
    options->addWidget(m_fit);
    options->addWidget(m_colour);
    options->addWidget(new QLabel(captionOf(Control::BodyFont), this));
    options->addWidget(m_bodyFont);
    options->addWidget(bodyButton);
    auto *middle = new QHBoxLayout;
    middle->addWidget(titleGroup, 1);
    middle->addWidget(marginBox);
    auto *buttons = new QHBoxLayout;
    // No button is auto-default, so Enter in a text box does not preview or print.
    for (QPushButton *button : {m_printerSetup, m_pageSetup, m_preview, m_print, m_close}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(header);
    layout->addWidget(footer);
    layout->addLayout(middle);
    layout->addLayout(options);
    layout->addStretch();
    layout->addLayout(buttons);
}

void GridPrintDialog::setUpPage()
{
    QPrinter printer;
    QPageSetupDialog dialog(&printer, this);
    dialog.exec();
}

void GridPrintDialog::choosePrinter()
{
    QPrinter printer;
    PrintDialogProvider::instance().exec(&printer, 1, 0, this);
}

void GridPrintDialog::chooseBodyFont()
{
    chooseFont(m_bodyFont, &m_bodyChoice, false);
}

void GridPrintDialog::chooseFont(QLineEdit *edit, ReportFont *font, bool showSize)
{
    bool ok = false;
    // The font dialog opens on the current choice. Cancelling leaves both the choice and the box
    // unchanged.
    QFont start(font->family);
    start.setPointSizeF(font->sizePt);
    const QFont chosen = QFontDialog::getFont(&ok, start, this);
    if (!ok)
        return;
    font->family = chosen.family();
    // A font without a point size (pointSizeF ≤ 0) keeps the previous size.
    font->sizePt = chosen.pointSizeF() > 0 ? chosen.pointSizeF() : font->sizePt;
    edit->setText(fontText(*font, showSize));
}

bool GridPrintDialog::readSettings(GridPrintSettings *settings) const
{
    int values[4] = {};
    // The order left, top, right, bottom matches QMarginsF's constructor used below.
    QLineEdit *edits[] = {m_left, m_top, m_right, m_bottom};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        // Surrounding spaces are trimmed, so " 15 " gives 15, but "2.5" or an empty box fails. The
        // first failure shows the text as typed and returns before any setting is written.
        values[i] = edits[i]->text().trimmed().toInt(&ok);
        if (!ok) {
            Prompter::instance().notice(
                InputError::noticeTitle(),
                QStringLiteral("'%1' is not a valid integer value").arg(edits[i]->text()));
            return false;
        }
    }
    settings->marginsMm = QMarginsF(values[0], values[1], values[2], values[3]);
    settings->header.font = m_headerChoice;
    // qMax keeps an unselected combo box (-1) as the first rule.
    settings->header.rule = GridPrintSettings::Rule(qMax(0, m_headerRule->currentIndex()));
    settings->footer.font = m_footerChoice;
    settings->footer.rule = GridPrintSettings::Rule(qMax(0, m_footerRule->currentIndex()));
    for (size_t i = 0; i < 3; ++i) {
        settings->header.texts.at(i) = m_headerTexts.at(i)->text();
        settings->footer.texts.at(i) = m_footerTexts.at(i)->text();
    }
    settings->title = m_title->text();
    settings->fitToWidth = m_fit->isChecked();
    settings->colour = m_colour->isChecked();
    // Only the body font's family is passed; GridPrint::layout sets the size.
    settings->bodyFont = m_bodyChoice.family;
    return true;
}

// The print shows every row and the footers' sums: a list still being read is read now.
void GridPrintDialog::readWholeList()
{
    DataSet *set = m_grid.dataSet();
    if (!set || !set->isOpen())
        return;
    // Both the rows and the totals are read before the report is built, so the data band and the
    // footer sums cover the whole list.
    set->fetchAll();
    set->readTotals();
}

void GridPrintDialog::preview()
{
    GridPrintSettings settings;
    if (!readSettings(&settings))
        return;
    readWholeList();
    ReportDataRegistry registry;
    // The name registered here must match the one the layout's data band and field items use.
    registry.add(QLatin1String(GridPrint::dataSetName), m_grid.dataSet());
    Report report(&registry);
    report.setTemplate(GridPrint::layout(m_grid, settings));
    ReportPreview view(&report, {}, this);
    // The dialog is accepted afterwards whether or not the preview started.
    if (view.start())
        view.exec();
    accept();
}

void GridPrintDialog::print()
{
    GridPrintSettings settings;
    if (!readSettings(&settings))
        return;
    readWholeList();
    ReportDataRegistry registry;
    registry.add(QLatin1String(GridPrint::dataSetName), m_grid.dataSet());
    PreparedReport pages;
    QString error;
    // If the report cannot be prepared, the error is shown and the dialog stays open so the
    // settings can be changed.
    if (!ReportPreparer::prepare(GridPrint::layout(m_grid, settings), &registry, &pages, &error)) {
        Prompter::instance().failure(QStringLiteral("报表无法生成：\n") + error);
        return;
    }
    ReportPrinter printer;
    // A failed print shows the printer's error text, yet the dialog still closes as accepted.
    if (printer.print(pages, 0, {}, this) == ReportPrinter::Outcome::Failed)
        Prompter::instance().failure(printer.errorText());
    accept();
}

int PrintGrid(DataGrid *grid)
{
    // Returns Rejected without a dialog when the grid gives no usable data set. Otherwise it
    // returns the dialog's result: Accepted after a preview or a print, and Rejected on Close.
    if (!usableDataSet(grid))
        return QDialog::Rejected;
    GridPrintDialog dialog(*grid, grid->window());
    return dialog.exec();
}
