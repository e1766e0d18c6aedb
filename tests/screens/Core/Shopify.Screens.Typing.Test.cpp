// Typing into every editor of the store screens' property grids as a user
// types, key by key, over the fake store: the product details, SEO & Tags,
// the variant details, the inventory item, the quantity popup and the
// collection tabs. Each case focuses the editor, selects everything, types,
// moves the cursor into the middle and types again, uses Backspace, types a
// word at the end and takes it back with Ctrl+Z; then it checks what the
// editor shows and where its cursor is, what it shows once the edit has ended,
// and, where the screen sends its edits, what the store received after Apply.
// Some cases add what else happens on a working day while the user types:
// another window or a dialog takes the focus for a while, a text is pasted,
// the shop's lookups arrive, the window is closed or another product is
// chosen before the edit ends. Numbers are typed in the C and a German locale.

#include "../Products/ProductFramesTestSupport.h"
#include "Child.Collections.h"
#include "Child.Products.h"
#include "Frame.Inventory.AdjustQuantity.h"
#include "Frame.Inventory.LevelLocation.h"
#include "Frame.Inventory.Main.h"
#include "Frame.Inventory.Quantity.h"
#include "Frame.Product.Variants.h"
#include "QtPrinters.h"
#include "Qz.FMX.Edit.h"
#include "Qz.FMX.Platform.h"
#include "Qz.FMX.TokenEdit.h"
#include "Qz.FMX.VerticalGrid.h"
#include "Shopify.Dialog.Message.h"
#include "Shopify.Messaging.h"
#include "Shopify.Model.Product.Data.h"
#include "Shopify.ViewModel.Interfaces.h"
#include "TestDialogAnswerer.h"
#include "TestGermanLocale.h"
#include "TestNotificationCenter.h"

#include <QtCore/QJsonArray>
#include <QtGui/QClipboard>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableView>

#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

enum class TTypingScreen
{
    Products,
    Collections
};

// Where an editor lies: a tab of the screen, the variant details or the
// inventory tab of the variants frame, or the quantity popup of the first
// location.
enum class TTypingPlace
{
    Details,
    Meta,
    Variant,
    Inventory,
    QuantityPopup,
    CollectionDetails,
    CollectionMeta
};

// How the user works the editor (TTypingKeys says with which keys).
enum class TTypingKind
{
    // A line edit, memo or combo edit: the text and the cursor are checked
    // after Backspace.
    Text,
    // A closed list: the item the typed text starts is chosen.
    List,
    Check,
    // The token edit's input, then Return.
    Tokens,
    // A box of the quantity popup, over its selected text; then Apply, and
    // Apply again while the popup stays open.
    Quantity
};

// A member of a mutation's variables that the store received: the mutation,
// the path of the member, its value.
struct TTypingSent
{
    QString Operation;
    QString Path;
    QJsonValue Value;
};
using TTypingSents = QList<TTypingSent>;

// The keys of a case. Text: select all, Typed; Home, Right Move times,
// Shift+Right Select times, the pause; Inserted; Backspace Back times; then
// End, Undone and Ctrl+Z. Tokens: Typed, Return. List, Quantity: Typed.
// Check: Space.
struct TTypingKeys
{
    QString Typed {};
    int Move = 0;
    QString Inserted {};
    int Back = 0;
    QString Undone {};
    int Select = 0;
};

// What else happens while the user types a text. The first ones come at the
// pause of the keys and leave the editor as the user left it, but Paste;
// the last ones end the edit instead of Apply.
enum class TTypingGesture
{
    None,
    // Another window is activated, then this one again.
    OtherWindow,
    // A dialog of the application opens over the window and is cancelled.
    Dialog,
    // The case's Pasted is put on the clipboard and pasted with Ctrl+V.
    Paste,
    // The shop's lookups arrive, and the screen fills its lists again.
    ListRefilled,
    // The window is closed with the focus in the editor, and saves what is
    // pending as the main window does when it closes. For a tag: without
    // Return.
    WindowClosed,
    // Another product is chosen in the grid. For a tag: without Return.
    OtherRecord
};

enum class TTypingLocale
{
    C,
    German
};

enum class TTypingEnd
{
    // What the editor shows is what the field holds.
    Taken,
    // A notice says why the text was refused; the field keeps its value.
    Refused
};

struct TTypingCase
{
    const char* Name;
    TTypingPlace Place;
    // The row key; for the quantity popup the box ("AdjustBy", "New").
    QString Key;
    TTypingKind Kind;
    TTypingLocale Locale;
    TTypingKeys Keys;
    // What the editor shows after the keys (before Undone; null: what it
    // showed before), and its cursor (-1: it has none).
    QString Shown;
    int Cursor;
    // What it shows once the edit has ended; null: Shown.
    QString Settled;
    TTypingEnd End;
    // What the store received after Apply, the only mutations it received.
    TTypingSents Sent {};
    TTypingGesture Gesture = TTypingGesture::None;
    // What the Paste gesture pastes.
    QString Pasted {};

    TTypingScreen Screen() const
    {
        return Place == TTypingPlace::CollectionDetails || Place == TTypingPlace::CollectionMeta
            ? TTypingScreen::Collections
            : TTypingScreen::Products;
    }
};

void PrintTo(const TTypingCase& ACase, std::ostream* AStream)
{
    *AStream << ACase.Name;
}

