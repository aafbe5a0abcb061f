#pragma once

class QCoreApplication;
class QLocale;

// The program speaks Chinese on any system locale: Qt's own texts (standard buttons, file
// dialogs, context menus of edit boxes and of the embedded browser) come from Qt's Chinese
// translation catalogues, and the program's default locale is Chinese (China), so date widgets,
// calendars and the file dialog's type names are Chinese without each widget being told.
namespace Translations {

// Chinese as spoken in China: the program's locale.
QLocale chinese();

// Makes the Chinese locale the program's default and loads qtbase_zh_CN.qm and
// qtwebengine_zh_CN.qm (the embedded browser's context menu) from Qt's translations folder into
// the application, with the few texts the catalogues lack; all stay installed until the
// application ends. Returns false when a catalogue is missing (Qt's English texts then remain
// for it), which is also written to standard error.
bool loadChinese(QCoreApplication &app);

} // namespace Translations
