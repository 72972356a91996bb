#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A digest of a password manager's secret, so that a clipboard manager's later offer of the
// same secret can be told apart from a new copy without keeping the secret. It is keyed with
// random bytes drawn once per process and held only in memory, so a digest is of no use
// outside this process run and the same secret gives another digest in every run.
class TSecretDigest
{
public:
    static std::uint64_t Of(std::string_view bytes);
    // Overwrites the string's buffer (a plain clear may be left out by the compiler) and
    // empties it. Copies made on the way here (the transfer's own buffers) are not reached.
    static void Wipe(std::string& bytes) noexcept;
};
