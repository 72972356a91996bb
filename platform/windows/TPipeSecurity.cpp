/*
 * Builds the identity and access rules that both ends of the pipe rely on. The constructor reads
 * the user's SID and the session, then fills an ACL, a descriptor and the attributes that point to
 * one another inside this object. FValid is set last, so a failure at an earlier step leaves the
 * object invalid. IsOurs reads the same owner and DACL back from an open handle.
 */
#include "TPipeSecurity.h"

#include <aclapi.h>
#include <sddl.h>

TPipeSecurity::TPipeSecurity()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return;
    DWORD size = 0;
    // This call is meant to fail: it only reports the size that the SID's buffer needs.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<BYTE> user(size);
    const bool known =
        size > 0 && GetTokenInformation(token, TokenUser, user.data(), size, &size) != FALSE;
    CloseHandle(token);
    if (!known)
        return;
    // The SID lies inside the local buffer, so it is copied to FUser, which the ACL and the
    // descriptor use later.
    const PSID sid = reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
    FUser.resize(GetLengthSid(sid));
    if (!CopySid(static_cast<DWORD>(FUser.size()), FUser.data(), sid))
        return;
    wchar_t* text = nullptr;
    if (!ConvertSidToStringSidW(sid, &text))
        return;
    FUserText = text;
    LocalFree(text);
    if (!ProcessIdToSessionId(GetCurrentProcessId(), &FSession))
        return;

    // ACCESS_ALLOWED_ACE already counts the SID's first four bytes, so this is slightly roomy: a
    // 28-byte SID gives 8 + 12 + 28 = 48 bytes where 44 would do.
    const DWORD aclSize = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(User());
    FAcl.resize(aclSize);
    ACL* acl = reinterpret_cast<ACL*>(FAcl.data());
    // The owner is set explicitly because an elevated process may otherwise create objects owned
    // by the Administrators group, which IsOurs would turn down.
    if (!InitializeAcl(acl, aclSize, ACL_REVISION) ||
        !AddAccessAllowedAce(acl, ACL_REVISION, GENERIC_READ | GENERIC_WRITE, User()) ||
        !InitializeSecurityDescriptor(&FDescriptor, SECURITY_DESCRIPTOR_REVISION) ||
        !SetSecurityDescriptorOwner(&FDescriptor, User(), FALSE) ||
        !SetSecurityDescriptorDacl(&FDescriptor, TRUE, acl, FALSE))
        return;
    FAttributes = {.nLength = sizeof FAttributes,
                   .lpSecurityDescriptor = &FDescriptor,
                   .bInheritHandle = FALSE};
    FValid = true;
}

std::wstring TPipeSecurity::PipeName() const
{
    return L"\\\\.\\pipe\\Kaptor-Capture-" + std::to_wstring(FSession) + L"-" + FUserText;
}

bool TPipeSecurity::IsOurs(HANDLE object) const
{
    if (!FValid)
        return false;
    PSID owner = nullptr;
    ACL* dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(object, SE_KERNEL_OBJECT,
                        OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner, nullptr,
                        &dacl, nullptr, &descriptor) != ERROR_SUCCESS)
        return false;
    // A null DACL lets everyone in, so it must fail here rather than pass as having no foreign
    // entries.
    bool ours = owner && EqualSid(owner, User()) && dacl && dacl->AceCount == 1;
    void* ace = nullptr;
    if (ours && GetAce(dacl, 0, &ace)) {
        const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(ace);
        ours = allowed->Header.AceType == ACCESS_ALLOWED_ACE_TYPE &&
               EqualSid(const_cast<DWORD*>(&allowed->SidStart), User());
    } else {
        ours = false;
    }
    // owner, dacl and ace point into this descriptor, so it is freed only after the comparisons.
    LocalFree(descriptor);
    return ours;
}
