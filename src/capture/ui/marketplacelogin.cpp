/*
 * Carries out the two logins of the capture page for the start page chosen in the view. Both
 * logins first require a start page. The manual login loads the address that manualLoginAddress
 * maps the start page to. For a Taobao start page, the automatic login hides the browser, reads
 * the shop's stored password, loads the logistics list, clicks the safe-login check and fills the
 * login forms; for PaiPai it only loads the home page.
 */
#include "marketplacelogin.h"

#include <QCoreApplication>
#include <QUrl>

#include "browserhidden.h"
#include "capturerunview.h"
#include "loginforms.h"
#include "loginpassword.h"
#include "marketplace.h"
#include "programsettings.h"
#include "programtitles.h"
#include "prompter.h"
#include "qmvsys.h"
#include "webbrowser.h"

namespace {

const QString messageTitle = ProgramTitle::mainProgram();

} // namespace

MarketplaceLogin::MarketplaceLogin(CaptureRunView &view, ProgramSettings &settings,
                                   const Connection &db)
    : m_view(view), m_settings(settings), m_db(db)
{
}

QString MarketplaceLogin::manualLoginAddress(StartPage start)
{
    switch (start) {
    case StartPage::TaobaoHome:
        return Marketplace::taobaoLogisticsList();
    case StartPage::TaobaoLogin:
        return Marketplace::taobaoLoginPage();
    case StartPage::PaipaiHome: {
        QString address = Marketplace::paipaiHome();
        // Only one trailing slash is chopped; text without one is returned unchanged.
        if (address.endsWith(QLatin1Char('/')))
            address.chop(1);
        return address;
    }
    case StartPage::None:
    case StartPage::Other:
        break;
    }
    // None and Other give empty text, and loginManually then loads nothing.
    return {};
}

QString MarketplaceLogin::storedPassword(const Connection &db, const QString &shop)
{
    return storedLoginPassword(db, shop);
}

bool MarketplaceLogin::onLoginHost(const QUrl &url)
{
    // Whole origins are compared, so path and query do not matter; an invalid URL is never on the
    // login host.
    return url.isValid() && pageOrigin(url) == pageOrigin(QUrl(Marketplace::taobaoLoginHost()));
}

MarketplaceLogin::FormFill
MarketplaceLogin::fillLoginForms(WebBrowser &browser, const QString &shop, const QString &password)
{
    return ::fillLoginForms(browser, shop, password, QUrl(Marketplace::taobaoLoginHost()));
}

bool MarketplaceLogin::checkStartPage(StartPage start)
{
    // Only None is refused here; an Other start page passes.
    if (start != StartPage::None)
        return true;
    Prompter::instance().notice(messageTitle, QStringLiteral("请先选择您要登录的网址！"));
    m_view.focusStartPage();
    return false;
}

void MarketplaceLogin::loginManually()
{
    const StartPage start = startPageOf(m_view.startPageText());
    if (!checkStartPage(start))
        return;
    const QString address = manualLoginAddress(start);
    if (!address.isEmpty())
        loadAndWait(m_view.browser(), address);
}

void MarketplaceLogin::loginAutomatically()
{
    const StartPage start = startPageOf(m_view.startPageText());
    if (!checkStartPage(start))
        return;
    WebBrowser *browser = m_view.browser();
    if (start == StartPage::PaipaiHome) {
        loadAndWait(browser, manualLoginAddress(start));
        return;
    }
    // An Other start page makes the automatic login do nothing.
    if (!isTaobao(start))
        return;

    const BrowserHidden hidden(browser);
    // Pending events run before the blocking loads that follow.
    QCoreApplication::processEvents();
    const QString shop = m_settings.shopName();
    QString password;
    // When unlocking fails, the password stays empty and the login still goes on with the shop
    // name.
    try {
        password = storedPassword(m_db, shop);
    } catch (const QmvsysError &) {
        // The shop name is still filled in; the seller types the password.
        Prompter::instance().notice(messageTitle,
                                    QStringLiteral("保存的登录密码无法读出，请重新设置密码！"));
    }
    loadAndWait(browser, Marketplace::taobaoLogisticsList());
    // The safe-login check is clicked by id or name before any form is filled.
    clickByIdOrName(*browser, QStringLiteral("J_SafeLoginCheck"));
    // The forms are filled only when the loaded document is HTML; the FormFill result is not used
    // here.
    if (browser->isHtmlDocument())
        fillLoginForms(*browser, shop, password);
}
