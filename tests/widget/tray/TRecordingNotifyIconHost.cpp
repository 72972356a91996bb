/*
 * Requests are stored in order with a copy of their record and answered by the refuse flags, and a
 * stored add later serves to address a posted notification.
 */
#include "TRecordingNotifyIconHost.h"

#include "TTrayNotifyEvent.h"

#include <QCoreApplication>
#include <memory>

bool TRecordingNotifyIconHost::Add(const TNotifyIconData& record)
{
    // Recorded before the answer is given, so refused requests are in Calls too.
    Calls.push_back({taAdd, record});
    return !RefuseAdd;
}

bool TRecordingNotifyIconHost::Modify(const TNotifyIconData& record)
{
    Calls.push_back({taModify, record});
    return !RefuseModify;
}

bool TRecordingNotifyIconHost::Delete(const TNotifyIconData& record)
{
    Calls.push_back({taDelete, record});
    return !RefuseDelete;
}

void TRecordingNotifyIconHost::Notify(std::uint32_t uID, std::uint32_t mouseMessage) const
{
    // Searched from the newest back, passing over adds whose window is gone. Without a match
    // nothing is posted.
    for (auto it = Calls.rbegin(); it != Calls.rend(); ++it) {
        if (it->Action == taAdd && it->Record.uID == uID && it->Record.hWnd) {
            QCoreApplication::postEvent(
                it->Record.hWnd.data(),
                std::make_unique<TTrayNotifyEvent>(it->Record.uCallbackMessage, uID, mouseMessage)
                    .release());
            return;
        }
    }
}

std::vector<TTrayAction> TRecordingNotifyIconHost::Actions() const
{
    std::vector<TTrayAction> actions;
    for (const TCall& call : Calls) {
        actions.push_back(call.Action);
    }
    return actions;
}
