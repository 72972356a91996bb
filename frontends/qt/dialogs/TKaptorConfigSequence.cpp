#include "TKaptorConfigSequence.h"

#include "IKaptorConfigHost.h"
#include "TConfigDialogRules.h"
#include "TKaptorConfigForm.h"
#include "TQtConfigDialogHost.h"
#include "TQtConfigDialogView.h"

#include <QString>

namespace {

// Qt's own file dialog takes the patterns from the parentheses and matches them without
// regard to letter case, so this one entry offers ding.wav and Ding.WAV alike.
const char* const KWaveFilter = "Wav files (*.wav)";

} // namespace

void TKaptorConfigSequence::Run(IKaptorConfigHost& host)
{
    Run(host, [](TKaptorConfigForm& form) { return form.exec(); });
}

void TKaptorConfigSequence::Run(IKaptorConfigHost& host,
                                const std::function<int(TKaptorConfigForm& form)>& showModal)
{
    // A fresh dialog for every use; it lives on this frame only, so every way out of here,
    // an error included, frees it.
    TKaptorConfigForm form(host.OpenFileDialog(), [&host] { host.ShowHelpContents(); });
    Fill(form, host);
    if (showModal(form) != QDialog::Accepted)
        return;
    TakeBack(form, host);
}

void TKaptorConfigSequence::Fill(TKaptorConfigForm& form, IKaptorConfigHost& host)
{
    TQtConfigDialogView view(form);
    TConfigDialogRules::Fill(view, host.CaptureSettings());
    form.OpenDlg.SetFilter(QString::fromUtf8(KWaveFilter));
}

void TKaptorConfigSequence::TakeBack(TKaptorConfigForm& form, IKaptorConfigHost& host)
{
    TQtConfigDialogView view(form, &host.CaptureSettings());
    TQtConfigDialogHost rulesHost(host);
    TConfigDialogRules::TakeBack(view, rulesHost);
}

std::string TKaptorConfigSequence::ExtractFileExt(const std::string& fileName)
{
    return TConfigDialogRules::ExtractFileExt(fileName);
}

bool TKaptorConfigSequence::IsWaveFileName(const std::string& fileName)
{
    return TConfigDialogRules::IsWaveFileName(fileName);
}
