#pragma once

#include <QWidget>

#include "templateeditor.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class ReportDataRegistry;

// The designer's property panel: the selected item's content, font, alignment, borders,
// position and size in millimetres; the selected band's dataset and options; or, with nothing
// selected, the report's title and page. Every change goes straight to the editor.
class PropertyPanel : public QWidget {
    Q_OBJECT
public:
    PropertyPanel(TemplateEditor *editor, ReportDataRegistry *registry, QWidget *parent = nullptr);

    // Puts the cursor into the text of the selected item.
    void focusText();

Q_SIGNALS:
    void pageSetupRequested();
    void imageRequested();

private:
    QWidget *buildItemPage();
    QWidget *buildBandPage();
    QWidget *buildReportPage();
    void refresh();
    void showItem(const ReportItem &item);
    void showBand(const ReportBand &band);
    void applyItem();
    void applyBand();
    void fillFields(QComboBox *fields, const QString &dataSet);
    void insertField();

    TemplateEditor *m_editor;
    ReportDataRegistry *m_registry;
    bool m_showing = false;

    QStackedWidget *m_pages;
    // Item.
    QLabel *m_itemKind;
    QLineEdit *m_itemName;
    QGroupBox *m_contentBox;
    QLabel *m_textLabel;
    QPlainTextEdit *m_text;
    QComboBox *m_dataSet;
    QComboBox *m_field;
    QPushButton *m_insertField;
    QLabel *m_formatLabel;
    QComboBox *m_format;
    QPushButton *m_image;
    QGroupBox *m_fontBox;
    QComboBox *m_fontFamily;
    QDoubleSpinBox *m_fontSize;
    QDoubleSpinBox *m_minFontSize;
    QCheckBox *m_bold;
    QCheckBox *m_italic;
    QCheckBox *m_underline;
    QComboBox *m_alignH;
    QComboBox *m_alignV;
    QCheckBox *m_wordWrap;
    QCheckBox *m_clip;
    QCheckBox *m_stretch;
    QCheckBox *m_shrinkToFit;
    QComboBox *m_entryEnd;
    QCheckBox *m_borderLeft;
    QCheckBox *m_borderTop;
    QCheckBox *m_borderRight;
    QCheckBox *m_borderBottom;
    QWidget *m_bordersRow;
    QDoubleSpinBox *m_lineWidth;
    QDoubleSpinBox *m_x;
    QDoubleSpinBox *m_y;
    QDoubleSpinBox *m_width;
    QDoubleSpinBox *m_height;
    // Band.
    QLabel *m_bandType;
    QLineEdit *m_bandName;
    QDoubleSpinBox *m_bandHeight;
    QComboBox *m_bandDataSet;
    QLineEdit *m_bandMasterFields;
    QCheckBox *m_bandNewPage;
    QCheckBox *m_bandKeepTogether;
    QCheckBox *m_bandStretch;
    QCheckBox *m_bandRepeat;
    // Report.
    QLineEdit *m_title;
    QLabel *m_pageSummary;
};
