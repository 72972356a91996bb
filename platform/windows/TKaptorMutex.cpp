#include "TKaptorMutex.h"

#include "TTextCatalog.h"

#include <windows.h>

TKaptorMutex::TKaptorMutex(const wchar_t* name)
{
    // Not owned: the mutex is never waited for, its existence is the whole message.
    FHandle = CreateMutexW(nullptr, FALSE, name);
    if (FHandle == nullptr) {
        // A mutex of that name that we may not open is another user's instance in our session
        // (or an object of another kind under the name): the guard cannot tell.
        const DWORD error = GetLastError();
        FState = error == ERROR_ACCESS_DENIED ? TState::AnotherRuns : TState::Unguarded;
        FProblem = TTextCatalog::Format(TTextId::MutexFailed, {std::to_string(error)});
        return;
    }
    FState = GetLastError() == ERROR_ALREADY_EXISTS ? TState::AnotherRuns : TState::First;
}

TKaptorMutex::~TKaptorMutex()
{
    if (FHandle != nullptr)
        CloseHandle(FHandle);
}
