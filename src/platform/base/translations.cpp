#include "translations.h"

#include <cstdio>

#include <QCoreApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QString>
#include <QTranslator>

namespace {

// Texts Qt shows in Chinese but its Chinese catalogue lacks: the file dialog's type column
// names folders and files through the icon provider, whose texts the catalogue leaves out.
class MissingQtTexts : public QTranslator {
public:
    using QTranslator::QTranslator;

    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0 &&
            qstrcmp(context, "QFileSystemModel") != 0)
            return {};
        static const QHash<QByteArray, QString> texts = {
            {"Folder", QStringLiteral("文件夹")},   {"File Folder", QStringLiteral("文件夹")},
            {"Drive", QStringLiteral("驱动器")},    {"File", QStringLiteral("文件")},
            {"%1 File", QStringLiteral("%1 文件")},
        };
        return texts.value(QByteArray(sourceText));
    }

    bool isEmpty() const override { return false; }
};

} // namespace

namespace Translations {

QLocale chinese()
{
    return QLocale(QLocale::Chinese, QLocale::China);
}

bool loadChinese(QCoreApplication &app)
{
    // Dates, numbers and the names of months and days, in every widget that asks the locale.
    QLocale::setDefault(chinese());
    QCoreApplication::installTranslator(new MissingQtTexts(&app));
    // Owned by the application, so it lives exactly as long as the texts are needed.
    auto *translator = new QTranslator(&app);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), folder)) {
        std::fprintf(stderr, "Qt's Chinese translations (qtbase_zh_CN.qm) are missing in %s.\n",
                     folder.toLocal8Bit().constData());
        delete translator;
        return false;
    }
    // Installed last, so it is asked first; the missing texts are asked after it.
    QCoreApplication::installTranslator(translator);
    return true;
}

} // namespace Translations
