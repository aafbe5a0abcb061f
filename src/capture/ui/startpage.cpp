/*
 * Maps the start-page box's text to a StartPage by exact comparison with the three marketplace
 * entries; empty text gives None and any other text gives Other.
 */
#include "startpage.h"

#include "marketplace.h"

StartPage startPageOf(const QString &text)
{
    if (text.isEmpty())
        return StartPage::None;
    if (text == Marketplace::taobaoHome())
        return StartPage::TaobaoHome;
    if (text == Marketplace::taobaoLoginPage())
        return StartPage::TaobaoLogin;
    if (text == Marketplace::paipaiHome())
        return StartPage::PaipaiHome;
    return StartPage::Other;
}
