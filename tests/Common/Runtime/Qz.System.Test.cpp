/*
 * Checks the runtime's exception, class-name, assertion and interface-identity helpers. Each test
 * raises or queries one helper and compares the text it reports, so a change in naming or
 * formatting shows up here first. ISample is a local interface with a fixed IID, used to check
 * both the printed GUID and the interface name.
 */
#include "Qz.System.h"

#include <gtest/gtest.h>

namespace {

class ISample : public virtual IInterface
{
    QZ_INTERFACE(ISample, "{6f1d2c3a-0b4e-4a7f-9d51-0c2b8e7f1a11}")
};

} // namespace

TEST(SystemTest, ExceptionReportsItsMostDerivedClassName)
{
    try {
        // Thrown as the concrete type and caught through the base, so the test proves that
        // ClassName reports the dynamic type.
        throw EConvertError(QStringLiteral("'x' is not a valid integer value"));
    } catch (const Exception& e) {
        EXPECT_EQ(e.ClassName(), QStringLiteral("EConvertError"));
        EXPECT_EQ(e.Message(), QStringLiteral("'x' is not a valid integer value"));
        EXPECT_STREQ(e.what(), "'x' is not a valid integer value");
    }
}

TEST(SystemTest, ClassNamesComeWithoutNamespaces)
{
    EXPECT_EQ(QzClassName(typeid(ISample)), QStringLiteral("ISample"));
    // Only the outer namespace is removed; template arguments keep theirs, as the expected
    // std::allocator shows.
    EXPECT_EQ(QzClassName(typeid(std::vector<int>)),
              QStringLiteral("vector<int, std::allocator<int> >"));
}

TEST(SystemTest, AssertionRaisesInEveryBuild)
{
    // The test name says the assertion raises in every build, so this check must not depend on
    // debug-only code.
    EXPECT_THROW(QzAssert(false), EAssertionFailed);
    EXPECT_NO_THROW(QzAssert(true));
    try {
        QzAssert(false);
    } catch (const EAssertionFailed& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Assertion failure"));
    }
}

TEST(SystemTest, InterfaceIdentityPrintsInBracesUpperCase)
{
    // The IID was declared in lower case; printing must turn it to upper case and keep the braces.
    EXPECT_EQ(GUIDToString(ISample::IID()),
              QStringLiteral("{6F1D2C3A-0B4E-4A7F-9D51-0C2B8E7F1A11}"));
    EXPECT_EQ(ISample::InterfaceName(), QStringLiteral("ISample"));
}
