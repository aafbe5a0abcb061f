#pragma once

class QCoreApplication;
class QLocale;

// The program speaks Chinese on any system locale: Qt's own texts (standard buttons, file
// dialogs, context menus of edit boxes) come from Qt's Chinese translation catalogue, and the
// program's default locale is Chinese (China), so date widgets, calendars and the file
// dialog's type names are Chinese without each widget being told.
namespace Translations {

// Chinese as spoken in China: the program's locale.
QLocale chinese();

// Makes the Chinese locale the program's default and loads qtbase_zh_CN.qm from Qt's
// translations folder into the application, with the few texts the catalogue lacks; all stay
// installed until the application ends. Returns false when the catalogue is missing (Qt's
// English texts then remain), which is also written to standard error.
bool loadChinese(QCoreApplication &app);

} // namespace Translations
