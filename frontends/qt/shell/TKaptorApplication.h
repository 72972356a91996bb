#pragma once

#include <QApplication>

class IErrorReport;

// The application object. An exception that leaves any event handler (a menu command, a
// timer, a notifier, a dialog's button) is caught here and shown in the standard error
// report; the tool then goes on with the next event, as if the handler had returned.
class TKaptorApplication : public QApplication
{
    Q_OBJECT

public:
    // The report must outlive the application object.
    TKaptorApplication(int& argc, char** argv, IErrorReport& report);

    bool notify(QObject* receiver, QEvent* event) override;

private:
    IErrorReport& FReport;
};