// Runs AOnClose when its window is asked to close. Qt hands an event to the
// filter installed last first: installed before the user types, this one
// hears the close after what the screen's controls watch of it, as the main
// window's close handler does.
class TTypingCloseWatcher : public QObject
{
public:
    TTypingCloseWatcher(QWidget& AWindow, std::function<void()> AOnClose)
        : QObject(&AWindow)
        , FOnClose(std::move(AOnClose))
    {
        AWindow.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    {
        if (AEvent->type() == QEvent::Close)
            FOnClose();
        return QObject::eventFilter(AWatched, AEvent);
    }

private:
    std::function<void()> FOnClose;
};

class ScreensTypingTest : public ProductFramesTest,
                          public ::testing::WithParamInterface<TTypingCase>
{
protected:
    void SetUp() override
    {
        ProductFramesTest::SetUp();
        SetUpScreenHost();
        TPlatformServicesHelper::HAddPlatformService<IQzNotificationCenter>(
            IQzNotificationCenter::IID(), FToasts);
    }
    void TearDown() override
    {
        delete FFrame;
        TPlatformServicesHelper::HRemovePlatformService(IQzNotificationCenter::IID());
        TearDownScreenHost();
        ProductFramesTest::TearDown();
    }

    // The screen in the active window, its first record current and every
    // tab of it loaded.
    void Open(TTypingScreen AScreen)
    {
        // The screen's widgets read their numbers in the locale of now.
        FHost.setLocale(QLocale());
        if (AScreen == TTypingScreen::Products)
            Screen = TViewFactory::Create<TChildProducts>(&FHost);
        else
            Screen = TViewFactory::Create<TChildCollections>(&FHost);
        FFrame = Screen;
        FHost.layout()->addWidget(Screen);
        // The window saves what is pending when it closes, as the main
        // window does.
        new TTypingCloseWatcher(FHost, [this] {
            if (auto* changes = Screen->CastViewModelAs<IViewModelChanges>())
                changes->AutoProcessChanges();
        });
        FHost.show();
        FHost.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&FHost));
        TestListenerLog log(*Screen->GetViewModel());
        Screen->Show();
        ASSERT_TRUE(log.WaitFor(TViewModelMessages::CViewDataChanged));
        ASSERT_TRUE(WaitForPoolIdle());
        if (AScreen == TTypingScreen::Products) {
            ASSERT_TRUE(QTest::qWaitFor(
                [this] {
                    TFrameInventoryQuantity* quantity = Inventory().QuantityFrame();
                    return Variants().Grid()->model()->rowCount() == 9
                        && !quantity->LocationFrames().isEmpty()
                        && quantity->LocationFrames().first()->AdjustButton();
                },
                CTestSettleMs));
        }
        ASSERT_TRUE(WaitForPoolIdle());
    }

    TFrameProductVariants& Variants() const
    {
        return *static_cast<TFrameProductVariants*>(
            static_cast<TChildProducts*>(Screen)->VariantsFrame());
    }
    TFrameInventoryMain& Inventory() const
    {
        return *static_cast<TFrameInventoryMain*>(Variants().InventoryFrame());
    }
    TFrameInventoryLevelLocation& Warehouse() const
    {
        return *Inventory().QuantityFrame()->LocationFrames().first();
    }

    TQzKeyVerticalGrid& TabGrid(const QString& AFrameClass) const
    {
        ShowDetailTab(*Screen->DetailsTabs(), AFrameClass);
        EXPECT_TRUE(WaitForPoolIdle());
        return *Screen->DetailFrame(AFrameClass)->findChild<TQzKeyVerticalGrid*>(u"vgData"_s);
    }

    // The editor of ACase, shown; for the quantity popup, the popup opened.
    QWidget* Editor(const TTypingCase& ACase) const
    {
        TQzKeyVerticalGrid* grid = nullptr;
        switch (ACase.Place) {
        case TTypingPlace::Details:
            grid = &TabGrid(u"TFrameProductDetails"_s);
            break;
        case TTypingPlace::Meta:
            grid = &TabGrid(u"TFrameProductMeta"_s);
            break;
        case TTypingPlace::Variant:
            grid = Variants().DetailsGrid();
            break;
        case TTypingPlace::Inventory:
            Variants().DetailsTabs()->setCurrentIndex(1);
            grid = Inventory().Grid();
            break;
        case TTypingPlace::CollectionDetails:
            grid = &TabGrid(u"TFrameCollectionDetails"_s);
            break;
        case TTypingPlace::CollectionMeta:
            grid = &TabGrid(u"TFrameCollectionMeta"_s);
            break;
        case TTypingPlace::QuantityPopup: {
            Variants().DetailsTabs()->setCurrentIndex(1);
            QTest::mouseClick(Warehouse().AdjustButton(), Qt::LeftButton);
            TFrameInventoryAdjustQuantityPopup* popup = Warehouse().AdjustPopup();
            if (!popup || !popup->IsOpen())
                return nullptr;
            TFrameInventoryAdjustQuantity& frame = *popup->Frame();
            return ACase.Key == u"AdjustBy" ? static_cast<QWidget*>(frame.AdjustBy())
                                            : frame.NewQuantity();
        }
        }
        const TQzVerticalGridRow* row = grid ? grid->GetRow(ACase.Key) : nullptr;
        return row ? row->GetInlineEditor() : nullptr;
    }

    // What AEditor shows: its text, a check box's state, the tokens joined
    // with "," and then, after a "|", the text waiting in their input.
    static QString Shown(QWidget* AEditor)
    {
        if (auto* edit = qobject_cast<QLineEdit*>(AEditor))
            return edit->text();
        if (auto* memo = qobject_cast<QPlainTextEdit*>(AEditor))
            return memo->toPlainText();
        if (auto* combo = qobject_cast<QComboBox*>(AEditor))
            return combo->currentText();
        if (auto* box = qobject_cast<QAbstractSpinBox*>(AEditor))
            return box->text();
        if (auto* check = qobject_cast<QAbstractButton*>(AEditor))
            return check->isChecked() ? u"true"_s : u"false"_s;
        if (auto* tokens = qobject_cast<TCustomTokenEdit*>(AEditor)) {
            const QString items = tokens->ItemsText().trimmed().replace(u'\n', u',');
            const QString input = tokens->Edit() ? tokens->Edit()->text() : QString();
            return input.isEmpty() ? items : items + u'|' + input;
        }
        return {};
    }
    // The cursor of AEditor's text; -1 without one.
    static int Cursor(QWidget* AEditor)
    {
        if (auto* memo = qobject_cast<QPlainTextEdit*>(AEditor))
            return memo->textCursor().position();
        if (auto* combo = qobject_cast<QComboBox*>(AEditor))
            return combo->lineEdit() ? combo->lineEdit()->cursorPosition() : -1;
        if (auto* edit = qobject_cast<QLineEdit*>(AEditor))
            return edit->cursorPosition();
        if (auto* tokens = qobject_cast<TCustomTokenEdit*>(AEditor))
            return tokens->Edit() ? tokens->Edit()->cursorPosition() : -1;
        if (qobject_cast<QAbstractSpinBox*>(AEditor))
            return AEditor->findChild<QLineEdit*>()->cursorPosition();
        return -1;
    }
    // The text selected in AEditor.
    static QString Selected(QWidget* AEditor)
    {
        if (auto* memo = qobject_cast<QPlainTextEdit*>(AEditor))
            return memo->textCursor().selectedText();
        if (auto* combo = qobject_cast<QComboBox*>(AEditor))
            return combo->lineEdit() ? combo->lineEdit()->selectedText() : QString();
        if (auto* edit = qobject_cast<QLineEdit*>(AEditor))
            return edit->selectedText();
        return {};
    }

    // A key to whatever has the focus, as the keyboard gives it.
    static void Key(Qt::Key AKey, Qt::KeyboardModifiers AModifiers = Qt::NoModifier, int ATimes = 1)
    {
        for (int n = 0; n < ATimes; ++n)
            QTest::keyClick(QApplication::focusWidget(), AKey, AModifiers);
    }
    // A key for each character; one beyond ASCII as a key that types it.
    static void Keys(const QString& AText)
    {
        for (const QChar c : AText) {
            if (c.unicode() < 0x80)
                QTest::keyClick(QApplication::focusWidget(), char(c.unicode()));
            else
                QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown,
                                    QString(c), Qt::NoModifier);
        }
    }

    // The gesture of ACase at the pause of its keys. Only a paste may
    // change what the editor shows: otherwise the focus is back in it, and
    // its text, cursor and selection are as the user left them.
    void Pause(const TTypingCase& ACase, QWidget* AEditor)
    {
        const QString shown = Shown(AEditor);
        const int cursor = Cursor(AEditor);
        const QString selected = Selected(AEditor);
        switch (ACase.Gesture) {
        case TTypingGesture::OtherWindow: {
            QWidget other;
            other.resize(200, 100);
            other.show();
            other.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
            FHost.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&FHost));
            break;
        }
        case TTypingGesture::Dialog: {
            TestDialogAnswerer answerer(
                [](QWidget& AModal) { TestDialogAnswerer::PressKey(AModal, Qt::Key_Escape); });
            EXPECT_FALSE(TShopifyDialogServiceHelper::ShowConfirm(u"Go on?"_s));
            break;
        }
        case TTypingGesture::ListRefilled:
            RefillLists();
            break;
        case TTypingGesture::Paste:
            QGuiApplication::clipboard()->setText(ACase.Pasted);
            Key(Qt::Key_V, Qt::ControlModifier);
            return;
        default:
            return;
        }
        const QWidget* focus = QApplication::focusWidget();
        EXPECT_TRUE(focus && (focus == AEditor || AEditor->isAncestorOf(focus)));
        EXPECT_EQ(Shown(AEditor), shown);
        EXPECT_EQ(Cursor(AEditor), cursor);
        EXPECT_EQ(Selected(AEditor), selected);
    }

    // The shop's lookups asked of the store again; back once the screen has
    // heard that they arrived.
    static void RefillLists()
    {
        bool arrived = false;
        TMessageManager& messages = TMessageManager::DefaultManager();
        const auto subscription = messages.SubscribeToMessage<TMessageProductDataRefresh>(
            [&arrived](const TMessageProductDataRefresh&) { arrived = true; });
        ModelFactory().GetModel<TModelProductData>(true)->Refresh();
        EXPECT_TRUE(QTest::qWaitFor([&arrived] { return arrived; }, CTestSettleMs));
        messages.Unsubscribe<TMessageProductDataRefresh>(subscription);
    }

    // The edit ends as ACase ends it: Apply, the window closed, or another
    // product chosen.
    void EndEditAs(const TTypingCase& ACase)
    {
        if (ACase.Gesture == TTypingGesture::WindowClosed) {
            FHost.close();
        } else if (ACase.Gesture == TTypingGesture::OtherRecord) {
            const QTableView* grid = Screen->Grid();
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                              grid->visualRect(grid->model()->index(1, 1)).center());
        } else {
            EndEdit();
        }
    }

    // The edit ends: Apply when the screen offers it, else the focus goes to
    // the grid of the screen.
    void EndEdit() const
    {
        QWidget* bar = Screen->ApplyChangesView();
        auto* apply = bar ? bar->findChild<QPushButton*>(u"btnApply"_s) : nullptr;
        if (apply && !bar->isHidden())
            QTest::mouseClick(apply, Qt::LeftButton);
        else
            QTest::mouseClick(
                Screen->Grid()->viewport(), Qt::LeftButton, {},
                Screen->Grid()->visualRect(Screen->Grid()->model()->index(0, 1)).center());
    }

    // The value at the path ("input/seo/title") of the variables of AEntry.
    static QJsonValue At(const QJsonObject& AEntry, const QString& APath)
    {
        QJsonValue value = AEntry["variables"];
        for (const QString& key : APath.split(u'/'))
            value = value.toObject().value(key);
        return value;
    }

    // The mutations the store received, by name.
    static QStringList MutationsReceived()
    {
        QStringList names;
        for (const QJsonObject& entry : store().requestLog()) {
            if (entry["operationType"].toString() == u"mutation")
                names.append(entry["rootFields"].toArray().first().toString());
        }
        return names;
    }

    // 12.50 typed in the user's way over the first variant's price, applied;
    // the store holds 12.50.
    void TypePriceOf12_50()
    {
        Open(TTypingScreen::Products);
        if (HasFatalFailure())
            return;
        auto* price = qobject_cast<QLineEdit*>(
            Variants().DetailsGrid()->GetRow(u"price"_s)->GetInlineEditor());
        ASSERT_NE(price, nullptr);
        price->setFocus(Qt::MouseFocusReason);
        Key(Qt::Key_A, Qt::ControlModifier);
        Keys(QLocale().toString(12.5, 'f', 2));
        EXPECT_EQ(price->text(), QLocale().toString(12.5, 'f', 2));
        EndEdit();
        FCore->ShutDownMutationController();
        const TestHttpReply read
            = store().postGraphQL(u"{ node(id: \"%1\") { ... on ProductVariant { price } } }"_s.arg(
                FakeCatalogue::variantId(200101)));
        EXPECT_EQ(read.json()["data"]["node"]["price"].toString(), u"12.50"_s);
    }

    std::shared_ptr<TTestNotificationCenter> FToasts = std::make_shared<TTestNotificationCenter>();
    TChildListView* Screen = nullptr;
};

} // namespace

