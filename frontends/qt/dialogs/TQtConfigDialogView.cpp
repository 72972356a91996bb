/*
 * Lets the settings rules read and write the form's widgets through TConfigControl values. Typed
 * accessors find the widget with Control and convert it with As, so asking a control for the wrong
 * kind of value throws instead of touching it. Reading text takes one step more: it is compared
 * with the stored record, if there is one, to keep the original bytes.
 */
#include "TQtConfigDialogView.h"

#include "TKaptorConfigForm.h"
#include "TRadioGroup.h"
#include "TSpinEdit.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <stdexcept>

namespace {

// qobject_cast gives null for a null widget as well as for one of another class, so both end in
// the throw.
template <class TWidget> TWidget& As(QWidget* widget)
{
    auto* typed = qobject_cast<TWidget*>(widget);
    if (typed == nullptr)
        throw std::logic_error("TQtConfigDialogView: the control is of another kind");
    return *typed;
}

} // namespace

TQtConfigDialogView::TQtConfigDialogView(TKaptorConfigForm& form, const TCaptureSettings* stored)
    : FForm(form), FStored(stored)
{
}

// The switch has no default, so compilers can warn about an enumerator without a case; a value
// outside the enumeration reaches the throw.
QWidget* TQtConfigDialogView::Control(TConfigControl control) const
{
    using C = TConfigControl;
    switch (control) {
    case C::BuckupDirEdit:
        return FForm.BuckupDirEdit;
    case C::CaptureCheck1:
        return FForm.CaptureCheck1;
    case C::TextFileSaveCheck:
        return FForm.TextFileSaveCheck;
    case C::PictureSaveCheck:
        return FForm.PictureSaveCheck;
    case C::RadioGroupCapture1:
        return FForm.RadioGroupCapture1;
    case C::RadioGroupSave1:
        return FForm.RadioGroupSave1;
    case C::LabelJpegQ:
        return FForm.LabelJpegQ;
    case C::SpinEditJpegQ:
        return FForm.SpinEditJpegQ;
    case C::ColorModeCheck:
        return FForm.ColorModeCheck;
    case C::RG_SaveFileNameType:
        return FForm.RG_SaveFileNameType;
    case C::Edit_Prefix:
        return FForm.Edit_Prefix;
    case C::WavEnabledCheck:
        return FForm.WavEnabledCheck;
    case C::WavFileEdit:
        return FForm.WavFileEdit;
    case C::IncludeCursorCheck:
        return FForm.IncludeCursorCheck;
    }
    throw std::logic_error("TQtConfigDialogView: unknown control");
}

// The pointer leads into the live record, so a text is compared with what the record holds at the
// time of the call. Null means that there is no record or that the control has no stored text.
const std::string* TQtConfigDialogView::StoredText(TConfigControl control) const
{
    if (FStored == nullptr)
        return nullptr;
    switch (control) {
    case TConfigControl::BuckupDirEdit:
        return &FStored->SaveFileDir;
    case TConfigControl::Edit_Prefix:
        return &FStored->Prefix;
    case TConfigControl::WavFileEdit:
        return &FStored->WavFile;
    default:
        return nullptr;
    }
}

std::string TQtConfigDialogView::EditText(TConfigControl control)
{
    const QString shown = As<QLineEdit>(Control(control)).text();
    const std::string* stored = StoredText(control);
    return stored ? TextOf(shown, *stored) : shown.toStdString();
}

void TQtConfigDialogView::SetEditText(TConfigControl control, const std::string& text)
{
    As<QLineEdit>(Control(control)).setText(Shown(text));
}

bool TQtConfigDialogView::Checked(TConfigControl control)
{
    return As<QCheckBox>(Control(control)).isChecked();
}

void TQtConfigDialogView::SetChecked(TConfigControl control, bool checked)
{
    As<QCheckBox>(Control(control)).setChecked(checked);
}

int TQtConfigDialogView::ItemIndex(TConfigControl control)
{
    return As<TRadioGroup>(Control(control)).ItemIndex();
}

void TQtConfigDialogView::SetItemIndex(TConfigControl control, int index)
{
    As<TRadioGroup>(Control(control)).SetItemIndex(index);
}

int TQtConfigDialogView::Value(TConfigControl control)
{
    return As<TSpinEdit>(Control(control)).value();
}

void TQtConfigDialogView::SetValue(TConfigControl control, int value)
{
    As<TSpinEdit>(Control(control)).setValue(value);
}

void TQtConfigDialogView::SetEnabled(TConfigControl control, bool enabled)
{
    Control(control)->setEnabled(enabled);
}

// Goes to the form's TOpenDialog and not to a widget: it is the name the next sound-file browse
// starts from.
void TQtConfigDialogView::SetOpenFileName(const std::string& fileName)
{
    FForm.OpenDlg.SetFileName(Shown(fileName));
}

QString TQtConfigDialogView::Shown(const std::string& stored)
{
    return QString::fromStdString(stored);
}

// Compares in shown form, since decoding can lose bytes. A stored byte FF is not valid UTF-8 and
// shows as U+FFFD; encoding that again would give EF BF BD, but the unchanged text matches and FF
// comes back.
std::string TQtConfigDialogView::TextOf(const QString& shown, const std::string& stored)
{
    if (shown == QString::fromStdString(stored))
        return stored;
    return shown.toStdString();
}
