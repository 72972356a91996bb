#pragma once

// The systems whose path rules and layouts the engine knows.
enum class TSystem
{
    Linux,
    Windows
};
