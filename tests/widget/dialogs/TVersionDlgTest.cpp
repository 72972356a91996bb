/*
 * Tests the about dialog's layout, icons, links and ways of closing. The layout test looks up each
 * control by object name and compares it with a table of places, texts and font sizes, allowing
 * for labels that grow with their font. The other tests reach the controls through the dialog's
 * own pointers. The last one goes through TKaptorVersionSequence::Run, which blocks, so a
 * TModalDriver made beforehand does the user's part.
 */
#include "TVersionDlg.h"

#include "TDialogFont.h"
#include "TKaptorVersionSequence.h"
#include "TModalDriver.h"
#include "TRecordingUrlOpener.h"
#include "TURLLabel.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::ElementsAre;

namespace {

TEST(VersionDlg, HoldsEveryControlOfTheFormData)
{
    // How a control may differ from its place in the table. Fixed must match exactly, Right keeps
    // its left edge and may get wider, and Around may get wider about its centre.
    enum TGrow
    {
        Fixed,
        Right,
        Around
    };
    struct TRow
    {
        const char* Name;
        const char* Kind;
        QRect Place;
        const char* Text;
        int PixelSize; // 0: not a text
        TGrow Grow;
    };
    // Places are x, y, width and height within the dialog. Label1, at 89 and 119 wide, reaches
    // from 89 to 207 and has its centre at 148, so as an Around row it passes with a centre from
    // 147 to 149 and a width of 119 or more.
    const TRow rows[] = {
        {"Label3",
         "QLabel",
         {32, 15, 235, 13},
         "キャプチャーした画像を自動保存するツール",
         13,
         Around},
        {"Image1", "QLabel", {32, 40, 32, 32}, "", 0, Fixed},
        {"Label1", "QLabel", {89, 40, 119, 13}, "Kaptor for Windows", 13, Around},
        {"Image2", "QLabel", {242, 40, 32, 32}, "", 0, Fixed},
        {"Label2", "QLabel", {113, 65, 71, 13}, "Version 1.04", 13, Around},
        {"Label4", "QLabel", {66, 90, 180, 13}, "Copyright (C) 2026 Kaptor developers", 13, Around},
        {"Panel1", "QFrame", {8, 116, 281, 2}, "", 0, Fixed},
        {"Label5", "QLabel", {20, 132, 65, 12}, "ホームページ", 12, Right},
        {"URLLabel1", "TURLLabel", {96, 132, 179, 12}, "https://kaptor.example/", 12, Right},
        {"Label6", "QLabel", {20, 156, 49, 12}, "メール", 12, Right},
        {"URLLabel2", "TURLLabel", {96, 156, 167, 12}, "mailto:kaptor@example.org", 12, Right},
        {"OKBtn", "QPushButton", {112, 186, 74, 24}, "OK", 12, Fixed},
    };
    TVersionDlg dialog;
    EXPECT_EQ(dialog.objectName(), QStringLiteral("VersionDlg"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Kaptorのバージョン情報"));
    EXPECT_EQ(dialog.size(), QSize(298, 226));
    // The client area centred on the screen, to the pixel.
    const QPoint offCentre =
        dialog.geometry().center() - QGuiApplication::primaryScreen()->geometry().center();
    // QRect::center() gives whole pixels, so rounding may cost one. The Manhattan length adds both
    // axes: one pixel off on one axis passes, one on each makes 2 and fails.
    EXPECT_LE(offCentre.manhattanLength(), 1) << offCentre.x() << "," << offCentre.y();
    // Equal limits mean that the user can't resize the dialog.
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    EXPECT_EQ(dialog.font().family(), TDialogFont::Family());
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        auto* control = dialog.findChild<QWidget*>(QString::fromLatin1(row.Name));
        // Ends the whole test, not just this row, since everything below uses the pointer.
        ASSERT_NE(control, nullptr);
        // Compares the exact class. A cast to QLabel would also accept a TURLLabel and miss a
        // mix-up of the two.
        EXPECT_STREQ(control->metaObject()->className(), row.Kind);
        const QRect place = control->geometry();
        EXPECT_EQ(place.top(), row.Place.top());
        if (row.Grow == Fixed) {
            EXPECT_EQ(place.height(), row.Place.height());
        } else {
            // Labels size themselves: never lower than the form's place or their text.
            EXPECT_GE(place.height(), row.Place.height());
            EXPECT_GE(place.height(), control->fontMetrics().height());
        }
        switch (row.Grow) {
        case Fixed:
            EXPECT_EQ(place, row.Place);
            break;
        case Right:
            EXPECT_EQ(place.left(), row.Place.left());
            EXPECT_GE(place.width(), row.Place.width());
            break;
        case Around:
            // One pixel of tolerance, because the centre of an even width is rounded.
            EXPECT_NEAR(place.center().x(), row.Place.center().x(), 1);
            EXPECT_GE(place.width(), row.Place.width());
            EXPECT_GE(place.left(), 0);
            EXPECT_LE(place.right(), dialog.width());
            break;
        }
        // The two icons and the panel have no caption, so the text and font checks don't apply to
        // them.
        if (row.PixelSize == 0)
            continue;
        const QString text = QString::fromUtf8(row.Text);
        // A TURLLabel passes this cast too, which leaves OKBtn as the one row for the else branch.
        if (auto* label = qobject_cast<QLabel*>(control))
            EXPECT_EQ(label->text(), text);
        else
            EXPECT_EQ(qobject_cast<QPushButton*>(control)->text(), text);
        EXPECT_EQ(control->font().pixelSize(), row.PixelSize);
        // Nothing of a caption is cut off.
        EXPECT_GE(place.width(), control->fontMetrics().horizontalAdvance(text));
        // The links are left out because they are blue, as a later test checks.
        if (qobject_cast<QLabel*>(control) && !qobject_cast<TURLLabel*>(control)) {
            EXPECT_EQ(control->palette().color(QPalette::WindowText), QColor(Qt::black));
        }
    }
    EXPECT_EQ(dialog.Panel1->frameShape(), QFrame::Panel);
    EXPECT_EQ(dialog.Panel1->frameShadow(), QFrame::Sunken);
    EXPECT_TRUE(dialog.OKBtn->isDefault());
}

TEST(VersionDlg, ShowsTwoDifferentIconsOf32By32)
{
    TVersionDlg dialog;
    const QImage application = dialog.Image1->pixmap().toImage();
    const QImage second = dialog.Image2->pixmap().toImage();
    // The loops below read pixels up to (31, 31), so a smaller image has to stop the test here.
    ASSERT_EQ(application.size(), QSize(32, 32));
    ASSERT_EQ(second.size(), QSize(32, 32));
    EXPECT_NE(application, second);
    // The application icon is the camera with the cyan body and teal outline.
    int cyan = 0;
    int teal = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // The comparison adds 1 for a match and 0 otherwise.
            cyan += application.pixelColor(x, y) == QColor(0x00, 0xFF, 0xFF);
            teal += application.pixelColor(x, y) == QColor(0x00, 0x80, 0x80);
        }
    }
    // Both limits are far below the 1024 pixels of the icon: they ask for a clear share of each
    // colour without fixing the drawing pixel by pixel.
    EXPECT_GT(cyan, 100);
    EXPECT_GT(teal, 30);
    for (const QImage& icon : {application, second}) {
        QSet<QRgb> colours;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                // Fully transparent pixels are skipped, as their colour is never seen. The alpha
                // is part of a QRgb, so one colour at two opacities would count twice.
                if (qAlpha(icon.pixel(x, y)) != 0)
                    colours.insert(icon.pixel(x, y));
            }
        }
        EXPECT_LE(colours.size(), 16);
        // At least three colours rules out an empty or single-coloured image, which the upper
        // limit alone would let through.
        EXPECT_GE(colours.size(), 3);
    }
}

