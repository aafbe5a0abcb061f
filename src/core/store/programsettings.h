#pragma once

#include <stdexcept>

#include <QString>

// The settings file could not be written.
class SettingsWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The program's persistent settings: eleven texts in one section of the settings file,
// read at creation and written back when the object goes away. Flags hold "1" or "0"; their
// accessors know how each one treats other values.
//
// A settings file whose text cannot be read (neither UTF-8 nor GBK) is reported once when it
// is read; the run goes on with the defaults and the file is never written.
class ProgramSettings {
public:
    enum class Program {
        Main,   // kestrow.ini; reads and writes every key
        Capture // qmvcj.ini; reads all but strhttpt, writes all but str_exepath and strhttpt
    };

    // The built-in default shop: default of str_dcdp, the first item of the shop box and the
    // shop that initialisation keeps.
    static QString defaultShopName();

    // Reads the settings file beside the program (or at filePath when given).
    explicit ProgramSettings(Program program = Program::Main, const QString &filePath = {});
    // Writes the settings file; a failure is reported, never thrown.
    ~ProgramSettings();
    ProgramSettings(const ProgramSettings &) = delete;
    ProgramSettings &operator=(const ProgramSettings &) = delete;

    void load();
    // Writes the keys in table order into the one section; throws SettingsWriteError (also
    // for a read-only file). Writes nothing, silently, to a file whose text could not be read
    // when that was reported at the start.
    void save();

    QString filePath() const { return m_filePath; }
    Program program() const { return m_program; }

    // The texts, read and set as they are.
    QString defaultCourier() const { return m_defaultCourier; }
    void setDefaultCourier(const QString &courier) { m_defaultCourier = courier; }
    QString shopName() const { return m_shopName; } // the current shop
    void setShopName(const QString &shop) { m_shopName = shop; }
    // Which print marks orders printed: "打印发货单之后" or "打印快递单之后".
    QString markPrintedAfter() const { return m_markPrintedAfter; }
    void setMarkPrintedAfter(const QString &moment) { m_markPrintedAfter = moment; }
    QString defaultWaybillStyle() const { return m_defaultWaybillStyle; } // batch waybills
    void setDefaultWaybillStyle(const QString &style) { m_defaultWaybillStyle = style; }
    QString defaultNoteStyle() const { return m_defaultNoteStyle; } // delivery notes
    void setDefaultNoteStyle(const QString &style) { m_defaultNoteStyle = style; }
    // The main program's folder, with a trailing slash; the capture program works on it.
    QString mainProgramFolder() const { return m_mainProgramFolder; }
    void setMainProgramFolder(const QString &folder) { m_mainProgramFolder = folder; }
    QString browserStartPage() const { return m_browserStartPage; }
    void setBrowserStartPage(const QString &page) { m_browserStartPage = page; }

    // The flags. Each is on when it holds "1", except the other-address warning, which is on
    // unless it holds "0"; a setter stores "1" or "0". A flag never set keeps its text.
    bool warnsOfOtherAddress() const { return m_warnsOfOtherAddress != QLatin1String("0"); }
    void setWarnsOfOtherAddress(bool on) { m_warnsOfOtherAddress = flagText(on); }
    bool stableCapture() const { return isOn(m_stableCapture); }
    void setStableCapture(bool on) { m_stableCapture = flagText(on); }
    // The sender record is chosen by the order's shop, not by the shop box.
    bool senderByOrderShop() const { return isOn(m_senderByOrderShop); }
    void setSenderByOrderShop(bool on) { m_senderByOrderShop = flagText(on); }
    // A delivery note is printed right after a waybill.
    bool noteAfterWaybill() const { return isOn(m_noteAfterWaybill); }
    void setNoteAfterWaybill(bool on) { m_noteAfterWaybill = flagText(on); }

private:
    static bool isOn(const QString &flag) { return flag == QLatin1String("1"); }
    static QString flagText(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

    struct Key;
    static const Key s_keys[]; // the settings keys, in the order of reading and writing

    QString m_defaultCourier;      // str_dcwl
    QString m_shopName;            // str_dcdp
    QString m_markPrintedAfter;    // str_updy
    QString m_warnsOfOtherAddress; // str_jc
    QString m_stableCapture;       // str_cjys
    QString m_senderByOrderShop;   // cbdpxz
    QString m_defaultWaybillStyle; // str_mykd
    QString m_defaultNoteStyle;    // str_myfhd
    QString m_noteAfterWaybill;    // str_dylx
    QString m_mainProgramFolder;   // str_exepath
    QString m_browserStartPage;    // strhttpt

    Program m_program;
    QString m_filePath;
    bool m_unreadFileReported = false;
};