TEST_P(ScreensTypingTest, TheEditorKeepsWhatIsTypedAndTheStoreGetsWhatItShows)
{
    const TTypingCase& c = GetParam();
    std::optional<TestGermanLocale> german;
    if (c.Locale == TTypingLocale::German)
        german.emplace();
    Open(c.Screen());
    if (HasFatalFailure())
        return;
    QWidget* editor = Editor(c);
    ASSERT_NE(editor, nullptr);
    // The user sees the screen before clicking into it: its controls have
    // taken their looks.
    FHost.repaint();
    const QString before = Shown(editor);

    editor->setFocus(Qt::MouseFocusReason);
    switch (c.Kind) {
    case TTypingKind::Text:
        Key(Qt::Key_A, Qt::ControlModifier);
        Keys(c.Keys.Typed);
        Key(Qt::Key_Home);
        Key(Qt::Key_Right, Qt::NoModifier, c.Keys.Move);
        Key(Qt::Key_Right, Qt::ShiftModifier, c.Keys.Select);
        Pause(c, editor);
        if (HasFatalFailure())
            return;
        Keys(c.Keys.Inserted);
        Key(Qt::Key_Backspace, Qt::NoModifier, c.Keys.Back);
        break;
    case TTypingKind::List:
        Keys(c.Keys.Typed);
        break;
    case TTypingKind::Check:
        Key(Qt::Key_Space);
        break;
    case TTypingKind::Tokens:
        static_cast<TCustomTokenEdit*>(editor)->Edit()->setFocus(Qt::MouseFocusReason);
        Keys(c.Keys.Typed);
        // Without Return the text waits in the input when the edit ends.
        if (c.Gesture == TTypingGesture::None)
            Key(Qt::Key_Return);
        break;
    case TTypingKind::Quantity:
        Key(Qt::Key_A, Qt::ControlModifier);
        Keys(c.Keys.Typed);
        break;
    }
    const QString shown = c.Shown.isNull() ? before : c.Shown;
    EXPECT_EQ(Shown(editor), shown);
    EXPECT_EQ(Cursor(editor), c.Cursor);
    if (c.Kind == TTypingKind::Text && !c.Keys.Undone.isEmpty()) {
        Key(Qt::Key_End);
        Keys(c.Keys.Undone);
        Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(Shown(editor), shown) << "Ctrl+Z takes back what was typed last";
    }
    QWidget& pictured = c.Kind == TTypingKind::Quantity ? *Warehouse().AdjustPopup()
                                                        : static_cast<QWidget&>(FHost);
    TestShots::Write(pictured, u"screens_typing_"_s + QString::fromLatin1(c.Name));

    if (c.Kind == TTypingKind::Quantity) {
        TFrameInventoryAdjustQuantityPopup& popup = *Warehouse().AdjustPopup();
        QTest::mouseClick(popup.Frame()->ApplyButton(), Qt::LeftButton);
        EXPECT_EQ(Shown(editor), c.Settled.isNull() ? shown : c.Settled);
        // When the end of the edit shows another text than the one typed,
        // the popup stays open with it: what Apply applies is seen first.
        EXPECT_EQ(popup.IsOpen(), !c.Settled.isNull()) << "open after the first Apply";
        if (popup.IsOpen())
            QTest::mouseClick(popup.Frame()->ApplyButton(), Qt::LeftButton);
        EXPECT_FALSE(popup.IsOpen());
        QCoreApplication::sendPostedEvents(&Warehouse(), QEvent::MetaCall);
    } else {
        EndEditAs(c);
        EXPECT_EQ(Shown(editor), c.Settled.isNull() ? shown : c.Settled);
    }
    const QList<TTestNotice> warnings = FToasts->Notices;
    if (c.End == TTypingEnd::Refused) {
        ASSERT_EQ(warnings.size(), 1);
        EXPECT_EQ(warnings.first().Kind, TMsgDlgType::mtWarning);
        EXPECT_TRUE(warnings.first().Text.contains(shown)) << warnings.first().Text.toStdString();
    } else {
        EXPECT_EQ(warnings, QList<TTestNotice>());
    }

    FCore->ShutDownMutationController();
    QStringList expected;
    for (const TTypingSent& sent : c.Sent) {
        expected.append(sent.Operation);
        const QList<QJsonObject> requests = Requests(sent.Operation);
        ASSERT_EQ(requests.size(), 1) << sent.Operation.toStdString();
        EXPECT_EQ(At(requests.first(), sent.Path), sent.Value)
            << sent.Path.toStdString() << ": " << Variables(requests.first()).toStdString();
    }
    EXPECT_EQ(MutationsReceived(), expected);
}

