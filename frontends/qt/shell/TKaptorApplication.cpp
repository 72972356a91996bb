#include "TKaptorApplication.h"

#include "IErrorReport.h"
#include "TTextCatalog.h"

#include <exception>
#include <string>

TKaptorApplication::TKaptorApplication(int& argc, char** argv, IErrorReport& report)
    : QApplication(argc, argv), FReport(report)
{
}

bool TKaptorApplication::notify(QObject* receiver, QEvent* event)
{
    std::string message;
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        message = error.what();
    } catch (...) {
        message = TTextCatalog::Text(TTextId::UnknownError);
    }
    // Shown outside the handler: the report runs a modal loop of its own, and the failed
    // event is over by then.
    FReport.Report(message);
    return false;
}
