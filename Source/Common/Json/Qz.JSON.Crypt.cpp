/*
 * Enciphers and deciphers JSON text fields through the interceptor's cryptor. The cryptor is
 * fetched anew on each call, and a missing one raises EArgumentNilException naming the
 * interceptor's class.
 */
#include "Qz.JSON.Crypt.h"

namespace {

std::shared_ptr<ICryptor> RequireCryptor(const JSONCryptFieldInterceptor& AInterceptor)
{
    std::shared_ptr<ICryptor> cryptor = AInterceptor.GetCryptor();
    // A null cryptor stops the conversion; the text is never passed through unchanged.
    if (!cryptor)
        throw EArgumentNilException(
            QStringLiteral("%1 has no cryptor").arg(QzClassName(AInterceptor)));
    return cryptor;
}

} // namespace

QString JSONCryptFieldInterceptor::StringConverter(const QString& AValue) const
{
    return RequireCryptor(*this)->EncryptString(AValue);
}

QString JSONCryptFieldInterceptor::StringReverter(const QString& AValue) const
{
    return RequireCryptor(*this)->DecryptString(AValue);
}
