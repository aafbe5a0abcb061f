/*
 * Shows the grid's rows as one chart series, labelled by one visible column and measured by an
 * amount or fraction column, chosen in two combo boxes that map titles back to fields. Nothing is
 * drawn until the draw button is pressed; from then on a change of kind redraws at once. For bars,
 * area and line, text marks showing each value as the grid shows it are laid over the chart and
 * moved again whenever the plot area changes. The finished view can be printed or saved as a
 * bitmap.
 */
#include "gridchartdialog.h"

#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsSimpleTextItem>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineSeries>
#include <QPainter>
#include <QPieSeries>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QVBoxLayout>
#include <QValueAxis>

#include "controltable.h"
#include "datagrid.h"
#include "dataset.h"
#include "gridcolumns.h"
#include "printdialogprovider.h"
#include "prompter.h"

namespace {

using Control = GridChartDialog::Control;
// Each control's object name and caption; the button entries also name the method they run.
const ControlInfo<GridChartDialog, Control> controls[] = {
    {Control::Kinds, "RadioGroup1", "图形格式"},
    {Control::ThreeD, "CheckBox1", "3D风格"},
    {Control::Labels, "ComboBox1", "标识字段(XLabelsSource)"},
    {Control::Values, "ComboBox2", "统计字段(ValueSource)"},
    {Control::Draw, "BitBtn1", "生成图形(&B)", &GridChartDialog::draw},
    {Control::Print, "BitBtn2", "打印", &GridChartDialog::print},
    {Control::Export, "BitBtn3", "导出", &GridChartDialog::exportBitmap},
    {Control::Chart, "DBChart1"},
};

// A label carrying the caption the table gives the control.
QLabel *captionOf(Control control, QWidget *parent)
{
    return new QLabel(controlCaption(controls, control), parent);
}

} // namespace

GridChartDialog::GridChartDialog(DataGrid &grid, const QString &title, QWidget *parent)
    : QDialog(parent), m_grid(grid), m_title(title), m_kinds(new QButtonGroup(this)),
      m_threeD(makeCaptioned<QCheckBox>(controls, Control::ThreeD, this)),
      m_labels(named(controls, Control::Labels, new QComboBox(this))),
      m_values(named(controls, Control::Values, new QComboBox(this))),
      m_draw(makePlainButton(controls, Control::Draw, this)),
      m_print(makePlainButton(controls, Control::Print, this)),
      m_export(makePlainButton(controls, Control::Export, this)),
      m_view(named(controls, Control::Chart, new QChartView(this)))
{
    setObjectName(QStringLiteral("FormChart"));
    setWindowTitle(QStringLiteral("图形分析"));
    resize(758, 485);
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->chart()->setBackgroundBrush(Qt::white);

    auto *kindBox = makeCaptioned<QGroupBox>(controls, Control::Kinds, this);
    auto *kindLayout = new QHBoxLayout(kindBox);
    const QStringList kinds = {QStringLiteral("柱状图"), QStringLiteral("饼形图"),
                               QStringLiteral("领域图"), QStringLiteral("曲线图")};
    for (int i = 0; i < kinds.size(); ++i) {
        auto *button = new QRadioButton(kinds.at(i), kindBox);
        m_kinds->addButton(button, i);
        kindLayout->addWidget(button);
    }
    // Bars is the kind until another is chosen.
    m_kinds->button(0)->setChecked(true);

    // Value columns: amounts and fractions; every other visible column labels.
    const GridColumns columns = GridColumns::of(grid);
    // Splits the visible columns into two parallel pairs of lists, fields and titles, so a combo
    // box's index and fieldOf's search both line up with them.
    for (int c = 0; c < columns.count(); ++c) {
        const FieldKind kind = columns.kinds.at(c);
        const bool value = kind == FieldKind::Currency || kind == FieldKind::Double;
        (value ? m_valueFields : m_labelFields).append(columns.fields.at(c));
        (value ? m_valueTitles : m_labelTitles).append(columns.titles.at(c));
    }
    m_labels->addItems(m_labelTitles);
    m_values->addItems(m_valueTitles);
    // Drawn flat: the three-dimensional look is kept as a choice only.
    m_threeD->setChecked(true);

    auto *top = new QHBoxLayout;
    top->addWidget(kindBox);
    top->addWidget(m_threeD);
    auto *fields = new QVBoxLayout;
    auto *labelRow = new QHBoxLayout;
    labelRow->addWidget(captionOf(Control::Labels, this));
    labelRow->addWidget(m_labels, 1);
    auto *valueRow = new QHBoxLayout;
    valueRow->addWidget(captionOf(Control::Values, this));
    valueRow->addWidget(m_values, 1);
    fields->addLayout(labelRow);
    fields->addLayout(valueRow);
    top->addLayout(fields, 1);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_draw);
    buttons->addWidget(m_print);
    buttons->addWidget(m_export);
    top->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_view, 1);

    // Without a title the chart keeps its own empty one.
    if (!m_title.isEmpty())
        m_view->chart()->setTitle(m_title);
    // Any resize of the plot moves the marks with it.
    connect(m_view->chart(), &QChart::plotAreaChanged, this, &GridChartDialog::placeMarks);
    // idClicked comes only from a user's click, so the setChecked in chooseKind does not call back
    // into it.
    connect(m_kinds, &QButtonGroup::idClicked, this, [this](int id) { chooseKind(Kind(id)); });
}

