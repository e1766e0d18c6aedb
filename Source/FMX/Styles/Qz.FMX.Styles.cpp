/*
 * Implements the style protocol: a process-wide table of part builders keyed by lower-cased lookup
 * name, and TStyledControl, which keeps the parts it registered and the style data set on it.
 * ApplyStyleLookup drives each cycle: FreeStyle, release of the built parts, BuildStyle through
 * the builder table, repolishing of the widget and its parts, rewriting the kept style data, then
 * ApplyStyle and DoApplyStyleLookup. The state field blocks reentry while freeing or applying. A
 * style-data key is split into a part name, matched against objectName, and a property path,
 * matched against Qt meta-properties, both ignoring case. Events reach the protocol through
 * PreStyleEvent and PostStyleEvent.
 */
#include "Qz.FMX.Styles.h"

#include "Qz.FMX.Style.Shapes.h"

#include <QtCore/QEvent>
#include <QtCore/QMetaProperty>
#include <QtCore/QScopeGuard>
#include <QtGui/QPainter>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOption>

namespace {

QHash<QString, TStyleBuilders::TBuilder>& Builders()
{
    // A function-local static is built on first use, so a builder can register from another
    // translation unit's static initialisation without depending on the order statics are built
    // in.
    static QHash<QString, TStyleBuilders::TBuilder> builders;
    return builders;
}

// Polishes a widget again, so that the sheet's rules are matched anew.
void PolishAgain(QWidget& AWidget)
{
    // Unpolish and polish make the sheet match the widget anew; a widget not polished yet only
    // needs its first polish.
    if (AWidget.testAttribute(Qt::WA_WState_Polished)) {
        AWidget.style()->unpolish(&AWidget);
        AWidget.style()->polish(&AWidget);
    } else {
        AWidget.ensurePolished();
    }
    AWidget.update();
}

bool IsVisiblePath(const QString& APath)
{
    // "visible" is handled apart from meta-properties, so that it works both for shapes, through
    // their own shown flag, and for plain widgets.
    return APath.compare(u"visible", Qt::CaseInsensitive) == 0;
}

// The property a style-data path names on a part: the segments joined,
// compared ignoring case; a trailing "Color" may be left out ("Fill.Color"
// is fill).
QMetaProperty FindPartProperty(const QObject& APart, const QString& APath)
{
    const QMetaObject* meta = APart.metaObject();
    QString name = APath;
    // "Fill.Color" becomes "FillColor"; when no property has that name, the second attempt drops
    // the trailing "color" and tries "Fill".
    name.remove(u'.');
    for (int attempt = 0; attempt < 2; ++attempt) {
        for (int i = 0; i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            if (name.compare(QLatin1StringView(property.name()), Qt::CaseInsensitive) == 0)
                return property;
        }
        // There are at most two attempts, and a name not ending in "color" gets only one.
        if (!name.endsWith(u"color", Qt::CaseInsensitive))
            break;
        // Removes the five letters of "color".
        name.chop(5);
    }
    // An invalid property: ReadPart then gives an empty QVariant and WritePart writes nothing.
    return {};
}

QVariant ReadPart(const QWidget& APart, const QString& APath)
{
    if (IsVisiblePath(APath)) {
        if (const auto* shape = qobject_cast<const TStyleShape*>(&APart))
            return shape->Shown();
        // isHidden ignores ancestors, so the answer does not depend on whether the control itself
        // is on screen.
        return !APart.isHidden();
    }
    const QMetaProperty property = FindPartProperty(APart, APath);
    return property.isValid() ? property.read(&APart) : QVariant();
}

void WritePart(QWidget& APart, const QString& APath, const QVariant& AValue)
{
    if (IsVisiblePath(APath)) {
        if (auto* shape = qobject_cast<TStyleShape*>(&APart))
            shape->SetShown(AValue.toBool());
        else
            APart.setVisible(AValue.toBool());
        return;
    }
    const QMetaProperty property = FindPartProperty(APart, APath);
    // isWritable is false for an invalid property, so an unknown path writes nothing.
    if (property.isWritable())
        property.write(&APart, AValue);
}

} // namespace

// --- TStyleBuilders ------------------------------------------------------------

