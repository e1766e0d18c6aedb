#pragma once

// Value types of dialogs, windows, colours and images that the logic and the
// user-interface layers share, and the splash-screen interface. QtCore only.

#include "Qz.System.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/qnamespace.h>

// Modal results, numbered as the dialogs have always numbered them.
using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;
constexpr TModalResult mrClose = 8;
constexpr TModalResult mrHelp = 9;
constexpr TModalResult mrTryAgain = 10;
constexpr TModalResult mrContinue = 11;
constexpr TModalResult mrAll = 12;
constexpr TModalResult mrNoToAll = 13;
constexpr TModalResult mrYesToAll = 14;

class TModalResultHelper
{
public:
    // OK, Yes, Continue, All or Yes to all.
    static bool IsPositive(TModalResult AResult);
    // No, Try again or No to all.
    static bool IsNegative(TModalResult AResult);
    // Cancel or Abort.
    static bool IsAbort(TModalResult AResult);
    // All, No to all or Yes to all.
    static bool IsAnAll(TModalResult AResult);
    // All becomes OK, No to all No, Yes to all Yes; other results stay.
    static TModalResult StripAll(TModalResult AResult);
};

enum class TMsgDlgType
{
    mtWarning,
    mtError,
    mtInformation,
    mtConfirmation,
    mtCustom
};

class TMsgDlgTypeHelper
{
public:
    // "Warning", "Error", "Information", "Confirmation"; "" for mtCustom.
    static QString ToString(TMsgDlgType AType);
};

enum class TMsgDlgBtn
{
    mbYes,
    mbNo,
    mbOK,
    mbCancel,
    mbAbort,
    mbRetry,
    mbIgnore,
    mbAll,
    mbNoToAll,
    mbYesToAll,
    mbHelp,
    mbClose,
};

// A set of dialog buttons; Members lists them in declaration order.
class TMsgDlgButtons
{
public:
    TMsgDlgButtons() = default;
    TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> AButtons);

    // A value outside TMsgDlgBtn adds nothing.
    void Include(TMsgDlgBtn AButton);
    bool Contains(TMsgDlgBtn AButton) const;
    bool IsEmpty() const { return FBits == 0; }
    QList<TMsgDlgBtn> Members() const;

    friend bool operator==(const TMsgDlgButtons&, const TMsgDlgButtons&) = default;

private:
    quint16 FBits = 0;
};

// A dialog button with an optional caption of its own and an optional time-out.
struct TMsgDlgBtnEx
{
    TMsgDlgBtn DlgBtn = TMsgDlgBtn::mbOK;
    QString Caption; // empty: the button's standard caption
    int Timeout = 0; // milliseconds; 0: none

    TMsgDlgBtnEx() = default;
    // A plain button: standard caption, no time-out.
    TMsgDlgBtnEx(TMsgDlgBtn AButton) // NOLINT(google-explicit-constructor)
        : DlgBtn(AButton)
    {
    }

    static TMsgDlgBtnEx Create(TMsgDlgBtn AButton, const QString& ACaption, int ATimeout);
    // A copy with that time-out; this one stays as it is.
    TMsgDlgBtnEx SetTimeout(int AMilliseconds) const;
    static TMsgDlgButtons ArrayToSet(const QList<TMsgDlgBtnEx>& AButtons);

    friend bool operator==(const TMsgDlgBtnEx&, const TMsgDlgBtnEx&) = default;
};

class TMsgDlgBtnHelper
{
public:
    // The button with that caption and no time-out.
    static TMsgDlgBtnEx CustomCaption(TMsgDlgBtn AButton, const QString& ACaption);
    // The caption a button shows when it has none of its own ("Yes to &All").
    static QString StandardCaption(TMsgDlgBtn AButton);
    // The modal result a button closes its dialog with (mrNone for Help).
    static TModalResult ModalResult(TMsgDlgBtn AButton);
};

class TWindowStateHelper
{
public:
    static bool IsNormal(Qt::WindowStates AState);
    static bool IsMinimized(Qt::WindowStates AState);
    // Maximized and not minimized.
    static bool IsMaximized(Qt::WindowStates AState);
};

// Index into an image list; -1 means none.
using TImageIndex = int;

class TQzImageIndexHelper
{
public:
    static bool IsEmpty(TImageIndex AIndex) { return AIndex == -1; }
};

using TImageName = QString;

class TImageNameHelper
{
public:
    static bool IsEmpty(const TImageName& AName) { return AName.isEmpty(); }
};

// 32-bit colour: alpha in the top byte, then red, green, blue (as QRgb).
using TAlphaColor = quint32;
// Plain colour without alpha, red in the low byte: 0x00BBGGRR.
using TColor = quint32;

struct TAlphaColorF
{
    float R = 0;
    float G = 0;
    float B = 0;
    float A = 0;
};

// Channel arithmetic on whole bytes; divisions truncate toward zero.
class TAlphaColorHelper
{
public:
    static quint8 A(TAlphaColor AColor) { return quint8(AColor >> 24); }
    static quint8 R(TAlphaColor AColor) { return quint8(AColor >> 16); }
    static quint8 G(TAlphaColor AColor) { return quint8(AColor >> 8); }
    static quint8 B(TAlphaColor AColor) { return quint8(AColor); }
    static void SetA(TAlphaColor& AColor, quint8 AValue);
    static void SetR(TAlphaColor& AColor, quint8 AValue);
    static void SetG(TAlphaColor& AColor, quint8 AValue);
    static void SetB(TAlphaColor& AColor, quint8 AValue);

    static bool IsNull(TAlphaColor AColor) { return AColor == 0; }
    // Each byte divided by 255.
    static TAlphaColorF ToAlphaColorF(TAlphaColor AColor);
    // Alpha dropped, red and blue swapped.
    static TColor ToColor(TAlphaColor AColor);

    // Each of red, green and blue moves towards white by percent × (255 − C) / 256.
    static TAlphaColor Brightnes(TAlphaColor AColor, int APercent);
    // Each of red, green and blue moves towards black by percent × C / 256.
    static TAlphaColor Darkness(TAlphaColor AColor, int APercent);
    // Each channel, alpha included: C1 + (C2 − C1) × percent / 255, within 0 to 255.
    static TAlphaColor MixColors(TAlphaColor AColor1, TAlphaColor AColor2, int APercent);
    static int ClampComponent(int AValue);
};

// The start-up splash, which doubles as the about box.
class ISplash : public virtual IInterface
{
    QZ_INTERFACE(ISplash, "{0B40E623-1DC9-4398-B60B-2ABCA953BEDC}")

public:
    virtual void ShowSplash() = 0;
    virtual void HideSplash() = 0;
    virtual void ShowAbout() = 0;
    virtual void UpdateMessage(const QString& AMessage) = 0;
    virtual void UpdatePosition(qint64 APosition) = 0;
};
