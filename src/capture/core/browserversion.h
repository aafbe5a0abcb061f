#pragma once

#include <QString>

// The browser version setting: the value "IE" of the registry key below, "8" or "6". It chooses
// the page layout the capture parsers expect.
inline constexpr auto BrowserVersionKey =
    "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Internet Explorer\\Version Vector";

// The value's text; empty when it is missing. Throws RegistryError when the registry file
// cannot be read.
QString ReadIEVersion();

// The version as a number; 8.0 when the text is not a number.
double BrowserVersionNumber(const QString &text);
