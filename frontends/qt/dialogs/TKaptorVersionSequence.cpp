/*
 * Runs the about dialog modally from a stack object, ignoring its result.
 */
#include "TKaptorVersionSequence.h"

#include "TVersionDlg.h"

void TKaptorVersionSequence::Run()
{
    TVersionDlg dialog;
    dialog.exec();
}
