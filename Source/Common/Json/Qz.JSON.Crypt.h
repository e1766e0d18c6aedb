#pragma once

// Text fields that JSON carries enciphered: written through the cryptor's
// EncryptString, read back through its DecryptString. The settings file keeps
// the stores' API keys and access tokens this way.
//
//     QZ_FIELD(FApiPass, JSONCryptAttribute<JSONCryptFieldInterceptorShopify>())

#include "Qz.Rest.JSON.h"
#include "Qz.SysUtils.Interfaces.h"

#include <memory>

class JSONCryptFieldInterceptor : public TJSONInterceptor
{
public:
    // Field to JSON: the enciphered text.
    QString StringConverter(const QString& AValue) const override;
    // JSON to field: the deciphered text.
    QString StringReverter(const QString& AValue) const override;

    // The cryptor to use; asked anew for every field written or read.
    virtual std::shared_ptr<ICryptor> GetCryptor() const = 0;
};

// Marks a text field as enciphered with the cryptor of TInterceptor.
template <typename TInterceptor> JsonInterceptor JSONCryptAttribute()
{
    static_assert(std::is_base_of_v<JSONCryptFieldInterceptor, TInterceptor>);
    return JsonInterceptor(std::make_shared<const TInterceptor>());
}
