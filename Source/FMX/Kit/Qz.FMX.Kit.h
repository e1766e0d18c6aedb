#pragma once

// Registration of the control kit and the registry of its classes by name.
//
// registerKitClasses() brings the kit's resources into the program (the
// application's style sheet, ":/styles/app.qss") and registers the kit's
// classes that are made by name (TQzStyleBook, TQzStyledControl). The
// composition root calls it once at start-up, before any window exists;
// calling it again changes nothing. Each later kit step registers its classes
// there too. Main thread only.

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <functional>
#include <type_traits>

void registerKitClasses();

class TKitClassRegistry
{
public:
    using TFactory = std::function<QObject*(QObject* AOwner)>;

    TKitClassRegistry() = delete;

    // Registers T under its class name (a later registration of the same name
    // replaces the earlier one). A widget class gets AOwner as parent when
    // it is a widget, a plain object class gets it in any case.
    template <class T> static void Register()
    {
        Register(QString::fromLatin1(T::staticMetaObject.className()), [](QObject* AOwner) {
            if constexpr (std::is_base_of_v<QWidget, T>)
                return static_cast<QObject*>(new T(qobject_cast<QWidget*>(AOwner)));
            else
                return static_cast<QObject*>(new T(AOwner));
        });
    }
    static void Register(const QString& AClassName, TFactory AFactory);

    // Class names compare exactly.
    static bool IsRegistered(const QString& AClassName);
    static QStringList ClassNames();
    // A new object of the class, or null when no class has that name.
    static QObject* Create(const QString& AClassName, QObject* AOwner = nullptr);
};
