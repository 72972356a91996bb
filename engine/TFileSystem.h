#pragma once

#include "TSystem.h"

#include <string>
#include <vector>

// The engine's few questions to the file system, answered by each system in its own file
// (os/posix, os/windows) so that the decisions above them are the same everywhere. Paths are
// the engine's bytes (UTF-8 on Windows).
class TFileSystem
{
public:
    enum class TEntry
    {
        None,    // nothing under the name (nor, maybe, the folder above it)
        Folder,  // a real folder (a link to one is not)
        Other,   // a file, a link (also a dangling one), a device, ...
        Unknown, // it cannot be told (no right to look, ...)
    };

    // The system the program runs on, whose path rules the engine follows (TFilePath).
    static TSystem System();
    // What is under path, without following a link.
    static TEntry EntryOf(const std::string& path);
    // What path leads to, following links (None for a dangling one).
    static TEntry TargetOf(const std::string& path);
    // Makes the folder (mode: the permissions asked for, where the system has them); false when
    // it was not made, also when it was there already.
    static bool MakeFolder(const std::string& path, unsigned mode);
    // Makes path the process's working folder; false when it cannot be.
    static bool EnterFolder(const std::string& path);
    // The names in a folder (without "." and ".."); empty when it cannot be read.
    static std::vector<std::string> Names(const std::string& folder);
    // The file at path may be written by this process (false also when it is missing).
    static bool MayWrite(const std::string& path);
    // The folder's entries reach the disk: sync is the call for an open folder where the system
    // has one (fsync); 0 or the error's code.
    static int SyncFolder(const std::string& folder, int (*sync)(int fd));
    // Brings an open file's data onto the disk (fdatasync; FlushFileBuffers on Windows), or
    // its data and metadata, a folder's entries among them (fsync); 0, else -1 with errno set.
    static int SyncData(int fd);
    static int SyncAll(int fd);
    // Closes a descriptor handed over by TAtomicFile.
    static void Close(int fd);
};
