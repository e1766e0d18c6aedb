#include "Qz.UITypes.h"

#include <algorithm>

namespace {

constexpr int ButtonCount = int(TMsgDlgBtn::mbClose) + 1;

quint16 ButtonBit(TMsgDlgBtn button)
{
    return quint16(1u << int(button));
}

bool IsButton(TMsgDlgBtn button)
{
    return int(button) >= 0 && int(button) < ButtonCount;
}

TAlphaColor WithChannel(TAlphaColor color, int shift, quint8 value)
{
    return (color & ~(TAlphaColor(0xFF) << shift)) | (TAlphaColor(value) << shift);
}

// Applies the function to red, green and blue; alpha stays.
template <typename Function> TAlphaColor MapRgb(TAlphaColor color, Function function)
{
    TAlphaColor result = color;
    TAlphaColorHelper::SetR(
        result,
        quint8(TAlphaColorHelper::ClampComponent(function(int(TAlphaColorHelper::R(color))))));
    TAlphaColorHelper::SetG(
        result,
        quint8(TAlphaColorHelper::ClampComponent(function(int(TAlphaColorHelper::G(color))))));
    TAlphaColorHelper::SetB(
        result,
        quint8(TAlphaColorHelper::ClampComponent(function(int(TAlphaColorHelper::B(color))))));
    return result;
}

} // namespace

bool TModalResultHelper::IsPositive(TModalResult result)
{
    return result == mrOk || result == mrYes || result == mrContinue || result == mrAll
        || result == mrYesToAll;
}

bool TModalResultHelper::IsNegative(TModalResult result)
{
    return result == mrNo || result == mrTryAgain || result == mrNoToAll;
}

bool TModalResultHelper::IsAbort(TModalResult result)
{
    return result == mrCancel || result == mrAbort;
}

bool TModalResultHelper::IsAnAll(TModalResult result)
{
    return result == mrAll || result == mrNoToAll || result == mrYesToAll;
}

TModalResult TModalResultHelper::StripAll(TModalResult result)
{
    switch (result) {
    case mrAll:
        return mrOk;
    case mrNoToAll:
        return mrNo;
    case mrYesToAll:
        return mrYes;
    default:
        return result;
    }
}

QString TMsgDlgTypeHelper::ToString(TMsgDlgType type)
{
    switch (type) {
    case TMsgDlgType::mtWarning:
        return QStringLiteral("Warning");
    case TMsgDlgType::mtError:
        return QStringLiteral("Error");
    case TMsgDlgType::mtInformation:
        return QStringLiteral("Information");
    case TMsgDlgType::mtConfirmation:
        return QStringLiteral("Confirmation");
    case TMsgDlgType::mtCustom:
        break;
    }
    return QString();
}

TMsgDlgButtons::TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons)
{
    for (const TMsgDlgBtn button : buttons)
        Include(button);
}

void TMsgDlgButtons::Include(TMsgDlgBtn button)
{
    if (IsButton(button))
        FBits |= ButtonBit(button);
}

bool TMsgDlgButtons::Contains(TMsgDlgBtn button) const
{
    return IsButton(button) && (FBits & ButtonBit(button)) != 0;
}

QList<TMsgDlgBtn> TMsgDlgButtons::Members() const
{
    QList<TMsgDlgBtn> members;
    for (int i = 0; i < ButtonCount; ++i) {
        if (Contains(TMsgDlgBtn(i)))
            members.append(TMsgDlgBtn(i));
    }
    return members;
}

TMsgDlgBtnEx TMsgDlgBtnEx::Create(TMsgDlgBtn button, const QString& caption, int timeout)
{
    TMsgDlgBtnEx result(button);
    result.Caption = caption;
    result.Timeout = timeout;
    return result;
}

TMsgDlgBtnEx TMsgDlgBtnEx::SetTimeout(int milliseconds) const
{
    TMsgDlgBtnEx result = *this;
    result.Timeout = milliseconds;
    return result;
}

TMsgDlgButtons TMsgDlgBtnEx::ArrayToSet(const QList<TMsgDlgBtnEx>& buttons)
{
    TMsgDlgButtons result;
    for (const TMsgDlgBtnEx& button : buttons)
        result.Include(button.DlgBtn);
    return result;
}

TMsgDlgBtnEx TMsgDlgBtnHelper::CustomCaption(TMsgDlgBtn button, const QString& caption)
{
    return TMsgDlgBtnEx::Create(button, caption, 0);
}