void TStyleBuilders::Register(const QString& ALookup, TBuilder ABuilder)
{
    // Keys are lower-cased both here and in Find, which is how lookup names match ignoring case.
    Builders().insert(ALookup.toLower(), std::move(ABuilder));
}

void TStyleBuilders::Unregister(const QString& ALookup)
{
    Builders().remove(ALookup.toLower());
}

TStyleBuilders::TBuilder TStyleBuilders::Find(const QString& ALookup)
{
    // value() gives an empty std::function when nothing is registered; BuildStyle tests it before
    // calling.
    return Builders().value(ALookup.toLower());
}

// --- TStyledControl ------------------------------------------------------------

TStyledControl::TStyledControl(QWidget& AWidget)
    : FWidget(AWidget)
{
}

TStyledControl::~TStyledControl() = default;

TStyledControl* TStyledControl::Of(QObject* AObject)
{
    // Casts sideways from the QObject base of a TStyledWidget to its TStyledControl base; a plain
    // widget or a null pointer gives null.
    return dynamic_cast<TStyledControl*>(AObject);
}

const TStyledControl* TStyledControl::Of(const QObject* AObject)
{
    return dynamic_cast<const TStyledControl*>(AObject);
}

QString TStyledControl::StyleLookup() const
{
    return FStyleLookup.isEmpty() ? GetDefaultStyleLookupName() : FStyleLookup;
}

void TStyledControl::SetStyleLookup(const QString& AValue)
{
    if (FStyleLookup == AValue)
        return;
    FStyleLookup = AValue;
    ApplyStyleLookup();
}

QString TStyledControl::GetDefaultStyleLookupName() const
{
    // metaObject() is the most derived class with Q_OBJECT, so a subclass without that macro gets
    // its base class's name.
    QString name = QString::fromLatin1(FWidget.metaObject()->className());
    if (name.startsWith(u'T'))
        name.remove(0, 1);
    return name.toLower() + QStringLiteral("style");
}

void TStyledControl::NeedStyleLookup()
{
    FNeedStyleLookup = true;
    // The paint this schedules is where PreStyleEvent applies the style, so any number of marks
    // before it lead to a single apply.
    FWidget.update();
}

void TStyledControl::ApplyStyleLookup()
{
    // A polish or style change raised while parts are built or repolished would otherwise start a
    // second apply inside this one.
    if (FStyleState == TStyleState::Applying || FStyleState == TStyleState::Freeing)
        return;
    // A builder or handler that raises leaves the style unapplied, never stuck.
    auto unapplied = qScopeGuard([this] { FStyleState = TStyleState::Unapplied; });
    // Cleared before the work, so a mark set once the state is Applied, during ApplyStyle or the
    // signal, still leads to another apply.
    FNeedStyleLookup = false;

    FStyleState = TStyleState::Freeing;
    FreeStyle();
    // FreeStyle runs while the built parts still exist, so that the control can drop its pointers
    // before they go.
    ReleaseBuiltParts();

    FStyleState = TStyleState::Applying;
    BuildStyle();
    // The kept data are written after the repolish, so a value set in code wins over what
    // polishing set on the same part.
    Repolish();
    for (auto it = FStyleData.cbegin(); it != FStyleData.cend(); ++it)
        WriteStyleData(it.key(), it.value());

    FStyleState = TStyleState::Applied;
    // Dismissed before the control's own step: an exception from ApplyStyle or the signal leaves
    // the state Applied.
    unapplied.dismiss();
    ApplyStyle();
    DoApplyStyleLookup();
}

void TStyledControl::AddStylePart(QWidget* APart)
{
    if (!APart)
        return;
    // A part added twice keeps its first entry and its first Built flag.
    for (const TPart& part : std::as_const(FParts)) {
        if (part.Widget == APart)
            return;
    }
    // Only parts added while the state is Applying count as built and are released on the next
    // apply; parts added in a constructor stay.
    FParts.append({APart, FStyleState == TStyleState::Applying});
}

QWidget* TStyledControl::FindStyleResource(const QString& AName) const
{
    for (const TPart& part : FParts) {
        if (part.Widget && part.Widget->objectName().compare(AName, Qt::CaseInsensitive) == 0)
            return part.Widget;
    }
    return nullptr;
}

