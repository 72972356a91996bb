#pragma once

#include "TPicture.h"

#include <QByteArray>
#include <atomic>
#include <future>
#include <memory>
#include <optional>

// The files we serve a picture as. The PNG is made on a thread of its own, which shares its
// strips out on the worker pool, as soon as Start is called (when the capture that set the
// picture is over, so that the two do not compete for the machine), and a program that asks for it
// finds it ready, or nearly, instead of the GUI thread encoding a 4K screen while it waits. The BMP
// is little more than a copy of the rows and is made when first asked for.
class TPictureEncodings
{
public:
    explicit TPictureEncodings(std::shared_ptr<const TPicture> picture);
    // Stops what is still running and waits for it (a strip of the PNG at most).
    ~TPictureEncodings();
    TPictureEncodings(const TPictureEncodings&) = delete;
    TPictureEncodings& operator=(const TPictureEncodings&) = delete;

    // Starts the PNG encoding, once.
    void Start() const;
    // The PNG file, starting it or waiting for it if it is not ready yet; empty when it could
    // not be made.
    QByteArray Png() const;
    // The BMP file, made now if it has not been asked for before; empty when it cannot be made.
    QByteArray Bmp() const;
    // True once the PNG file is ready.
    bool PngReady() const;

private:
    std::shared_ptr<const TPicture> FPicture;
    std::atomic<bool> FCancel{false};
    mutable std::shared_future<QByteArray> FPng;
    mutable std::optional<QByteArray> FBmp;
};