GridChartDialog::~GridChartDialog()
{
    // The chart goes after the marks' list: it must not place them on its way out.
    disconnect(m_view->chart(), nullptr, this, nullptr);
}

QChart *GridChartDialog::chart() const
{
    return m_view->chart();
}

void GridChartDialog::chooseKind(Kind kind)
{
    // Keeps the radio buttons in step when a kind is chosen by code rather than by a click.
    m_kinds->button(int(kind))->setChecked(true);
    if (!m_suppressed)
        drawChart();
}

void GridChartDialog::draw()
{
    // From here on, chooseKind redraws at once.
    m_suppressed = false;
    drawChart();
}

// Looks up the shown title in the titles and returns the field at the same position; it gives an
// empty string when no title matches, and with duplicate titles the last match wins.
QString GridChartDialog::fieldOf(const QComboBox *box, const QStringList &fields,
                                 const QStringList &titles) const
{
    QString field;
    for (int i = 0; i < titles.size(); ++i) {
        if (titles.at(i) == box->currentText())
            field = fields.at(i);
    }
    return field;
}

void GridChartDialog::drawChart()
{
    // An empty combo box, for example one on a grid with no amount or fraction column, stops here
    // before the old chart is cleared.
    if (m_labels->currentText().trimmed().isEmpty()) {
        Prompter::instance().notice(QStringLiteral("提示"), QStringLiteral("请录入标识字段"));
        return;
    }
    if (m_values->currentText().trimmed().isEmpty()) {
        Prompter::instance().notice(QStringLiteral("提示"), QStringLiteral("请录入统计字段"));
        return;
    }
    QChart *chart = m_view->chart();
    // The marks and the marked series are dropped before the series are removed, so a
    // plotAreaChanged during removal finds no series and places nothing.
    clearMarks();
    chart->removeAllSeries();
    for (QAbstractAxis *axis : chart->axes()) {
        chart->removeAxis(axis); // gives the axis back to us
        delete axis;
    }
    // A closed or missing data set leaves the chart empty.
    DataSet *set = m_grid.dataSet();
    if (!set || !set->isOpen())
        return;
    set->fetchAll(); // the chart shows every row
    const int labelField = set->fieldIndex(fieldOf(m_labels, m_labelFields, m_labelTitles));
    const int valueField = set->fieldIndex(fieldOf(m_values, m_valueFields, m_valueTitles));
    // A title that maps to no field of the data set ends the drawing with an empty chart.
    if (labelField < 0 || valueField < 0)
        return;
    QStringList labels;
    QList<double> values;
    for (int row = 0; row < set->rowCount(); ++row) {
        labels.append(cellText(*set, row, labelField));
        // A null cell counts as zero.
        values.append(set->value(row, valueField).toDouble());
    }
    const QString valueTitle = m_values->currentText();
    // With no button checked, checkedId is -1, which is raised to 0 and so draws Bars.
    const Kind kind = Kind(qMax(0, m_kinds->checkedId()));
    // Each slice is labelled with its label and its value as the grid shows it; a pie gets no
    // marks, so m_markedSeries stays null.
    if (kind == Kind::Pie) {
        auto *pie = new QPieSeries;
        for (int i = 0; i < values.size(); ++i)
            pie->append(labels.at(i) + QLatin1Char(' ') + cellText(*set, i, valueField),
                        values.at(i));
        pie->setLabelsVisible(true);
        chart->addSeries(pie);
        return;
    }
    auto *categories = new QBarCategoryAxis;
    categories->append(labels);
    auto *axisY = new QValueAxis;
    chart->addAxis(categories, Qt::AlignBottom);
    chart->addAxis(axisY, Qt::AlignLeft);
    QAbstractSeries *series = nullptr;
    if (kind == Kind::Bars) {
        auto *bars = new QBarSeries;
        auto *set0 = new QBarSet(valueTitle);
        for (const double value : values)
            *set0 << value;
        bars->append(set0);
        series = bars;
    } else {
        auto *line = new QLineSeries;
        line->setName(valueTitle);
        for (int i = 0; i < values.size(); ++i)
            line->append(i, values.at(i));
        if (kind == Kind::Area) {
            auto *area = new QAreaSeries(line);
            line->setParent(area); // the area does not own its line
            area->setName(valueTitle);
            series = area;
        } else {
            series = line;
        }
    }
    chart->addSeries(series);
    series->attachAxis(categories);
    series->attachAxis(axisY);
    double top = 0;
    double bottom = 0;
    for (const double value : values) {
        top = qMax(top, value);
        bottom = qMin(bottom, value);
    }
    // The range always includes zero and leaves 10% headroom above a positive maximum. For
    // example, values {5, -3} give -3 to 5.5, all zeros give 0 to 1, and {-4, -2} give -4 to 0.
    axisY->setRange(bottom, top > bottom ? top * 1.1 : bottom + 1);

    // The series' own labels print six significant digits ("12910" for 12910.03): the marks
    // are drawn over the chart with the text the grid shows.
    m_markedSeries = series;
    // One mark per row, stored with its (row, value) point so placeMarks can map it through the
    // series.
    for (int i = 0; i < values.size(); ++i) {
        auto *mark = new QGraphicsSimpleTextItem(cellText(*set, i, valueField), chart);
        mark->setZValue(10);
        m_marks.append(mark);
        m_markPoints.append(QPointF(i, values.at(i)));
    }
    placeMarks();
}

