// The standard error report as the user meets it: the box, its text, and how reports that
// come while one is open are handled.
#include "TErrorReport.h"

#include "TModalDriver.h"

#include <QMessageBox>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(TErrorReportTest, BoxesShowTheTextAsItStands)
{
    const auto box = TErrorReport::CreateBox(QStringLiteral("Kaptor"), QStringLiteral("<b>x"));
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Kaptor"));
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
    EXPECT_EQ(box->buttons().size(), 1);
    EXPECT_EQ(box->text(), QStringLiteral("<b>x"));
    EXPECT_EQ(box->textFormat(), Qt::PlainText);

    // A prefix the user typed, as it reaches a report inside a file name.
    QString shown;
    Qt::TextFormat format = Qt::RichText;
    TModalDriver<QMessageBox> user([](QMessageBox& open) { return open.isVisible(); },
                                   [&](QMessageBox& open) {
                                       shown = open.text();
                                       format = open.textFormat();
                                       QTest::keyClick(&open, Qt::Key_Return);
                                   });
    TErrorReport().Report("ファイル /saves/<b>x20260101.001.Jpg を作成できません");
    EXPECT_TRUE(user.Acted());
    EXPECT_EQ(shown, QStringLiteral("ファイル /saves/<b>x20260101.001.Jpg を作成できません."));
    EXPECT_EQ(format, Qt::PlainText);
}

} // namespace
