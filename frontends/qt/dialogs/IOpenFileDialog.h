#pragma once

#include <QString>
#include <optional>

class QWidget;

// Port: the open-file dialog.
class IOpenFileDialog
{
public:
    virtual ~IOpenFileDialog() = default;
    // Lets the user choose one file, starting at startFile (its folder, with its name filled
    // in) and offering the files that match the Qt name filter ("Text (*.pat)", matched
    // without regard to letter case); the chosen file's full path, or nothing when cancelled.
    virtual std::optional<QString> Execute(QWidget* parent, const QString& startFile,
                                           const QString& nameFilter) = 0;
};
