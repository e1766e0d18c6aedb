#include "Frame.Inventory.AdjustQuantity.h"

#include "Qz.FMX.ComboBox.h"
#include "Qz.FMX.Controls.h"

#include <QtCore/QLocale>
#include <QtCore/QSignalBlocker>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// The text as a number in ALocale's format; false when it is none.
bool ReadNumber(const QLocale& ALocale, const QString& AText, double& AValue)
{
    bool ok = false;
    AValue = ALocale.toDouble(AText.trimmed(), &ok);
    return ok && std::isfinite(AValue);
}

struct TReason
{
    const char* Text;
    const char16_t* Value;
};

constexpr TReason CReasons[] = {
    {QT_TRANSLATE_NOOP("TFrameInventoryAdjustQuantity", "Correction (default)"), u"correction"},
    {QT_TRANSLATE_NOOP("TFrameInventoryAdjustQuantity", "Count"), u"cycle_count_available"},
    {QT_TRANSLATE_NOOP("TFrameInventoryAdjustQuantity", "Received"), u"received"},
    {QT_TRANSLATE_NOOP("TFrameInventoryAdjustQuantity", "Return restock"), u"restock"},
    {QT_TRANSLATE_NOOP("TFrameInventoryAdjustQuantity", "Damaged"), u"damaged"},
    {QT_TRANSLATE_NOOP("TFrameInventoryAdjustQuantity", "Theft or loss"), u"shrinkage"},
    {QT_TRANSLATE_NOOP("TFrameInventoryAdjustQuantity", "Promotion or donation"), u"promotion"},
};

} // namespace

// ---------------------------------------------------------------------------
// TNumberBoxModelFix

