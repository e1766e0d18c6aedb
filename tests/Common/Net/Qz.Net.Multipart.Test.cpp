#include "QtPrinters.h"
#include "Qz.Net.Multipart.h"

#include <gtest/gtest.h>

TEST(MultipartFormDataTest, PartsInTheOrderAddedThenTheClosingBoundary)
{
    TMultipartFormData form("XyZ");
    form.AddField("key", "tmp/1/crate ä.png");
    form.AddField("acl", "");
    form.AddFile("file", "crate ä.png", "image/png", QByteArray("\x89PNG\r\n\x1a\n", 8));

    EXPECT_EQ(form.ContentType(), "multipart/form-data; boundary=XyZ");
    EXPECT_EQ(form.Body(),
              QByteArray("--XyZ\r\n"
                         "Content-Disposition: form-data; name=\"key\"\r\n\r\n"
                         "tmp/1/crate \xC3\xA4.png\r\n"
                         "--XyZ\r\n"
                         "Content-Disposition: form-data; name=\"acl\"\r\n\r\n"
                         "\r\n"
                         "--XyZ\r\n"
                         "Content-Disposition: form-data; name=\"file\"; "
                         "filename=\"crate \xC3\xA4.png\"\r\n"
                         "Content-Type: image/png\r\n\r\n"
                         "\x89PNG\r\n\x1a\n\r\n"
                         "--XyZ--\r\n"));
}

TEST(MultipartFormDataTest, NamesCannotEndTheirHeader)
{
    const QList<QPair<QString, QByteArray>> cases {
        {"a\"b", "\"a%22b\""},
        {"line\r\nX-Injected: 1", "\"line%0D%0AX-Injected: 1\""},
        {"", "\"\""},
    };
    for (const auto& [name, quoted] : cases) {
        TMultipartFormData form("B");
        form.AddFile("file", name, QString(), "x");
        EXPECT_TRUE(form.Body().contains("; filename=" + quoted
                                         + "\r\nContent-Type: "
                                           "application/octet-stream\r\n"))
            << form.Body().toStdString();
    }
}

TEST(MultipartFormDataTest, EachFormHasItsOwnBoundary)
{
    const TMultipartFormData first;
    const TMultipartFormData second;
    EXPECT_NE(first.Boundary(), second.Boundary());
    EXPECT_GE(first.Boundary().size(), 40);
    EXPECT_EQ(first.Body(), "--" + first.Boundary() + "--\r\n");
}
