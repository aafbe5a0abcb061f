/*
 * Reads the registry's browser version text and reads it as a number, falling back to 8.0.
 */
#include "browserversion.h"

#include "registry.h"

QString ReadIEVersion()
{
    return Registry::value(QLatin1String(BrowserVersionKey), QStringLiteral("IE"));
}

double BrowserVersionNumber(const QString &text)
{
    bool ok = false;
    const double version = text.trimmed().toDouble(&ok);
    return ok ? version : 8.0;
}
