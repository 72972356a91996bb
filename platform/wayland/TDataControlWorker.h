#pragma once

#include "TClipboardNeeds.h"
#include "TClipboardSnapshot.h"
#include "TDisplayFormat.h"
#include "TFileDescriptor.h"
#include "TPictureEncodings.h"
#include "TPipeTransfer.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

class TPictureServer;

// The Wayland clipboard (the seat's selection) through wlr-data-control, on a thread of its
// own with a Wayland connection of its own: it sees every change of the selection, reads what
// a change holds when asked, and makes the tool the selection's owner with a picture.
//
// Each change another program makes is told (seen) with a serial, and with how long the
// selection stood empty before it when it did; the owner of this object answers each serial
// once, with Read (what to take of it) or Drop. Changes are told in the order they happen. The
// selection going empty (its owner went away) is no change, and neither is the tool's own
// Offer. Reads are one after the other, every wait bounded; a change that a newer one replaced
// before it was read whole gives no snapshot.
class TDataControlWorker
{
public:
    using TSeen =
        std::function<void(std::uint64_t serial, std::optional<std::uint32_t> emptyForMs)>;
    using TDone = std::function<void(std::uint64_t id, std::optional<TClipboardSnapshot> snapshot)>;

    // seen and done run on the worker thread. server writes what programs paste from us and
    // must outlive this object. Waits (bounded) until the worker has connected.
    TDataControlWorker(std::string displayName, TDisplayFormat format,
                       TPipeTransfer::TLimits limits, TPictureServer& server, TSeen seen,
                       TDone done);
    // Gives up a read in flight and joins the thread; seen and done are not called after.
    ~TDataControlWorker();
    TDataControlWorker(const TDataControlWorker&) = delete;
    TDataControlWorker& operator=(const TDataControlWorker&) = delete;

    // "" while the worker runs; else why it does not (no data-control, no connection, ...).
    std::string Problem() const;
    bool Running() const { return FRunning; }

    // Reads the change of serial as needs says; done gets id with the snapshot (none when the
    // change was replaced first).
    void Read(std::uint64_t serial, std::uint64_t id, TClipboardNeeds needs);
    // Nothing is read of the change of serial.
    void Drop(std::uint64_t serial);
    // Makes the tool the selection's owner with the picture, served as image/png and image/bmp.
    void Offer(std::shared_ptr<const TPictureEncodings> encodings);

private:
    struct TCommand
    {
        enum class TKind
        {
            Read,
            Drop,
            Offer
        } Kind;
        std::uint64_t Serial = 0;
        std::uint64_t Id = 0;
        TClipboardNeeds Needs;
        std::shared_ptr<const TPictureEncodings> Encodings;
    };
    class TSession;

    void Run();
    void Post(TCommand command);
    void Fail(const std::string& problem);

    const std::string FDisplayName;
    const TDisplayFormat FFormat;
    const TPipeTransfer::TLimits FLimits;
    TPictureServer& FServer;
    const TSeen FSeen;
    const TDone FDone;
    mutable std::mutex FMutex;
    std::condition_variable FStartedSignal;
    bool FStarted = false;
    std::string FProblem;
    std::atomic<bool> FRunning{false};
    bool FEnded = false; // the thread takes no more commands
    std::deque<TCommand> FCommands;
    TFileDescriptor FCommandWake; // eventfd: commands are waiting
    TFileDescriptor FStopWake;    // eventfd: the worker is to end
    std::thread FThread;
};
