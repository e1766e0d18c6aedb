#pragma once

// The style protocol of the control kit: style lookups, parts and style data.
//
// Every kit control derives from TStyledWidget over its Qt widget class (a
// TStyledControl that runs the style protocol in the widget's event()):
//
//     class TQzThing : public TStyledWidget<QWidget>
//     {
//         Q_OBJECT
//         Q_PROPERTY(QString styleLookup READ StyleLookup WRITE SetStyleLookup)
//     public:
//         explicit TQzThing(QWidget* AParent = nullptr)
//             : TStyledWidget(AParent) { }
//         ~TQzThing() override { TComponentHelper::HDestroying(this); }
//     signals:
//         void applyStyleLookup();
//     protected:
//         void DoApplyStyleLookup() override { emit applyStyleLookup(); }
//     };
//
// On a plain QWidget the control paints the sheet's own background and border
// of the control (QStyle::PE_Widget), then its shapes, under its children, as
// TQzStyledControl does; on another Qt class (QComboBox, QTableView, ...) the
// Qt class paints. A control that paints content of its own overrides
// paintEvent and starts with PaintStyleBackground:
//
//         void paintEvent(QPaintEvent*) override
//         {
//             QPainter painter(this);
//             PaintStyleBackground(painter); // under the content
//             ...
//         }
//
// A control that handles more events overrides event() and calls
// TStyledWidget::event first. A widget that cannot take TStyledWidget as its
// first base calls PreStyleEvent and PostStyleEvent around its base class's
// event() itself.
//
// Style lookup. StyleLookup() is the name set, or the default: the class name
// without its leading "T", in lower case, followed by "style"
// ("TQzStyledControl" gives "qzstyledcontrolstyle"); an empty name is the
// default. Sheet rules select a look by it:
//     TQzStyledControl[styleLookup="notification.form"] { ... }
//
// Applying the style (ApplyStyleLookup), at the first polish, when the lookup
// is set, and before the first paint after a style change (a new application
// sheet, a new parent): the parts built for the previous style are released
// (FreeStyle, then
// deleted later); BuildStyle builds the parts of the lookup (by default what
// the builder registered for it in TStyleBuilders makes); the widget and all
// its parts are polished again, so that the sheet sets their look; the style
// data set so far are written into the parts; the state turns Applied;
// ApplyStyle, the control's own step, wires the parts; applyStyleLookup is
// emitted. NeedStyleLookup only marks the style, which is applied before the
// next paint.
//
// Parts. A part is a child widget (at any depth) that the control registered
// with AddStylePart, found by its objectName, ignoring case, with
// FindStyleResource. Text, button and input parts are widgets; rectangles and
// arcs are TStyleShape, painted by their parent (PaintStyleShapes) under its
// content. Parts made while BuildStyle runs are released when the style is
// applied again; parts a control makes in its constructor stay. Plain Qt
// widgets have no parts.
//
// Style data. A key is a part name, ".", and a property path:
// "text.visible", "background.Stroke.Kind", "title.text". The path names a
// property of the part, its segments joined and compared ignoring case
// ("Stroke.Kind" is strokeKind; "Fill.Color" is fill); "visible" shows or
// hides a widget part and a shape. A value set is kept and written into the
// part again whenever the style is applied, also into a part made later;
// reading gives the part's value, or the value kept while there is no part.
//
// Main thread only.

#include <QtCore/QEvent>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtGui/QPainter>
#include <QtWidgets/QWidget>

#include <functional>
#include <type_traits>
#include <utility>

class TStyledControl;

enum class TStyleState
{
    Unapplied,
    Freeing,
    Applying,
    Applied
};

// The part builders of style lookups, keyed by lookup name ignoring case.
// A builder makes the parts of its look as children of the control, each
// registered with AddStylePart; the sheet gives them their look.
class TStyleBuilders
{
public:
    using TBuilder = std::function<void(TStyledControl& AControl)>;

    TStyleBuilders() = delete;

