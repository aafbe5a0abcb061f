#include <QApplication>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "translations.h"

class TestTranslations : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void standardButtonsSpeakChinese();
};

void TestTranslations::standardButtonsSpeakChinese()
{
    QCOMPARE(QMessageBox(QMessageBox::Question, {}, {}, QMessageBox::Yes | QMessageBox::No)
                 .button(QMessageBox::Yes)
                 ->text(),
             QStringLiteral("&Yes"));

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

QTEST_MAIN(TestTranslations)
#include "test_translations.moc"
