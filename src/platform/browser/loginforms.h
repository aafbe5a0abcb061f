#pragma once

#include <QString>
#include <QUrl>

class WebBrowser;

// The marketplace login walk that both the capture page and the shipping window run on the
// page their browser shows.
struct LoginFormFill {
    int textFields = 0;     // text inputs given the shop name
    int passwordFields = 0; // password inputs given the password
    int submitClicks = 0;   // submit buttons clicked
    int errors = 0;         // elements that failed; the walk went on
};

// "scheme://host[:port]" as a page's location.origin gives it: no default port.
QString pageOrigin(const QUrl &url);

// Clicks the element with this id, else the first element with this name. False when the page
// has neither.
bool clickByIdOrName(WebBrowser &browser, const QString &key);

// Walks every element of every form of the page in order: text inputs get the shop name,
// password inputs the password (only when the page's origin is loginHost's, checked inside
// the page) and button elements of type submit are clicked. On a page that holds a password
// input only the first submit button of a form with a password input is clicked: a browser
// sends only the last of several submissions made in one go, so clicking the others too would
// drop the login. Values reach the page as JSON literals.
LoginFormFill fillLoginForms(WebBrowser &browser, const QString &shop, const QString &password,
                             const QUrl &loginHost);
