// The clipboard changes of a back end on their way to the listener: in order, each once, and
// through a listener that reports or reads more changes while it handles one.
#include "TClipboardChangeQueue.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

class TListener : public IClipboardListener
{
public:
    TClipboardNeeds NeedsOfChange() override
    {
        ++FAsked;
        return FNeeds;
    }
    void ClipboardChanged(TClipboardSnapshot snapshot) override
    {
        FTexts.push_back(snapshot.Text);
        if (FOnChange)
            FOnChange();
    }

    TClipboardNeeds FNeeds{.Offers = true, .Text = true};
    std::function<void()> FOnChange;
    std::vector<std::string> FTexts;
    int FAsked = 0;
};

TClipboardSnapshot Text(const char* text)
{
    return {.HasText = true, .Text = text};
}

TEST(TClipboardChangeQueueTest, ChangesAreReportedInTheOrderSeenWhateverOrderTheyAreReadIn)
{
    TListener listener;
    TClipboardChangeQueue queue;
    queue.SetListener(&listener);
    const auto first = queue.Seen();
    const auto second = queue.Seen();
    queue.Push(Text("own"));
    EXPECT_EQ(listener.FAsked, 2);
    EXPECT_EQ(first.Needs, listener.FNeeds);

    queue.Arrived(second.Id, Text("second"));
    EXPECT_TRUE(listener.FTexts.empty());
    queue.Arrived(first.Id, Text("first"));
    EXPECT_EQ(listener.FTexts, (std::vector<std::string>{"first", "second", "own"}));
    EXPECT_EQ(queue.Pending(), 0u);

    // A snapshot for a change that is not waiting (again, or never seen) is dropped.
    queue.Arrived(first.Id, Text("again"));
    queue.Arrived(12345, Text("stranger"));
    EXPECT_EQ(listener.FTexts.size(), 3u);
}

TEST(TClipboardChangeQueueTest, NothingToReadIsReportedEmptyInItsTurnAndNoListenerSeesNothing)
{
    TListener listener;
    TClipboardChangeQueue queue;
    EXPECT_EQ(queue.Seen().Id, 0u); // no listener: neither read nor reported
    EXPECT_EQ(queue.Pending(), 0u);

    queue.SetListener(&listener);
    const auto read = queue.Seen();
    listener.FNeeds = {};
    EXPECT_EQ(queue.Seen().Id, 0u); // direct mode: waits behind the first change
    EXPECT_TRUE(listener.FTexts.empty());
    queue.Arrived(read.Id, Text("read"));
    EXPECT_EQ(listener.FTexts, (std::vector<std::string>{"read", ""}));
}

TEST(TClipboardChangeQueueTest, AListenerThatHandlesMoreChangesInsideOneGetsEachOnceInOrder)
{
    TListener listener;
    TClipboardChangeQueue queue;
    queue.SetListener(&listener);
    const auto a = queue.Seen();
    const auto b = queue.Seen();
    queue.Arrived(b.Id, Text("b"));
    // While it handles "a" (an error box runs its own event loop), "c" comes.
    listener.FOnChange = [&] {
        listener.FOnChange = nullptr;
        queue.Push(Text("c"));
    };
    queue.Arrived(a.Id, Text("a"));
    EXPECT_EQ(listener.FTexts, (std::vector<std::string>{"a", "b", "c"}));
}

} // namespace
