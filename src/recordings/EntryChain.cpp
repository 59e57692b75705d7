/*
 * Keeps the folder's file entries in a std::list, whose elements keep their addresses while others
 * are inserted or erased, and walks a pending iterator over them so their details can be read.
 * PlanRefresh compares a fresh folder listing against the chain by name, creation time and size.
 * ListFolder produces such a listing.
 */
#include "recordings/EntryChain.h"

#include <string_view>
#include <unordered_map>

namespace rovik {

FileEntry& EntryChain::PushFront(FileEntry entry) {
    entries_.push_front(std::move(entry));
    return entries_.front();
}

void EntryChain::Remove(const FileEntry* entry) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (&*it != entry)
            continue;
        // Without this, erasing the pending entry would leave pending_ referring to a freed
        // element.
        if (pending_ == it)
            ++pending_;
        entries_.erase(it);
        return;
    }
}

void EntryChain::Clear() {
    entries_.clear();
    // clear invalidates every iterator, so pending_ is reset to the new end and ReadingDone
    // becomes true.
    pending_ = entries_.end();
}

FileEntry* EntryChain::FindByName(const std::wstring& name) {
    for (FileEntry& entry : entries_) {
        if (entry.name == name)
            return &entry;
    }
    return nullptr;
}

FileEntry* EntryChain::TakePending() {
    if (pending_ == entries_.end())
        return nullptr;
    FileEntry* entry = &*pending_;
    ++pending_;
    return entry;
}

RefreshPlan PlanRefresh(EntryChain& chain, const std::vector<FoundEntry>& listing) {
    // Looked up by name once per listed file: a search of the chain for each
    // would cost seconds in a folder of ten thousand recordings.
    std::unordered_map<std::wstring_view, const FileEntry*> byName;
    byName.reserve(chain.Size());
    for (const FileEntry& entry : chain)
        byName.emplace(entry.name, &entry); // the first of a name, as FindByName
    RefreshPlan plan;
    for (const FoundEntry& found : listing) {
        const auto named = byName.find(found.name);
        const FileEntry* known = named == byName.end() ? nullptr : named->second;
        if (known && known->creationTime == found.creationTime && known->size == found.size)
            continue;
        // A changed file is reported both for dropping and for re-adding, a new file only for
        // adding. Example: one name whose size goes from 10 to 12 yields one changed entry and one
        // added entry.
        if (known)
            plan.changed.push_back(known);
        plan.added.push_back(found);
    }
    return plan;
}

std::vector<FoundEntry> ListFolder(const std::wstring& folder) {
    std::vector<FoundEntry> listing;
    FileFinder finder;
    while (finder.Next(folder)) {
        if (!finder.IsDotEntry())
            listing.push_back(finder.Entry());
    }
    return listing;
}

} // namespace rovik
