#pragma once

// The one factory of frames, views, screens and forms, and the registry of
// the classes that are made by name.
//
// Frames and forms run virtual hooks while they are set up (InitStyleLookups,
// InitControls, ...), which C++ does not dispatch from a constructor. So they
// are made in two steps, and only here:
//
//     auto* bar = TViewFactory::Create<TFramePagination>(this);
//     QWidget* screen = TViewFactory::Create(u"TFrameProducts"_s, client);
//
// Create writes "\"<Class>\" Create", constructs the object with its owner
// (its Qt parent, which owns it; without one the caller owns it), writes
// "\"<Class>\" Create complete", then runs the object's AfterConstruction()
// between "\"<Class>\" AfterConstruction" and "... AfterConstruction
// complete", at the information level, always under the most-derived class
// name. A class made here declares Q_OBJECT (its meta object names it in the
// log and the registry), has a constructor taking the owner (QWidget*) and a
// public AfterConstruction() that calls the inherited one first. An exception
// of the constructor or of AfterConstruction reaches the caller, and the half
// made object is freed.
//
// The registry holds, per class name, the class's meta object and its
// creator. registerShellClasses() and registerStoreScreens() fill it at
// start-up; a later registration of a name replaces the earlier one. A class
// reference (TViewClassOf<TBase>) is a registered class known to descend from
// TBase, such as TFrameViewClass.
//
// Main thread only.

#include <QtCore/QMetaObject>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <concepts>
#include <memory>

class TViewClass;

class TViewFactory
{
public:
    TViewFactory() = delete;

    // A new T owned by AOwner, both construction steps run and logged.
    template <class T> static T* Create(QWidget* AOwner = nullptr)
    {
        static_assert(QtPrivate::HasQ_OBJECT_Macro<T>::Value,
                      "a class made by the factory declares Q_OBJECT, so that it is logged "
                      "and registered under its own name");
        const QString className = QString::fromLatin1(T::staticMetaObject.className());
        LogStep(className, QStringLiteral("Create"));
        std::unique_ptr<T> object(new T(AOwner));
        LogStep(className, QStringLiteral("Create complete"));
        LogStep(className, QStringLiteral("AfterConstruction"));
        object->AfterConstruction();
        LogStep(className, QStringLiteral("AfterConstruction complete"));
        return object.release();
    }

    // A new object of the class registered under AClassName, made as
    // Create<T> makes it; null when no class has that name.
    static QWidget* Create(const QString& AClassName, QWidget* AOwner = nullptr);

    // Registers T under its class name.
    template <class T> static void Register();
    static void Register(const TViewClass& AClass);
    // The class registered under AClassName (exact name); empty when none is.
    static TViewClass FindClass(const QString& AClassName);

    // One line of the frame protocol: "\"<AClassName>\" <AStep>", at the
    // information level.
    static void LogStep(const QString& AClassName, const QString& AStep);
};

// A class as the registry holds it: its meta object and its creator. An empty
// class makes nothing.
class TViewClass
{
public:
    using TCreator = QWidget* (*)(QWidget* AOwner);

    TViewClass() = default;

    template <class T> static TViewClass Of()
    {
        return TViewClass(T::staticMetaObject, [](QWidget* AOwner) -> QWidget* {
            return TViewFactory::Create<T>(AOwner);
        });
    }

    bool IsEmpty() const { return FMetaObject == nullptr; }
    // Null for an empty class.
    const QMetaObject* MetaObject() const { return FMetaObject; }
    // Empty for an empty class.
    QString ClassName() const;
    // The class is ABase or descends from it.
    bool InheritsFrom(const QMetaObject& ABase) const;
    // A new object through the factory; null for an empty class.
    QWidget* Create(QWidget* AOwner = nullptr) const;

    friend bool operator==(const TViewClass& ALeft, const TViewClass& ARight)
    {
        return ALeft.FMetaObject == ARight.FMetaObject;
    }

private:
    TViewClass(const QMetaObject& AMetaObject, TCreator ACreator);

    const QMetaObject* FMetaObject = nullptr;
    TCreator FCreator = nullptr;
};

// A reference to a class that descends from TBase (a QWidget class with
// Q_OBJECT); empty, or a class of that family.
template <class TBase> class TViewClassOf
{
public:
    TViewClassOf() = default;

    template <std::derived_from<TBase> T> static TViewClassOf Of()
    {
        return TViewClassOf(TViewClass::Of<T>());
    }
    // AClass when it descends from TBase, else empty.
    static TViewClassOf From(const TViewClass& AClass)
    {
        return AClass.InheritsFrom(TBase::staticMetaObject) ? TViewClassOf(AClass) : TViewClassOf();
    }

    bool IsEmpty() const { return FClass.IsEmpty(); }
    QString ClassName() const { return FClass.ClassName(); }
    const TViewClass& Class() const { return FClass; }
    // A new object through the factory; null for an empty reference.
    TBase* Create(QWidget* AOwner = nullptr) const
    {
        return static_cast<TBase*>(FClass.Create(AOwner));
    }

    friend bool operator==(const TViewClassOf&, const TViewClassOf&) = default;

private:
    explicit TViewClassOf(TViewClass AClass)
        : FClass(std::move(AClass))
    {
    }

    TViewClass FClass;
};

template <class T> void TViewFactory::Register()
{
    Register(TViewClass::Of<T>());
}
