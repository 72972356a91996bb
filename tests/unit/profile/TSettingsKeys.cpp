/*
 * Passes whole loads and saves to TSettingsTable and supplies the expected defaults twice, as a
 * struct and as file text. The two must be changed together.
 */
#include "TSettingsKeys.h"

#include "TSettingsTable.h"

TCaptureSettings TSettingsKeys::Defaults()
{
    TCaptureSettings settings{};
    settings.SaveFileDir = "/opt/k/Backup";
    settings.TextFileSave = true;
    settings.PictureSave = true;
    settings.JpegQuality = 75;
    settings.ColorMode = true;
    settings.WavEnabled = true;
    settings.WavFile = "C:\\WINDOWS\\MEDIA\\Chord.wav";
    return settings;
}

TCaptureSettings TSettingsKeys::ReadAll(const TProfileFile& file)
{
    // Only the folder default is handed over, so comparing the result with Defaults() also checks
    // the table's other defaults.
    return TSettingsTable::Read(file, Defaults().SaveFileDir);
}

void TSettingsKeys::WriteAll(TProfileFile& file, const TCaptureSettings& settings)
{
    TSettingsTable::Store(file, settings);
}

std::string TSettingsKeys::DefaultBlock(std::string_view newline)
{
    std::string block;
    // Literal lines, not built from Defaults(), so an error there cannot hide here.
    for (const char* line :
         {"[Directory]", "SaveFileDir=/opt/k/Backup", "SaveFileType=0", "JpegQuality=75",
          "SaveFileNameType=0", "Prefix=", "[Capture]", "ClipbrdAssociated=0", "CaptureAreaIndex=0",
          "ColorMode=1", "WavEnabled=1", "WavFile=C:\\WINDOWS\\MEDIA\\Chord.wav", "IncludeCursor=0",
          "[Etc]", "TextFileSave=1", "PictureSave=1"}) {
        block += line;
        block += newline;
    }
    return block;
}
