// The standard error report as the user meets it: the box, its text, and how reports that
// come while one is open are handled.
#include "TErrorReport.h"

#include "TModalDriver.h"
#include "TStderrCapture.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

int VisibleBoxes()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return static_cast<int>(std::count_if(windows.begin(), windows.end(), [](QWidget* window) {
        return qobject_cast<QMessageBox*>(window) != nullptr && window->isVisible();
    }));
}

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

TEST(TErrorReportTest, OneBoxAtATimeAndTheNextOneCountsWhatCameMeanwhile)
{
    TErrorReport report;
    TStderrCapture stderrText;
    std::vector<std::string> shown;
    int mostOpen = 0;
    // The user: reads each box as it opens and closes it; while the first one is open, two
    // more errors come (as a handler that fails again inside the box's loop would report
    // them), and each report must return at once.
    QTimer user;
    user.setInterval(10);
    QObject::connect(&user, &QTimer::timeout, [&] {
        mostOpen = std::max(mostOpen, VisibleBoxes());
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible() || box->property("read").toBool())
            return;
        box->setProperty("read", true);
        shown.push_back(box->text().toStdString());
        if (shown.size() == 1) {
            EXPECT_TRUE(report.Open());
            report.Report("second");
            report.Report("third");
            mostOpen = std::max(mostOpen, VisibleBoxes());
            EXPECT_EQ(report.Unshown(), 2U);
        }
        QTest::keyClick(box, Qt::Key_Return);
    });
    user.start();
    // Boxes nobody closes (one inside another, each in a loop of its own) end the test
    // instead of hanging it: after a deadline every box is closed as it appears.
    QTimer rescue;
    rescue.setInterval(50);
    QObject::connect(&rescue, &QTimer::timeout, [] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (qobject_cast<QMessageBox*>(window) != nullptr && window->isVisible())
                window->close();
    });
    QTimer::singleShot(5000, &rescue, [&rescue] { rescue.start(); });

    report.Report("first");
    EXPECT_FALSE(report.Open());
    report.Report("fourth");
    report.Report("fifth");

    EXPECT_EQ(mostOpen, 1);
    EXPECT_EQ(shown, (std::vector<std::string>{
                         "first.",
                         "fourth.\n前のエラーの表示中に、ほかに 2 件のエラーが発生しました.",
                         "fifth.",
                     }));
    EXPECT_EQ(report.Unshown(), 0U);
    // Every error reaches stderr, the counted ones too.
    std::vector<std::string> ours;
    for (const std::string& line : stderrText.Lines())
        if (line.rfind("kaptor: ", 0) == 0) // Qt's own warnings are left out
            ours.push_back(line);
    EXPECT_EQ(ours, (std::vector<std::string>{"kaptor: first.", "kaptor: second.", "kaptor: third.",
                                              "kaptor: fourth.", "kaptor: fifth."}));
}

TEST(TErrorReportTest, TheCountIsASecondLineAfterTheMessageWithItsFullStop)
{
    EXPECT_EQ(TErrorReport::ReportText("X11 API 呼び出しに失敗しました", 0),
              QStringLiteral("X11 API 呼び出しに失敗しました."));
    EXPECT_EQ(TErrorReport::ReportText("X11 Error.  Code: 10.\nBadAccess", 1),
              QStringLiteral("X11 Error.  Code: 10.\nBadAccess.\n"
                             "前のエラーの表示中に、ほかに 1 件のエラーが発生しました."));
    EXPECT_EQ(TErrorReport::ReportText("a(1)", 4800),
              QStringLiteral("a(1)\n前のエラーの表示中に、ほかに 4800 件のエラーが発生しました."));
}

// The advice is what the user needs to act on, also when the tool starts from the menu or at
// log-in and nobody sees stderr: it is in the box, after the message.
TEST(TErrorReportTest, AdviceStandsInTheBoxAfterTheMessage)
{
    QString shown;
    TModalDriver<QMessageBox> user([](QMessageBox& open) { return open.isVisible(); },
                                   [&](QMessageBox& open) {
                                       shown = open.text();
                                       QTest::keyClick(&open, Qt::Key_Return);
                                   });
    TStderrCapture stderrText;
    TErrorReport().ReportWithAdvice("X11 Error.  Code: 10.\nBadAccess", "Bind Print.");
    EXPECT_TRUE(user.Acted());
    EXPECT_EQ(shown, QStringLiteral("X11 Error.  Code: 10.\nBadAccess.\n\nBind Print."));
    EXPECT_EQ(TErrorReport::ReportText("a", 1, ""), TErrorReport::ReportText("a", 1));

    // A note goes to stderr alone.
    TErrorReport().Note("held", "bound");
    EXPECT_EQ(VisibleBoxes(), 0);
    std::vector<std::string> ours;
    for (const std::string& line : stderrText.Lines())
        if (line.rfind("kaptor: ", 0) == 0)
            ours.push_back(line);
    EXPECT_EQ(ours,
              (std::vector<std::string>{"kaptor: X11 Error.  Code: 10.", "kaptor: Bind Print.",
                                        "kaptor: held.", "kaptor: bound"}));
}

} // namespace
