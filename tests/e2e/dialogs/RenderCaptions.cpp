// Draws captions the way the dialogs draw them (Qt's own text rendering, the dialogs' font),
// as the references that the end-to-end tests look for in screenshots.
//
//     kaptor-render-captions FOLDER < captions
//
// Each input line is "PIXELSIZE<TAB>UNDERLINE(0|1)<TAB>TEXT" (PIXELSIZE 0: the application's
// default font, not the dialogs'); line n becomes FOLDER/n-k.png
// for k = 0..3, black text on white, cut to the text's ink, drawn k quarters of a pixel to the
// right: centred text starts between pixels, and Qt places glyphs to the quarter pixel. Runs
// in the test's X session, so that the fonts are rasterised with the same settings as in the
// program, and in its language (KAPTOR_LANG or the locale), which chooses the dialogs' font.
#include "TDialogFont.h"
#include "TLanguageChoice.h"
#include "TTextCatalog.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextStream>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

QImage CutToInk(const QImage& image)
{
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 250) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < 0)
        return image.copy(0, 0, 1, 1);
    return image.copy(left, top, right - left + 1, bottom - top + 1);
}

} // namespace

int main(int argc, char** argv)
{
    TTextCatalog::SetLanguage(
        TLanguageChoice::FromLocale([](const std::string& name) -> std::optional<std::string> {
            const char* value = std::getenv(name.c_str());
            return value == nullptr ? std::nullopt : std::optional<std::string>(value);
        }));
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: kaptor-render-captions FOLDER < captions\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QTextStream input(stdin);
    input.setEncoding(QStringConverter::Utf8);
    int number = 0;
    QString line;
    while (input.readLineInto(&line)) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() != 3) {
            std::fprintf(stderr, "bad line %d\n", number);
            return 2;
        }
        // Pixel size 0: the application's own font, which the menus and message boxes use.
        const int pixelSize = fields.at(0).toInt();
        QFont font = pixelSize == 0 ? QGuiApplication::font() : TDialogFont::Make(pixelSize);
        font.setUnderline(fields.at(1) == QStringLiteral("1"));
        for (int quarter = 0; quarter < 4; ++quarter) {
            QImage image(800, 60, QImage::Format_RGB32);
            image.fill(Qt::white);
            {
                QPainter painter(&image);
                painter.setFont(font);
                painter.setPen(Qt::black);
                // A menu's or button's accelerator is drawn underlined, as Qt shows it.
                const QRectF place(10 + quarter / 4.0, 10, 780, 40);
                painter.drawText(place, Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic,
                                 fields.at(2));
            }
            const QString name = QStringLiteral("/%1-%2.png").arg(number).arg(quarter);
            if (!CutToInk(image).save(folder + name)) {
                std::fprintf(stderr, "cannot write into %s\n", argv[1]);
                return 1;
            }
        }
        ++number;
    }
    return 0;
}