    // Replaces a builder registered under the same name.
    static void Register(const QString& ALookup, TBuilder ABuilder);
    static void Unregister(const QString& ALookup);
    // The builder of ALookup, or an empty function.
    static TBuilder Find(const QString& ALookup);
};

class TStyledControl
{
public:
    explicit TStyledControl(QWidget& AWidget);
    virtual ~TStyledControl();
    Q_DISABLE_COPY_MOVE(TStyledControl)

    // The kit control behind a widget, or null for a plain widget.
    static TStyledControl* Of(QObject* AObject);
    static const TStyledControl* Of(const QObject* AObject);

    QWidget& Widget() const { return FWidget; }

    QString StyleLookup() const;
    // A new name (compared exactly) is applied at once.
    void SetStyleLookup(const QString& AValue);
    virtual QString GetDefaultStyleLookupName() const;

    TStyleState StyleState() const { return FStyleState; }
    bool IsNeedStyleLookup() const { return FNeedStyleLookup; }
    // The style is applied before the next paint.
    void NeedStyleLookup();
    void ApplyStyleLookup();

    void AddStylePart(QWidget* APart);
    // The registered part named AName, ignoring case; null when there is none.
    QWidget* FindStyleResource(const QString& AName) const;
    template <class T> T* FindStyleResource(const QString& AName) const
    {
        return qobject_cast<T*>(FindStyleResource(AName));
    }
    QList<QWidget*> StyleParts() const;

    virtual QVariant GetStyleData(const QString& AKey) const;
    virtual void SetStyleData(const QString& AKey, const QVariant& AValue);

protected:
    // Builds the parts of the current lookup; by default its registered builder.
    virtual void BuildStyle();
    // The control's own step once the parts have their look.
    virtual void ApplyStyle() { }
    // Drops what the control took from the parts before they are released.
    virtual void FreeStyle() { }
    // Emits the control's applyStyleLookup signal.
    virtual void DoApplyStyleLookup() = 0;

    // Called by the control's event() before and after its base class handles
    // the event: a marked style is applied before painting, the first polish
    // and style changes apply the style.
    void PreStyleEvent(QEvent* AEvent);
    void PostStyleEvent(QEvent* AEvent);
    // Paints the control's shapes (its direct TStyleShape children).
    void PaintStyleShapes(QPainter& APainter) const;
    // Paints the sheet's background and border of the control itself
    // (QStyle::PE_Widget), then its shapes: what a control on a plain QWidget
    // shows under its content.
    void PaintStyleBackground(QPainter& APainter) const;

private:
    struct TPart
    {
        QPointer<QWidget> Widget;
        bool Built = false;
    };

    void ReleaseBuiltParts();
    void Repolish();
    void WriteStyleData(const QString& AKey, const QVariant& AValue) const;

    QWidget& FWidget;
    QString FStyleLookup;
    TStyleState FStyleState = TStyleState::Unapplied;
    bool FNeedStyleLookup = false;
    QList<TPart> FParts;
    QHash<QString, QVariant> FStyleData;
};

// A kit control on the Qt widget class QtBase (see the recipe above).
template <class QtBase> class TStyledWidget : public QtBase, public TStyledControl
{
    static_assert(std::is_base_of_v<QWidget, QtBase>);

public:
    // The arguments go to QtBase's constructor.
    template <class... TArgs>
    explicit TStyledWidget(TArgs&&... AArgs)
        : QtBase(std::forward<TArgs>(AArgs)...)
        , TStyledControl(static_cast<QWidget&>(*this))
    {
    }

protected:
    bool event(QEvent* AEvent) override
    {
        if (AEvent->type() == QEvent::DeferredDelete)
            return QtBase::event(AEvent); // deletes this: nothing may follow
        PreStyleEvent(AEvent);
        const bool result = QtBase::event(AEvent);
        PostStyleEvent(AEvent);
        return result;
    }

    void paintEvent([[maybe_unused]] QPaintEvent* AEvent) override
    {
        if constexpr (std::is_same_v<QtBase, QWidget>) {
            QPainter painter(this);
            PaintStyleBackground(painter);
        } else {
            QtBase::paintEvent(AEvent);
        }
    }
};
