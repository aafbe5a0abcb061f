#include "databaseerror.h"

namespace {

// The failure box shows the statement under the message; bound values never appear in it.
std::string describe(const QString &message, const QString &statement)
{
    if (statement.trimmed().isEmpty())
        return message.toStdString();
    return QString(message + QStringLiteral("\n\n") + statement.trimmed()).toStdString();
}

} // namespace

DatabaseError::DatabaseError(const QString &message, const QString &statement)
    : std::runtime_error(describe(message, statement)), m_message(message), m_statement(statement)
{
}
