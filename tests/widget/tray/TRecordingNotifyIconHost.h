#pragma once

#include "INotifyIconHost.h"
#include "TTrayAction.h"

#include <vector>

// A notify-icon host that records every request, can refuse each kind, and can play the
// desktop's part by posting a notification to the callback window of a recorded add.
class TRecordingNotifyIconHost : public INotifyIconHost
{
public:
    struct TCall
    {
        TTrayAction Action;
        TNotifyIconData Record;
    };

    bool Add(const TNotifyIconData& record) override;
    bool Modify(const TNotifyIconData& record) override;
    bool Delete(const TNotifyIconData& record) override;

    // Posts (callback message, uID, mouseMessage) to the window of the last add of uID.
    void Notify(std::uint32_t uID, std::uint32_t mouseMessage) const;
    // The recorded actions, in order.
    std::vector<TTrayAction> Actions() const;

    std::vector<TCall> Calls;
    bool RefuseAdd = false;
    bool RefuseModify = false;
    bool RefuseDelete = false;
};
