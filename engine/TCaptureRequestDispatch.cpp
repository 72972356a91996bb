#include "TCaptureRequestDispatch.h"

void TCaptureRequestDispatch::Dispatch(const TCaptureRequest::TRequest& request,
                                       ICaptureRequestTarget& target)
{
    switch (request.Command) {
    case TCaptureRequest::TCommand::Capture:
        target.CaptureAsRequested(request.Area);
        return;
    case TCaptureRequest::TCommand::Settings:
        if (target.SettingsDialogOpen())
            target.RaiseSettingsDialog();
        else
            target.OpenSettingsDialog();
        return;
    case TCaptureRequest::TCommand::Quit:
        target.QuitAsRequested();
        return;
    }
}
