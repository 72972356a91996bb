/*
 * Checks the queue that lets clipboard changes out in the order they happened, although their
 * snapshots may arrive in another order. AddRead reserves a place and returns the id under which
 * Arrived later delivers the snapshot; AddReady queues a change that already has one. FrontReady
 * must hold before PopFront. Changes replaced before they could be read lose their place and are
 * counted until TakeReplaced fetches the number.
 */
#include "TClipboardChangeQueue.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

TClipboardSnapshot Text(const char* text)
{
    return {.HasText = true, .Text = text};
}

// Takes every change that can leave now, as their texts.
std::vector<std::string> Drain(TClipboardChangeQueue& queue)
{
    // Stops at the first change still waiting for its snapshot, even if later ones are ready.
    std::vector<std::string> texts;
    while (queue.FrontReady())
        texts.push_back(queue.PopFront().Text);
    return texts;
}

TEST(ClipboardChangeQueue, ChangesLeaveInTheOrderTheyHappenedOnceTheirSnapshotIsThere)
{
    TClipboardChangeQueue queue;
    const std::uint64_t first = queue.AddRead(std::nullopt);
    const std::uint64_t second = queue.AddRead(40);
    EXPECT_LT(first, second);
    queue.Arrived(second, Text("b"));
    EXPECT_TRUE(Drain(queue).empty()) << "the second left before the first";
    queue.Arrived(first, Text("a"));
    queue.AddReady(Text("own"));
    ASSERT_TRUE(queue.FrontReady());
    // The first change was added without a time, so its snapshot carries none; the 40 given with
    // the second must not leak into it.
    EXPECT_FALSE(queue.PopFront().EmptyForMs);
    ASSERT_TRUE(queue.FrontReady());
    const TClipboardSnapshot b = queue.PopFront();
    EXPECT_EQ(b.Text, "b");
    EXPECT_EQ(b.EmptyForMs, 40u) << "the change's own emptiness goes into its snapshot";
    EXPECT_EQ(Drain(queue), std::vector<std::string>{"own"});
    EXPECT_EQ(queue.TakeReplaced(), 0u);
}

TEST(ClipboardChangeQueue, ReplacedChangesLeaveWithoutASnapshotAndAreCountedOnce)
{
    struct TCase
    {
        const char* Name;
        std::uint64_t FinishedUpTo; // what the worker says it had finished
        std::vector<std::string> Left;
        std::uint64_t Replaced;
    };
    // Three reads are waiting when a newer change comes; the worker had finished some of them.
    const TCase cases[] = {
        {"none finished: all three are replaced", 0, {"new"}, 3},
        {"the first finished: it still leaves", 1, {"1", "new"}, 2},
        {"all finished", 3, {"1", "2", "3", "new"}, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TClipboardChangeQueue queue;
        for (int i = 0; i < 3; ++i)
            queue.AddRead(std::nullopt);
        // Ids start at 1 in a new queue. With FinishedUpTo 1, changes 2 and 3 are dropped and
        // counted, while 1 keeps its place and holds "new" back until its snapshot arrives.
        queue.DropUnfinished(c.FinishedUpTo);
        queue.AddReady(Text("new"));
        for (std::uint64_t id = 1; id <= 3; ++id)
            queue.Arrived(id, Text(std::to_string(id).c_str())); // late outcomes are ignored
        EXPECT_EQ(Drain(queue), c.Left);
        EXPECT_EQ(queue.TakeReplaced(), c.Replaced);
        // Taking the count resets it, so a second call gives 0.
        EXPECT_EQ(queue.TakeReplaced(), 0u);
        EXPECT_EQ(queue.Size(), 0u);
    }

    // The worker found the change replaced itself.
    TClipboardChangeQueue queue;
    const std::uint64_t id = queue.AddRead(std::nullopt);
    queue.AddReady(Text("after"));
    // An outcome without a snapshot means the change was replaced: its place goes, the count rises
    // by one and "after" can leave.
    queue.Arrived(id, std::nullopt);
    queue.Arrived(id, Text("twice")); // nothing is reported for it later
    EXPECT_EQ(Drain(queue), std::vector<std::string>{"after"});
    EXPECT_EQ(queue.TakeReplaced(), 1u);
}

} // namespace
