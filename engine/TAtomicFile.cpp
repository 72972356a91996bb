#include "TAtomicFile.h"

#include "TFilePath.h"
#include "TProcess.h"

#include <atomic>
#include <cstdint>

// The members that are the same on every system; the file calls are in os/<system>/.

namespace {

std::atomic<unsigned> TempCounter{0};

constexpr std::string_view KTempPrefix = ".kaptor-";
constexpr std::string_view KTempSuffix = ".part";

// A decimal number without sign or leading zeros, at most limit.
std::optional<std::uint64_t> Decimal(std::string_view digits, std::uint64_t limit)
{
    if (digits.empty() || digits.size() > 10 || (digits.size() > 1 && digits.front() == '0'))
        return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (value > limit)
        return std::nullopt;
    return value;
}

} // namespace

std::string TAtomicFile::NextTempPath(const std::string& folder)
{
    // The hidden name cannot take the shape of a save name (8 chars, dot, 3 chars, dot, ...),
    // so a folder count made meanwhile does not see it.
    return folder + TFilePath::Separator() + std::string(KTempPrefix) +
           std::to_string(TProcess::Id()) + "-" + std::to_string(TempCounter.fetch_add(1)) +
           std::string(KTempSuffix);
}

std::string TAtomicFile::FolderOf(const std::string& path)
{
    auto slash = std::string::npos;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (TFilePath::IsSeparator(path[i]))
            slash = i;
    }
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::optional<pid_t> TAtomicFile::TempFileOwner(std::string_view name)
{
    if (!name.starts_with(KTempPrefix) || !name.ends_with(KTempSuffix))
        return std::nullopt;
    name.remove_prefix(KTempPrefix.size());
    name.remove_suffix(KTempSuffix.size());
    const std::size_t dash = name.find('-');
    if (dash == std::string_view::npos)
        return std::nullopt;
    const auto pid = Decimal(name.substr(0, dash), 2147483647);
    if (!pid || *pid == 0 || !Decimal(name.substr(dash + 1), 4294967295))
        return std::nullopt;
    return static_cast<pid_t>(*pid);
}
