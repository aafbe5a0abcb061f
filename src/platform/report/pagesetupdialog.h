/*
 * Declares the page setup dialog, which edits a copy of a PageSetup through spin boxes, radio
 * buttons and a paper list and hands back the edited copy from pageSetup().
 */
#pragma once

#include <QDialog>

#include "reporttemplate.h"

class QComboBox;
class QDoubleSpinBox;
class QRadioButton;

// Paper, orientation, margins and the print offset of a template, in millimetres.
class PageSetupDialog : public QDialog {
    Q_OBJECT
public:
    explicit PageSetupDialog(const PageSetup &page, QWidget *parent = nullptr);

    PageSetup pageSetup() const;

private:
    void paperChosen();
    void sizeEdited();

    // The setup given to the constructor; fields with no control in the dialog pass through it
    // unchanged.
    PageSetup m_page;
    QComboBox *m_paper;
    QDoubleSpinBox *m_width;
    QDoubleSpinBox *m_height;
    QRadioButton *m_portrait;
    QRadioButton *m_landscape;
    QDoubleSpinBox *m_left;
    QDoubleSpinBox *m_top;
    QDoubleSpinBox *m_right;
    QDoubleSpinBox *m_bottom;
    QDoubleSpinBox *m_offsetX;
    QDoubleSpinBox *m_offsetY;
};
