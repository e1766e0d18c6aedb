/*
 * Keeps the class registry as a function-local static hash from class name to TViewClass, built on
 * first use, so registrations at start-up do not depend on the order of static initialisation.
 * Creation by name looks up the class and calls its stored creator, which runs the templated
 * two-step Create. LogStep formats every protocol line.
 */
#include "Frame.Factory.h"

#include "Qz.Logs.h"

#include <QtCore/QHash>

namespace {

QHash<QString, TViewClass>& Registry()
{
    static QHash<QString, TViewClass> registry;
    return registry;
}

} // namespace

// --- TViewFactory ---------------------------------------------------------------

QWidget* TViewFactory::Create(const QString& AClassName, QWidget* AOwner)
{
    return FindClass(AClassName).Create(AOwner);
}

void TViewFactory::Register(const TViewClass& AClass)
{
    // An empty class is ignored, and insert replaces any entry with the same name.
    if (!AClass.IsEmpty())
        Registry().insert(AClass.ClassName(), AClass);
}

TViewClass TViewFactory::FindClass(const QString& AClassName)
{
    // value gives an empty TViewClass for an unknown name, and that class's Create then gives
    // null.
    return Registry().value(AClassName);
}

void TViewFactory::LogStep(const QString& AClassName, const QString& AStep)
{
    Log::i(QStringLiteral("\"%1\" %2").arg(AClassName, AStep));
}

// --- TViewClass -----------------------------------------------------------------

TViewClass::TViewClass(const QMetaObject& AMetaObject, TCreator ACreator)
    : FMetaObject(&AMetaObject)
    , FCreator(ACreator)
{
}

QString TViewClass::ClassName() const
{
    return FMetaObject ? QString::fromLatin1(FMetaObject->className()) : QString();
}

bool TViewClass::InheritsFrom(const QMetaObject& ABase) const
{
    return FMetaObject && FMetaObject->inherits(&ABase);
}

QWidget* TViewClass::Create(QWidget* AOwner) const
{
    return FCreator ? FCreator(AOwner) : nullptr;
}