// The marks are children of the chart, so deleting them here also takes them off the scene.
void GridChartDialog::clearMarks()
{
    qDeleteAll(m_marks);
    m_marks.clear();
    m_markPoints.clear();
    m_markedSeries = nullptr;
}

// Does nothing before a bars, area or line chart has been drawn, or after a pie.
void GridChartDialog::placeMarks()
{
    if (!m_markedSeries)
        return;
    QChart *chart = m_view->chart();
    for (qsizetype i = 0; i < m_marks.size(); ++i) {
        QGraphicsSimpleTextItem *mark = m_marks.at(i);
        const QRectF box = mark->boundingRect();
        const QPointF at = chart->mapToPosition(m_markPoints.at(i), m_markedSeries);
        // Above the top of a bar or point; below it for a value under zero.
        const qreal y = m_markPoints.at(i).y() < 0 ? at.y() + 2 : at.y() - box.height() - 2;
        // The mark is centred horizontally on the point.
        mark->setPos(at.x() - box.width() / 2, y);
    }
}

// Empty before the first drawing and after a pie.
QStringList GridChartDialog::markTexts() const
{
    QStringList texts;
    for (const QGraphicsSimpleTextItem *mark : m_marks)
        texts.append(mark->text());
    return texts;
}

void GridChartDialog::print()
{
    QPrinter printer;
    if (!PrintDialogProvider::instance().exec(&printer, 1, 0, this))
        return;
    QPainter painter;
    if (!painter.begin(&printer)) {
        Prompter::instance().failure(QStringLiteral("打印机无法使用"));
        return;
    }
    // Only the chart view is rendered, not the controls; the painter ends the page when it goes
    // out of scope.
    m_view->render(&painter);
}

QString GridChartDialog::bitmapName(const QString &fileName)
{
    // A name that already ends in ".bmp" keeps it instead of becoming "x.bmp.BMP".
    if (fileName.endsWith(QLatin1String(".bmp"), Qt::CaseInsensitive))
        return fileName;
    // For example, "chart" becomes "chart.BMP", while "a.BMP" stays as it is.
    return fileName + QStringLiteral(".BMP");
}

bool GridChartDialog::saveBitmap(const QString &fileName, QString *error)
{
    // The image is the view's current size, filled white first so the bitmap has no undefined
    // background.
    QImage image(m_view->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The painter is closed in its own scope so the image is finished before it is saved.
        QPainter painter(&image);
        m_view->render(&painter);
    }
    // QSaveFile writes to a temporary file beside the target and replaces the target only on
    // commit, so a failed write leaves any old file untouched.
    QSaveFile file(bitmapName(fileName));
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "BMP") || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

void GridChartDialog::exportBitmap()
{
    QString filter = QStringLiteral("位图(BMP) (*.BMP)");
    const QString name =
        Prompter::instance().saveFileName(QString(), QStringLiteral("文件1"), filter, &filter);
    // An empty name means the user cancelled the save dialog.
    if (name.isEmpty())
        return;
    QString error;
    if (!saveBitmap(name, &error))
        Prompter::instance().failure(error);
}

void ChartGrid(DataGrid *grid, const QString &title)
{
    if (!usableDataSet(grid))
        return;
    // The dialog is modal and is centred on the grid's window.
    GridChartDialog dialog(*grid, title, grid->window());
    dialog.exec();
}
