#pragma once

// The entries of the folder the file manager shows. The chain owns them; the
// list's rows only point at them, so an entry keeps its address until it is
// removed. New entries go to the front. The details of the entries are read a
// few at a time, front to back, through the pending position.

#include "base/BinaryFile.h"
#include "recordings/FileEntry.h"

#include <cstddef>
#include <list>
#include <string>
#include <vector>

namespace rovik {

class EntryChain {
public:
    FileEntry& PushFront(FileEntry entry);
    // Frees the entry; the pending position moves past it first.
    void Remove(const FileEntry* entry);
    void Clear();
    std::size_t Size() const { return entries_.size(); }

    // The entry of exactly that name (case-sensitive), or nullptr.
    FileEntry* FindByName(const std::wstring& name);

    // Details are read from the front entry on.
    void StartReading() { pending_ = entries_.begin(); }
    // The next entry to read, with the position advanced past it; nullptr at the end.
    FileEntry* TakePending();
    bool ReadingDone() const { return pending_ == entries_.end(); }

    std::list<FileEntry>::iterator begin() { return entries_.begin(); }
    std::list<FileEntry>::iterator end() { return entries_.end(); }

private:
    std::list<FileEntry> entries_;
    std::list<FileEntry>::iterator pending_ = entries_.end();
};

// What a second listing of the folder changes: entries whose file now has
// another creation time or size (to be dropped), and the listed files that are
// new or changed (to be added). Files that disappeared are not mentioned.
struct RefreshPlan {
    std::vector<const FileEntry*> changed;
    std::vector<FoundEntry> added;
};
RefreshPlan PlanRefresh(EntryChain& chain, const std::vector<FoundEntry>& listing);

// The folder's entries without "." and ".."; empty when it cannot be listed.
std::vector<FoundEntry> ListFolder(const std::wstring& folder);

} // namespace rovik
