/*
 * Carries a user-input error's text and its notice title.
 */
#include "inputerror.h"

InputError::InputError(const QString &text) : std::runtime_error(text.toStdString()), m_text(text)
{
}

QString InputError::noticeTitle()
{
    return QStringLiteral("提示");
}