QString TMsgDlgBtnHelper::StandardCaption(TMsgDlgBtn button)
{
    switch (button) {
    case TMsgDlgBtn::mbYes:
        return QStringLiteral("Yes");
    case TMsgDlgBtn::mbNo:
        return QStringLiteral("No");
    case TMsgDlgBtn::mbOK:
        return QStringLiteral("OK");
    case TMsgDlgBtn::mbCancel:
        return QStringLiteral("Cancel");
    case TMsgDlgBtn::mbAbort:
        return QStringLiteral("Abort");
    case TMsgDlgBtn::mbRetry:
        return QStringLiteral("Retry");
    case TMsgDlgBtn::mbIgnore:
        return QStringLiteral("Ignore");
    case TMsgDlgBtn::mbAll:
        return QStringLiteral("All");
    case TMsgDlgBtn::mbNoToAll:
        return QStringLiteral("No to All");
    case TMsgDlgBtn::mbYesToAll:
        return QStringLiteral("Yes to &All");
    case TMsgDlgBtn::mbHelp:
        return QStringLiteral("Help");
    case TMsgDlgBtn::mbClose:
        return QStringLiteral("Close");
    }
    return QString();
}

TModalResult TMsgDlgBtnHelper::ModalResult(TMsgDlgBtn button)
{
    switch (button) {
    case TMsgDlgBtn::mbYes:
        return mrYes;
    case TMsgDlgBtn::mbNo:
        return mrNo;
    case TMsgDlgBtn::mbOK:
        return mrOk;
    case TMsgDlgBtn::mbCancel:
        return mrCancel;
    case TMsgDlgBtn::mbAbort:
        return mrAbort;
    case TMsgDlgBtn::mbRetry:
        return mrRetry;
    case TMsgDlgBtn::mbIgnore:
        return mrIgnore;
    case TMsgDlgBtn::mbAll:
        return mrAll;
    case TMsgDlgBtn::mbNoToAll:
        return mrNoToAll;
    case TMsgDlgBtn::mbYesToAll:
        return mrYesToAll;
    case TMsgDlgBtn::mbHelp:
        return mrNone;
    case TMsgDlgBtn::mbClose:
        return mrClose;
    }
    return mrNone;
}

bool TWindowStateHelper::IsNormal(Qt::WindowStates state)
{
    return !(state & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
}

bool TWindowStateHelper::IsMinimized(Qt::WindowStates state)
{
    return state.testFlag(Qt::WindowMinimized);
}

bool TWindowStateHelper::IsMaximized(Qt::WindowStates state)
{
    return state.testFlag(Qt::WindowMaximized) && !state.testFlag(Qt::WindowMinimized);
}

void TAlphaColorHelper::SetA(TAlphaColor& color, quint8 value)
{
    color = WithChannel(color, 24, value);
}

void TAlphaColorHelper::SetR(TAlphaColor& color, quint8 value)
{
    color = WithChannel(color, 16, value);
}

void TAlphaColorHelper::SetG(TAlphaColor& color, quint8 value)
{
    color = WithChannel(color, 8, value);
}

void TAlphaColorHelper::SetB(TAlphaColor& color, quint8 value)
{
    color = WithChannel(color, 0, value);
}

TAlphaColorF TAlphaColorHelper::ToAlphaColorF(TAlphaColor color)
{
    return {R(color) / 255.0f, G(color) / 255.0f, B(color) / 255.0f, A(color) / 255.0f};
}

TColor TAlphaColorHelper::ToColor(TAlphaColor color)
{
    return TColor(R(color)) | (TColor(G(color)) << 8) | (TColor(B(color)) << 16);
}

TAlphaColor TAlphaColorHelper::Brightnes(TAlphaColor color, int percent)
{
    if (percent == 0 || IsNull(color))
        return color;
    return MapRgb(color, [percent](int c) { return c + percent * (255 - c) / 256; });
}

TAlphaColor TAlphaColorHelper::Darkness(TAlphaColor color, int percent)
{
    if (percent == 0 || IsNull(color))
        return color;
    return MapRgb(color, [percent](int c) { return c - percent * c / 256; });
}

TAlphaColor TAlphaColorHelper::MixColors(TAlphaColor color1, TAlphaColor color2, int percent)
{
    TAlphaColor result = 0;
    for (const int shift : {24, 16, 8, 0}) {
        const int c1 = int((color1 >> shift) & 0xFF);
        const int c2 = int((color2 >> shift) & 0xFF);
        result = WithChannel(result, shift, quint8(ClampComponent(c1 + (c2 - c1) * percent / 255)));
    }
    return result;
}

int TAlphaColorHelper::ClampComponent(int value)
{
    return std::clamp(value, 0, 255);
}
