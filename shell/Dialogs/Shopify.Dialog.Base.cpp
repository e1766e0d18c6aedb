/*
 * Builds the shared dialog panel in code: pnlContent has a vertical layout of the caption row, a
 * spacer, lClient taking any extra height, a fixed gap and the footer row. The layout does not set
 * the panel's size. SetContentHeight computes a fixed height from the client height and the fixed
 * parts, and PlaceContent centres the panel in the form. SetCaption hides the caption row and
 * collapses its spacer together, and SetContentHeight reads that visibility, so a caption change
 * should come before the height is set.
 */
#include "Shopify.Dialog.Base.h"

#include "Qz.FMX.Controls.h"
#include "Qz.FMX.Forms.h"
#include "Qz.FMX.Style.Path.h"

#include <QtGui/QFont>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpacerItem>

TAppDialogBase::TAppDialogBase(QWidget* AOwner)
    : TFormOverlay(AOwner)
{
    pnlContent = new TQzStyledControl(this);
    pnlContent->setObjectName(QStringLiteral("pnlContent"));
    auto* layout = new QVBoxLayout(pnlContent);
    layout->setContentsMargins(CContentPadding, CContentPadding, CContentPadding, CContentPadding);
    layout->setSpacing(0);

    lCaption = new QWidget(pnlContent);
    lCaption->setObjectName(QStringLiteral("lCaption"));
    lCaption->setFixedHeight(CCaptionHeight);
    auto* captionLayout = new QHBoxLayout(lCaption);
    captionLayout->setContentsMargins(0, 0, 0, 0);
    captionLayout->setSpacing(0);
    // SetCaption replaces the placeholder text; plain-text format means markup in a caption is
    // shown as written.
    txtCaption = new QLabel(QStringLiteral("Caption"), lCaption);
    txtCaption->setObjectName(QStringLiteral("txtCaption"));
    txtCaption->setTextFormat(Qt::PlainText);
    txtCaption->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    QFont captionFont = txtCaption->font();
    captionFont.setPixelSize(CCaptionFontSize);
    captionFont.setBold(true);
    txtCaption->setFont(captionFont);
    captionLayout->addWidget(txtCaption, 1);
    btnClose = new QPushButton(lCaption);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setFixedSize(CCloseWidth, CCaptionHeight);
    btnClose->setFocusPolicy(Qt::NoFocus);
    btnClose->setToolTip(QStringLiteral("Close"));
    // The cross of the other close buttons, 12 px in the middle.
    TStylePathHelper::HAddPathIcon(btnClose, QStringLiteral("path_close"),
                                   QRect((CCloseWidth - CCloseIconSize) / 2,
                                         (CCaptionHeight - CCloseIconSize) / 2, CCloseIconSize,
                                         CCloseIconSize));
    // FCloseResult is read at click time, so SetCloseResult may be called at any point after
    // construction.
    connect(btnClose, &QPushButton::clicked, this, [this] { SetModalResult(FCloseResult); });
    captionLayout->addWidget(btnClose);
    layout->addWidget(lCaption);
    // Kept as a member so SetCaption can shrink it to zero along with the caption.
    FCaptionGap
        = new QSpacerItem(0, CCaptionMarginBottom, QSizePolicy::Minimum, QSizePolicy::Fixed);
    layout->addSpacerItem(FCaptionGap);

    lClient = new QWidget(pnlContent);
    lClient->setObjectName(QStringLiteral("lClient"));
    // Stretch 1 gives lClient any height left over by the fixed parts.
    layout->addWidget(lClient, 1);
    layout->addSpacing(CClientMarginBottom);

    lFooter = new QWidget(pnlContent);
    lFooter->setObjectName(QStringLiteral("lFooter"));
    lFooter->setFixedHeight(CFooterHeight);
    auto* footerLayout = new QHBoxLayout(lFooter);
    footerLayout->setContentsMargins(0, 0, 0, 0);
    footerLayout->setSpacing(0);
    layout->addWidget(lFooter);

    TFormHelper::HSetDropShadowStyle(pnlContent);
    // Sizes the panel for an empty client with the caption shown, until a dialog gives its own
    // client height.
    SetContentHeight(0);
}

void TAppDialogBase::InitStyleLookups()
{
    TFormOverlay::InitStyleLookups();
    TControlHelper::HSetStyleLookup(pnlContent, QStringLiteral("container.shadow"));
    TControlHelper::HSetStyleLookup(btnClose, QStringLiteral("button.close"));
}

QString TAppDialogBase::Caption() const
{
    return txtCaption->text();
}

void TAppDialogBase::SetCaption(const QString& AValue)
{
    txtCaption->setText(AValue);
    const bool shown = !AValue.isEmpty();
    lCaption->setVisible(shown);
    FCaptionGap->changeSize(0, shown ? CCaptionMarginBottom : 0, QSizePolicy::Minimum,
                            QSizePolicy::Fixed);
    // Invalidated so the layout picks up the spacer's new size.
    pnlContent->layout()->invalidate();
}

void TAppDialogBase::SetContentHeight(int AClientHeight)
{
    // Example with a caption: 100 + 32 + 32 + 48 = 212, plus 32 + 32 for the caption, gives 276
    // high by 500 wide.
    int height = AClientHeight + CClientMarginBottom + CFooterHeight + 2 * CContentPadding;
    // isHidden rather than isVisible, so the answer holds while the dialog is not yet shown.
    if (!lCaption->isHidden())
        height += CCaptionHeight + CCaptionMarginBottom;
    pnlContent->setFixedSize(CContentWidth, height);
    PlaceContent();
}

void TAppDialogBase::PlaceContent()
{
    QRect area(QPoint(), pnlContent->size());
    // Centred in the form's own rect; a panel larger than the form gets a negative top-left.
    area.moveCenter(rect().center());
    pnlContent->move(area.topLeft());
}
