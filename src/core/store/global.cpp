/*
 * Loads and saves the settings through a table of keys. Each entry names an ini key, the member it
 * fills, and whether the capture program reads or writes it. The constructor gives every member
 * its default before reading, so keys that the capture program skips keep their defaults, and the
 * destructor saves. A file whose text cannot be read is reported once at load and is then left
 * untouched by saves.
 */
#include "global.h"

#include <exception>
#include <stdexcept>

#include <QString>
#include <QStringLiteral>

#include "handlerguard.h"
#include "inifile.h"
#include "marketplace.h"
#include "paths.h"

namespace {

// Read under this name and written under the other; the file keeps one section, since
// section names match without regard to case.
const QString readSection = QStringLiteral("judge");
const QString writeSection = QStringLiteral("Judge");

// The default of each key, used both before loading and when the file lacks the key; any key not
// named here falls back to "1".
QString defaultOf(const char *key)
{
    const QString k = QString::fromLatin1(key);
    if (k == QLatin1String("str_dcwl"))
        return QStringLiteral("申通09");
    if (k == QLatin1String("str_dcdp"))
        return TGlobal::defaultShopName();
    if (k == QLatin1String("str_updy"))
        return QStringLiteral("打印发货单之后");
    if (k == QLatin1String("str_mykd"))
        return QStringLiteral("申通批量打印");
    if (k == QLatin1String("str_myfhd"))
        return QStringLiteral("A4简明多单据批量打印");
    if (k == QLatin1String("str_exepath"))
        return QString();
    if (k == QLatin1String("strhttpt"))
        return Marketplace::taobaoHome();
    return QStringLiteral("1"); // str_jc, str_cjys, cbdpxz, str_dylx
}

} // namespace

struct TGlobal::Key {
    const char *name;
    QString TGlobal::*field;
    bool readByCapture;
    bool writtenByCapture;
};

// Pointers to members let one loop set defaults, load and save every key; table order is the order
// in which the keys are written.
const TGlobal::Key TGlobal::s_keys[] = {
    {"str_dcwl", &TGlobal::m_defaultCourier, true, true},
    {"str_dcdp", &TGlobal::m_shopName, true, true},
    {"str_updy", &TGlobal::m_markPrintedAfter, true, true},
    {"str_jc", &TGlobal::m_warnsOfOtherAddress, true, true},
    {"str_cjys", &TGlobal::m_stableCapture, true, true},
    {"cbdpxz", &TGlobal::m_senderByOrderShop, true, true},
    {"str_mykd", &TGlobal::m_defaultWaybillStyle, true, true},
    {"str_myfhd", &TGlobal::m_defaultNoteStyle, true, true},
    {"str_dylx", &TGlobal::m_noteAfterWaybill, true, true},
    {"str_exepath", &TGlobal::m_mainProgramFolder, true, false},
    {"strhttpt", &TGlobal::m_browserStartPage, false, false},
};

QString TGlobal::defaultShopName()
{
    return QStringLiteral("我的店铺");
}

TGlobal::TGlobal(Program program, const QString &filePath)
    : m_program(program), m_filePath(filePath)
{
    if (m_filePath.isEmpty()) {
        m_filePath = Paths::programFile(program == Program::Main ? QStringLiteral("kestrow.ini")
                                                                 : QStringLiteral("qmvcj.ini"));
    }
    // Keys the capture program does not read still hold their defaults.
    for (const Key &key : s_keys)
        this->*key.field = defaultOf(key.name);
    LoadSettings();
}

TGlobal::~TGlobal()
{
    // Exceptions must not leave a destructor, so a failed save goes to reportFailure instead.
    try {
        SaveSettings();
    } catch (...) {
        reportFailure(std::current_exception());
    }
}

void TGlobal::LoadSettings()
{
    const IniFile file(m_filePath);
    // Cleared first, so that a later reload that succeeds lets saves write again.
    m_unreadFileReported = false;
    if (!file.textWasRead()) {
        // Once is enough: the saves of this run leave the file alone without a word.
        m_unreadFileReported = true;
        reportFailure(std::make_exception_ptr(std::runtime_error(
            QStringLiteral(
                "设置文件无法读取：%1\n%2\n本次运行使用默认设置，该文件保持原样，不会被改写。")
                .arg(m_filePath, file.errorString())
                .toStdString())));
    }
    for (const Key &key : s_keys) {
        if (m_program == Program::Capture && !key.readByCapture)
            continue;
        this->*key.field =
            file.value(readSection, QString::fromLatin1(key.name), defaultOf(key.name));
    }
}

void TGlobal::SaveSettings()
{
    IniFile file(m_filePath);
    // The file is read again here; a file that was reported unreadable and still cannot be read is
    // not written, and its text is not replaced by defaults.
    if (!file.textWasRead() && m_unreadFileReported)
        return;
    for (const Key &key : s_keys) {
        if (m_program == Program::Capture && !key.writtenByCapture)
            continue;
        file.setValue(writeSection, QString::fromLatin1(key.name), this->*key.field);
    }
    QString error;
    if (!file.save(&error)) {
        throw SettingsWriteError(
            QStringLiteral("设置文件无法保存：%1\n%2").arg(m_filePath, error).toStdString());
    }
}
