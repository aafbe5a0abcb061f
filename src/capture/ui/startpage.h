#pragma once

#include <QString>

// The start page chosen in the capture page's box decides the marketplace. Its entries are compared
// as whole texts.
enum class StartPage {
    None,        // nothing chosen
    TaobaoHome,  // the Taobao home page
    TaobaoLogin, // the Taobao login page
    PaipaiHome,  // the PaiPai home page
    Other        // a typed text that is none of the entries
};

StartPage startPageOf(const QString &text);
inline bool isTaobao(StartPage page)
{
    return page == StartPage::TaobaoHome || page == StartPage::TaobaoLogin;
}
