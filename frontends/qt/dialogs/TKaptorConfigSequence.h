#pragma once

#include <functional>
#include <string>

class IKaptorConfigHost;
class TKaptorConfigForm;

// The settings dialog from the tray menu, from start to end: a fresh dialog filled from the
// settings, shown modally, and after OK the folder and sound-file checks and the values taken
// back with their menu marks and the tray picture, as TConfigDialogRules decides. Cancel, Escape
// and the close box take nothing back. The dialog is gone when Run returns, also when an error
// leaves it.
class TKaptorConfigSequence
{
public:
    // Shows the dialog with exec(): the main window's MenuItemConfigClick.
    static void Run(IKaptorConfigHost& host);
    // The same with the modal showing replaced (tests answer the dialog here); showModal
    // returns the dialog's result.
    static void Run(IKaptorConfigHost& host,
                    const std::function<int(TKaptorConfigForm& form)>& showModal);

    // The extension of a file name: from the last "." after the last "/", empty when none.
    static std::string ExtractFileExt(const std::string& fileName);
    // The sound-file check: the extension, its ASCII letters lower-cased, is ".wav".
    static bool IsWaveFileName(const std::string& fileName);

private:
    static void Fill(TKaptorConfigForm& form, IKaptorConfigHost& host);
    static void TakeBack(TKaptorConfigForm& form, IKaptorConfigHost& host);
};
