/*
 * Tests Translations::loadChinese, which installs Chinese texts and a Chinese locale on the
 * application that QTEST_MAIN creates. Before loading, a message box's Yes button reads "&Yes".
 * Afterwards, standard buttons and texts in the QPlatformTheme and QFileDialog contexts come out
 * in Chinese, the default QLocale is Chinese for China, and the file icon provider names folders
 * in Chinese. Qt Test runs the slots in declaration order and both share qApp, so the English
 * check holds only because it runs before any load.
 */
#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "translations.h"

class TestTranslations : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void standardButtonsSpeakChinese();
    void theProgramsLocaleIsChinese();
};

void TestTranslations::standardButtonsSpeakChinese()
{
    // This is the English text before loading, which shows that the Chinese texts below come from
    // loadChinese.
    QCOMPARE(QMessageBox(QMessageBox::Question, {}, {}, QMessageBox::Yes | QMessageBox::No)
                 .button(QMessageBox::Yes)
                 ->text(),
             QStringLiteral("&Yes"));

    // A false return means loading failed.
    QVERIFY(Translations::loadChinese(*qApp));

    QMessageBox question(QMessageBox::Question, QStringLiteral("询问"), QStringLiteral("删除？"),
                         QMessageBox::Yes | QMessageBox::No);
    QVERIFY(question.button(QMessageBox::Yes)->text().startsWith(QStringLiteral("是")));
    QVERIFY(question.button(QMessageBox::No)->text().startsWith(QStringLiteral("否")));
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QVERIFY(buttons.button(QDialogButtonBox::Ok)->text().contains(QStringLiteral("确定")));
    QVERIFY(buttons.button(QDialogButtonBox::Cancel)->text().contains(QStringLiteral("取消")));
    QVERIFY(QCoreApplication::translate("QPlatformTheme", "&Yes").contains(QStringLiteral("是")));
}

void TestTranslations::theProgramsLocaleIsChinese()
{
    // Loading again on the same application still returns true.
    QVERIFY(Translations::loadChinese(*qApp));
    // Every widget that asks the locale, without being told: calendars, date boxes.
    QCOMPARE(QLocale().language(), QLocale::Chinese);
    QCOMPARE(QLocale().territory(), QLocale::China);
    QCOMPARE(QLocale().monthName(12), QStringLiteral("十二月"));
    // A widget created after loading takes the default locale without being given one, so day 1
    // reads as Monday in Chinese.
    QCOMPARE(QCalendarWidget().locale().dayName(1), QStringLiteral("星期一"));
    // The file dialog's type column, which Qt's catalogue leaves in English.
    const QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // The type text for a real folder path comes from the icon provider.
    QCOMPARE(QAbstractFileIconProvider().type(QFileInfo(folder.path())), QStringLiteral("文件夹"));
    // Texts of other contexts still come from Qt's catalogue.
    QVERIFY(QCoreApplication::translate("QFileDialog", "&Save").contains(QStringLiteral("保存")));
}

QTEST_MAIN(TestTranslations)
#include "test_translations.moc"
