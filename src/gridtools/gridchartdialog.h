#pragma once

#include <QDialog>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

class DataGrid;
class QAbstractSeries;
class QGraphicsSimpleTextItem;
class QButtonGroup;
class QChart;
class QChartView;
class QCheckBox;
class QComboBox;
class QPushButton;

// The chart dialog "图形分析": the grid's rows drawn as bars, pie, area or line, labelled by one
// column and measured by another.
class GridChartDialog : public QDialog {
    Q_OBJECT
public:
    enum class Kind { Bars = 0, Pie = 1, Area = 2, Line = 3 };
    // The controls; their object names, captions and handlers are in the window's table.
    enum class Control { Kinds, ThreeD, Labels, Values, Draw, Print, Export, Chart };

    GridChartDialog(DataGrid &grid, const QString &title, QWidget *parent = nullptr);
    ~GridChartDialog() override;

    QButtonGroup *kinds() const { return m_kinds; }
    QCheckBox *threeD() const { return m_threeD; }
    QComboBox *labelsBox() const { return m_labels; }
    QComboBox *valuesBox() const { return m_values; }
    QPushButton *drawButton() const { return m_draw; }
    QPushButton *printButton() const { return m_print; }
    QPushButton *exportButton() const { return m_export; }
    QChart *chart() const;
    QChartView *chartView() const { return m_view; }

    void chooseKind(Kind kind); // redraws once drawing has started
    void draw();
    void print();
    void exportBitmap();
    // The chart as a bitmap on white, under the name with ".BMP" added unless it ends in
    // ".bmp". False, with the system's error in *error, when the file cannot be written.
    bool saveBitmap(const QString &fileName, QString *error);
    static QString bitmapName(const QString &fileName);
    // The texts of the value marks of bars, area and line, in the order of the rows; they read
    // as the grid's cells do, so an amount shows its two decimals.
    QStringList markTexts() const;

private:
    void drawChart();
    void clearMarks();
    void placeMarks();
    QString fieldOf(const QComboBox *box, const QStringList &fields,
                    const QStringList &titles) const;

    DataGrid &m_grid;
    QString m_title;
    QStringList m_labelFields, m_labelTitles, m_valueFields, m_valueTitles;
    QButtonGroup *m_kinds;
    QCheckBox *m_threeD;
    QComboBox *m_labels;
    QComboBox *m_values;
    QPushButton *m_draw;
    QPushButton *m_print;
    QPushButton *m_export;
    QChartView *m_view;
    bool m_suppressed = true;                 // until the first "生成图形(&B)"
    QList<QGraphicsSimpleTextItem *> m_marks; // owned by the chart
    QList<QPointF> m_markPoints;              // (row, value) of each mark
    QAbstractSeries *m_markedSeries = nullptr;
};

// Opens the chart dialog; nothing on a missing grid or a closed or empty data set.
void ChartGrid(DataGrid *grid, const QString &title);
