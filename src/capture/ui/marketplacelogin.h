#pragma once

#include <QString>

#include "connection.h"
#include "loginforms.h"
#include "startpage.h"

class CaptureRunView;
class QUrl;
class ProgramSettings;
class WebBrowser;

// The logins of the capture page: "手动登录" opens the marketplace page of the start page for
// the seller to log in by hand; "自动登录" opens the Taobao logistics list and fills the login
// forms with the current shop and its stored password.
class MarketplaceLogin {
public:
    using FormFill = LoginFormFill;

    MarketplaceLogin(CaptureRunView &view, ProgramSettings &settings, const Connection &db);

    void loginManually();      // manual login
    void loginAutomatically(); // automatic login

    // The page a manual login opens: the logistics list for the Taobao home page (where the
    // marketplace asks for the login), the login page itself, the PaiPai home page without its
    // final "/". Empty for any other start page.
    static QString manualLoginAddress(StartPage start);

    // The stored password of the shop's sender record, unlocked; empty text without a record
    // or password. Throws QmvsysError when the stored text does not unlock.
    static QString storedPassword(const Connection &db, const QString &shop);

    // True for a page on the marketplace's own login host (same scheme, host and port).
    static bool onLoginHost(const QUrl &url);

    // The shared login walk (loginforms.h) with the marketplace's login host.
    static FormFill fillLoginForms(WebBrowser &browser, const QString &shop,
                                   const QString &password);

private:
    bool checkStartPage(StartPage start);

    CaptureRunView &m_view;
    ProgramSettings &m_settings;
    Connection m_db;
};
