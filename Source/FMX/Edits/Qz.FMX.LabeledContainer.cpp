/*
 * Keeps the container's contents margins with their left side at the label column's length and the
 * other sides as set from outside, and sizes and fills the style's label part to match. Every
 * margin change comes back through event as ContentsRectChange into PaddingChanged. UpdatePadding,
 * which puts the column back on the left, is kept out of that echo by FUpdatingPadding.
 */
#include "Qz.FMX.LabeledContainer.h"

#include "Qz.Classes.h"

#include <QtCore/QEvent>
#include <QtCore/QScopedValueRollback>
#include <QtWidgets/QLabel>

#include <cmath>

namespace {

const QString CLabelRect = QStringLiteral("LabelRect");

// Lengths closer than this are the same.
bool SameLength(double A_, double AB)
{
    // The tolerance is relative to the smaller length, and at least 1e-4: 150 and 150.01 differ by
    // 0.01, which is within 1e-4 × 150 = 0.015, so they count as the same.
    return std::abs(A_ - AB) <= 1e-4 * qMax(1.0, qMin(std::abs(A_), std::abs(AB)));
}

QMargins RoundedMargins(const QMarginsF& AMargins)
{
    // Each side is rounded to the nearest whole pixel, so a column of 150.6 leaves a left margin
    // of 151.
    return AMargins.toMargins();
}

} // namespace

// ---------------------------------------------------------------------------
// TCustomLabeledContainer

TCustomLabeledContainer::TCustomLabeledContainer(QWidget* AParent)
    : TStyledWidget(AParent)
{
    resize(sizeHint());
    UpdatePadding();
}

TCustomLabeledContainer::~TCustomLabeledContainer()
{
    TComponentHelper::HDestroying(this);
}

void TCustomLabeledContainer::SetText(const QString& AValue)
{
    FText = AValue;
    UpdateLabelColumnRect();
}

void TCustomLabeledContainer::SetPadding(const QMarginsF& AValue)
{
    setContentsMargins(RoundedMargins(AValue));
}

QString TCustomLabeledContainer::GetDefaultStyleLookupName() const
{
    return QStringLiteral("groupboxstyle");
}

void TCustomLabeledContainer::SetLabelColumnLength(float AValue)
{
    if (SameLength(AValue, FLabelColumnLength))
        return;
    FLabelColumnLength = AValue;
    UpdatePadding();
    UpdateLabelColumnRect();
}

void TCustomLabeledContainer::UpdatePadding()
{
    // Set for this scope, so the ContentsRectChange that setContentsMargins raises is not taken as
    // padding set from outside.
    const QScopedValueRollback updating(FUpdatingPadding, true);
    QMarginsF padding = FSavedPadding;
    padding.setLeft(FLabelColumnLength);
    setContentsMargins(RoundedMargins(padding));
}

void TCustomLabeledContainer::PaddingChanged()
{
    if (FUpdatingPadding)
        return;
    const QMarginsF padding(contentsMargins());
    FSavedPadding.setTop(padding.top());
    FSavedPadding.setRight(padding.right());
    FSavedPadding.setBottom(padding.bottom());
    // For example, padding (10, 5, 10, 5) set with a column of 150 keeps 5, 10 and 5, then lays
    // the left side back to 150.
    if (!SameLength(padding.left(), FLabelColumnLength)) {
        FSavedPadding.setLeft(padding.left());
        UpdatePadding();
    }
}

void TCustomLabeledContainer::UpdateLabelColumnRect()
{
    // There is no part before ApplyStyle, after FreeStyle, or once the part is destroyed, since
    // the QPointer then reads null.
    if (!FLabelColumnRect)
        return;
    FLabelColumnRect->setGeometry(0, 0, qRound(FLabelColumnLength), height());
    if (auto* label = qobject_cast<QLabel*>(FLabelColumnRect.data()))
        label->setText(FText);
}

bool TCustomLabeledContainer::event(QEvent* AEvent)
{
    const bool result = TStyledWidget::event(AEvent);
    if (AEvent->type() == QEvent::ContentsRectChange)
        PaddingChanged();
    return result;
}

void TCustomLabeledContainer::resizeEvent(QResizeEvent* AEvent)
{
    QWidget::resizeEvent(AEvent);
    UpdateLabelColumnRect();
}

void TCustomLabeledContainer::BuildStyle()
{
    TStyledControl::BuildStyle();
    // A style that brings its own LabelRect keeps it; only otherwise is a wrapping label added.
    if (FindStyleResource(CLabelRect))
        return;
    auto* label = new QLabel(this);
    label->setObjectName(CLabelRect);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setWordWrap(true);
    label->show();
    AddStylePart(label);
}

void TCustomLabeledContainer::ApplyStyle()
{
    FLabelColumnRect = FindStyleResource(CLabelRect);
    UpdateLabelColumnRect();
}

void TCustomLabeledContainer::FreeStyle()
{
    FLabelColumnRect = nullptr;
}

// ---------------------------------------------------------------------------
// TLabeledContainer

TLabeledContainer::TLabeledContainer(QWidget* AParent)
    : TCustomLabeledContainer(AParent)
{
}
