#pragma once

// What happened to a related object, as passed to Notification.
enum TOperation
{
    opInsert,
    opRemove
};
