#include "TQtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <cstring>

namespace {

// Contexts Qt 6 gave a new name, with the name the translations know them by.
struct TMovedContext
{
    const char* Now;
    const char* Before;
};
constexpr TMovedContext KMovedContexts[] = {
    // The type column of the file dialog: "Folder", "Drive", "Shortcut", "Unknown".
    {"QAbstractFileIconProvider", "QFileDialog"},
};

} // namespace

TQtTranslations::TQtTranslations(TLanguage language)
{
    if (language != TLanguage::Japanese ||
        !FQtBase.load(QStringLiteral("qtbase_ja"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return;
    FInstalled = QCoreApplication::installTranslator(this);
}

TQtTranslations::~TQtTranslations()
{
    if (FInstalled)
        QCoreApplication::removeTranslator(this);
}

bool TQtTranslations::isEmpty() const
{
    return FQtBase.isEmpty();
}

QString TQtTranslations::translate(const char* context, const char* sourceText,
                                   const char* disambiguation, int n) const
{
    QString text = FQtBase.translate(context, sourceText, disambiguation, n);
    if (!text.isEmpty() || context == nullptr)
        return text;
    for (const TMovedContext& moved : KMovedContexts) {
        if (std::strcmp(context, moved.Now) == 0)
            return FQtBase.translate(moved.Before, sourceText, disambiguation, n);
    }
    return text;
}
