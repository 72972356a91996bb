/*
 * Builds a fixed-size about box in code, with its controls at the positions of a drawn form. The
 * constructor registers the pictures, sets the dialog's font, colour and size, and then creates
 * the controls through small helpers that place a widget, style it and widen a label to its text.
 * The dialog owns the controls as its children; the fields only point at them. After that it
 * reacts to the OK button, which accepts the dialog, and to a plain Escape, which is swallowed.
 */
#include "TVersionDlg.h"

#include "TAboutInfo.h"
#include "TDialogFont.h"
#include "TScreenCentre.h"
#include "TTextCatalog.h"
#include "TURLLabel.h"

#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <algorithm>

// The dialog's second picture is this module's own; the linker keeps it only when it is
// registered by name (outside any namespace, as Qt's macro wants), once per process.
static void InitDialogResources()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(dialogs);
        return true;
    }();
    (void)registered;
}

namespace {

// Only the Active and Inactive groups change, so a disabled widget keeps its own text colour.
void MakeBlack(QWidget* widget)
{
    QPalette colours = widget->palette();
    colours.setColor(QPalette::Active, QPalette::WindowText, Qt::black);
    colours.setColor(QPalette::Inactive, QPalette::WindowText, Qt::black);
    widget->setPalette(colours);
}

template <class TControl>
TControl* Place(TControl* control, const char* name, int left, int top, int width, int height)
{
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(left, top, width, height);
    return control;
}

enum class TGrow
{
    Right,  // a caption on the left of the dialog keeps its left edge
    Around, // a centred line keeps its centre
};

// The labels size themselves to their text: the places are those of the form data, and a
// font larger than the one the form was drawn with makes a label wider and taller rather than
// cutting off its text (descenders, a link's underline).
void FitToText(QLabel* label, TGrow grow)
{
    const QRect place = label->geometry();
    const QFontMetrics metrics = label->fontMetrics();
    const int width = std::max(place.width(), metrics.horizontalAdvance(label->text()) + 1);
    const int height = std::max(place.height(), metrics.height());
    // Half the growth goes to the left, rounded up: Label2 at 113 with width 71 and a text
    // advancing 91 becomes 92 wide, (92 - 71 + 1) / 2 = 11, and starts at 102. Without growth the
    // term is 1 / 2 = 0 and the label stays put.
    const int left =
        grow == TGrow::Around ? place.left() - (width - place.width() + 1) / 2 : place.left();
    // A very wide centred line stops at the dialog's left edge; the rest of its growth goes to the
    // right and the centre is no longer kept.
    label->setGeometry(std::max(left, 0), place.top(), width, height);
    label->setAlignment(grow == TGrow::Around ? Qt::AlignHCenter | Qt::AlignTop
                                              : Qt::AlignLeft | Qt::AlignTop);
}

QLabel* MakeText(QWidget* parent, const char* name, int left, int top, int width, int height,
                 const QString& text, int pixelSize, TGrow grow)
{
    auto* label = Place(new QLabel(text, parent), name, left, top, width, height);
    label->setTextFormat(Qt::PlainText);
    // The font must be set before FitToText, which measures with the label's current font.
    label->setFont(TDialogFont::Make(pixelSize));
    MakeBlack(label);
    FitToText(label, grow);
    return label;
}

QLabel* MakePicture(QWidget* parent, const char* name, int left, int top, const QString& file)
{
    auto* picture = Place(new QLabel(parent), name, left, top, 32, 32);
    picture->setPixmap(QPixmap(file));
    return picture;
}

TURLLabel* MakeLink(QWidget* parent, const char* name, int left, int top, int width,
                    const QString& address)
{
    auto* link = Place(new TURLLabel(parent), name, left, top, width, 12);
    link->setText(address);
    link->setTextFormat(Qt::PlainText);
    QFont font = TDialogFont::Make(12);
    font.setUnderline(true);
    link->setFont(font);
    link->SetFontColor(Qt::blue);
    link->SetExecutable(true);
    FitToText(link, TGrow::Right);
    return link;
}

} // namespace

// CustomizeWindowHint turns off the default title-bar hints, so only the title and the close
// button asked for here remain.
TVersionDlg::TVersionDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    // Must run before the pictures are made, or the :/dialogs path of Image2 would name nothing.
    InitDialogResources();
    setObjectName(QStringLiteral("VersionDlg"));
    setWindowTitle(QString::fromUtf8(TTextCatalog::Text(TTextId::VersionCaption)));
    setFont(TDialogFont::Make(12));
    MakeBlack(this);
    setFixedSize(298, 226);
    setSizeGripEnabled(false);
    TScreenCentre::Place(*this);

    Label3 =
        MakeText(this, "Label3", 32, 15, 235, 13,
                 QString::fromUtf8(TTextCatalog::Text(TTextId::Description)), 13, TGrow::Around);
    Image1 = MakePicture(this, "Image1", 32, 40, QStringLiteral(":/kaptor/kaptor32.png"));
    Label1 = MakeText(this, "Label1", 89, 40, 119, 13, QStringLiteral("Kaptor for Windows"), 13,
                      TGrow::Around);
    Image2 = MakePicture(this, "Image2", 242, 40, QStringLiteral(":/dialogs/about-disk.xpm"));
    Label2 = MakeText(this, "Label2", 113, 65, 71, 13, QString::fromLatin1(TAboutInfo::KVersion),
                      13, TGrow::Around);
    Label4 = MakeText(this, "Label4", 66, 90, 180, 13, QString::fromLatin1(TAboutInfo::KCopyright),
                      13, TGrow::Around);

    // Two pixels high with a one-pixel sunken frame, the panel has no inside left and shows as an
    // engraved line above the links.
    Panel1 = Place(new QFrame(this), "Panel1", 8, 116, 281, 2);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setLineWidth(1);

    Label5 = MakeText(this, "Label5", 20, 132, 65, 12,
                      QString::fromUtf8(TTextCatalog::Text(TTextId::HomePage)), 12, TGrow::Right);
    URLLabel1 = MakeLink(this, "URLLabel1", 96, 132, 179, HomePageAddress());
    Label6 = MakeText(this, "Label6", 20, 156, 49, 12,
                      QString::fromUtf8(TTextCatalog::Text(TTextId::Mail)), 12, TGrow::Right);
    URLLabel2 = MakeLink(this, "URLLabel2", 96, 156, 167, MailAddress());

    OKBtn = Place(new QPushButton(QStringLiteral("OK"), this), "OKBtn", 112, 186, 74, 24);
    // Enter presses the default button; the focus lets Space press it as well.
    OKBtn->setDefault(true);
    OKBtn->setFocus();
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
}

// The link shows this address as its text too. It is read as Latin-1, one character per byte,
// unlike the catalog texts, which are UTF-8.
QString TVersionDlg::HomePageAddress()
{
    return QString::fromLatin1(TAboutInfo::KHomePage);
}

QString TVersionDlg::MailAddress()
{
    return QString::fromLatin1(TAboutInfo::KMail);
}

void TVersionDlg::OKBtnClick()
{
    accept();
}

void TVersionDlg::keyPressEvent(QKeyEvent* event)
{
    // Without a cancel button Escape has nothing to press; the close box still closes.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Returning here keeps the key from QDialog, which would answer it by rejecting the
        // dialog.
        event->accept();
        return;
    }
    // QDialog turns Enter into a press of the default button, so the other keys must still reach
    // it.
    QDialog::keyPressEvent(event);
}
