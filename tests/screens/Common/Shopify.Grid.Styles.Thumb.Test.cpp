/*
 * Tests of the thumbnail grid column. Each fixture test puts a thumbnail manager in the platform
 * services, registers stub providers with fixed red pictures in it, and draws a grid over a memory
 * table of ids. The tests then count pixels of that red in a shot of the grid. The column finds a
 * provider by the grid's object name: the stub reports its name in lower case and is still found
 * for the grid named ProductsGrid. A provider may be added before or after the grid is built.
 */
#include "Qz.Data.Model.h"
#include "Qz.FMX.Grid.Style.h"
#include "Qz.FMX.Platform.h"
#include "ScreensTestSupport.h"
#include "Shopify.Grid.Styles.Thumb.h"
#include "Shopify.Grid.Thumbs.h"
#include "Shopify.Services.h"
#include "TestShots.h"

#include <QtCore/QHash>
#include <QtGui/QStandardItemModel>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Every stub picture is filled with this colour, and the tests count pixels of exactly this value,
// so it must differ from the grid's background, lines and text.
constexpr quint32 CRed = 0xFFE0201A;

// An opaque picture of ASize with every pixel AColor, so that drawn at its own size it yields
// exactly width × height pixels of that colour.
QImage Filled(QSize ASize, quint32 AColor = CRed)
{
    QImage image(ASize, QImage::Format_ARGB32);
    image.fill(QColor::fromRgba(AColor));
    return image;
}

// A thumbnail provider with fixed pictures.
class StubThumbs : public IGridThumbsItem
{
public:
    explicit StubThumbs(const QString& AGridName)
        : FGridName(AGridName.toLower())
    {
    }

    QString GetGridName() const override { return FGridName; }
    // Counts every call, whether or not a picture is found, so a test can tell whether the column
    // asked. The returned pointer points into Pictures and holds only while that entry stays in
    // the hash.
    const QImage* GetThumb(const TShopifyID& AID) override
    {
        ++Requests;
        const auto picture = Pictures.constFind(AID);
        return picture == Pictures.cend() ? nullptr : &*picture;
    }
    void Refresh(const QList<TShopifyID>&) override { }
    void Clear() override { }
    // Keeps the column's listener, so a test can fire it as the provider would when new pictures
    // are ready.
    void SetOnThumbsChanged(std::function<void()> AValue) override
    {
        OnThumbsChanged = std::move(AValue);
    }

    QHash<QString, QImage> Pictures;
    std::function<void()> OnThumbsChanged;
    int Requests = 0;

private:
    QString FGridName;
};

// A thumbnail manager in the platform services for the life of a test.
class ThumbsManagerService
{
public:
    // Registers Manager under the manager's interface id, where the column looks for it. The
    // destructor removes it, so the next test starts without a manager.
    ThumbsManagerService()
    {
        TPlatformServicesHelper::HAddPlatformService<IGridThumbsManager>(IGridThumbsManager::IID(),
                                                                         Manager);
    }
    ~ThumbsManagerService()
    {
        TPlatformServicesHelper::HRemovePlatformService(IGridThumbsManager::IID());
    }
    ThumbsManagerService(const ThumbsManagerService&) = delete;
    ThumbsManagerService& operator=(const ThumbsManagerService&) = delete;

    std::shared_ptr<TGridThumbsManager> Manager = std::make_shared<TGridThumbsManager>();
};

// A grid named "ProductsGrid" whose first column, 120 wide, shows the
// thumbnails of the ids of AIds; rows 48 high.
struct ThumbGrid
{
    explicit ThumbGrid(const QStringList& AIds)
    {
        Table.CreateField(u"id"_s, TFieldType::WideString, 64);
        Table.CreateField(u"title"_s, TFieldType::WideString, 64);
        Table.Open();
        for (const QString& id : AIds) {
            Table.Append();
            Table.Field(0).SetValue(id);
            Table.Field(1).SetValue(u"Shirt"_s);
            Table.Post();
        }
        Table.First();
        // The column matches providers against this name.
        Grid.setObjectName(u"ProductsGrid"_s);
        Grid.setModel(&Model);
        Grid.SetRowHeight(48);
        Grid.Columns(0)->SetColumnStyle(TColumnThumb::CStyleName);
        Grid.Columns(0)->SetWidth(120);
        Grid.resize(400, 80 + 48 * int(AIds.size()));
        Grid.show();
        // With no selection and no current cell, every cell is painted in the plain background, so
        // a missing picture shows as background colour.
        Grid.clearSelection();
        Grid.setCurrentIndex(QModelIndex());
    }

