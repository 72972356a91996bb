#include "TPortalScreen.h"

#include "TClipboardImage.h"
#include "TKaptorError.h"
#include "TPortalFilePolicy.h"
#include "TPortalScreenshot.h"
#include "TTextCatalog.h"
#include "TWaylandOutputs.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QUrl>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The portal may show the user a question the first time; the GUI thread does not wait
// longer than this for the answer.
constexpr std::chrono::seconds KBound{20};

std::string Home()
{
    const char* home = std::getenv("HOME");
    return home ? home : "";
}

// Removes the portal's file where that is ours to do: a file of our own in a temporary folder.
void RemoveIfTemporary(const std::string& path)
{
    struct stat info
    {
    };
    if (!TPortalFilePolicy::Removable(path, TPortalFilePolicy::TempFolders(), Home()) ||
        lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != getuid())
        return;
    unlink(path.c_str());
}

} // namespace

TPortalScreen::TPortalScreen(TWaylandOutputs& outputs)
    : FOutputs(outputs), FShot(new TPortalScreenshot(QStringLiteral("kaptor-screenshot")))
{
    FShot->moveToThread(&FThread);
    QObject::connect(&FThread, &QThread::finished, FShot, &QObject::deleteLater);
    FThread.start();
}

TPortalScreen::~TPortalScreen()
{
    FThread.quit();
    FThread.wait();
}

TRect TPortalScreen::DesktopRect()
{
    FOutputs.Update();
    const std::optional<TRect> desktop = FOutputs.Desktop();
    if (!desktop)
        throw TKaptorError(TTextCatalog::Text(TTextId::WaylandNoOutput));
    return *desktop;
}

std::optional<TPicture> TPortalScreen::Grab(const TRect& rect, bool withCursor)
{
    if (rect.Width() <= 0 || rect.Height() <= 0)
        return std::nullopt;
    if (withCursor && !FSaidCursor) {
        FSaidCursor = true;
        std::fprintf(stderr, "kaptor: %s\n", TTextCatalog::Text(TTextId::PortalCursorItsOwn));
    }
    const TRect desktop = DesktopRect();
    auto answer = std::make_shared<std::promise<TPortalScreenshot::TAnswer>>();
    std::future<TPortalScreenshot::TAnswer> answered = answer->get_future();
    QMetaObject::invokeMethod(
        FShot,
        [shot = FShot, answer] {
            shot->Take([answer](TPortalScreenshot::TAnswer a) { answer->set_value(std::move(a)); });
        },
        Qt::QueuedConnection);
    if (answered.wait_for(KBound) != std::future_status::ready)
        throw TKaptorError(TTextCatalog::Text(TTextId::PortalNoAnswer));
    const TPortalScreenshot::TAnswer result = answered.get();
    if (!result.Problem.isEmpty())
        throw TKaptorError(result.Problem.toStdString());

    const QUrl url(result.Uri);
    if (!url.isLocalFile())
        throw TKaptorError(
            TTextCatalog::Format(TTextId::PortalNoLocalFile, {result.Uri.toStdString()}));
    const QString path = url.toLocalFile();
    QImageReader reader(path);
    // A picture no screen has, or one that is not a picture at all, is not decoded.
    reader.setAllocationLimit(1024);
    const QImage image = reader.read();
    RemoveIfTemporary(path.toStdString());
    if (image.isNull())
        throw TKaptorError(TTextCatalog::Format(TTextId::PortalNoPicture, {path.toStdString()}));

    // The picture is the whole layout, in pixels of its own when the outputs are scaled.
    const double sx = static_cast<double>(image.width()) / desktop.Width();
    const double sy = static_cast<double>(image.height()) / desktop.Height();
    const QRect source(static_cast<int>((rect.Left - desktop.Left) * sx),
                       static_cast<int>((rect.Top - desktop.Top) * sy),
                       static_cast<int>(rect.Width() * sx), static_cast<int>(rect.Height() * sy));
    // QImage::copy fills what lies outside the picture with black (0) for opaque formats.
    QImage part = image.convertToFormat(QImage::Format_RGB32).copy(source);
    if (part.width() != rect.Width() || part.height() != rect.Height())
        part = part.scaled(rect.Width(), rect.Height(), Qt::IgnoreAspectRatio,
                           Qt::SmoothTransformation);
    return TClipboardImage::ToPicture(part, TDisplayFormat{});
}
