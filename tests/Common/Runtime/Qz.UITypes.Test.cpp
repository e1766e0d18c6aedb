/*
 * Pins the behaviour of the Delphi-style UI helper types: modal results, dialog kinds and buttons,
 * window states, image placeholders, alpha colours and wait results. Most tests are tables of
 * input and expected output, run in a loop under SCOPED_TRACE so a failure names its row. The
 * button tests cover the path from a plain TMsgDlgBtn to a TMsgDlgBtnEx with caption and timeout,
 * and then to a TMsgDlgButtons set. The colour tests read and write single channels, convert to a
 * float colour, and pin the truncating results of brightness, darkness and mixing.
 */
#include "Qz.Types.h"
#include "Qz.UITypes.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// The number column pins each enumerator's integer value, so reordering the enumeration breaks
// this table.
TEST(UITypesTest, ModalResultTable)
{
    const struct
    {
        TModalResult result;
        int number;
        bool positive, negative, abort, anAll;
        // StripAll maps each "to all" result to its single form (mrAll to mrOk, mrNoToAll to mrNo,
        // mrYesToAll to mrYes) and leaves every other result unchanged.
        TModalResult stripped;
    } cases[] = {
        {mrNone, 0, false, false, false, false, mrNone},
        {mrOk, 1, true, false, false, false, mrOk},
        {mrCancel, 2, false, false, true, false, mrCancel},
        {mrAbort, 3, false, false, true, false, mrAbort},
        {mrRetry, 4, false, false, false, false, mrRetry},
        {mrIgnore, 5, false, false, false, false, mrIgnore},
        {mrYes, 6, true, false, false, false, mrYes},
        {mrNo, 7, false, true, false, false, mrNo},
        {mrClose, 8, false, false, false, false, mrClose},
        {mrHelp, 9, false, false, false, false, mrHelp},
        {mrTryAgain, 10, false, true, false, false, mrTryAgain},
        {mrContinue, 11, true, false, false, false, mrContinue},
        {mrAll, 12, true, false, false, true, mrOk},
        {mrNoToAll, 13, false, true, false, true, mrNo},
        {mrYesToAll, 14, true, false, false, true, mrYes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        // Compares the enumerator with a plain int, which needs TModalResult to convert to int
        // implicitly.
        EXPECT_EQ(c.result, c.number);
        // mrTryAgain counts as negative and mrCancel as abort; mrRetry, mrIgnore, mrClose and
        // mrHelp fall in no group.
        EXPECT_EQ(TModalResultHelper::IsPositive(c.result), c.positive);
        EXPECT_EQ(TModalResultHelper::IsNegative(c.result), c.negative);
        EXPECT_EQ(TModalResultHelper::IsAbort(c.result), c.abort);
        EXPECT_EQ(TModalResultHelper::IsAnAll(c.result), c.anAll);
        EXPECT_EQ(TModalResultHelper::StripAll(c.result), c.stripped);
    }
}

TEST(UITypesTest, DialogKindTexts)
{
    EXPECT_EQ(TMsgDlgTypeHelper::ToString(TMsgDlgType::mtWarning), u"Warning"_s);
    EXPECT_EQ(TMsgDlgTypeHelper::ToString(TMsgDlgType::mtError), u"Error"_s);
    EXPECT_EQ(TMsgDlgTypeHelper::ToString(TMsgDlgType::mtInformation), u"Information"_s);
    EXPECT_EQ(TMsgDlgTypeHelper::ToString(TMsgDlgType::mtConfirmation), u"Confirmation"_s);
    // mtCustom has no standard text and yields a null QString rather than a caption.
    EXPECT_EQ(TMsgDlgTypeHelper::ToString(TMsgDlgType::mtCustom), QString());
}

TEST(UITypesTest, ButtonCaptionsAndResults)
{
    const struct
    {
        TMsgDlgBtn button;
        QString caption;
        // The result column is a plain int standing for the TModalResult each button closes the
        // dialog with; mbHelp maps to 0, which is mrNone.
        TModalResult result;
    } cases[] = {
        {TMsgDlgBtn::mbYes, u"Yes"_s, 6},
        {TMsgDlgBtn::mbNo, u"No"_s, 7},
        {TMsgDlgBtn::mbOK, u"OK"_s, 1},
        {TMsgDlgBtn::mbCancel, u"Cancel"_s, 2},
        {TMsgDlgBtn::mbAbort, u"Abort"_s, 3},
        {TMsgDlgBtn::mbRetry, u"Retry"_s, 4},
        {TMsgDlgBtn::mbIgnore, u"Ignore"_s, 5},
        {TMsgDlgBtn::mbAll, u"All"_s, 12},
        {TMsgDlgBtn::mbNoToAll, u"No to All"_s, 13},
        {TMsgDlgBtn::mbYesToAll, u"Yes to &All"_s, 14},
        {TMsgDlgBtn::mbHelp, u"Help"_s, 0},
        {TMsgDlgBtn::mbClose, u"Close"_s, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        EXPECT_EQ(TMsgDlgBtnHelper::StandardCaption(c.button), c.caption);
        EXPECT_EQ(TMsgDlgBtnHelper::ModalResult(c.button), c.result);
    }
}

TEST(UITypesTest, ButtonsWithCaptionsTimeoutsAndSets)
{
    // A bare button converts implicitly to the extended form, with an empty caption and a timeout
    // of 0.
    const TMsgDlgBtnEx plain = TMsgDlgBtn::mbYes;
    EXPECT_EQ(plain.DlgBtn, TMsgDlgBtn::mbYes);
    EXPECT_TRUE(plain.Caption.isEmpty());
    EXPECT_EQ(plain.Timeout, 0);

    const TMsgDlgBtnEx custom = TMsgDlgBtnHelper::CustomCaption(TMsgDlgBtn::mbOK, u"Apply"_s);
    // CustomCaption must equal Create with a timeout of 0, so both paths build the same value.
    EXPECT_EQ(custom, TMsgDlgBtnEx::Create(TMsgDlgBtn::mbOK, u"Apply"_s, 0));

    // SetTimeout returns a changed copy: chained calls keep only the last timeout and leave custom
    // at 0.
    const TMsgDlgBtnEx timed = custom.SetTimeout(5000).SetTimeout(3000);
    EXPECT_EQ(timed.Timeout, 3000);
    EXPECT_EQ(timed.Caption, u"Apply"_s);
    EXPECT_EQ(custom.Timeout, 0);

    // The input holds a duplicate, an extended button whose caption is ignored, and the
    // out-of-range value 20.
    const TMsgDlgButtons set = TMsgDlgBtnEx::ArrayToSet(
        {TMsgDlgBtn::mbClose, TMsgDlgBtn::mbNo, custom, TMsgDlgBtn::mbNo, TMsgDlgBtn(20)});
    // Members lists buttons in a fixed order that differs from insertion order, while set equality
    // ignores order.
    EXPECT_EQ(set.Members(),
              (QList<TMsgDlgBtn> {TMsgDlgBtn::mbNo, TMsgDlgBtn::mbOK, TMsgDlgBtn::mbClose}));
    EXPECT_EQ(set, (TMsgDlgButtons {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbClose, TMsgDlgBtn::mbNo}));
    // Values outside the enumeration are dropped by ArrayToSet rather than stored.
    EXPECT_FALSE(set.Contains(TMsgDlgBtn(20)));
    // An empty array gives an empty set.
    EXPECT_TRUE(TMsgDlgBtnEx::ArrayToSet({}).IsEmpty());
}

TEST(UITypesTest, WindowStatesAndImageHelpers)
{
    EXPECT_TRUE(TWindowStateHelper::IsNormal(Qt::WindowNoState));
    // WindowActive alone still counts as normal, so IsNormal looks only at the size-related flags.
    EXPECT_TRUE(TWindowStateHelper::IsNormal(Qt::WindowActive));
    EXPECT_FALSE(TWindowStateHelper::IsNormal(Qt::WindowMaximized));
    EXPECT_TRUE(TWindowStateHelper::IsMaximized(Qt::WindowMaximized));
    // When both flags are set, minimized wins: IsMinimized holds and IsMaximized does not.
    EXPECT_TRUE(TWindowStateHelper::IsMinimized(Qt::WindowMinimized | Qt::WindowMaximized));
    EXPECT_FALSE(TWindowStateHelper::IsMaximized(Qt::WindowMinimized | Qt::WindowMaximized));

    // -1 marks "no image"; index 0 is a real image.
    EXPECT_TRUE(TQzImageIndexHelper::IsEmpty(-1));
    EXPECT_FALSE(TQzImageIndexHelper::IsEmpty(0));
    // An image name is empty only as an empty string; any text counts as set.
    EXPECT_TRUE(TImageNameHelper::IsEmpty(QString()));
    EXPECT_FALSE(TImageNameHelper::IsEmpty(u"path_settings"_s));
}

TEST(UITypesTest, ColourChannels)
{
    // The layout is 0xAARRGGBB, so 0x80112233 splits into alpha 0x80, red 0x11, green 0x22 and
    // blue 0x33.
    TAlphaColor color = 0x80112233;
    EXPECT_EQ(TAlphaColorHelper::A(color), 0x80);
    EXPECT_EQ(TAlphaColorHelper::R(color), 0x11);
    EXPECT_EQ(TAlphaColorHelper::G(color), 0x22);
    EXPECT_EQ(TAlphaColorHelper::B(color), 0x33);
    // SetA and SetG change the colour in place and touch only their own byte.
    TAlphaColorHelper::SetA(color, 0xFF);
    TAlphaColorHelper::SetG(color, 0x00);
    EXPECT_EQ(color, 0xFF110033u);
    // ToColor drops alpha and swaps red and blue: 0xFF110033 becomes 0x00330011.
    EXPECT_EQ(TAlphaColorHelper::ToColor(color), 0x00330011u);
    // Only the value 0 counts as null; opaque black is a real colour.
    EXPECT_TRUE(TAlphaColorHelper::IsNull(0));
    EXPECT_FALSE(TAlphaColorHelper::IsNull(0xFF000000));

    // Each byte maps to byte / 255, so 0x33 (51) gives 0.2 and 0x66 (102) gives 0.4.
    const TAlphaColorF f = TAlphaColorHelper::ToAlphaColorF(0xFF3366FF);
    EXPECT_FLOAT_EQ(f.A, 1.0f);
    EXPECT_FLOAT_EQ(f.R, 0.2f);
    EXPECT_FLOAT_EQ(f.G, 0.4f);
    EXPECT_FLOAT_EQ(f.B, 1.0f);
}

TEST(UITypesTest, ColourArithmeticTable)
{
    using H = TAlphaColorHelper;
    const struct
    {
        const char* what;
        TAlphaColor actual;
        TAlphaColor expected;
    } cases[] = {
        {"Brightnes 0 leaves the colour", H::Brightnes(0x80123456, 0), 0x80123456},
        {"Darkness 0 leaves the colour", H::Darkness(0x80123456, 0), 0x80123456},
        {"Brightnes leaves colour value 0", H::Brightnes(0, 50), 0},
        {"Darkness leaves colour value 0", H::Darkness(0, 50), 0},
        {"Brightnes of opaque black", H::Brightnes(0xFF000000, 100), 0xFF636363},
        {"Brightnes keeps alpha, moves to white", H::Brightnes(0x40FF8000, 128), 0x40FFBF7F},
        {"Darkness of white", H::Darkness(0xFFFFFFFF, 128), 0xFF808080},
        {"Darkness truncates", H::Darkness(0x7F0A0B0C, 100), 0x7F070708},
        {"Mix black and white at 255", H::MixColors(0xFF000000, 0xFFFFFFFF, 255), 0xFFFFFFFF},
        {"Mix black and white at 0", H::MixColors(0xFF000000, 0xFFFFFFFF, 0), 0xFF000000},
        {"Mix truncates toward zero", H::MixColors(0xFF0A0A0A, 0xFF000000, 100), 0xFF070707},
        {"Mix includes alpha", H::MixColors(0x00000000, 0xFF000000, 128), 0x80000000},
        {"Mix limits to a byte", H::MixColors(0xFF000000, 0xFFFFFFFF, 300), 0xFFFFFFFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.actual, c.expected);
    }
    // ClampComponent limits an int to the byte range 0 to 255.
    EXPECT_EQ(H::ClampComponent(-1), 0);
    EXPECT_EQ(H::ClampComponent(7), 7);
    EXPECT_EQ(H::ClampComponent(256), 255);
}

TEST(UITypesTest, WaitResultTexts)
{
    const struct
    {
        TWaitResult result;
        QString text;
    } cases[] = {
        {TWaitResult::wrSignaled, u"wrSignaled"_s},
        {TWaitResult::wrTimeout, u"wrTimeout"_s},
        {TWaitResult::wrAbandoned, u"wrAbandoned"_s},
        {TWaitResult::wrError, u"wrError"_s},
        {TWaitResult::wrIOCompletion, u"wrIOCompletion"_s},
        {TWaitResult(9), u"Unknown"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(TWaitResultHelper::ToString(c.result), c.text);
        // Each predicate is checked against equality with its own enumerator, so exactly one of
        // them is true for each known result.
        EXPECT_EQ(TWaitResultHelper::IsSignaled(c.result), c.result == TWaitResult::wrSignaled);
        EXPECT_EQ(TWaitResultHelper::IsTimeout(c.result), c.result == TWaitResult::wrTimeout);
        EXPECT_EQ(TWaitResultHelper::IsAbandoned(c.result), c.result == TWaitResult::wrAbandoned);
        EXPECT_EQ(TWaitResultHelper::IsError(c.result), c.result == TWaitResult::wrError);
        EXPECT_EQ(TWaitResultHelper::IsIOCompletion(c.result),
                  c.result == TWaitResult::wrIOCompletion);
    }
}
