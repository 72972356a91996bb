#pragma once

// What UpdateTray asks of the notify-icon host, numbered like the shell's add, modify, delete.
enum TTrayAction
{
    taAdd = 0,
    taModify = 1,
    taDelete = 2
};
