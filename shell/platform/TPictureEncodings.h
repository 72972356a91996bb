#pragma once

#include "TPicture.h"

#include <QByteArray>
#include <atomic>
#include <future>
#include <memory>

// The files we serve a picture as, made on threads of their own the moment the picture is set,
// so that a program that asks for the picture finds it ready (or nearly) instead of the GUI
// thread encoding a 4K screen while it waits.
class TPictureEncodings
{
public:
    // Starts both encodings at once.
    explicit TPictureEncodings(std::shared_ptr<const TPicture> picture);
    // Stops what is still running and waits for it (a strip of the PNG at most).
    ~TPictureEncodings();
    TPictureEncodings(const TPictureEncodings&) = delete;
    TPictureEncodings& operator=(const TPictureEncodings&) = delete;

    // The PNG file, waiting for it if it is not ready yet; empty when it could not be made.
    QByteArray Png() const;
    // The BMP file, likewise.
    QByteArray Bmp() const;
    // True once the PNG file is ready.
    bool PngReady() const;

private:
    std::shared_ptr<const TPicture> FPicture;
    std::atomic<bool> FCancel{false};
    std::shared_future<QByteArray> FPng;
    std::shared_future<QByteArray> FBmp;
};
