#pragma once

#include "TNotifyIconData.h"

// Port: the desktop's notification area, which shows tray entries and reports clicks on them.
class INotifyIconHost
{
public:
    virtual ~INotifyIconHost() = default;
    // Adds the entry record.uID with the fields record.uFlags names; false when refused.
    virtual bool Add(const TNotifyIconData& record) = 0;
    // Brings the entry record.uID up to date with the fields record.uFlags names; false when
    // refused (no such entry).
    virtual bool Modify(const TNotifyIconData& record) = 0;
    // Removes the entry record.uID; false when there was no such entry.
    virtual bool Delete(const TNotifyIconData& record) = 0;
};
