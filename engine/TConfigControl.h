#pragma once

// The settings dialog's controls that its rules read or write, by the names of the form.
enum class TConfigControl
{
    BuckupDirEdit,
    CaptureCheck1,
    TextFileSaveCheck,
    PictureSaveCheck,
    RadioGroupCapture1,
    RadioGroupSave1,
    LabelJpegQ,
    SpinEditJpegQ,
    ColorModeCheck,
    RG_SaveFileNameType,
    Edit_Prefix,
    WavEnabledCheck,
    WavFileEdit,
    IncludeCursorCheck,
};
