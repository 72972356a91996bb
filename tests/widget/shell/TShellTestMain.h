#pragma once

class TRecordingErrorReport;

// The report of the application object the shell's tests run under (a TKaptorApplication).
TRecordingErrorReport& ApplicationErrorReport();
