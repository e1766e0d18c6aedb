/*
 * Implements the dialog, window-state and colour helpers declared in Qz.UITypes.h. TMsgDlgButtons
 * stores its set as one bit per button in a 16-bit mask, and IsButton filters out-of-range values
 * on both insertion and lookup. Colour arithmetic works on the packed ARGB word through
 * WithChannel, which rewrites one byte at a given shift. The Set* helpers, MapRgb and MixColors
 * all write through it, and each computed channel is clamped to a byte before it is stored.
 */
#include "Qz.UITypes.h"

#include <algorithm>

namespace {

// Buttons are numbered from 0 up to mbClose, so this counts 12 of them, and 12 bits fit in the
// quint16 mask.
constexpr int ButtonCount = int(TMsgDlgBtn::mbClose) + 1;

// For example, mbOK (2) gives 0x0004. Callers check IsButton first, so the shift stays below 16.
quint16 ButtonBit(TMsgDlgBtn AButton)
{
    return quint16(1u << int(AButton));
}

// This rejects values cast in from outside the enum: Include ignores them and Contains reports
// them as absent.
bool IsButton(TMsgDlgBtn AButton)
{
    return int(AButton) >= 0 && int(AButton) < ButtonCount;
}

// Clears the byte at AShift and writes AValue there; for example, shift 16 on 0xFF112233 with 0x44
// gives 0xFF442233.
TAlphaColor WithChannel(TAlphaColor AColor, int AShift, quint8 AValue)
{
    return (AColor & ~(TAlphaColor(0xFF) << AShift)) | (TAlphaColor(AValue) << AShift);
}

// Applies the function to red, green and blue; alpha stays.
template <typename Function> TAlphaColor MapRgb(TAlphaColor AColor, Function AFunction)
{
    // Starting from the input leaves alpha untouched. Clamping matters because a large or negative
    // percent can push the function's result outside 0..255.
    TAlphaColor result = AColor;
    TAlphaColorHelper::SetR(
        result,
        quint8(TAlphaColorHelper::ClampComponent(AFunction(int(TAlphaColorHelper::R(AColor))))));
    TAlphaColorHelper::SetG(
        result,
        quint8(TAlphaColorHelper::ClampComponent(AFunction(int(TAlphaColorHelper::G(AColor))))));
    TAlphaColorHelper::SetB(
        result,
        quint8(TAlphaColorHelper::ClampComponent(AFunction(int(TAlphaColorHelper::B(AColor))))));
    return result;
}

} // namespace

bool TModalResultHelper::IsPositive(TModalResult AResult)
{
    return AResult == mrOk || AResult == mrYes || AResult == mrContinue || AResult == mrAll
        || AResult == mrYesToAll;
}

bool TModalResultHelper::IsNegative(TModalResult AResult)
{
    return AResult == mrNo || AResult == mrTryAgain || AResult == mrNoToAll;
}

bool TModalResultHelper::IsAbort(TModalResult AResult)
{
    return AResult == mrCancel || AResult == mrAbort;
}

bool TModalResultHelper::IsAnAll(TModalResult AResult)
{
    return AResult == mrAll || AResult == mrNoToAll || AResult == mrYesToAll;
}

TModalResult TModalResultHelper::StripAll(TModalResult AResult)
{
    switch (AResult) {
    case mrAll:
        return mrOk;
    case mrNoToAll:
        return mrNo;
    case mrYesToAll:
        return mrYes;
    default:
        return AResult;
    }
}

QString TMsgDlgTypeHelper::ToString(TMsgDlgType AType)
{
    switch (AType) {
    case TMsgDlgType::mtWarning:
        return QStringLiteral("Warning");
    case TMsgDlgType::mtError:
        return QStringLiteral("Error");
    case TMsgDlgType::mtInformation:
        return QStringLiteral("Information");
    case TMsgDlgType::mtConfirmation:
        return QStringLiteral("Confirmation");
    case TMsgDlgType::mtCustom:
        // mtCustom has no caption, so it breaks out to the empty string, as does any value outside
        // the enum.
        break;
    }
    return QString();
}

TMsgDlgButtons::TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> AButtons)
{
    for (const TMsgDlgBtn button : AButtons)
        Include(button);
}

void TMsgDlgButtons::Include(TMsgDlgBtn AButton)
{
    if (IsButton(AButton))
        FBits |= ButtonBit(AButton);
}

bool TMsgDlgButtons::Contains(TMsgDlgBtn AButton) const
{
    return IsButton(AButton) && (FBits & ButtonBit(AButton)) != 0;
}

QList<TMsgDlgBtn> TMsgDlgButtons::Members() const
{
    QList<TMsgDlgBtn> members;
    // Indices are walked in ascending order, so the list follows declaration order whatever order
    // the buttons were included in.
    for (int i = 0; i < ButtonCount; ++i) {
        if (Contains(TMsgDlgBtn(i)))
            members.append(TMsgDlgBtn(i));
    }
    return members;
}

