/*
 * Turns raw XFixes selection events into notices and checks when a remembered ownership change
 * still counts as the latest one. Event builds the bytes a server would send, and
 * TSelectionNotice::From reads them back or gives nothing when the event does not fit.
 * TSelectionOwnerWatch keeps the run of notices: Seen adds one and returns it with its repeat
 * count, and IsLatest compares a returned notice with that run. The order of the Seen calls is
 * therefore part of what is tested.
 */
#include "TSelectionOwnerWatch.h"

#include <cstring>
#include <gtest/gtest.h>
#include <xcb/xfixes.h>

namespace {

// X extensions get their event numbers from the server at run time, so the base is passed to every
// call instead of being a constant of the code under test.
constexpr std::uint8_t KFirstEvent = 87;
constexpr xcb_atom_t KClipboard = 300;
using TKind = TSelectionNotice::TKind;

xcb_generic_event_t Event(std::uint8_t subtype, xcb_window_t owner, xcb_atom_t selection,
                          xcb_timestamp_t time, xcb_timestamp_t selectionTime)
{
    xcb_xfixes_selection_notify_event_t notice{};
    notice.response_type = KFirstEvent + XCB_XFIXES_SELECTION_NOTIFY;
    notice.subtype = subtype;
    notice.owner = owner;
    notice.selection = selection;
    notice.timestamp = time;
    notice.selection_timestamp = selectionTime;
    // The notice is copied into a generic event bytewise, as reading one struct through a pointer
    // to another would break the aliasing rules. The assertion keeps the copy within the target.
    xcb_generic_event_t event{};
    static_assert(sizeof event >= sizeof notice);
    std::memcpy(&event, &notice, sizeof notice);
    return event;
}

TEST(SelectionNotice, TellsTakenFromGoneAndIgnoresOtherEvents)
{
    const auto set = XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER;
    const auto destroyed = XCB_XFIXES_SELECTION_EVENT_SELECTION_WINDOW_DESTROY;
    const auto closed = XCB_XFIXES_SELECTION_EVENT_SELECTION_CLIENT_CLOSE;
    EXPECT_EQ(
        TSelectionNotice::From(Event(set, 7, KClipboard, 100, 90), KFirstEvent, KClipboard),
        (TSelectionNotice{.Kind = TKind::Taken, .Owner = 7, .Time = 100, .SelectionTime = 90}));
    // The event still names window 7 here, but a Gone notice must report no owner.
    for (const auto subtype : {destroyed, closed}) {
        const auto gone =
            TSelectionNotice::From(Event(subtype, 7, KClipboard, 100, 90), KFirstEvent, KClipboard);
        ASSERT_TRUE(gone);
        EXPECT_EQ(gone->Kind, TKind::Gone);
        EXPECT_EQ(gone->Owner, xcb_window_t{XCB_NONE});
    }
    // Set to None is the owner going away too.
    EXPECT_EQ(
        TSelectionNotice::From(Event(set, XCB_NONE, KClipboard, 1, 1), KFirstEvent, KClipboard)
            ->Kind,
        TKind::Gone);
    EXPECT_FALSE(
        TSelectionNotice::From(Event(set, 7, KClipboard + 1, 1, 1), KFirstEvent, KClipboard));
    // With the base one higher, code 87 lies below the extension's range and must be ignored.
    EXPECT_FALSE(
        TSelectionNotice::From(Event(set, 7, KClipboard, 1, 1), KFirstEvent + 1, KClipboard));
    EXPECT_FALSE(TSelectionNotice::From(Event(set, 7, KClipboard, 1, 1), 0, KClipboard));
}

TEST(SelectionOwnerWatch, AChangeIsTheLatestUntilAnyNoticeAfterItsOwn)
{
    const TSelectionNotice change{.Owner = 7, .Time = 100, .SelectionTime = 90};
    const TSelectionNotice again{.Owner = 7, .Time = 120, .SelectionTime = 110};
    // Differs from change in the owner alone, so comparing times would not tell them apart.
    const TSelectionNotice other{.Owner = 8, .Time = 100, .SelectionTime = 90};
    const TSelectionNotice gone{.Kind = TKind::Gone, .Time = 130, .SelectionTime = 110};
    struct TCase
    {
        const char* Name;
        std::vector<TSelectionNotice> Heard;
        bool Latest;
    };
    const TCase cases[] = {
        {"nothing heard yet (the connection is newer)", {}, true},
        {"its own notice last", {other, change}, true},
        {"the same window took it again", {change, again}, false},
        {"another window in the same millisecond", {change, other}, false},
        {"the owner went away", {change, gone}, false},
        {"only older ones", {other}, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh watch for each case, since what was heard earlier decides the answer.
        TSelectionOwnerWatch watch;
        for (const TSelectionNotice& notice : c.Heard)
            watch.Seen(notice);
        EXPECT_EQ(watch.IsLatest(change), c.Latest);
        EXPECT_EQ(watch.Count(), c.Heard.size());
    }
    // One window that took it twice within the server's millisecond: the two notices are
    // alike but for their place in the run, and only the second change is the latest.
    TSelectionOwnerWatch twice;
    const TSelectionNotice first = twice.Seen(change);
    const TSelectionNotice second = twice.Seen(change);
    EXPECT_EQ(first.Repeats, 0u);
    EXPECT_EQ(second.Repeats, 1u);
    EXPECT_FALSE(twice.IsLatest(first));
    EXPECT_TRUE(twice.IsLatest(second));
    // Anything else between them starts the count anew.
    twice.Seen(gone);
    // The run is now change, change, gone, change. The last one has Repeats 0 again, which makes
    // it equal to first, so first counts as the latest once more.
    EXPECT_EQ(twice.Seen(change).Repeats, 0u);
    EXPECT_TRUE(twice.IsLatest(first));

    TSelectionOwnerWatch watch;
    // All zero, so its response type is 0 and not 87. Handle returns false and the event adds
    // nothing to Count, which is 1 after the real one.
    xcb_generic_event_t other_event{};
    EXPECT_FALSE(watch.Handle(other_event, KFirstEvent, KClipboard));
    EXPECT_TRUE(
        watch.Handle(Event(XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER, 7, KClipboard, 100, 90),
                     KFirstEvent, KClipboard));
    EXPECT_TRUE(watch.IsLatest(change));
    EXPECT_EQ(watch.Count(), 1u);
}

} // namespace
