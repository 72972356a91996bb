#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <windows.h>

// The security of the capture command's pipe: the name, which holds the session and the user,
// and a descriptor whose DACL lets this user in and nobody else (no ACE for Everyone, the
// anonymous logon or other sessions' users: without an ACE they are denied).
class TPipeSecurity
{
public:
    TPipeSecurity();
    TPipeSecurity(const TPipeSecurity&) = delete;
    TPipeSecurity& operator=(const TPipeSecurity&) = delete;

    // False when this process's user could not be told; nothing else works then.
    bool IsValid() const { return FValid; }
    // \\.\pipe\Kaptor-Capture-<session>-<user SID>.
    std::wstring PipeName() const;
    // For CreateNamedPipeW: owner and DACL this user's only.
    SECURITY_ATTRIBUTES* Attributes() { return FValid ? &FAttributes : nullptr; }
    // This process's user.
    PSID User() const { return FUser.empty() ? nullptr : static_cast<PSID>(FUser.data()); }
    // The user SID as text ("S-1-5-21-..."), empty when unknown.
    const std::wstring& UserText() const { return FUserText; }

    // Whether the object's owner is this user, and its DACL has exactly one ACE, allowing this
    // user (what a pipe made here has, and what one planted by another user cannot fake).
    bool IsOurs(HANDLE object) const;

private:
    bool FValid = false;
    mutable std::vector<BYTE> FUser; // the SID calls take it unqualified
    std::wstring FUserText;
    DWORD FSession = 0;
    std::vector<BYTE> FAcl;
    SECURITY_DESCRIPTOR FDescriptor{};
    SECURITY_ATTRIBUTES FAttributes{};
};