namespace {

using enum TTypingPlace;
using enum TTypingKind;
using enum TTypingLocale;
using enum TTypingEnd;
using enum TTypingGesture;

TTypingSent ProductSent(const QString& APath, const QJsonValue& AValue)
{
    return {u"productUpdate"_s, u"input/"_s + APath, AValue};
}
TTypingSent VariantSent(const QString& APath, const QJsonValue& AValue)
{
    return {u"productVariantUpdate"_s, u"input/"_s + APath, AValue};
}
TTypingSent AdjustmentSent(int ADelta)
{
    return {u"inventoryAdjustQuantity"_s, u"input/availableDelta"_s, ADelta};
}

// Product 1001, its first variant (S / Natural) and its item's level at the
// Main Warehouse (0); the collection "Home page".
const TTypingCase CTypingCases[] = {
    // The product details.
    {"DetailsTitle", Details, u"title"_s, Text, C,
     TTypingKeys {u"Oak Crate"_s, 3, u" Bigg"_s, 1, u"zz"_s}, u"Oak Big Crate"_s, 7, QString(),
     Taken, TTypingSents {ProductSent(u"title"_s, u"Oak Big Crate"_s)}},
    {"DetailsDescription", Details, u"descriptionHtml"_s, Text, C,
     TTypingKeys {u"<p>Plain abc</p>"_s, 12, u" dd"_s, 1, u"zz"_s}, u"<p>Plain abc d</p>"_s, 14,
     QString(), Taken, TTypingSents {ProductSent(u"descriptionHtml"_s, u"<p>Plain abc d</p>"_s)}},
    {"DetailsVendor", Details, u"vendor"_s, Text, C,
     TTypingKeys {u"Xeno Goods"_s, 2, u"XY"_s, 1, u"zz"_s}, u"XeXno Goods"_s, 3, QString(), Taken,
     TTypingSents {ProductSent(u"vendor"_s, u"XeXno Goods"_s)}},
    {"DetailsProductType", Details, u"productType"_s, Text, C,
     TTypingKeys {u"Zinc Box"_s, 0, u"Big "_s, 0, u"zz"_s}, u"Big Zinc Box"_s, 4, QString(), Taken,
     TTypingSents {ProductSent(u"productType"_s, u"Big Zinc Box"_s)}},
    {"DetailsStatus", Details, u"status"_s, List, C, TTypingKeys {u"D"_s}, u"Draft"_s, -1,
     QString(), Taken, TTypingSents {ProductSent(u"status"_s, u"DRAFT"_s)}},
    // SEO & Tags; a tag typed with a comma is two.
    {"MetaTitle", Meta, u"seo_title"_s, Text, C,
     TTypingKeys {u"Oak Crates"_s, 3, u" Bigg"_s, 1, u"zz"_s}, u"Oak Big Crates"_s, 7, QString(),
     Taken, TTypingSents {ProductSent(u"seo/title"_s, u"Oak Big Crates"_s)}},
    {"MetaDescription", Meta, u"seo_description"_s, Text, C,
     TTypingKeys {u"Crates for all"_s, 6, u" oakk"_s, 1, u"zz"_s}, u"Crates oak for all"_s, 10,
     QString(), Taken, TTypingSents {ProductSent(u"seo/description"_s, u"Crates oak for all"_s)}},
    {"MetaHandle", Meta, u"handle"_s, Text, C,
     TTypingKeys {u"oak-crate"_s, 3, u"-bigg"_s, 1, u"zz"_s}, u"oak-big-crate"_s, 7, QString(),
     Taken, TTypingSents {ProductSent(u"handle"_s, u"oak-big-crate"_s)}},
    {"MetaTags", Meta, u"tags"_s, Tokens, C, TTypingKeys {u"red, blue"_s},
     u"eco,handmade,kitchen,red,blue"_s, 0, QString(), Taken,
     TTypingSents {ProductSent(
         u"tags"_s, QJsonArray {u"eco"_s, u"handmade"_s, u"kitchen"_s, u"red"_s, u"blue"_s})}},
    // The variant details; the options name is shown only.
    {"VariantOptionsName", Variant, u"title"_s, Text, C, TTypingKeys {u"Small"_s, 1, u"X"_s},
     QString(), 1, QString(), Taken},
    {"VariantSku", Variant, u"sku"_s, Text, C, TTypingKeys {u"OAK-S-NAT"_s, 3, u"XX"_s, 1, u"zz"_s},
     u"OAKX-S-NAT"_s, 4, QString(), Taken, TTypingSents {VariantSent(u"sku"_s, u"OAKX-S-NAT"_s)}},
    {"VariantBarcode", Variant, u"barcode"_s, Text, C,
     TTypingKeys {u"4000"_s, 2, u"122"_s, 1, u"zz"_s}, u"401200"_s, 4, QString(), Taken,
     TTypingSents {VariantSent(u"barcode"_s, u"401200"_s)}},
    {"VariantPriceC", Variant, u"price"_s, Text, C, TTypingKeys {u"2.50"_s, 0, u"1"_s, 0, u"9"_s},
     u"12.50"_s, 1, u"12.5"_s, Taken, TTypingSents {VariantSent(u"price"_s, u"12.5"_s)}},
    {"VariantPriceGermanComma", Variant, u"price"_s, Text, German,
     TTypingKeys {u"2,50"_s, 0, u"1"_s, 0, u"9"_s}, u"12,50"_s, 1, u"12,5"_s, Taken,
     TTypingSents {VariantSent(u"price"_s, u"12.5"_s)}},
    {"VariantPriceGermanPoint", Variant, u"price"_s, Text, German,
     TTypingKeys {u"2.50"_s, 0, u"1"_s, 0, u"9"_s}, u"12.50"_s, 1, u"12,5"_s, Taken,
     TTypingSents {VariantSent(u"price"_s, u"12.5"_s)}},
    // No decimal comma in the C locale: refused, the price stays.
    {"VariantCompareAtPriceCommaC", Variant, u"compareAtPrice"_s, Text, C,
     TTypingKeys {u"0,5"_s, 3}, u"0,5"_s, 3, u"15"_s, Refused},
    {"VariantCompareAtPriceGerman", Variant, u"compareAtPrice"_s, Text, German,
     TTypingKeys {u"0,5"_s, 3}, u"0,5"_s, 3, QString(), Taken,
     TTypingSents {VariantSent(u"compareAtPrice"_s, u"0.5"_s)}},
    {"VariantCostExponentC", Variant, u"unitCost"_s, Text, C, TTypingKeys {u"1e3"_s, 3}, u"1e3"_s,
     3, u"1000"_s, Taken, TTypingSents {VariantSent(u"inventoryItem/cost"_s, 1000)}},
    {"VariantCostGerman", Variant, u"unitCost"_s, Text, German,
     TTypingKeys {u"2,5"_s, 0, u"1"_s, 0, u"9"_s}, u"12,5"_s, 1, QString(), Taken,
     TTypingSents {VariantSent(u"inventoryItem/cost"_s, 12.5)}},
    {"VariantWeightCommaC", Variant, u"weight"_s, Text, C, TTypingKeys {u"2,50"_s, 0, u"1"_s},
     u"12,50"_s, 1, u"0.5"_s, Refused},
    {"VariantWeightGermanPoint", Variant, u"weight"_s, Text, German,
     TTypingKeys {u"2.50"_s, 0, u"1"_s}, u"12.50"_s, 1, u"12,5"_s, Taken,
     TTypingSents {VariantSent(u"weight"_s, 12.5)}},
    {"VariantTaxable", Variant, u"taxable"_s, Check, C, TTypingKeys(), u"false"_s, -1, QString(),
     Taken, TTypingSents {VariantSent(u"taxable"_s, false)}},
    {"VariantRequiresShipping", Variant, u"requiresShipping"_s, Check, C, TTypingKeys(), u"false"_s,
     -1, QString(), Taken, TTypingSents {VariantSent(u"requiresShipping"_s, false)}},
    // The country goes to the inventory item alone.
    {"VariantCountry", Variant, u"countryCodeOfOrigin"_s, List, C, TTypingKeys {u"PT"_s}, u"PT"_s,
     -1, QString(), Taken,
     TTypingSents {
         TTypingSent {u"inventoryItemUpdate"_s, u"input/countryCodeOfOrigin"_s, u"PT"_s}}},
    {"VariantHSCode", Variant, u"harmonizedSystemCode"_s, Text, C,
     TTypingKeys {u"442190"_s, 3, u"000"_s, 1, u"zz"_s}, u"44200190"_s, 5, QString(), Taken,
     TTypingSents {VariantSent(u"harmonizedSystemCode"_s, u"44200190"_s)}},
    // The inventory item; its quantity is shown only.
    {"InventoryTracked", Inventory, u"tracked"_s, Check, C, TTypingKeys(), u"false"_s, -1,
     QString(), Taken, TTypingSents {VariantSent(u"inventoryItem/tracked"_s, false)}},
    {"InventoryPolicy", Inventory, u"inventoryPolicy"_s, Check, C, TTypingKeys(), u"true"_s, -1,
     QString(), Taken, TTypingSents {VariantSent(u"inventoryPolicy"_s, u"CONTINUE"_s)}},
    {"InventoryQuantity", Inventory, u"inventoryQuantity"_s, Text, C,
     TTypingKeys {u"99"_s, 1, u"1"_s}, QString(), 1, QString(), Taken},
    // What else happens while the user types. A number the price box cannot
    // read is refused when the window closes, and nothing is sent.
    {"ClosedPriceCommaC", Variant, u"price"_s, Text, C, TTypingKeys {u"12,50"_s, 5}, u"12,50"_s, 5,
     u"10"_s, Refused, TTypingSents {}, WindowClosed},
    {"ClosedPriceGermanThousand", Variant, u"price"_s, Text, German, TTypingKeys {u"1.500"_s, 5},
     u"1.500"_s, 5, u"10"_s, Refused, TTypingSents {}, WindowClosed},
    // Another window, and a dialog, leave a number being typed as it is.
    {"OtherWindowPriceC", Variant, u"price"_s, Text, C, TTypingKeys {u"12."_s, 3, u"99"_s},
     u"12.99"_s, 5, QString(), Taken, TTypingSents {VariantSent(u"price"_s, u"12.99"_s)},
     OtherWindow},
    {"OtherWindowPriceGerman", Variant, u"price"_s, Text, German,
     TTypingKeys {u"12,"_s, 3, u"99"_s}, u"12,99"_s, 5, QString(), Taken,
     TTypingSents {VariantSent(u"price"_s, u"12.99"_s)}, OtherWindow},
    {"DialogPriceSelectionC", Variant, u"price"_s, Text, C,
     TTypingKeys {u"12.34"_s, 3, u"99"_s, 0, QString(), 2}, u"12.99"_s, 5, QString(), Taken,
     TTypingSents {VariantSent(u"price"_s, u"12.99"_s)}, Dialog},
    {"DialogCostGerman", Variant, u"unitCost"_s, Text, German, TTypingKeys {u"12,"_s, 3, u"5"_s},
     u"12,5"_s, 4, QString(), Taken, TTypingSents {VariantSent(u"inventoryItem/cost"_s, 12.5)},
     Dialog},
    // A pasted line break or tab is a space in a one-line box; a spreadsheet
    // cell's number is taken without its line break.
    {"PasteTitleLines", Details, u"title"_s, Text, C, TTypingKeys {u"Oak"_s, 3, {}, 0, u"zz"_s},
     u"Oak crate  with lid"_s, 19, QString(), Taken,
     TTypingSents {ProductSent(u"title"_s, u"Oak crate  with lid"_s)}, Paste,
     u" crate\r\n\twith lid\n"_s},
    {"PasteVendorLines", Details, u"vendor"_s, Text, C, TTypingKeys {u"Acme"_s, 4, {}, 0, u"zz"_s},
     u"Acme Corp"_s, 9, QString(), Taken, TTypingSents {ProductSent(u"vendor"_s, u"Acme Corp"_s)},
     Paste, u"\nCorp"_s},
    {"PastePriceCellC", Variant, u"price"_s, Text, C, TTypingKeys {QString(), 0, {}, 0, {}, 2},
     u"12.50"_s, 5, u"12.5"_s, Taken, TTypingSents {VariantSent(u"price"_s, u"12.5"_s)}, Paste,
     u"12.50\n"_s},
    {"PastePriceCellGerman", Variant, u"price"_s, Text, German,
     TTypingKeys {QString(), 0, {}, 0, {}, 2}, u"12,50"_s, 5, u"12,5"_s, Taken,
     TTypingSents {VariantSent(u"price"_s, u"12.5"_s)}, Paste, u"12,50\r\n"_s},
    // The shop's lookups arriving fill the lists again, not the box.
    {"RefilledVendor", Details, u"vendor"_s, Text, C,
     TTypingKeys {u"Xeno Goods"_s, 2, u"XY"_s, 1, u"zz"_s}, u"XeXno Goods"_s, 3, QString(), Taken,
     TTypingSents {ProductSent(u"vendor"_s, u"XeXno Goods"_s)}, ListRefilled},
    // A tag typed for one product is that product's when another is chosen
    // or the window closes.
    {"TagsOtherRecord", Meta, u"tags"_s, Tokens, C, TTypingKeys {u"summer"_s},
     u"eco,handmade,kitchen|summer"_s, 6, u""_s, Taken,
     TTypingSents {
         ProductSent(u"tags"_s, QJsonArray {u"eco"_s, u"handmade"_s, u"kitchen"_s, u"summer"_s})},
     OtherRecord},
    {"TagsClosed", Meta, u"tags"_s, Tokens, C, TTypingKeys {u"summer"_s},
     u"eco,handmade,kitchen|summer"_s, 6, u"eco,handmade,kitchen,summer"_s, Taken,
     TTypingSents {
         ProductSent(u"tags"_s, QJsonArray {u"eco"_s, u"handmade"_s, u"kitchen"_s, u"summer"_s})},
     WindowClosed},
    // A German sum reads its numbers as the price box reads one.
    {"SumPriceGermanThousand", Variant, u"price"_s, Text, German, TTypingKeys {u"1.000+1"_s, 7},
     u"1.000+1"_s, 7, u"10"_s, Refused},
    // The quantity popup: what Apply applies is what it shows; 0 sends nothing.
    {"QuantityAdjustByDecimals", QuantityPopup, u"AdjustBy"_s, Quantity, C, TTypingKeys {u"1.5"_s},
     u"1.5"_s, 3, u"2"_s, Taken, TTypingSents {AdjustmentSent(2)}},
    {"QuantityAdjustByGerman", QuantityPopup, u"AdjustBy"_s, Quantity, German,
     TTypingKeys {u"-1,5"_s}, u"-1,5"_s, 4, u"-2"_s, Taken, TTypingSents {AdjustmentSent(-2)}},
    {"QuantityAdjustBySign", QuantityPopup, u"AdjustBy"_s, Quantity, C, TTypingKeys {u"-"_s},
     u"-"_s, 1, u"0"_s, Refused},
    {"QuantityNew", QuantityPopup, u"New"_s, Quantity, C, TTypingKeys {u"20"_s}, u"20"_s, 2,
     QString(), Taken, TTypingSents {AdjustmentSent(20)}},
    // Its boxes read the keys and the numbers of the price box.
    {"QuantityAdjustByGermanPoint", QuantityPopup, u"AdjustBy"_s, Quantity, German,
     TTypingKeys {u"1.5"_s}, u"1.5"_s, 3, u"2"_s, Taken, TTypingSents {AdjustmentSent(2)}},
    {"QuantityAdjustByCommaC", QuantityPopup, u"AdjustBy"_s, Quantity, C, TTypingKeys {u"0,5"_s},
     u"0,5"_s, 3, u"0"_s, Refused},
    {"QuantityAdjustBySumC", QuantityPopup, u"AdjustBy"_s, Quantity, C, TTypingKeys {u"2+3"_s},
     u"2+3"_s, 3, u"5"_s, Taken, TTypingSents {AdjustmentSent(5)}},
    {"QuantityNewSumGermanThousand", QuantityPopup, u"New"_s, Quantity, German,
     TTypingKeys {u"1.000+1"_s}, u"1.000+1"_s, 7, u"0"_s, Refused},
    // The collection tabs, whose edits are not sent.
    {"CollectionTitle", CollectionDetails, u"title"_s, Text, C,
     TTypingKeys {u"Home Pages"_s, 4, u" Bigg"_s, 1, u"zz"_s}, u"Home Big Pages"_s, 8, QString(),
     Taken},
    {"CollectionDescription", CollectionDetails, u"description"_s, Text, C,
     TTypingKeys {u"<p>Plain abc</p>"_s, 12, u" dd"_s, 1, u"zz"_s}, u"<p>Plain abc d</p>"_s, 14,
     QString(), Taken},
    {"CollectionSortOrder", CollectionDetails, u"sortOrder"_s, List, C, TTypingKeys {u"A"_s},
     u"Alphabetically, in ascending order (A - Z)"_s, -1, QString(), Taken},
    {"CollectionMetaTitle", CollectionMeta, u"seo_title"_s, Text, C,
     TTypingKeys {u"Home Pages"_s, 4, u" Bigg"_s, 1, u"zz"_s}, u"Home Big Pages"_s, 8, QString(),
     Taken},
    {"CollectionMetaDescription", CollectionMeta, u"seo_description"_s, Text, C,
     TTypingKeys {u"Crates for all"_s, 6, u" oakk"_s, 1, u"zz"_s}, u"Crates oak for all"_s, 10,
     QString(), Taken},
    {"CollectionMetaHandle", CollectionMeta, u"handle"_s, Text, C,
     TTypingKeys {u"home-page"_s, 4, u"-bigg"_s, 1, u"zz"_s}, u"home-big-page"_s, 8, QString(),
     Taken},
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Editors, ScreensTypingTest, ::testing::ValuesIn(CTypingCases),
                         [](const ::testing::TestParamInfo<TTypingCase>& AInfo) {
                             return std::string(AInfo.param.Name);
                         });

// A description of several paragraphs, typed key by key with Return between
// them, reaches the store exactly as typed.
TEST_F(ScreensTypingTest, ADescriptionOfSeveralParagraphsReachesTheStoreAsTyped)
{
    Open(TTypingScreen::Products);
    if (HasFatalFailure())
        return;
    auto* memo = qobject_cast<QPlainTextEdit*>(
        TabGrid(u"TFrameProductDetails"_s).GetRow(u"descriptionHtml"_s)->GetInlineEditor());
    ASSERT_NE(memo, nullptr);
    const QStringList paragraphs {
        u"<h2>Our oak crate, \"made by hand\"</h2>"_s,
        u"<p>Gr\u00f6\u00dfe: 40 \u00d7 30 cm; 12,50 EUR &amp; free delivery.</p>"_s,
        QString(),
        u"<p>Stack it, carry it &ndash; or hang it on the wall.</p>"_s,
        u"<ul><li>oak</li><li>linseed oil</li></ul>"_s,
    };
    memo->setFocus(Qt::MouseFocusReason);
    Key(Qt::Key_A, Qt::ControlModifier);
    for (qsizetype n = 0; n < paragraphs.size(); ++n) {
        if (n > 0)
            Key(Qt::Key_Return);
        Keys(paragraphs[n]);
    }
    const QString typed = paragraphs.join(u'\n');
    EXPECT_EQ(memo->toPlainText(), typed);
    EXPECT_EQ(memo->textCursor().position(), typed.size());
    EndEdit();

    FCore->ShutDownMutationController();
    const QList<QJsonObject> updates = Requests(u"productUpdate"_s);
    ASSERT_EQ(updates.size(), 1);
    EXPECT_EQ(At(updates.first(), u"input/descriptionHtml"_s).toString(), typed);
    const TestHttpReply read = store().postGraphQL(
        u"{ product(id: \"%1\") { descriptionHtml } }"_s.arg(FakeCatalogue::productId(1001)));
    EXPECT_EQ(read.json()["data"]["product"]["descriptionHtml"].toString(), typed);
}

// 12.50 typed into the price, in the C and in the German locale, reaches the
// store as 12.50.
TEST_F(ScreensTypingTest, APriceTypedInTheCLocaleReachesTheStoreAsTyped)
{
    TypePriceOf12_50();
}

TEST_F(ScreensTypingTest, APriceTypedInTheGermanLocaleReachesTheStoreAsTyped)
{
    const TestGermanLocale german;
    TypePriceOf12_50();
}
