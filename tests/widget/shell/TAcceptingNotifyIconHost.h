#pragma once

#include "INotifyIconHost.h"

// A notification area that takes every entry and keeps the last record it was given.
class TAcceptingNotifyIconHost : public INotifyIconHost
{
public:
    bool Add(const TNotifyIconData& record) override { return Keep(record); }
    bool Modify(const TNotifyIconData& record) override { return Keep(record); }
    bool Delete(const TNotifyIconData&) override
    {
        FShown = false;
        return true;
    }

    bool FShown = false;
    TNotifyIconData FLast;

private:
    bool Keep(const TNotifyIconData& record)
    {
        FShown = true;
        FLast = record;
        return true;
    }
};
