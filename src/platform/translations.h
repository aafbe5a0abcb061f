#pragma once

class QCoreApplication;

// The program speaks Chinese on any system locale: Qt's own texts (standard buttons, file
// dialogs, context menus of edit boxes) come from Qt's Chinese translation catalogue.
namespace Translations {

// Loads qtbase_zh_CN.qm from Qt's translations folder into the application; the catalogue
// stays installed until the application ends. Returns false when the catalogue is missing
// (Qt's English texts then remain), which is also written to standard error.
bool loadChinese(QCoreApplication &app);

} // namespace Translations
