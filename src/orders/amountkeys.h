#pragma once

#include <QObject>
#include <QPointer>

class QLineEdit;
class QWidget;

// Keys of the single-order page's money, quantity and postcode edits: Enter moves the focus to
// the next control of the form, then every key, Enter too, passes the number-box key rule
// (FilterNumericKey): only '-', '.', digits and Backspace are typed, anything else beeps.
class AmountKeys : public QObject {
    Q_OBJECT
public:
    // The page's controls that the keys know; a missing one is left out.
    struct Controls {
        QLineEdit *discount = nullptr;    // zzk
        QLineEdit *total = nullptr;       // hjje
        QLineEdit *unitPrice = nullptr;   // xsdj
        QLineEdit *quantity = nullptr;    // gmsl
        QLineEdit *productCost = nullptr; // cpcbj
        QLineEdit *postcode = nullptr;    // yzbm: the key rule only
        QLineEdit *courierCost = nullptr; // kdcbfy
        QLineEdit *postage = nullptr;     // kdfy
        QWidget *colour = nullptr;        // the colour, after hjje
        QWidget *model = nullptr;         // the model, after gmsl
        QWidget *salesperson = nullptr;   // the salesperson, after kdfy
    };

    // Installs the keys on each of the eight edits.
    static void install(const Controls &controls);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    AmountKeys(QLineEdit *edit, QWidget *next);

    QPointer<QWidget> m_next; // the control Enter moves to; none: the focus stays
};
