// The capture command's request parser against any bytes a client may send: it never fails,
// and what it takes is exactly one of the requests there are.
#include "TCaptureRequest.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const TCaptureRequest::TParsed parsed = TCaptureRequest::Parse(bytes);
    switch (parsed.Verdict) {
    case TCaptureRequest::TVerdict::Valid:
        if (TCaptureRequest::Encode(parsed.Request) != bytes)
            std::abort();
        break;
    case TCaptureRequest::TVerdict::Incomplete:
        if (size >= TCaptureRequest::KMaxBytes || bytes.find('\n') != std::string_view::npos)
            std::abort();
        break;
    case TCaptureRequest::TVerdict::Invalid:
        break;
    }
    return 0;
}
