/*
 * Checks the store's file server as the client's image downloads use it. Each path answers a PNG
 * unless a status was set for that path. The store counts hits per path and the peak number of
 * file requests served at once. reset clears the per-path statuses and the peak count.
 */
#include "FakeStore.h"

#include <gtest/gtest.h>

#include <array>
#include <thread>

namespace {

// The eight-byte signature every PNG file starts with, as set out by the PNG standard.
const QByteArray PngSignature("\x89PNG\r\n\x1a\n", 8);

class FakeStoreFilesTest : public FakeStoreTest
{
};

TEST_F(FakeStoreFilesTest, ServesAPngForEachPathAndCountsHits)
{
    const TestHttpReply first = testHttpRequest("GET", store().cdnUrl("products/red.png"));
    const TestHttpReply again = testHttpRequest("GET", store().cdnUrl("products/red.png"));
    const TestHttpReply other = testHttpRequest("GET", store().cdnUrl("products/blue.png"));

    ASSERT_EQ(first.status, 200);
    EXPECT_EQ(first.header("content-type"), "image/png");
    EXPECT_TRUE(first.body.startsWith(PngSignature));
    EXPECT_EQ(again.body, first.body);
    EXPECT_TRUE(other.body.startsWith(PngSignature));
    // Different paths give different images, while the same path repeated gives the same bytes.
    EXPECT_NE(other.body, first.body);
    EXPECT_EQ(store().fileHits("products/red.png"), 2);
    EXPECT_EQ(store().fileHits("products/blue.png"), 1);
}

TEST_F(FakeStoreFilesTest, AnswersAPathWithTheStatusSetForIt)
{
    store().setFile("gone.png", 404);
    store().setFile("broken.png", 500);
    EXPECT_EQ(testHttpRequest("GET", store().cdnUrl("gone.png")).status, 404);
    EXPECT_EQ(testHttpRequest("GET", store().cdnUrl("broken.png")).status, 500);
    EXPECT_EQ(testHttpRequest("GET", store().cdnUrl("fine.png")).status, 200);
    // A request answered with an error status still counts as a hit.
    EXPECT_EQ(store().fileHits("gone.png"), 1);

    store().reset();
    EXPECT_EQ(testHttpRequest("GET", store().cdnUrl("gone.png")).status, 200);
}

TEST_F(FakeStoreFilesTest, MeasuresRequestsInFlightAtOnce)
{
    // The test relies on the extra argument keeping each answer of slow.png open long enough that
    // all three requests overlap.
    store().setFile("slow.png", 200, 1500);
    std::array<TestHttpReply, 3> replies;
    std::array<std::thread, 3> clients;
    for (size_t i = 0; i < clients.size(); ++i)
        clients[i] = std::thread(
            [&, i] { replies[i] = testHttpRequest("GET", store().cdnUrl("slow.png")); });
    for (std::thread& client : clients)
        client.join();

    for (const TestHttpReply& reply : replies)
        EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(store().maxFilesInFlight(), 3);

    store().setFile("fast.png", 200);
    // reset sets the peak back to zero, so one lone request afterwards brings it to 1.
    store().reset();
    testHttpRequest("GET", store().cdnUrl("fast.png"));
    EXPECT_EQ(store().maxFilesInFlight(), 1);
}

} // namespace
