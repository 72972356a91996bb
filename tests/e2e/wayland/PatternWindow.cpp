// A window for the Wayland tests (and an X one): a fixed pattern of coloured blocks, so that a capture off by a
// few pixels differs from the screen's own picture. Its app id is "kaptor-pattern"; it prints
// "shown" on stdout shortly after its first frame.
//
//   kaptor-pattern-window [width height]
#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace {

class TPatternWindow : public QWidget
{
public:
    TPatternWindow() { setWindowTitle(QStringLiteral("kaptor pattern")); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        for (int y = 0; y < height(); y += 8) {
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
    TPatternWindow window;
    if (argc >= 3)
        window.resize(QString::fromLocal8Bit(argv[1]).toInt(),
                      QString::fromLocal8Bit(argv[2]).toInt());
    window.show();
    return QApplication::exec();
}
