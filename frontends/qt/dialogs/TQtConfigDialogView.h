#pragma once

#include "IConfigDialogView.h"
#include "TCaptureSettings.h"

#include <QString>

class QWidget;
class TKaptorConfigForm;

// The Qt settings dialog as TConfigDialogRules sees it. An edit's text goes to and from the
// settings' bytes through UTF-8; a text the user left as it was shown gives back the stored
// bytes themselves, so that a name Qt cannot show unchanged survives a round trip.
class TQtConfigDialogView : public IConfigDialogView
{
public:
    // stored is the record the dialog was filled from; nullptr where no text is read.
    explicit TQtConfigDialogView(TKaptorConfigForm& form, const TCaptureSettings* stored = nullptr);

    std::string EditText(TConfigControl control) override;
    void SetEditText(TConfigControl control, const std::string& text) override;
    bool Checked(TConfigControl control) override;
    void SetChecked(TConfigControl control, bool checked) override;
    int ItemIndex(TConfigControl control) override;
    void SetItemIndex(TConfigControl control, int index) override;
    int Value(TConfigControl control) override;
    void SetValue(TConfigControl control, int value) override;
    void SetEnabled(TConfigControl control, bool enabled) override;
    void SetOpenFileName(const std::string& fileName) override;

    static QString Shown(const std::string& stored);
    static std::string TextOf(const QString& shown, const std::string& stored);

private:
    QWidget* Control(TConfigControl control) const;
    const std::string* StoredText(TConfigControl control) const;

    TKaptorConfigForm& FForm;
    const TCaptureSettings* FStored;
};