TMsgDlgBtnEx TMsgDlgBtnEx::Create(TMsgDlgBtn AButton, const QString& ACaption, int ATimeout)
{
    TMsgDlgBtnEx result(AButton);
    result.Caption = ACaption;
    result.Timeout = ATimeout;
    return result;
}

TMsgDlgBtnEx TMsgDlgBtnEx::SetTimeout(int AMilliseconds) const
{
    TMsgDlgBtnEx result = *this;
    result.Timeout = AMilliseconds;
    return result;
}

TMsgDlgButtons TMsgDlgBtnEx::ArrayToSet(const QList<TMsgDlgBtnEx>& AButtons)
{
    TMsgDlgButtons result;
    // Duplicate buttons collapse into one member, and captions and time-outs are dropped.
    for (const TMsgDlgBtnEx& button : AButtons)
        result.Include(button.DlgBtn);
    return result;
}

TMsgDlgBtnEx TMsgDlgBtnHelper::CustomCaption(TMsgDlgBtn AButton, const QString& ACaption)
{
    return TMsgDlgBtnEx::Create(AButton, ACaption, 0);
}

QString TMsgDlgBtnHelper::StandardCaption(TMsgDlgBtn AButton)
{
    switch (AButton) {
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

TModalResult TMsgDlgBtnHelper::ModalResult(TMsgDlgBtn AButton)
{
    switch (AButton) {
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

bool TWindowStateHelper::IsNormal(Qt::WindowStates AState)
{
    // Normal means none of minimized, maximized or full-screen is set; other flags such as
    // Qt::WindowActive are ignored.
    return !(AState & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
}

bool TWindowStateHelper::IsMinimized(Qt::WindowStates AState)
{
    return AState.testFlag(Qt::WindowMinimized);
}

bool TWindowStateHelper::IsMaximized(Qt::WindowStates AState)
{
    // A state carrying both the minimized and maximized flags counts as minimized, not maximized.
    return AState.testFlag(Qt::WindowMaximized) && !AState.testFlag(Qt::WindowMinimized);
}

void TAlphaColorHelper::SetA(TAlphaColor& AColor, quint8 AValue)
{
    AColor = WithChannel(AColor, 24, AValue);
}

void TAlphaColorHelper::SetR(TAlphaColor& AColor, quint8 AValue)
{
    AColor = WithChannel(AColor, 16, AValue);
}

void TAlphaColorHelper::SetG(TAlphaColor& AColor, quint8 AValue)
{
    AColor = WithChannel(AColor, 8, AValue);
}

void TAlphaColorHelper::SetB(TAlphaColor& AColor, quint8 AValue)
{
    AColor = WithChannel(AColor, 0, AValue);
}

TAlphaColorF TAlphaColorHelper::ToAlphaColorF(TAlphaColor AColor)
{
    // For example, 0x80FF0000 gives R 1.0, G 0, B 0 and A about 0.502.
    return {R(AColor) / 255.0f, G(AColor) / 255.0f, B(AColor) / 255.0f, A(AColor) / 255.0f};
}

TColor TAlphaColorHelper::ToColor(TAlphaColor AColor)
{
    // For example, 0xFF112233 (R 0x11, G 0x22, B 0x33) gives 0x00332211.
    return TColor(R(AColor)) | (TColor(G(AColor)) << 8) | (TColor(B(AColor)) << 16);
}

TAlphaColor TAlphaColorHelper::Brightnes(TAlphaColor AColor, int APercent)
{
    // A percent of 0 and the colour 0 are returned unchanged. Percent is not limited to 0..100;
    // overshoot is absorbed by the clamp in MapRgb.
    if (APercent == 0 || IsNull(AColor))
        return AColor;
    // With percent 50, a channel of 100 becomes 100 + 50×155/256 = 130, because 7750/256 truncates
    // to 30.
    return MapRgb(AColor, [APercent](int AC) { return AC + APercent * (255 - AC) / 256; });
}

TAlphaColor TAlphaColorHelper::Darkness(TAlphaColor AColor, int APercent)
{
    if (APercent == 0 || IsNull(AColor))
        return AColor;
    // With percent 50, a channel of 200 becomes 200 − 50×200/256 = 161, because 10000/256
    // truncates to 39.
    return MapRgb(AColor, [APercent](int AC) { return AC - APercent * AC / 256; });
}

TAlphaColor TAlphaColorHelper::MixColors(TAlphaColor AColor1, TAlphaColor AColor2, int APercent)
{
    TAlphaColor result = 0;
    // The result starts at 0, so every byte is written by its own pass. Percent 0 yields AColor1
    // and 255 yields AColor2; channels 0 and 200 at percent 128 give 200×128/255 = 100.
    for (const int shift : {24, 16, 8, 0}) {
        const int c1 = int((AColor1 >> shift) & 0xFF);
        const int c2 = int((AColor2 >> shift) & 0xFF);
        result
            = WithChannel(result, shift, quint8(ClampComponent(c1 + (c2 - c1) * APercent / 255)));
    }
    return result;
}

int TAlphaColorHelper::ClampComponent(int AValue)
{
    // This saturates results instead of letting them wrap when they are narrowed to quint8.
    return std::clamp(AValue, 0, 255);
}
