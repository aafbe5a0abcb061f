#pragma once

#include <QDate>
#include <QString>

class QLineEdit;

// Prompts and readings shared by the panels of the auto-shipping window.
namespace ShippingPrompts {

const QString &messageTitle();
const QString &askTitle();
// Shows the notice, puts the focus into the box and ends the handler silently.
[[noreturn]] void refuse(QLineEdit *box, const QString &text);
// The merge number of a box; 0 for an empty box or 0 itself ("not numbered"). A text that is
// no number that fits throws.
qint64 mergeNumber(const QLineEdit *box);
// The date of a date box; a text that is no date throws.
QDate dateOf(const QLineEdit *box);

} // namespace ShippingPrompts
