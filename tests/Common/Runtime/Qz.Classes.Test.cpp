#include "Qz.Classes.h"
#include "TestTempDir.h"

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QPointer>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

std::string StdText(const QString& AText)
{
    return AText.toStdString();
}

} // namespace

class TClassesTestObj : public TQzObject
{
};

// A frame whose handlers must keep still while it is torn down.
class TFrameEdit : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~TFrameEdit() override { TComponentHelper::HDestroying(this); }
};

TEST(ClassesTest, ObjectBaseReportsItsOwnClass)
{
    const TClassesTestObj sample;
    EXPECT_EQ(StdText(sample.ClassName()), "TClassesTestObj");
    EXPECT_TRUE(TQzObject::HAssigned(&sample));
    EXPECT_FALSE(TQzObject::HAssigned(nullptr));
    EXPECT_NO_THROW(sample.HLog(QStringLiteral("message"), QStringLiteral("Method")));
}

TEST(ClassesTest, SkipChangeNeverGoesBelowZero)
{
    TSkipChange guard = TSkipChange::Create();
    EXPECT_TRUE(guard.CanUpdate());
    guard.EnableUpdate();
    EXPECT_EQ(guard.FSkipChange, 0);
    EXPECT_TRUE(guard.CanUpdate());

    guard.DisableUpdate();
    guard.DisableUpdate();
    guard.EnableUpdate();
    EXPECT_FALSE(guard.CanUpdate());
    guard.EnableUpdate();
    EXPECT_TRUE(guard.CanUpdate());

    // A stray extra EnableUpdate must not let the next DisableUpdate pass unnoticed.
    guard.EnableUpdate();
    guard.DisableUpdate();
    EXPECT_FALSE(guard.CanUpdate());
}

