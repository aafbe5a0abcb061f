#pragma once

#include <stdexcept>

#include <QString>

// The settings file could not be written.
class SettingsWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The program's persistent settings: eleven texts in one section of the settings file,
// read at creation and written back when the object goes away. Flags hold "1" or "0"; read
// and set them through the typed accessors, which know how each one treats other values.
//
// A settings file whose text cannot be read (neither UTF-8 nor GBK) is reported once when it
// is read; the run goes on with the defaults and the file is never written.
class TGlobal {
public:
    enum class Program {
        Main,   // kestrow.ini; reads and writes every key
        Capture // qmvcj.ini; reads all but strhttpt, writes all but str_exepath and strhttpt
    };

    // The built-in default shop: default of str_dcdp, the first item of the shop box and the
    // shop that initialisation keeps.
    static QString defaultShopName();

    // Reads the settings file beside the program (or at filePath when given).
    explicit TGlobal(Program program = Program::Main, const QString &filePath = {});
    // Writes the settings file; a failure is reported, never thrown.
    ~TGlobal();
    TGlobal(const TGlobal &) = delete;
    TGlobal &operator=(const TGlobal &) = delete;

    void LoadSettings();
    // Writes the keys in table order into the one section; throws SettingsWriteError (also
    // for a read-only file). Writes nothing, silently, to a file whose text could not be read
    // when that was reported at the start.
    void SaveSettings();

    QString filePath() const { return m_filePath; }
    Program program() const { return m_program; }

    QString str_dcwl;    // default courier
    QString str_dcdp;    // current shop
    QString str_updy;    // which print marks orders printed
    QString str_jc;      // warn of same buyer, other address
    QString str_cjys;    // stable capture mode
    QString cbdpxz;      // sender record chosen by the order's shop
    QString str_mykd;    // default batch waybill style
    QString str_myfhd;   // default delivery-note style
    QString str_dylx;    // delivery note right after a waybill
    QString str_exepath; // main program's folder, with trailing slash
    QString strhttpt;    // browser start page

    // The flags. Each is on when it holds "1", except str_jc, which is on unless it holds "0";
    // a setter stores "1" or "0".
    bool warnsOfOtherAddress() const { return str_jc != QLatin1String("0"); }
    void setWarnsOfOtherAddress(bool on) { str_jc = flagText(on); }
    bool stableCapture() const { return isOn(str_cjys); }
    void setStableCapture(bool on) { str_cjys = flagText(on); }
    bool senderByOrderShop() const { return isOn(cbdpxz); }
    void setSenderByOrderShop(bool on) { cbdpxz = flagText(on); }
    bool noteAfterWaybill() const { return isOn(str_dylx); }
    void setNoteAfterWaybill(bool on) { str_dylx = flagText(on); }

    // The program-wide settings object, set by the program's start-up.
    static TGlobal *instance();
    static void setInstance(TGlobal *global);

private:
    static bool isOn(const QString &flag) { return flag == QLatin1String("1"); }
    static QString flagText(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

    Program m_program;
    QString m_filePath;
    bool m_unreadFileReported = false;
};
