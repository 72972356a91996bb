/*
 * Notes each error first, then shows it unless a box is already open. MessageBoxW runs its own
 * message loop, so a handler can report again before the first call returns; FOpen catches that.
 */
#include "TErrorReport.h"

#include "TErrorText.h"
#include "TWideText.h"

#include <cstdio>
#include <windows.h>

void TErrorReport::Report(const std::string& message)
{
    ReportWithAdvice(message, {});
}

void TErrorReport::ReportWithAdvice(const std::string& message, const std::string& advice)
{
    Note(message, advice);
    if (FOpen) {
        ++FUnshown;
        return;
    }
    const std::wstring text =
        TWideText::FromUtf8(TErrorText::ReportText(message, FUnshown, advice));
    // Cleared after the text has used the count but before the box opens, so errors counted
    // meanwhile are kept.
    FUnshown = 0;
    FOpen = true;
    MessageBoxW(nullptr, text.c_str(), L"Kaptor", MB_OK | MB_ICONERROR | MB_TASKMODAL);
    FOpen = false;
}

void TErrorReport::Note(const std::string& message, const std::string& advice)
{
    std::string text = "kaptor: " + TErrorText::MessageText(message) + "\n";
    if (!advice.empty())
        text += "kaptor: " + advice + "\n";
    OutputDebugStringW(TWideText::FromUtf8(text).c_str());
    // A program started from a console (or with its output redirected) tells it there too.
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
}
