/*
 * Builds the in-page walk that fills one order's shipping page and clicks its buttons.
 * ConsignWalk::toScriptArgument turns the walk into a map whose keys are the names the script
 * reads from its argument. consignWalkScript hands the function over as text, and
 * consignWalkResult reads the object it returns back into a ConsignWalkResult. modeKey gives the
 * mode words the script compares against, and modeName gives the captions shown in the runs'
 * questions.
 */
#include "consignpagescript.h"

#include <QVariantList>

namespace {

// Buttons are counted over every form's elements, across all forms in order, so ordinal n is the
// n-th element of tag button in the document. Each element has its own try/catch, so a missing
// input (setById throws) is counted as an error and the walk goes on. Without goodsRemark the
// function returns at once with nothing filled. In self-arranged mode through the other list, the
// confirm button is filled and clicked only when some select offered otherCode.
const char walkScript[] = R"JS(function (a) {
  var result = {hasRemark: false, clicked: [], buttons: 0, errors: 0, firstError: ''};
  var remark = document.getElementById('goodsRemark');
  if (!remark) return result;
  result.hasRemark = true;
  remark.value = a.remark;
  function setById(id, value) {
    var el = document.getElementById(id);
    if (!el) throw new Error('no element ' + id);
    el.value = value;
  }
  function chooseOtherCompany() {
    var all = document.getElementsByTagName('*');
    var chosen = 0;
    for (var k = 1000; k < all.length; ++k) {
      var el = all[k];
      if (String(el.tagName).toUpperCase() !== 'SELECT') continue;
      var offers = false;
      for (var o = 0; o < el.options.length; ++o)
        if (el.options[o].value === a.otherCode) offers = true;
      if (!offers) continue;
      el.value = a.otherCode;
      ++chosen;
    }
    return chosen > 0;
  }
  var n = 0;
  var forms = document.forms;
  for (var f = 0; f < forms.length; ++f) {
    var elements = forms[f].elements;
    for (var i = 0; i < elements.length; ++i) {
      try {
        var el = elements[i];
        if (String(el.tagName || '').toLowerCase() !== 'button') continue;
        ++n;
        var click = false;
        if (a.mode === 'timeLimited') {
          click = n === 3 || n === 4;
        } else if (a.mode === 'online') {
          if (n === a.select) click = true;
          if (n === a.confirm) {
            setById(a.inputId, a.waybill);
            click = true;
          }
        } else if (a.mode === 'selfArranged') {
          if (n === a.confirm) {
            if (a.otherCompany) {
              if (chooseOtherCompany()) {
                setById('logis:other', a.waybill);
                setById('logis:LeText', a.otherName);
                click = true;
              }
            } else {
              setById(a.inputId, a.waybill);
              click = true;
            }
          }
        } else if (a.mode === 'none') {
          click = n === a.confirm;
        }
        if (click) {
          el.click();
          result.clicked.push(n);
        }
      } catch (e) {
        if (!result.errors) result.firstError = String(e);
        ++result.errors;
      }
    }
  }
  result.buttons = n;
  return result;
})JS";

// These are the words the script compares a.mode against. An empty string matches no branch, so
// the walk would fill the remark and click nothing.
QString modeKey(ShippingMode mode)
{
    switch (mode) {
    case ShippingMode::Online:
        return QStringLiteral("online");
    case ShippingMode::TimeLimited:
        return QStringLiteral("timeLimited");
    case ShippingMode::SelfArranged:
        return QStringLiteral("selfArranged");
    case ShippingMode::NoLogistics:
        return QStringLiteral("none");
    }
    return {};
}

} // namespace

QString modeName(ShippingMode mode)
{
    switch (mode) {
    case ShippingMode::Online:
        return QStringLiteral("在线下单");
    case ShippingMode::TimeLimited:
        return QStringLiteral("限时物流");
    case ShippingMode::SelfArranged:
        return QStringLiteral("自已联系物流");
    case ShippingMode::NoLogistics:
        return QStringLiteral("无需物流");
    }
    return {};
}

QVariantMap ConsignWalk::toScriptArgument() const
{
    return {
        {QStringLiteral("mode"), modeKey(mode)},        {QStringLiteral("remark"), remark},
        {QStringLiteral("waybill"), waybill},           {QStringLiteral("select"), selectOrdinal},
        {QStringLiteral("confirm"), confirmOrdinal},    {QStringLiteral("inputId"), inputId},
        {QStringLiteral("otherCompany"), otherCompany}, {QStringLiteral("otherCode"), otherCode},
        {QStringLiteral("otherName"), otherName},
    };
}

QString consignWalkScript()
{
    return QString::fromUtf8(walkScript);
}

// Missing keys read as false, 0 or empty. A result that is not a map therefore gives an empty
// result with hasRemark false.
ConsignWalkResult consignWalkResult(const QVariant &scriptResult)
{
    const QVariantMap map = scriptResult.toMap();
    ConsignWalkResult result;
    result.hasRemark = map.value(QStringLiteral("hasRemark")).toBool();
    for (const QVariant &ordinal : map.value(QStringLiteral("clicked")).toList())
        result.clicked.append(ordinal.toInt());
    result.buttons = map.value(QStringLiteral("buttons")).toInt();
    result.errors = map.value(QStringLiteral("errors")).toInt();
    result.firstError = map.value(QStringLiteral("firstError")).toString();
    return result;
}
