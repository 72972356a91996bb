#include "TDialogFont.h"

#include "TDialogLook.h"
#include "TTextCatalog.h"

#include <QFontDatabase>
#include <QStringList>

namespace {

bool Gothic()
{
    return TDialogLook::FontSource(TTextCatalog::Language()) ==
           TDialogLook::TFontSource::JapaneseGothic;
}

} // namespace

QString TDialogFont::Family()
{
    if (!Gothic())
        return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    // Chosen from what is really installed: asked for a missing family, fontconfig would
    // answer with whatever it likes best, often a font without Japanese glyphs.
    static const QStringList wanted{QString::fromUtf8(TDialogLook::KFontFace),
                                    QStringLiteral("Noto Sans CJK JP"),
                                    QStringLiteral("IPAPGothic")};
    const QStringList installed = QFontDatabase::families();
    for (const QString& family : wanted) {
        if (installed.contains(family, Qt::CaseInsensitive))
            return family;
    }
    return wanted.back();
}

QFont TDialogFont::Make(int pixelSize)
{
    QFont font(Family());
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    return font;
}
