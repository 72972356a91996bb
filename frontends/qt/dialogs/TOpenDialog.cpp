/*
 * Remembers the chosen name for the next browse; cancelling keeps the old one.
 */
#include "TOpenDialog.h"

bool TOpenDialog::Execute(QWidget* parent)
{
    const std::optional<QString> chosen = FDialog.Execute(parent, FFileName, FFilter);
    if (!chosen)
        return false;
    FFileName = *chosen;
    return true;
}
