#pragma once

#include <stdexcept>
#include <string>

// Why an atomic file write failed: the file could not be made (or put in place), or fewer bytes
// were stored than given. Callers turn it into their own user message.
class TAtomicFileError : public std::runtime_error
{
public:
    enum class TKind
    {
        Create,
        Write
    };

    TAtomicFileError(TKind kind, int error, const std::string& what)
        : std::runtime_error(what), FKind(kind), FErrno(error)
    {
    }

    TKind Kind() const { return FKind; }
    int Errno() const { return FErrno; }

private:
    TKind FKind;
    int FErrno;
};
