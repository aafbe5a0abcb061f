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
    // Qt's widgets, then the embedded browser's context menu (后退, 重新加载, ...); each is
    // owned by the application, so it lives exactly as long as the texts are needed. Installed
    // after the missing texts, so they are asked first.
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    bool loaded = true;
    for (const char *catalogue : {"qtbase_zh_CN", "qtwebengine_zh_CN"}) {
        auto *translator = new QTranslator(&app);
        if (!translator->load(QString::fromLatin1(catalogue), folder)) {
            std::fprintf(stderr, "Qt's Chinese translations (%s.qm) are missing in %s.\n",
                         catalogue, folder.toLocal8Bit().constData());
            delete translator;
            loaded = false;
            continue;
        }
        QCoreApplication::installTranslator(translator);
    }
    return loaded;
}

} // namespace Translations