TNumberBoxModelFix::TNumberBoxModelFix(QWidget* AParent)
    : TQzNumberBox(AParent)
{
    setRange(std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
    setDecimals(0);
    SetUseMouseWheel(false);
    // The value is the rounded number from the first keystroke on; once the
    // edit ends, the text says so too.
    connect(this, &QAbstractSpinBox::editingFinished, this, &TNumberBoxModelFix::Settle);
    connect(lineEdit(), &QLineEdit::textEdited, this,
            [this](const QString& AText) { FTyped = AText; });
}

void TNumberBoxModelFix::Settle()
{
    setValue(value());
}

void TNumberBoxModelFix::ShowValue(double AValue)
{
    FTyped.reset();
    setValue(AValue);
}

bool TNumberBoxModelFix::TakeRewritten()
{
    const bool rewritten = FTyped && *FTyped != text();
    FTyped.reset();
    return rewritten;
}

double TNumberBoxModelFix::valueFromText(const QString& AText) const
{
    double number = 0;
    return ReadNumber(locale(), AText, number) ? std::round(number) : 0;
}

QValidator::State TNumberBoxModelFix::validate(QString& AText, int& /*APos*/) const
{
    const QString text = AText.trimmed();
    const QLocale userLocale = locale();
    // A sign, or a number ending in its decimal point, is a number being typed.
    if (text.isEmpty() || text == userLocale.negativeSign() || text == userLocale.positiveSign())
        return QValidator::Intermediate;
    double number = 0;
    if (!ReadNumber(userLocale, text, number)) {
        const QString point = userLocale.decimalPoint();
        return text.endsWith(point) && ReadNumber(userLocale, text.chopped(point.size()), number)
            ? QValidator::Intermediate
            : QValidator::Invalid;
    }
    const double rounded = std::round(number);
    return rounded < minimum() || rounded > maximum() ? QValidator::Invalid
                                                      : QValidator::Acceptable;
}

void TNumberBoxModelFix::fixup(QString& AText) const
{
    AText = textFromValue(value());
}

// ---------------------------------------------------------------------------
// TFrameInventoryAdjustQuantity

TFrameInventoryAdjustQuantity::TFrameInventoryAdjustQuantity(QWidget* AOwner)
    : TFrameBase(AOwner)
{
    resize(CSize);
    auto* clientLayout = qobject_cast<QVBoxLayout*>(lClient->layout());

    NumberBoxAdjQty = new TNumberBoxModelFix(lClient);
    NumberBoxAdjQty->setObjectName(u"NumberBoxAdjQty"_s);
    Layout1 = AddRow(u"Layout1"_s, tr("Adjust by"), NumberBoxAdjQty);

    NumberBoxNewQty = new TNumberBoxModelFix(lClient);
    NumberBoxNewQty->setObjectName(u"NumberBoxNewQty"_s);
    clientLayout->addSpacing(CRowGap);
    Layout2 = AddRow(u"Layout2"_s, tr("New"), NumberBoxNewQty);

    cbReason = new TQzComboBox(lClient);
    cbReason->setObjectName(u"cbReason"_s);
    for (const TReason& reason : CReasons)
        cbReason->addItem(tr(reason.Text), QString::fromUtf16(reason.Value));
    cbReason->setCurrentIndex(0);
    Layout3 = AddRow(u"Layout3"_s, tr("Reason"), cbReason);
    Layout3->hide();

    clientLayout->addStretch();
    clientLayout->addWidget(TFrameInventoryPopup::CreateFooter(lClient, btnOk, btnCancel));

    connect(NumberBoxAdjQty, &QDoubleSpinBox::valueChanged, this,
            &TFrameInventoryAdjustQuantity::NumberBoxAdjQtyChange);
    connect(NumberBoxNewQty, &QDoubleSpinBox::valueChanged, this,
            &TFrameInventoryAdjustQuantity::NumberBoxNewQtyChange);
}

QWidget* TFrameInventoryAdjustQuantity::AddRow(const QString& AName, const QString& ACaption,
                                               QWidget* AControl)
{
    auto* row = new QWidget(lClient);
    row->setObjectName(AName);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* caption = new QLabel(ACaption, row);
    caption->setObjectName(AName + u"Caption"_s);
    layout->addWidget(caption, 1);
    AControl->setParent(row);
    AControl->setFixedSize(CNumberBoxSize);
    layout->addWidget(AControl);
    lClient->layout()->addWidget(row);
    return row;
}

void TFrameInventoryAdjustQuantity::InitStyleLookups()
{
    TFrameBase::InitStyleLookups();
    TControlHelper::HSetStyleLookup(btnOk, u"button.green"_s);
}

void TFrameInventoryAdjustQuantity::Init(double AValue)
{
    FOldValue = AValue;
    NumberBoxNewQty->ShowValue(AValue);
}

void TFrameInventoryAdjustQuantity::ResetAdjustBy()
{
    NumberBoxAdjQty->ShowValue(0);
    NumberBoxAdjQty->setFocus(Qt::PopupFocusReason);
    NumberBoxAdjQty->selectAll();
}

bool TFrameInventoryAdjustQuantity::ShowsWhatApplies()
{
    bool shown = true;
    for (TNumberBoxModelFix* box : {NumberBoxAdjQty, NumberBoxNewQty}) {
        box->Settle();
        shown = !box->TakeRewritten() && shown;
    }
    return shown;
}

void TFrameInventoryAdjustQuantity::NumberBoxAdjQtyChange()
{
    const QSignalBlocker blocker(NumberBoxNewQty);
    NumberBoxNewQty->ShowValue(FOldValue + NumberBoxAdjQty->value());
}

void TFrameInventoryAdjustQuantity::NumberBoxNewQtyChange()
{
    const QSignalBlocker blocker(NumberBoxAdjQty);
    NumberBoxAdjQty->ShowValue(NumberBoxNewQty->value() - FOldValue);
}

// ---------------------------------------------------------------------------
// TFrameInventoryAdjustQuantityPopup

TFrameInventoryAdjustQuantityPopup::TFrameInventoryAdjustQuantityPopup(QWidget* AParent)
    : TFrameInventoryPopup(CSize, AParent)
{
    setObjectName(u"FAdjustQty"_s);
    auto* frame = TViewFactory::Create<TFrameInventoryAdjustQuantity>(this);
    SetFrame(frame);
    frame->Show();
}

TFrameInventoryAdjustQuantity* TFrameInventoryAdjustQuantityPopup::Frame() const
{
    return static_cast<TFrameInventoryAdjustQuantity*>(TFrameInventoryPopup::Frame());
}

bool TFrameInventoryAdjustQuantityPopup::CanApply()
{
    return Frame()->ShowsWhatApplies();
}

void TFrameInventoryAdjustQuantityPopup::showEvent(QShowEvent* AEvent)
{
    TFrameInventoryPopup::showEvent(AEvent);
    Frame()->ResetAdjustBy();
}
