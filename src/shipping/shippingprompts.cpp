/*
 * Helpers shared by the shipping panels. The two message titles are each built once, on first
 * call. refuse shows a notice and ends the handler by throwing SilentAbort. The readers turn a
 * line edit's text into a merge number or a date, and throw std::runtime_error otherwise.
 */
#include "shippingprompts.h"

#include <limits>
#include <stdexcept>

#include <QLineEdit>

#include "handlerguard.h"
#include "programtitles.h"
#include "prompter.h"

namespace ShippingPrompts {

const QString &messageTitle()
{
    static const QString title = ProgramTitle::mainProgram();
    return title;
}

const QString &askTitle()
{
    static const QString title = QStringLiteral("询问");
    return title;
}

void refuse(QLineEdit *box, const QString &text)
{
    Prompter::instance().notice(messageTitle(), text);
    if (box)
        box->setFocus();
    throw SilentAbort();
}

qint64 mergeNumber(const QLineEdit *box)
{
    if (box->text().isEmpty())
        return 0;
    bool ok = false;
    // Negative numbers pass. Only text that fails to parse or exceeds the qint32 maximum throws;
    // for example, 2147483648 is refused.
    const qint64 number = box->text().toLongLong(&ok);
    if (!ok || number > std::numeric_limits<qint32>::max())
        throw std::runtime_error("'" + box->text().toStdString() +
                                 "' is not a valid integer value");
    return number;
}

QDate dateOf(const QLineEdit *box)
{
    // Surrounding spaces are trimmed first, and only the yyyy-MM-dd form is accepted.
    const QDate date = QDate::fromString(box->text().trimmed(), QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        throw std::runtime_error("'" + box->text().toStdString() + "' is not a valid date");
    return date;
}

} // namespace ShippingPrompts
