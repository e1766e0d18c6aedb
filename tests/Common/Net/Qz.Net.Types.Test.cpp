#include "Qz.Net.Types.h"

#include <QtCore/QSysInfo>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

TEST(NetTypesTest, StatusCodes)
{
    struct Case
    {
        qint32 code;
        bool successful;
    };
    const Case cases[] = {{0, false},  {199, false}, {200, true},  {201, true},
                          {204, true}, {299, true},  {300, false}, {401, false}};
    for (const Case& c : cases) {
        const THTTPStatusCode status = c.code;
        EXPECT_EQ(status.IsSuccessful(), c.successful) << c.code;
        EXPECT_EQ(status.Is2xx(), c.successful) << c.code;
        EXPECT_EQ(status.IsEmpty(), c.code == 0) << c.code;
    }
    EXPECT_TRUE(THTTPStatusCode().IsEmpty());
}

TEST(NetTypesTest, UserAgentPieces)
{
    EXPECT_EQ(TUserAgentHelper::Build(QStringLiteral("macOS"), QVersionNumber(12, 4, 0)),
              QStringLiteral("Mozilla/5.0 (Macintosh; Intel macOS 12_4_0)  AppleWebKit/537.36 "
                             "(KHTML, like Gecko) Chrome/98.0.4758.102 Safari/537.36"));
    EXPECT_THAT(TUserAgentHelper::Build(QStringLiteral("Linux"), QVersionNumber(6)).toStdString(),
                testing::HasSubstr("Intel Linux 6_0_0)  AppleWebKit"));
}

TEST(NetTypesTest, DefaultUserAgentNamesTheRunningSystem)
{
    const QString agent = TUserAgentHelper::Default();
    const QVersionNumber version = QVersionNumber::fromString(QSysInfo::kernelVersion());
    EXPECT_THAT(agent.toStdString(),
                testing::HasSubstr(QStringLiteral(" %1_%2_%3)  AppleWebKit")
                                       .arg(version.majorVersion())
                                       .arg(version.minorVersion())
                                       .arg(version.microVersion())
                                       .toStdString()));
    EXPECT_TRUE(agent.startsWith(u"Mozilla/5.0 (Macintosh; Intel "));
}
