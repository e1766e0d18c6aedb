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
    static bool IsPositive(TModalResult result);
    // No, Try again or No to all.
    static bool IsNegative(TModalResult result);
    // Cancel or Abort.
    static bool IsAbort(TModalResult result);
    // All, No to all or Yes to all.
    static bool IsAnAll(TModalResult result);
    // All becomes OK, No to all No, Yes to all Yes; other results stay.
    static TModalResult StripAll(TModalResult result);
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
    static QString ToString(TMsgDlgType type);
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
    TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons);

    // A value outside TMsgDlgBtn adds nothing.
    void Include(TMsgDlgBtn button);
    bool Contains(TMsgDlgBtn button) const;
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
    TMsgDlgBtnEx(TMsgDlgBtn button) // NOLINT(google-explicit-constructor)
        : DlgBtn(button)
    {
    }

    static TMsgDlgBtnEx Create(TMsgDlgBtn button, const QString& caption, int timeout);
    // A copy with that time-out; this one stays as it is.
    TMsgDlgBtnEx SetTimeout(int milliseconds) const;
    static TMsgDlgButtons ArrayToSet(const QList<TMsgDlgBtnEx>& buttons);

    friend bool operator==(const TMsgDlgBtnEx&, const TMsgDlgBtnEx&) = default;
};

class TMsgDlgBtnHelper
{
public:
    // The button with that caption and no time-out.
    static TMsgDlgBtnEx CustomCaption(TMsgDlgBtn button, const QString& caption);
    // The caption a button shows when it has none of its own ("Yes to &All").
    static QString StandardCaption(TMsgDlgBtn button);
    // The modal result a button closes its dialog with (mrNone for Help).
    static TModalResult ModalResult(TMsgDlgBtn button);
};

class TWindowStateHelper
{
public:
    static bool IsNormal(Qt::WindowStates state);
    static bool IsMinimized(Qt::WindowStates state);
    // Maximized and not minimized.
    static bool IsMaximized(Qt::WindowStates state);
};

// Index into an image list; -1 means none.
using TImageIndex = int;

class TQzImageIndexHelper
{
public:
    static bool IsEmpty(TImageIndex index) { return index == -1; }
};

using TImageName = QString;

class TImageNameHelper
{
public:
    static bool IsEmpty(const TImageName& name) { return name.isEmpty(); }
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
    static quint8 A(TAlphaColor color) { return quint8(color >> 24); }
    static quint8 R(TAlphaColor color) { return quint8(color >> 16); }
    static quint8 G(TAlphaColor color) { return quint8(color >> 8); }
    static quint8 B(TAlphaColor color) { return quint8(color); }
    static void SetA(TAlphaColor& color, quint8 value);
    static void SetR(TAlphaColor& color, quint8 value);
    static void SetG(TAlphaColor& color, quint8 value);
    static void SetB(TAlphaColor& color, quint8 value);

    static bool IsNull(TAlphaColor color) { return color == 0; }
    // Each byte divided by 255.
    static TAlphaColorF ToAlphaColorF(TAlphaColor color);
    // Alpha dropped, red and blue swapped.
    static TColor ToColor(TAlphaColor color);

    // Each of red, green and blue moves towards white by percent × (255 − C) / 256.
    static TAlphaColor Brightnes(TAlphaColor color, int percent);
    // Each of red, green and blue moves towards black by percent × C / 256.
    static TAlphaColor Darkness(TAlphaColor color, int percent);
    // Each channel, alpha included: C1 + (C2 − C1) × percent / 255, within 0 to 255.
    static TAlphaColor MixColors(TAlphaColor color1, TAlphaColor color2, int percent);
    static int ClampComponent(int value);
};

// The start-up splash, which doubles as the about box.
class ISplash : public virtual IInterface
{
    QZ_INTERFACE(ISplash, "{0B40E623-1DC9-4398-B60B-2ABCA953BEDC}")

public:
    virtual void ShowSplash() = 0;
    virtual void HideSplash() = 0;
    virtual void ShowAbout() = 0;
    virtual void UpdateMessage(const QString& message) = 0;
    virtual void UpdatePosition(qint64 position) = 0;
};