    TColumnThumb& Column() const
    {
        // The thumb column style set in the constructor makes the first column's delegate a
        // TColumnThumb.
        return *qobject_cast<TColumnThumb*>(Grid.Columns(0)->Delegate());
    }

    // A cell of the grid in the grid's picture.
    QRect Cell(int ARow, int AColumn = 0) const
    {
        const QRect cell = Grid.visualRect(Model.index(ARow, AColumn));
        // visualRect is in viewport coordinates. Mapping the corner to the grid gives the place in
        // the shot, which covers the whole grid including its header.
        return QRect(Grid.viewport()->mapTo(&Grid, cell.topLeft()), cell.size());
    }

    TFDMemTable Table;
    TBindSourceDB Source {&Table};
    TDataSetModel Model {Source.DataSource()};
    TStyledGrid Grid;
};

class ColumnThumbTest : public ScreensTest
{
protected:
    ThumbsManagerService Service;
};

} // namespace

TEST_F(ColumnThumbTest, DrawsOnceTheGridsProviderIsRegistered)
{
    // The blank and the null id have pictures in the stub too, so a red cell in those rows would
    // mean the column asked for a blank id.
    ThumbGrid grid({u"p1"_s, u" "_s, QString()});
    auto thumbs = std::make_shared<StubThumbs>(u"ProductsGrid"_s);
    thumbs->Pictures.insert(u"p1"_s, Filled({40, 40}));
    thumbs->Pictures.insert(QString(), Filled({40, 40}));
    thumbs->Pictures.insert(u" "_s, Filled({40, 40}));

    // No provider of that name yet: nothing, and no blank id is asked for.
    QImage image = TestShots::Write(grid.Grid, u"screens_column_thumb_no_provider"_s);
    // The centre of the second column's first cell is taken as the grid's background colour.
    const quint32 background = TestShots::ColorAt(image, grid.Cell(0, 1).center());
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(TestShots::ColorAt(image, grid.Cell(row).center()), background) << row;
    EXPECT_EQ(grid.Column().GetGridThumbs(), nullptr);
    // A provider registered under another grid's name is not taken.
    Service.Manager->AddItem(std::make_shared<StubThumbs>(u"OtherGrid"_s));
    EXPECT_EQ(grid.Column().GetGridThumbs(), nullptr);

    Service.Manager->AddItem(thumbs);
    image = TestShots::Write(grid.Grid, u"screens_column_thumb"_s);
    // The provider is registered only now, yet the next paint finds it by name.
    EXPECT_EQ(TestShots::ColorAt(image, grid.Cell(0).center()), CRed);
    // A blank id draws nothing and asks for nothing: the cell keeps the grid's background.
    for (const int row : {1, 2}) {
        EXPECT_EQ(TestShots::ColorAt(image, grid.Cell(row).center()), background) << row;
        EXPECT_EQ(CountColor(image, grid.Cell(row), CRed), 0) << row;
    }
    EXPECT_GT(thumbs->Requests, 0);
    EXPECT_EQ(grid.Column().GetGridThumbs(), thumbs);

    // Found once, the provider stays the column's.
    Service.Manager->RemoveItem(thumbs);
    // The column holds on to the provider it found, even after the manager has dropped it.
    EXPECT_EQ(grid.Column().GetGridThumbs(), thumbs);
}

TEST_F(ColumnThumbTest, PaintsAgainWhenTheProviderHasAnotherPicture)
{
    auto thumbs = std::make_shared<StubThumbs>(u"ProductsGrid"_s);
    Service.Manager->AddItem(thumbs);
    {
        ThumbGrid grid({u"p1"_s});
        const QImage image = TestShots::Write(grid.Grid, u"screens_column_thumb_waiting"_s);
        EXPECT_EQ(CountColor(image, grid.Cell(0), CRed), 0);
        // By its first paint the column must have handed the provider a listener.
        ASSERT_TRUE(thumbs->OnThumbsChanged) << "the column does not listen";

        // The picture made meanwhile: the grid asks for it again by itself.
        thumbs->Pictures.insert(u"p1"_s, Filled({40, 40}));
        const int asked = thumbs->Requests;
        // Firing the listener should make the grid repaint and ask again. qWaitFor processes
        // events and polls for up to 10000 ms.
        thumbs->OnThumbsChanged();
        EXPECT_TRUE(QTest::qWaitFor([&thumbs, asked] { return thumbs->Requests > asked; }, 10000));
    }
    // A notice after the grid has gone does nothing.
    thumbs->OnThumbsChanged();
}

