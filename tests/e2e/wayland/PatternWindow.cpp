// A window for the Wayland tests (and an X one): a fixed pattern of coloured blocks, so that a
// capture off by a few pixels differs from the screen's own picture; or, with "photo", something
// like a photograph (gradients under noise of its own in each colour), which no compressor shrinks
// by much. Its app id is "kaptor-pattern"; it prints "shown" on stdout shortly after its first
// frame.
//
//   kaptor-pattern-window [width height [photo]]
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstring>
#include <random>

namespace {

class TPatternWindow : public QWidget
{
public:
    explicit TPatternWindow(bool photo) : FPhoto(photo)
    {
        setWindowTitle(QStringLiteral("kaptor pattern"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        if (FPhoto) {
            if (FImage.size() != size())
                FImage = Photo(width(), height());
            painter.drawImage(0, 0, FImage);
        }
        for (int y = 0; !FPhoto && y < height(); y += 8) {
            for (int x = 0; x < width(); x += 8) {
                painter.fillRect(x, y, 8, 8,
                                 QColor((x * 5) & 0xFF, (y * 3) & 0xFF, ((x + y) * 7) & 0xFF));
            }
        }
        if (!FReported) {
            FReported = true;
            // After this frame has reached the compositor.
            QTimer::singleShot(200, [] {
                std::puts("shown");
                std::fflush(stdout);
            });
        }
    }

private:
    // The same picture on every run, for a given size.
    static QImage Photo(int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB32);
        std::mt19937 random(12345);
        std::uniform_int_distribution<int> noise(-20, 20);
        for (int y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < width; ++x) {
                const auto clamp = [](int v) { return v < 0 ? 0 : v > 255 ? 255 : v; };
                row[x] = qRgb(clamp(60 + x * 150 / width + noise(random)),
                              clamp(90 + y * 120 / height + noise(random)),
                              clamp(160 - (x + y) * 100 / (width + height) + noise(random)));
            }
        }
        return image;
    }

    bool FPhoto;
    QImage FImage;
    bool FReported = false;
};

} // namespace

int main(int argc, char** argv)
{
    // On the session's compositor, whatever platform the test that starts it runs Qt on; in
    // an X session (no compositor named), on the X server.
    if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "wayland");
    QApplication application(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("kaptor-pattern"));
    TPatternWindow window(argc >= 4 && std::strcmp(argv[3], "photo") == 0);
    if (argc >= 3)
        window.resize(QString::fromLocal8Bit(argv[1]).toInt(),
                      QString::fromLocal8Bit(argv[2]).toInt());
    window.show();
    return QApplication::exec();
}