QList<QWidget*> TStyledControl::StyleParts() const
{
    QList<QWidget*> parts;
    for (const TPart& part : FParts) {
        if (part.Widget)
            parts.append(part.Widget);
    }
    return parts;
}

QVariant TStyledControl::GetStyleData(const QString& AKey) const
{
    // The longest leading run of segments that names a part is the part, so
    // that part names may hold full stops ("icon.area.visible").
    const QStringList segments = AKey.split(u'.');
    // Starts from the longest prefix and keeps at least one segment for the path:
    // "icon.area.visible" tries part "icon.area" with "visible", then part "icon" with
    // "area.visible". A key without a full stop only reads the kept value.
    for (qsizetype n = segments.size() - 1; n >= 1; --n) {
        if (const QWidget* part = FindStyleResource(segments.first(n).join(u'.')))
            return ReadPart(*part, segments.sliced(n).join(u'.'));
    }
    return FStyleData.value(AKey);
}

void TStyledControl::SetStyleData(const QString& AKey, const QVariant& AValue)
{
    // Kept even when no part matches, so that a part built later gets it at the next apply.
    FStyleData.insert(AKey, AValue);
    WriteStyleData(AKey, AValue);
}

void TStyledControl::WriteStyleData(const QString& AKey, const QVariant& AValue) const
{
    const QStringList segments = AKey.split(u'.');
    for (qsizetype n = segments.size() - 1; n >= 1; --n) {
        if (QWidget* part = FindStyleResource(segments.first(n).join(u'.'))) {
            WritePart(*part, segments.sliced(n).join(u'.'), AValue);
            return;
        }
    }
}

void TStyledControl::BuildStyle()
{
    if (const TStyleBuilders::TBuilder builder = TStyleBuilders::Find(StyleLookup()))
        builder(*this);
}

void TStyledControl::PreStyleEvent(QEvent* AEvent)
{
    // Applied before the base class paints, so that this paint already shows the new parts.
    if (AEvent->type() == QEvent::Paint && FNeedStyleLookup)
        ApplyStyleLookup();
}

void TStyledControl::PostStyleEvent(QEvent* AEvent)
{
    switch (AEvent->type()) {
    case QEvent::Polish:
        ApplyStyleLookup();
        break;
    case QEvent::StyleChange:
        // A new sheet or parent: applied again before the next paint, once,
        // however many style changes arrive meanwhile (a new application
        // sheet reaches a widget once for itself and once for each ancestor).
        // Before the first polish there is nothing to apply again.
        if (FStyleState == TStyleState::Applied)
            NeedStyleLookup();
        break;
    default:
        break;
    }
}

void TStyledControl::PaintStyleShapes(QPainter& APainter) const
{
    TStyleShape::PaintShapes(FWidget, APainter);
}

void TStyledControl::PaintStyleBackground(QPainter& APainter) const
{
    QStyleOption option;
    option.initFrom(&FWidget);
    FWidget.style()->drawPrimitive(QStyle::PE_Widget, &option, &APainter, &FWidget);
    PaintStyleShapes(APainter);
}

void TStyledControl::ReleaseBuiltParts()
{
    // Deleted later: the part may be the sender of the call that restyles
    // its control. Taken off the control now, so that it is neither painted
    // nor found.
    for (qsizetype i = FParts.size() - 1; i >= 0; --i) {
        // A copy, because removeAt would invalidate a reference; walking backwards keeps the
        // indexes still to be visited valid.
        const TPart part = FParts.at(i);
        // The part was deleted elsewhere; its empty entry is dropped.
        if (!part.Widget) {
            FParts.removeAt(i);
        } else if (part.Built) {
            FParts.removeAt(i);
            part.Widget->hide();
            part.Widget->setParent(nullptr);
            part.Widget->deleteLater();
        }
    }
}

void TStyledControl::Repolish()
{
    // On a widget not yet polished this delivers its first Polish, whose ApplyStyleLookup the
    // Applying state turns away.
    FWidget.ensurePolished();
    PolishAgain(FWidget);
    for (QWidget* part : StyleParts()) {
        // A part that is itself a kit control runs a full apply of its own, which repolishes it
        // and its parts.
        if (TStyledControl* styled = Of(part))
            styled->ApplyStyleLookup();
        else
            PolishAgain(*part);
    }
}