TEST(VersionDlg, LinksAreBlueUnderlinedAndOpenTheirAddress)
{
    TVersionDlg dialog;
    TRecordingUrlOpener opener;
    for (TURLLabel* link : {dialog.URLLabel1, dialog.URLLabel2}) {
        SCOPED_TRACE(link->objectName().toStdString());
        EXPECT_TRUE(link->Executable());
        EXPECT_TRUE(link->font().underline());
        EXPECT_EQ(link->FontColor(), QColor(Qt::blue));
        // Has to come before the clicks, so that they are recorded here and no browser or mail
        // program is started.
        link->SetOpener(opener);
    }
    dialog.show();
    QTest::mousePress(dialog.URLLabel1, Qt::LeftButton, {}, QPoint(3, 3));
    QTest::mouseRelease(dialog.URLLabel1, Qt::LeftButton, {}, QPoint(3, 3));
    // A press without a release is enough, and the right button works like the left. The exact
    // list below also shows that the release on the first link opened nothing more.
    QTest::mousePress(dialog.URLLabel2, Qt::RightButton, {}, QPoint(3, 3));
    EXPECT_THAT(opener.FOpened, ElementsAre(QStringLiteral("https://kaptor.example/"),
                                            QStringLiteral("mailto:kaptor@example.org")));
}

TEST(VersionDlg, EnterAndTheCloseBoxCloseItAndEscapeDoesNot)
{
    TVersionDlg dialog;
    // open() shows the dialog as modal but returns at once, so the test can go on sending keys to
    // it.
    dialog.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // A plain QDialog closes on Escape, so this dialog has to hold the key back.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    QTest::keyClick(dialog.OKBtn, Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    // The same object is shown again, so the close box is tried on a dialog that has already been
    // accepted once.
    dialog.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.close();
    EXPECT_FALSE(dialog.isVisible());
}

TEST(VersionDlg, TheMenuCommandShowsItModallyAndFreesIt)
{
    // Noted inside the driver's action while the dialog is up, and checked after Run has returned.
    bool escapeIgnored = false;
    TModalDriver<TVersionDlg> user([](TVersionDlg& dialog) { return dialog.isVisible(); },
                                   [&](TVersionDlg& dialog) {
                                       QTest::keyClick(&dialog, Qt::Key_Escape);
                                       escapeIgnored = dialog.isVisible();
                                       // Key_Enter is the keypad's key; the test above uses
                                       // Key_Return.
                                       QTest::keyClick(dialog.OKBtn, Qt::Key_Enter);
                                   });
    TKaptorVersionSequence::Run();
    EXPECT_TRUE(user.Acted());
    EXPECT_TRUE(escapeIgnored);
    // allWidgets() lists hidden widgets too, so a dialog that was closed but not deleted would
    // still be found here.
    for (QWidget* widget : QApplication::allWidgets())
        EXPECT_EQ(qobject_cast<TVersionDlg*>(widget), nullptr);
}

} // namespace
