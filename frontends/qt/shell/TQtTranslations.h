#pragma once

#include "TLanguage.h"

#include <QTranslator>

// Qt's own texts (the file dialog, the message boxes' buttons, the context menus) in the tool's
// language, from the translations of Qt the system has installed; without them, or in English,
// they stay Qt's English. Qt 6 asks a few texts under a context of a new name that the
// translations still file under the old one (the file dialog's "Folder" in its type column):
// those are looked up under the old name as well.
class TQtTranslations : public QTranslator
{
public:
    // Loads the translations for the language and installs them into the running application.
    explicit TQtTranslations(TLanguage language);
    ~TQtTranslations() override;
    TQtTranslations(const TQtTranslations&) = delete;
    TQtTranslations& operator=(const TQtTranslations&) = delete;

    bool isEmpty() const override;
    QString translate(const char* context, const char* sourceText,
                      const char* disambiguation = nullptr, int n = -1) const override;

private:
    QTranslator FQtBase;
    bool FInstalled = false;
};
