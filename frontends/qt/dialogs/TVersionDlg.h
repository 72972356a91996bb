#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;
class TURLLabel;

// The about dialog "Kaptorのバージョン情報": what the tool is, its version, the ownership notice
// and two links. OK (the default button, so also Enter) and the close box close it; Escape
// does nothing, as there is no cancel button.
class TVersionDlg : public QDialog
{
    Q_OBJECT

public:
    explicit TVersionDlg(QWidget* parent = nullptr);

    void OKBtnClick();

    // The addresses behind the two links.
    static QString HomePageAddress();
    static QString MailAddress();

    QLabel* Label3;
    QLabel* Image1;
    QLabel* Label1;
    QLabel* Image2;
    QLabel* Label2;
    QLabel* Label4;
    QFrame* Panel1;
    QLabel* Label5;
    TURLLabel* URLLabel1;
    QLabel* Label6;
    TURLLabel* URLLabel2;
    QPushButton* OKBtn;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
