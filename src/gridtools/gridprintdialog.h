#pragma once

#include <array>

#include <QDialog>
#include <QMarginsF>
#include <QString>

#include "reporttemplate.h"

class DataGrid;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

// What the print settings dialog sets for a printout of a grid.
struct GridPrintSettings {
    enum Rule { NoRule = 0, SingleRule = 1, DoubleRule = 2 };
    struct Margin {
        ReportFont font{QStringLiteral("宋体"), 9};
        Rule rule = NoRule;
        std::array<QString, 3> texts; // left, centre, right
    };
    Margin header;
    Margin footer;
    QString title;
    QMarginsF marginsMm{2, 2, 2, 2}; // left, top, right, bottom
    bool fitToWidth = false;
    bool colour = false;
    QString bodyFont = QStringLiteral("宋体");
};

namespace GridPrint {

// The report dataset name the printout reads the grid's rows from.
inline constexpr const char *dataSetName = "gridrows";

// A layout over the grid's visible columns: the title, the page header and footer with their
// texts and rules, the column titles on every page, one line per row at the grid's widths
// (shrunk to the page with fitToWidth), the grid's footer rows after the last row.
ReportTemplate layout(const DataGrid &grid, const GridPrintSettings &settings);

} // namespace GridPrint

// The print settings dialog "打印设置".
class GridPrintDialog : public QDialog {
    Q_OBJECT
public:
    // The controls; their object names, captions and handlers are in the window's table.
    enum class Control {
        Title,
        HeaderFont,
        HeaderLeft,
        HeaderCentre,
        HeaderRight,
        FooterFont,
        FooterLeft,
        FooterCentre,
        FooterRight,
        BodyFont,
        TopMargin,
        BottomMargin,
        LeftMargin,
        RightMargin,
        HeaderRule,
        FooterRule,
        FitToWidth,
        Colour,
        Header,
        Footer,
        ChooseBodyFont,
        PrinterSetup,
        PageSetup,
        Preview,
        Print,
        Close
    };

    explicit GridPrintDialog(DataGrid &grid, QWidget *parent = nullptr);

    QLineEdit *titleBox() const { return m_title; }
    QLineEdit *headerFontBox() const { return m_headerFont; }
    QLineEdit *footerFontBox() const { return m_footerFont; }
    QLineEdit *bodyFontBox() const { return m_bodyFont; }
    QComboBox *headerRuleBox() const { return m_headerRule; }
    QComboBox *footerRuleBox() const { return m_footerRule; }
    QLineEdit *headerText(int i) const
    {
        return m_headerTexts.at(size_t(i));
    } // left, centre, right
    QLineEdit *footerText(int i) const { return m_footerTexts.at(size_t(i)); }
    QLineEdit *topMarginBox() const { return m_top; }
    QLineEdit *bottomMarginBox() const { return m_bottom; }
    QLineEdit *leftMarginBox() const { return m_left; }
    QLineEdit *rightMarginBox() const { return m_right; }
    QCheckBox *fitToWidthBox() const { return m_fit; }
    QCheckBox *colourBox() const { return m_colour; }
    QPushButton *previewButton() const { return m_preview; }
    QPushButton *printButton() const { return m_print; }
    QPushButton *closeButton() const { return m_close; }

    // The settings as the controls hold them; a margin that is no whole number is reported
    // and gives nothing.
    bool readSettings(GridPrintSettings *settings) const;
    void readWholeList();
    void preview();
    void print();
    void choosePrinter(); // the system's printer set-up
    void setUpPage();     // the system's page set-up; its margins are not used, the dialog's are
    void chooseBodyFont();

private:
    void chooseFont(QLineEdit *edit, ReportFont *font, bool showSize);

    DataGrid &m_grid;
    ReportFont m_headerChoice{QStringLiteral("宋体"), 9};
    ReportFont m_footerChoice{QStringLiteral("宋体"), 9};
    ReportFont m_bodyChoice{QStringLiteral("宋体"), 9};
    QLineEdit *m_title;
    QLineEdit *m_headerFont;
    QLineEdit *m_footerFont;
    QLineEdit *m_bodyFont;
    QComboBox *m_headerRule;
    QComboBox *m_footerRule;
    std::array<QLineEdit *, 3> m_headerTexts;
    std::array<QLineEdit *, 3> m_footerTexts;
    QLineEdit *m_top;
    QLineEdit *m_bottom;
    QLineEdit *m_left;
    QLineEdit *m_right;
    QCheckBox *m_fit;
    QCheckBox *m_colour;
    QPushButton *m_printerSetup;
    QPushButton *m_pageSetup;
    QPushButton *m_preview;
    QPushButton *m_print;
    QPushButton *m_close;
};

// Opens the print settings dialog for the grid; nothing on a missing grid or a closed or empty
// data set. Returns the dialog's result.
int PrintGrid(DataGrid *grid);
