#pragma once

// The proxy variables of the environment, as one test sets them: every one
// that libcurl reads is cleared, then those given are set; the destructor
// puts back what was there before. Made on the test's thread before any
// request of the test starts.

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QtGlobal>

#include <optional>

class TestProxyEnvironment
{
public:
    using Values = QList<QPair<QByteArray, QByteArray>>;

    explicit TestProxyEnvironment(const Values& AValues = {})
    {
        for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY",
                                 "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"}) {
            FSaved.append({name,
                           qEnvironmentVariableIsSet(name)
                               ? std::optional<QByteArray>(qgetenv(name))
                               : std::nullopt});
            qunsetenv(name);
        }
        for (const auto& [name, value] : AValues)
            qputenv(name.constData(), value);
    }
    ~TestProxyEnvironment()
    {
        for (const auto& [name, value] : FSaved) {
            if (value)
                qputenv(name.constData(), *value);
            else
                qunsetenv(name.constData());
        }
    }
    TestProxyEnvironment(const TestProxyEnvironment&) = delete;
    TestProxyEnvironment& operator=(const TestProxyEnvironment&) = delete;

private:
    QList<QPair<QByteArray, std::optional<QByteArray>>> FSaved;
};
