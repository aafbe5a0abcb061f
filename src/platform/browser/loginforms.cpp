/*
 * Runs the two login scripts in the page through WebBrowser::runScriptWithArgs and turns the
 * returned map into a LoginFormFill. fillLoginForms checks in C++ whether the browser's current
 * origin is the login origin before it passes the password, and the script checks
 * window.location.origin again inside the page. A page that has moved to another origin by the
 * time the script runs therefore still gets no password.
 */
#include "loginforms.h"

#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include "webbrowser.h"

namespace {

// The walk runs in the page in one go, so no element of a page that a click replaced is
// touched.
const char fillFormsScript[] = R"JS(function (shop, password, loginOrigin) {
  var result = {text: 0, password: 0, submit: 0, errors: 0};
  var passwords = password !== null && window.location.origin === loginOrigin;
  var forms = document.forms;
  function isPassword(el) {
    return String(el.tagName || '').toLowerCase() === 'input' &&
           String(el.type || '').toLowerCase() === 'password';
  }
  var loginForms = [];
  for (var f = 0; f < forms.length; ++f) {
    var hasPassword = false;
    try {
      for (var k = 0; k < forms[f].elements.length; ++k)
        if (isPassword(forms[f].elements[k])) hasPassword = true;
    } catch (e) {}
    loginForms.push(hasPassword);
  }
  var loginPage = loginForms.indexOf(true) >= 0;
  for (var f = 0; f < forms.length; ++f) {
    var elements = forms[f].elements;
    var clicked = false;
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
        if (tag === 'button' && type === 'submit' &&
            (!loginPage || (loginForms[f] && !clicked))) {
          clicked = true;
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

// When no element has the id, getElementsByName(key)[0] is undefined, which the second test
// catches before any click.
const char clickScript[] = R"JS(function (key) {
  var el = document.getElementById(key);
  if (!el) el = document.getElementsByName(key)[0];
  if (!el) return false;
  el.click();
  return true;
})JS";

} // namespace

QString pageOrigin(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    QString origin = scheme + QStringLiteral("://") + url.host().toLower();
    const int defaultPort = scheme == QLatin1String("https") ? 443 : 80;
    if (url.port() != -1 && url.port() != defaultPort)
        origin += QLatin1Char(':') + QString::number(url.port());
    return origin;
}

bool clickByIdOrName(WebBrowser &browser, const QString &key)
{
    return browser.runScriptWithArgs(QString::fromUtf8(clickScript), {key}).toBool();
}

LoginFormFill fillLoginForms(WebBrowser &browser, const QString &shop, const QString &password,
                             const QUrl &loginHost)
{
    const QString loginOrigin = pageOrigin(loginHost);
    // The null argument makes the script's test password !== null fail, so no password input is
    // filled.
    const QVariant passwordArgument = pageOrigin(browser.url()) == loginOrigin
                                          ? QVariant(password)
                                          : QVariant::fromValue(nullptr);
    // The arguments follow the order of the script's parameters: shop, password, loginOrigin.
    // Example: on a page with a search form without a password input followed by a login form,
    // only the first submit button of the login form is clicked; on a page with no password input
    // at all, every submit button is clicked.
    const QVariantMap result = browser
                                   .runScriptWithArgs(QString::fromUtf8(fillFormsScript),
                                                      {shop, passwordArgument, loginOrigin})
                                   .toMap();
    LoginFormFill fill;
    // A missing key reads as 0, so an empty or non-map result gives a fill with all counts zero.
    fill.textFields = result.value(QStringLiteral("text")).toInt();
    fill.passwordFields = result.value(QStringLiteral("password")).toInt();
    fill.submitClicks = result.value(QStringLiteral("submit")).toInt();
    fill.errors = result.value(QStringLiteral("errors")).toInt();
    return fill;
}
