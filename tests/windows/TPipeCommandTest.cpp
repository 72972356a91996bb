#include "TPipeCommandClient.h"
#include "TPipeCommandServer.h"
#include "TPipeSecurity.h"

#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <windows.h>

namespace {

using namespace std::chrono_literals;
using TRequest = TCaptureRequest::TRequest;
using TCommand = TCaptureRequest::TCommand;
using TOutcome = TPipeCommandClient::TOutcome;

constexpr UINT KMessage = WM_APP + 7;

HWND MakeWindow()
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"KaptorPipeTest";
    RegisterClassW(&windowClass);
    return CreateWindowExW(0, windowClass.lpszClassName, L"", WS_POPUP, 0, 0, 10, 10, nullptr,
                           nullptr, windowClass.hInstance, nullptr);
}

// The requests the server posted to the window so far.
std::vector<TRequest> Posted(HWND window)
{
    std::vector<TRequest> requests;
    MSG message;
    while (PeekMessageW(&message, window, KMessage, KMessage, PM_REMOVE))
        if (const auto request = TPipeCommandServer::RequestOf(message.wParam))
            requests.push_back(*request);
    return requests;
}

// The requests posted, waited for until there are count of them (or for ten seconds).
std::vector<TRequest> WaitPosted(HWND window, std::size_t count)
{
    const ULONGLONG deadline = GetTickCount64() + 10000;
    std::vector<TRequest> posted;
    while (posted.size() < count && GetTickCount64() < deadline) {
        for (const TRequest& request : Posted(window))
            posted.push_back(request);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_POSTMESSAGE);
    }
    return posted;
}

// A raw client: sends bytes as they stand and returns the answer, or "" when there is none.
std::string Raw(const std::wstring& pipe, const std::string& bytes, bool waitForAnswer = true)
{
    HANDLE handle = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100 && handle == INVALID_HANDLE_VALUE; ++attempt) {
        handle = CreateFileW(pipe.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                             0, nullptr);
        if (handle == INVALID_HANDLE_VALUE)
            WaitNamedPipeW(pipe.c_str(), 5000);
    }
    if (handle == INVALID_HANDLE_VALUE)
        return "no pipe";
    DWORD done = 0;
    WriteFile(handle, bytes.data(), DWORD(bytes.size()), &done, nullptr);
    std::string answer;
    char buffer[16];
    while (waitForAnswer && ReadFile(handle, buffer, sizeof buffer, &done, nullptr) && done > 0)
        answer.append(buffer, done);
    CloseHandle(handle);
    return answer;
}

TEST(PipeCommand, RequestsReachTheWindowAfterTheirAnswer)
{
    const HWND window = MakeWindow();
    TPipeCommandServer server(window, KMessage);
    ASSERT_TRUE(server.Listening()) << server.Problem();
    const std::vector<TRequest> requests = {
        {.Command = TCommand::Capture},
        {.Command = TCommand::Capture, .Area = TCaptureArea::ClientArea},
        {.Command = TCommand::Settings},
        {.Command = TCommand::Quit},
    };
    for (const TRequest& request : requests) {
        const TPipeCommandClient::TResult result = TPipeCommandClient::Send(request, 10s);
        EXPECT_EQ(result.Outcome, TOutcome::Taken) << result.Message;
    }
    // Each is posted in the order taken, to the window of this thread.
    EXPECT_EQ(WaitPosted(window, requests.size()), requests);
    DestroyWindow(window);
}

TEST(PipeCommand, AnythingButARequestLineIsRefusedAndNothingPosted)
{
    const HWND window = MakeWindow();
    TPipeCommandServer server(window, KMessage, 500ms);
    ASSERT_TRUE(server.Listening()) << server.Problem();
    const std::wstring pipe = TPipeSecurity().PipeName();
    for (const std::string& line :
         {std::string("KAPTOR-CAPTURE 1 desktop\n"), std::string("KAPTOR-QUIT 1\nmore"),
          std::string(4096, 'K'), std::string("\0\n", 2)})
        EXPECT_EQ(Raw(pipe, line), "ERR\n") << line.substr(0, 40);
    // A client that sends half a request and waits is dropped unanswered, and the next served.
    EXPECT_EQ(Raw(pipe, "KAPTOR-CAP"), "");
    EXPECT_EQ(Raw(pipe, TCaptureRequest::Encode(std::nullopt)), "OK\n");
    EXPECT_EQ(WaitPosted(window, 1).size(), 1u); // only the good one
    DestroyWindow(window);
}

TEST(PipeCommand, ThePipeIsThisUsersAloneAndTheFirstOfItsName)
{
    const HWND window = MakeWindow();
    TPipeCommandServer server(window, KMessage);
    ASSERT_TRUE(server.Listening()) << server.Problem();
    const TPipeSecurity security;
    // The DACL as the system holds it: one ACE, allowing this user; the owner this user.
    EXPECT_TRUE(security.IsOurs(server.Pipe()));
    // The session and the user are in the name.
    DWORD session = 0;
    ProcessIdToSessionId(GetCurrentProcessId(), &session);
    EXPECT_EQ(security.PipeName(), L"\\\\.\\pipe\\Kaptor-Capture-" + std::to_wstring(session) +
                                       L"-" + security.UserText());
    EXPECT_EQ(security.UserText().rfind(L"S-1-", 0), 0u);

    // A second server finds the name taken and stays off.
    TPipeCommandServer second(window, KMessage);
    EXPECT_FALSE(second.Listening());
    EXPECT_FALSE(second.Problem().empty());
    DestroyWindow(window);
}

TEST(PipeCommand, APipeWithoutOurDaclGetsNothingAndNoPipeIsNoInstance)
{
    const std::wstring name =
        L"\\\\.\\pipe\\Kaptor-Test-Planted-" + std::to_wstring(GetCurrentProcessId());
    const TRequest capture{.Command = TCommand::Capture};
    EXPECT_EQ(TPipeCommandClient::SendTo(name, capture, 2s).Outcome, TOutcome::NoInstance);

    // Made with the system's default security, as a program of another user's would be.
    HANDLE planted =
        CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1, 64, 64, 0, nullptr);
    ASSERT_NE(planted, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(TPipeSecurity().IsOurs(planted));
    const TPipeCommandClient::TResult result = TPipeCommandClient::SendTo(name, capture, 2s);
    EXPECT_EQ(result.Outcome, TOutcome::Unsafe) << result.Message;
    DWORD available = 0;
    PeekNamedPipe(planted, nullptr, 0, nullptr, &available, nullptr);
    EXPECT_EQ(available, 0u); // not a byte was sent
    CloseHandle(planted);
}

TEST(PipeCommand, PostedValuesAreCheckedLikeALine)
{
    for (const TRequest& request :
         {TRequest{.Command = TCommand::Capture}, TRequest{.Command = TCommand::Quit},
          TRequest{.Command = TCommand::Capture, .Area = TCaptureArea::FullScreen},
          TRequest{.Command = TCommand::Capture, .Area = TCaptureArea::ActiveWindow}})
        EXPECT_EQ(TPipeCommandServer::RequestOf(TPipeCommandServer::ParameterOf(request)), request);
    // A window message from anyone: a command or area that does not exist, an area for quit.
    for (const WPARAM hostile :
         {WPARAM{3}, WPARAM{0xff}, WPARAM{4 << 8}, WPARAM{2 | 1 << 8}, ~WPARAM{0}})
        EXPECT_FALSE(TPipeCommandServer::RequestOf(hostile)) << hostile;
}

} // namespace
