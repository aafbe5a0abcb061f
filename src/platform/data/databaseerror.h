#pragma once

#include <QString>

#include "explainederror.h"

// A database statement or connection failed. The database's message is the detail of the
// failure box; the statement goes to standard error only. userText says in the user's words
// what could not be done; callers that know it add it (explainFailure).
class DatabaseError : public ExplainedError {
public:
    explicit DatabaseError(const QString &message, const QString &statement = {},
                           const QString &userText = {});
    QString message() const { return m_message; }
    QString statement() const { return m_statement; }

private:
    QString m_message;
    QString m_statement;
};
