#pragma once

#include "TRect.h"
#include "TWaylandOutput.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class TWaylandConnection;
struct zxdg_output_manager_v1;

// The compositor's outputs on a connection of ours, kept up to date as outputs come and go,
// and the layout they make (xdg-output's logical rectangles where the compositor has it).
class TWaylandOutputs
{
public:
    // Binds every output and waits (bounded) for their descriptions.
    explicit TWaylandOutputs(TWaylandConnection& connection);
    ~TWaylandOutputs();
    TWaylandOutputs(const TWaylandOutputs&) = delete;
    TWaylandOutputs& operator=(const TWaylandOutputs&) = delete;

    // Catches up with what the compositor has told since (a round trip); false when it did not
    // answer within the bound.
    bool Update();
    // The outputs that are described, as last told.
    std::vector<const TWaylandOutput*> Known() const;
    // The bounding rectangle of all outputs as last told; nullopt when there is none.
    std::optional<TRect> Desktop() const;
    // The bounding rectangle of rectangles; nullopt for none.
    static std::optional<TRect> Bounds(const std::vector<TRect>& rects);

private:
    void Add(std::uint32_t name, std::uint32_t version);

    TWaylandConnection& FConnection;
    zxdg_output_manager_v1* FXdgOutputs = nullptr;
    std::vector<std::unique_ptr<TWaylandOutput>> FOutputs;
};