TEST_F(ColumnThumbTest, CentresAndShrinksThePictureWithoutEnlargingIt)
{
    // The stub has no picture for "none".
    ThumbGrid grid({u"small"_s, u"wide"_s, u"none"_s});
    auto thumbs = std::make_shared<StubThumbs>(u"productsgrid"_s);
    thumbs->Pictures.insert(u"small"_s, Filled({20, 10}));
    thumbs->Pictures.insert(u"wide"_s, Filled({400, 100}));
    Service.Manager->AddItem(thumbs);
    const QImage image = TestShots::Write(grid.Grid, u"screens_column_thumb_sizes"_s);

    // Drawn where ThumbRect puts it, and nowhere else in the cell.
    for (const auto& [row, size] : {std::pair {0, QSize(20, 10)}, {1, QSize(400, 100)}}) {
        SCOPED_TRACE(row);
        const QRect cell = grid.Grid.visualRect(grid.Model.index(row, 0));
        // ThumbRect works in viewport coordinates. Shifting by the cell's offset between shot and
        // viewport puts the target in shot coordinates.
        const QRect target = TColumnThumb::ThumbRect(size, cell, 1)
                                 .toRect()
                                 .translated(grid.Cell(row).topLeft() - cell.topLeft());
        EXPECT_EQ(TestShots::ColorAt(image, target.center()), CRed);
        const int drawn = CountColor(image, grid.Cell(row), CRed);
        // All red in the cell lies inside the target grown by one pixel on each side, which allows
        // for rounding at the edges.
        EXPECT_EQ(CountColor(image, target.adjusted(-1, -1, 1, 1), CRed), drawn);
        // The target less a one-pixel border must be completely red.
        EXPECT_GE(drawn, (target.width() - 2) * (target.height() - 2));
    }
    EXPECT_EQ(CountColor(image, grid.Cell(0), CRed), 20 * 10);
    // An id the provider has no picture for draws nothing.
    EXPECT_EQ(CountColor(image, grid.Cell(2), CRed), 0);
}

TEST(ColumnThumbPlacementTest, ThumbRect)
{
    const struct
    {
        const char* name;
        QSizeF size;
        QRectF bounds;
        qreal ratio;
        QRectF expected;
    } cases[] = {
        {"a smaller picture keeps its size, centred",
         {20, 10},
         {0, 0, 100, 40},
         1,
         {40, 15, 20, 10}},
        {"a wider picture is shrunk to the width",
         {400, 100},
         {10, 0, 100, 40},
         1,
         {10, 8, 100, 25}},
        {"a taller picture is shrunk to the height",
         {50, 100},
         {0, 0, 100, 40},
         1,
         {40, 0, 20, 40}},
        {"half pixels go to whole ones", {21, 11}, {0, 0, 100, 40}, 1, {40, 15, 21, 11}},
        {"at ratio 2 half pixels are whole device pixels",
         {21, 11},
         {0, 0, 100, 40},
         2,
         {39.5, 14.5, 21, 11}},
        {"a picture the size of the cell fills it", {100, 40}, {5, 5, 100, 40}, 1, {5, 5, 100, 40}},
    };
    // For example, the wide case scales 400×100 by 100/400 to 100×25, with top (40 − 25) / 2 =
    // 7.5, which becomes 8. For 21×11 at ratio 1, the corner (39.5, 14.5) becomes (40, 15). At
    // ratio 2, 39.5 is already a whole device pixel (79), so it stays.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TColumnThumb::ThumbRect(c.size, c.bounds, c.ratio), c.expected);
    }
}

TEST_F(ColumnThumbTest, ACellHoldingAPictureShowsIt)
{
    // The cell holds its own picture in the edit role, and no provider is registered, so whatever
    // the column draws comes from the cell's data.
    QStandardItemModel model(1, 2);
    model.setData(model.index(0, 0), Filled({16, 16}), Qt::EditRole);
    TStyledGrid grid;
    grid.setModel(&model);
    grid.SetRowHeight(40);
    grid.Columns(0)->SetColumnStyle(TColumnThumb::CStyleName);
    grid.resize(300, 120);
    grid.show();
    grid.clearSelection();
    const QImage image = TestShots::Write(grid, u"screens_column_thumb_own_picture"_s);
    const QRect cell = grid.visualRect(model.index(0, 0));
    const QRect inGrid(grid.viewport()->mapTo(&grid, cell.topLeft()), cell.size());
    // A 16×16 picture fits in the 40-high row without scaling, so exactly 256 pixels are red.
    EXPECT_EQ(CountColor(image, inGrid, CRed), 16 * 16);
    // Nothing to edit in a picture.
    grid.edit(model.index(0, 0));
    // Asking to edit the picture cell creates no editor widget in the viewport.
    EXPECT_TRUE(grid.viewport()->findChildren<QWidget*>().isEmpty());
}
