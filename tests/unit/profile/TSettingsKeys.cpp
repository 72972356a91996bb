#include "TSettingsKeys.h"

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
    const TCaptureSettings d = Defaults();
    TCaptureSettings s{};
    s.SaveFileDir = file.ReadString("Directory", "SaveFileDir", d.SaveFileDir);
    s.ClipbrdAssociated = file.ReadBool("Capture", "ClipbrdAssociated", d.ClipbrdAssociated);
    s.TextFileSave = file.ReadBool("Etc", "TextFileSave", d.TextFileSave);
    s.PictureSave = file.ReadBool("Etc", "PictureSave", d.PictureSave);
    s.CaptureAreaIndex = file.ReadInteger("Capture", "CaptureAreaIndex", d.CaptureAreaIndex);
    s.SaveFileType = file.ReadInteger("Directory", "SaveFileType", d.SaveFileType);
    s.JpegQuality = file.ReadInteger("Directory", "JpegQuality", d.JpegQuality);
    s.ColorMode = file.ReadBool("Capture", "ColorMode", d.ColorMode);
    s.SaveFileNameType = file.ReadInteger("Directory", "SaveFileNameType", d.SaveFileNameType);
    s.Prefix = file.ReadString("Directory", "Prefix", d.Prefix);
    s.WavEnabled = file.ReadBool("Capture", "WavEnabled", d.WavEnabled);
    s.WavFile = file.ReadString("Capture", "WavFile", d.WavFile);
    s.IncludeCursor = file.ReadBool("Capture", "IncludeCursor", d.IncludeCursor);
    return s;
}

void TSettingsKeys::WriteAll(TProfileFile& file, const TCaptureSettings& s)
{
    file.WriteString("Directory", "SaveFileDir", s.SaveFileDir);
    file.WriteBool("Capture", "ClipbrdAssociated", s.ClipbrdAssociated);
    file.WriteBool("Etc", "TextFileSave", s.TextFileSave);
    file.WriteBool("Etc", "PictureSave", s.PictureSave);
    file.WriteInteger("Capture", "CaptureAreaIndex", s.CaptureAreaIndex);
    file.WriteInteger("Directory", "SaveFileType", s.SaveFileType);
    file.WriteInteger("Directory", "JpegQuality", s.JpegQuality);
    file.WriteBool("Capture", "ColorMode", s.ColorMode);
    file.WriteInteger("Directory", "SaveFileNameType", s.SaveFileNameType);
    file.WriteString("Directory", "Prefix", s.Prefix);
    file.WriteBool("Capture", "WavEnabled", s.WavEnabled);
    file.WriteString("Capture", "WavFile", s.WavFile);
    file.WriteBool("Capture", "IncludeCursor", s.IncludeCursor);
}

std::string TSettingsKeys::DefaultBlock(std::string_view newline)
{
    std::string block;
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
