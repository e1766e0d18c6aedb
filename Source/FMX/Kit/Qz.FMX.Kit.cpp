/*
 * Registers the control kit at start-up and keeps a registry of object factories by class name.
 * registerKitClasses brings in the kit's resource, registers the kit classes through
 * TKitClassRegistry::Register<T> and installs the screen and font services. It also registers the
 * styles of notifications, grid columns and token edits. Create later makes an object of a
 * registered class from its name.
 */
#include "Qz.FMX.Kit.h"

#include "Qz.FMX.CheckBox.h"
#include "Qz.FMX.ComboBox.h"
#include "Qz.FMX.Controls.h"
#include "Qz.FMX.Edit.Autocomplete.h"
#include "Qz.FMX.Edit.h"
#include "Qz.FMX.Form.Notification.h"
#include "Qz.FMX.Forms.h"
#include "Qz.FMX.Graphics.h"
#include "Qz.FMX.Grid.Columns.h"
#include "Qz.FMX.Grid.Style.h"
#include "Qz.FMX.LabeledContainer.h"
#include "Qz.FMX.NumberBox.h"
#include "Qz.FMX.StyleBook.h"
#include "Qz.FMX.TokenEdit.h"
#include "Qz.FMX.VerticalGrid.h"

#include <QtCore/QHash>

#include <algorithm>

namespace {

QHash<QString, TKitClassRegistry::TFactory>& Factories()
{
    // A function-local static is built on first use, so a registration made from any static
    // initialiser still finds it ready.
    static QHash<QString, TKitClassRegistry::TFactory> factories;
    return factories;
}

} // namespace

void registerKitClasses()
{
    // Declares the resource's initialiser, so called in the global namespace.
    Q_INIT_RESOURCE(QzFMX);
    TKitClassRegistry::Register<TQzStyleBook>();
    TKitClassRegistry::Register<TQzStyledControl>();
    TQzScreenService::Register();
    TFontService::Install();
    TFormNotification::RegisterStyles();
    TKitClassRegistry::Register<TStyledGrid>();
    // These are the names a column's ColumnStyle selects its delegate by.
    TGridColumnStyles::Register<TStringColumn>(QStringLiteral("StringColumn"));
    TGridColumnStyles::Register<TCheckColumn>(QStringLiteral("CheckColumn"));
    TKitClassRegistry::Register<TQzStyledComboEdit>();
    TKitClassRegistry::Register<TStyledAutocompleteEdit>();
    TKitClassRegistry::Register<TQzNumberBox>();
    TKitClassRegistry::Register<TCustomLabeledContainer>();
    TKitClassRegistry::Register<TLabeledContainer>();
    TKitClassRegistry::Register<TQzEdit>();
    TKitClassRegistry::Register<TQzMemo>();
    TKitClassRegistry::Register<TQzCheckBox>();
    TKitClassRegistry::Register<TQzKeyVerticalGrid>();
    TKitClassRegistry::Register<TQzVerticalGridRow>();
    TKitClassRegistry::Register<TCustomVerticalGrid>();
    TKitClassRegistry::Register<TQzVerticalGrid>();
    TKitClassRegistry::Register<TCustomKeyVerticalGrid>();
    TKitClassRegistry::Register<TVerticalGridSelection>();
    TCustomTokenEdit::RegisterStyles();
    TKitClassRegistry::Register<TCustomTokenEdit>();
    TKitClassRegistry::Register<TTokenEdit>();
    TKitClassRegistry::Register<TTokenEditItem>();
}

void TKitClassRegistry::Register(const QString& AClassName, TFactory AFactory)
{
    // insert replaces an existing entry, so the last registration of a name wins; running
    // registerKitClasses again just re-registers the same factories.
    Factories().insert(AClassName, std::move(AFactory));
}

bool TKitClassRegistry::IsRegistered(const QString& AClassName)
{
    return Factories().contains(AClassName);
}

QStringList TKitClassRegistry::ClassNames()
{
    QStringList names = Factories().keys();
    // Sorted, since a QHash gives its keys in no defined order.
    std::sort(names.begin(), names.end());
    return names;
}

QObject* TKitClassRegistry::Create(const QString& AClassName, QObject* AOwner)
{
    const auto factory = Factories().constFind(AClassName);
    // An unknown name gives null without calling any factory; the factory decides how AOwner
    // becomes the parent.
    return factory == Factories().cend() ? nullptr : (*factory)(AOwner);
}
