#include "marketplacelogin.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QUrl>
#include <QVariantMap>

#include "capturepage.h"
#include "global.h"
#include "marketplace.h"
#include "programtitles.h"
#include "prompter.h"
#include "qmvsys.h"
#include "query.h"
#include "webbrowser.h"

namespace {

const QString messageTitle = ProgramTitle::mainProgram();

// "scheme://host[:port]" as a page's location.origin gives it: no default port.
QString originOf(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    QString origin = scheme + QStringLiteral("://") + url.host().toLower();
    const int defaultPort = scheme == QLatin1String("https") ? 443 : 80;
    if (url.port() != -1 && url.port() != defaultPort)
        origin += QLatin1Char(':') + QString::number(url.port());
    return origin;
}

// The walk runs in the page in one go, so no element of a page that a click replaced is
// touched. The password goes only into a page whose origin is the login host's.
const char fillFormsScript[] = R"JS(function (shop, password, loginOrigin) {
  var result = {text: 0, password: 0, submit: 0, errors: 0};
  var passwords = password !== null && window.location.origin === loginOrigin;
  var forms = document.forms;
  for (var f = 0; f < forms.length; ++f) {
    var elements = forms[f].elements;
    for (var i = 0; i < elements.length; ++i) {
      var el = elements[i];
      var tag = String(el.tagName || '').toLowerCase();
      var type = String(el.type || '').toLowerCase();
      try {
        if (tag === 'input' && type === 'text') {
          el.value = shop;
          ++result.text;
        } else if (tag === 'input' && type === 'password' && passwords) {
          el.value = password;
          ++result.password;
        }
      } catch (e) {
        ++result.errors;
      }
      try {
        if (tag === 'button' && type === 'submit') {
          el.click();
          ++result.submit;
        }
      } catch (e) {
        ++result.errors;
      }
    }
  }
  return result;
})JS";

} // namespace

MarketplaceLogin::MarketplaceLogin(CapturePage &page, TGlobal &settings, const Connection &db)
    : m_page(page), m_settings(settings), m_db(db)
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
        if (address.endsWith(QLatin1Char('/')))
            address.chop(1);
        return address;
    }
    case StartPage::None:
    case StartPage::Other:
        break;
    }
    return {};
}

QString MarketplaceLogin::storedPassword(const Connection &db, const QString &shop)
{
    Query q(db);
    q.setSql(QStringLiteral("select mm from tb_fhrxxb where tbyhm= :tbyhm "));
    q.bindText(QStringLiteral("tbyhm"), shop);
    q.exec();
    const QString stored = q.next() ? q.value(QStringLiteral("mm")).toString() : QString();
    return unlock(stored, qmvsysKey());
}

bool MarketplaceLogin::onLoginHost(const QUrl &url)
{
    return url.isValid() && originOf(url) == originOf(QUrl(Marketplace::taobaoLoginHost()));
}

MarketplaceLogin::FormFill
MarketplaceLogin::fillLoginForms(WebBrowser &browser, const QString &shop, const QString &password)
{
    const QString loginOrigin = originOf(QUrl(Marketplace::taobaoLoginHost()));
    const QVariant passwordArgument =
        onLoginHost(browser.url()) ? QVariant(password) : QVariant::fromValue(nullptr);
    const QVariantMap result = browser
                                   .runScriptWithArgs(QString::fromUtf8(fillFormsScript),
                                                      {shop, passwordArgument, loginOrigin})
                                   .toMap();
    FormFill fill;
    fill.textFields = result.value(QStringLiteral("text")).toInt();
    fill.passwordFields = result.value(QStringLiteral("password")).toInt();
    fill.submitClicks = result.value(QStringLiteral("submit")).toInt();
    fill.errors = result.value(QStringLiteral("errors")).toInt();
    return fill;
}

bool MarketplaceLogin::checkStartPage(StartPage start)
{
    if (start != StartPage::None)
        return true;
    Prompter::instance().notice(messageTitle, QStringLiteral("请先选择您要登录的网址！"));
    m_page.ComboBox4()->setFocus();
    return false;
}

void MarketplaceLogin::spSkinButton1Click()
{
    const StartPage start = startPageOf(m_page.ComboBox4()->currentText());
    if (!checkStartPage(start))
        return;
    const QString address = manualLoginAddress(start);
    if (!address.isEmpty())
        loadAndWait(m_page.EmbeddedWB1(), address);
}

void MarketplaceLogin::ViodButtonstatClick()
{
    const StartPage start = startPageOf(m_page.ComboBox4()->currentText());
    if (!checkStartPage(start))
        return;
    WebBrowser *browser = m_page.EmbeddedWB1();
    if (start == StartPage::PaipaiHome) {
        loadAndWait(browser, manualLoginAddress(start));
        return;
    }
    if (!isTaobao(start))
        return;

    const BrowserHidden hidden(browser);
    QCoreApplication::processEvents();
    const QString shop = m_settings.str_dcdp;
    QString password;
    try {
        password = storedPassword(m_db, shop);
    } catch (const QmvsysError &) {
        // The shop name is still filled in; the seller types the password.
        Prompter::instance().notice(messageTitle,
                                    QStringLiteral("保存的登录密码无法读出，请重新设置密码！"));
    }
    loadAndWait(browser, Marketplace::taobaoLogisticsList());
    browser->click(ElementRef::byId(QStringLiteral("J_SafeLoginCheck")));
    if (browser->isHtmlDocument())
        fillLoginForms(*browser, shop, password);
}
