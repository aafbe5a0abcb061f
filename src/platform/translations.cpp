#include "translations.h"

#include <cstdio>

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QString>
#include <QTranslator>

namespace Translations {

bool loadChinese(QCoreApplication &app)
{
    // Owned by the application, so it lives exactly as long as the texts are needed.
    auto *translator = new QTranslator(&app);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), folder)) {
        std::fprintf(stderr, "Qt's Chinese translations (qtbase_zh_CN.qm) are missing in %s.\n",
                     folder.toLocal8Bit().constData());
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

} // namespace Translations
