// The floor's one write of its file, on POSIX (the Windows benchmark writes with WriteFile).
#include "TFloorJpeg.h"

#include <fcntl.h>
#include <unistd.h>

bool TFloorJpeg::Save(const std::vector<const std::uint8_t*>& rows, int width, int quality,
                      const std::string& path)
{
    TJpeg jpeg;
    Compress(rows, width, quality, jpeg);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool whole = write(fd, jpeg.Data, jpeg.Size) == static_cast<ssize_t>(jpeg.Size);
    return close(fd) == 0 && whole;
}
