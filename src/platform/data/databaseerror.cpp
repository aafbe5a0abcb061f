#include "databaseerror.h"

namespace {

// Standard error gets the statement under the message; bound values never appear in it.
std::string describe(const QString &message, const QString &statement)
{
    if (statement.trimmed().isEmpty())
        return message.toStdString();
    return QString(message + QStringLiteral("\n\n") + statement.trimmed()).toStdString();
}

} // namespace

DatabaseError::DatabaseError(const QString &message, const QString &statement,
                             const QString &userText)
    : ExplainedError(describe(message, statement), message, userText), m_message(message),
      m_statement(statement)
{
}
