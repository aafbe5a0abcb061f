#pragma once

#include <QObject>
#include <QString>

class QLineEdit;
class QWidget;

// Keys of the single-order page's money, quantity and postcode edits: Enter moves the focus to
// the next control of the form, then every key, Enter too, passes the number-box key rule
// (FilterNumericKey): only '-', '.', digits and Backspace are typed, anything else beeps.
class AmountKeys : public QObject {
    Q_OBJECT
public:
    // Installs the keys on each of the eight edits found among the children of the page.
    static void install(QWidget *page);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    AmountKeys(QLineEdit *edit, const QString &next);

    QString m_next; // objectName of the control Enter moves to; empty: the focus stays
};