TEST(ClassesTest, SkipChangeScopeReleasesTheGuardHoweverItIsLeft)
{
    TSkipChange guard;
    {
        const TSkipChangeScope outer(guard);
        EXPECT_FALSE(guard.CanUpdate());
        try {
            const TSkipChangeScope inner(guard);
            throw std::runtime_error("raised inside the scope");
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(guard.FSkipChange, 1);
    }
    EXPECT_TRUE(guard.CanUpdate());
}

TEST(ClassesTest, ComponentNamesAreNormalized)
{
    struct Case
    {
        QString Name;
        const char* Expected;
    };
    const Case cases[] = {
        {QString(), "_"},
        {QStringLiteral("1abc"), "_1abc"},
        {QStringLiteral("9"), "_9"},
        {QStringLiteral("loc-1"), "loc_1"},
        {QStringLiteral("btnOk_2"), "btnOk_2"},
        {QStringLiteral("_x"), "_x"},
        {QStringLiteral("gid://shopify/Location/123"), "gid___shopify_Location_123"},
        {QStringLiteral("Caf\u00e9 \u0661"), "Caf___"},
        {QStringLiteral("\u0661abc"), "_abc"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StdText(TComponentNameHelper::Normalize(c.Name)), c.Expected) << StdText(c.Name);
    EXPECT_TRUE(TComponentNameHelper::IsEmpty(QString()));
}

TEST(ClassesTest, FullNamePathWalksTheOwners)
{
    QObject lone;
    EXPECT_EQ(StdText(TComponentHelper::HGetFullNamePath(&lone)), "(QObject)");

    TFrameEdit frame;
    frame.setObjectName(QStringLiteral("FrameEdit"));
    QObject button(&frame);
    button.setObjectName(QStringLiteral("btnOk"));
    QObject unnamed(&frame);
    EXPECT_EQ(StdText(TComponentHelper::HGetFullNamePath(&button)), "FrameEdit.btnOk");
    EXPECT_EQ(StdText(TComponentHelper::HGetFullNamePath(&unnamed)), "FrameEdit.(QObject)");

    frame.setObjectName(QString());
    EXPECT_EQ(StdText(TComponentHelper::HGetFullNamePath(&button)), "(TFrameEdit).btnOk");

    frame.setObjectName(QStringLiteral("FrameEdit"));
    frame.setParent(QCoreApplication::instance());
    EXPECT_EQ(StdText(TComponentHelper::HGetFullNamePath(&button)),
              "(QCoreApplication).FrameEdit.btnOk");
    frame.setParent(nullptr);
    EXPECT_EQ(StdText(TComponentHelper::HGetFullNamePath(nullptr)), "");
}

TEST(ClassesTest, ComponentStateFollowsLoadingAndTeardown)
{
    QObject component;
    EXPECT_FALSE(TComponentHelper::HIsDesigningState(&component));
    EXPECT_FALSE(TComponentHelper::HIsLoadingState(&component));
    EXPECT_FALSE(TComponentHelper::HIsDestroyingState(&component));
    EXPECT_FALSE(TComponentHelper::HIsDestroyingState(nullptr));

    TComponentHelper::HLoading(&component);
    EXPECT_TRUE(TComponentHelper::HIsLoadingState(&component));
    TComponentHelper::HLoaded(&component);
    EXPECT_FALSE(TComponentHelper::HIsLoadingState(&component));

    // The parts of a frame see it being destroyed while they go away with it.
    auto* frame = new TFrameEdit;
    auto* part = new QObject(frame);
    auto* grandPart = new QObject(part);
    bool partSawTeardown = false;
    bool grandPartSawTeardown = false;
    QObject::connect(part, &QObject::destroyed, [&](QObject* AGone) {
        partSawTeardown = TComponentHelper::HIsDestroyingState(AGone);
    });
    QObject::connect(grandPart, &QObject::destroyed, [&](QObject* AGone) {
        grandPartSawTeardown = TComponentHelper::HIsDestroyingState(AGone);
    });
    EXPECT_FALSE(TComponentHelper::HIsDestroyingState(part));
    delete frame;
    EXPECT_TRUE(partSawTeardown);
    EXPECT_TRUE(grandPartSawTeardown);

    TComponentHelper::HLoading(&component);
    TComponentHelper::HDestroying(&component);
    EXPECT_TRUE(TComponentHelper::HIsLoadingState(&component));
    EXPECT_TRUE(TComponentHelper::HIsDestroyingState(&component));
}

TEST(ClassesTest, RawDataResourcesAreQtResources)
{
    EXPECT_TRUE(TResourceStreamHelper::ExistsRCDATA(QStringLiteral("path_sample")));
    EXPECT_TRUE(
        TResourceStreamHelper::Exists(QStringLiteral("path_sample"), QStringLiteral("RCDATA")));
    EXPECT_FALSE(
        TResourceStreamHelper::Exists(QStringLiteral("path_sample"), QStringLiteral("ICON")));
    EXPECT_FALSE(TResourceStreamHelper::ExistsRCDATA(QStringLiteral("path_missing")));
    EXPECT_FALSE(TResourceStreamHelper::ExistsRCDATA(QString()));

    const std::unique_ptr<QIODevice> stream
        = TResourceStreamHelper::CreateRCDATA(QStringLiteral("path_sample"));
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->readAll(), QByteArray("M0 0 L10 10 Z\nM5 5\n"));

    try {
        TResourceStreamHelper::CreateRCDATA(QStringLiteral("path_missing"));
        FAIL() << "no exception";
    } catch (const EResNotFound& e) {
        EXPECT_EQ(StdText(e.Message()), "Resource path_missing not found");
    }
}

TEST(ClassesTest, RawBytesAreWrittenAsTheyAre)
{
    QBuffer buffer;
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    EXPECT_EQ(TStreamHelper::HWriteRawByteString(buffer, QByteArray()), 0);
    EXPECT_TRUE(buffer.data().isEmpty());
    const QByteArray bytes("\xEF\xBB\xBF\x00\xFFtext", 9);
    EXPECT_EQ(TStreamHelper::HWriteRawByteString(buffer, bytes), 9);
    EXPECT_EQ(buffer.data(), bytes);

    QBuffer closed;
    EXPECT_EQ(TStreamHelper::HWriteRawByteString(closed, bytes), -1);
}

TEST(ClassesTest, FlushForcesTheFileToDisk)
{
    const TestTempDir dir;
    QFile file(dir.filePath(QStringLiteral("log.txt")));
    EXPECT_FALSE(TFileStreamHelper::HFlush(file));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("line\n");
    EXPECT_TRUE(TFileStreamHelper::HFlush(file));
    // Visible to another reader while the writer still holds the file open.
    EXPECT_EQ(dir.read(QStringLiteral("log.txt")), QByteArray("line\n"));
}

TEST(ClassesTest, AssignFromListReplacesTheStrings)
{
    QStringList strings {QStringLiteral("old")};
    TStringsHelper::AssignFromList(strings, {QStringLiteral("b"), QStringLiteral("a")});
    EXPECT_EQ(strings, QStringList({QStringLiteral("b"), QStringLiteral("a")}));
    TStringsHelper::AssignFromList(strings, {});
    EXPECT_TRUE(strings.isEmpty());
}

#include "Qz.Classes.Test.moc"
