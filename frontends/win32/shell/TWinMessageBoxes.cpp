#include "TWinMessageBoxes.h"

#include "TTextCatalog.h"
#include "TWideText.h"

void TWinMessageBoxes::ShowMessage(const std::string& text)
{
    MessageBoxW(FOwner, TWideText::FromUtf8(text).c_str(), L"Kaptor", MB_OK | MB_TASKMODAL);
}

bool TWinMessageBoxes::AskYesNo(const std::string& text)
{
    // Escape and the close box answer No: a Yes/No box has no cancel of its own.
    const std::wstring caption = TWideText::FromUtf8(TTextCatalog::Text(TTextId::WarningCaption));
    return MessageBoxW(FOwner, TWideText::FromUtf8(text).c_str(), caption.c_str(),
                       MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON1 | MB_TASKMODAL) == IDYES;
}
