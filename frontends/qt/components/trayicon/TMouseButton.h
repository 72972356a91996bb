#pragma once

// The mouse button an event reports.
enum TMouseButton
{
    mbLeft,
    mbRight,
    mbMiddle
};
