/*
 * Tests TScreenServiceHelper::HPrimaryDisplay against a fake screen service that lists fixed
 * displays. The expected answer is the first display marked primary, or a default TDisplay when no
 * display is marked or none exists. The test also pins down the default TDisplay values.
 */
#include "Qz.Screen.h"

#include <QtCore/QList>

#include <gtest/gtest.h>

namespace {

class TListedScreens : public IQzScreenService
{
public:
    explicit TListedScreens(QList<TDisplay> ADisplays)
        : FDisplays(std::move(ADisplays))
    {
    }

    int GetDisplayCount() const override { return int(FDisplays.size()); }
    // QList::value returns a default TDisplay for an index out of range instead of failing.
    TDisplay GetDisplay(int AIndex) const override { return FDisplays.value(AIndex); }
    bool HasMainForm() const override { return false; }
    QSize GetMainFormSize() const override { return {}; }
    TDisplay GetMainFormDisplay() const override { return {}; }

private:
    QList<TDisplay> FDisplays;
};

// Each display gets its own 1000-wide column. For example, index 2 has bounds (2000, 0, 1000, 800)
// and a work area 40 shorter, so EXPECT_EQ can tell any two displays apart.
TDisplay Display(int AIndex, bool APrimary)
{
    return {AIndex, APrimary, QRectF(AIndex * 1000, 0, 1000, 800),
            QRectF(AIndex * 1000, 0, 1000, 760)};
}

} // namespace

TEST(ScreenServiceHelper, PrimaryDisplayIsTheFirstMarkedPrimary)
{
    const struct
    {
        const char* Name;
        QList<TDisplay> Displays;
        TDisplay Expected;
    } cases[] = {
        {"second of two", {Display(0, false), Display(1, true)}, Display(1, true)},
        {"only one", {Display(0, true)}, Display(0, true)},
        {"first of two marked",
         {Display(0, false), Display(1, true), Display(2, true)},
         Display(1, true)},
        {"none marked", {Display(0, false), Display(1, false)}, TDisplay()},
        {"no display", {}, TDisplay()},
    };
    for (const auto& test : cases) {
        const TDisplay primary
            = TScreenServiceHelper::HPrimaryDisplay(TListedScreens(test.Displays));
        EXPECT_EQ(primary, test.Expected) << test.Name;
    }
    // These default values are the "no result" answer expected in the last two cases.
    EXPECT_EQ(TDisplay().Index, -1);
    EXPECT_FALSE(TDisplay().Primary);
    EXPECT_TRUE(TDisplay().Bounds.isEmpty() && TDisplay().Workarea.isEmpty());
}
