// The statuses of a folder's files, read on a helper thread while the clean removes the files
// whose status is known: where a listing carries no sizes, the status read is what a removal
// would otherwise wait for, file after file.
#pragma once

#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

#include "tesvane/platform/open_folder.h"

namespace tesvane {

class StatusesAhead {
  public:
    // Starts reading the pending statuses of `files`, in order, when there are enough to be
    // worth a thread. Both stay in place and unchanged by the caller until it is destroyed.
    StatusesAhead(const platform::OpenFolder& folder, std::vector<platform::DirEntry>& files);
    ~StatusesAhead();  // waits for the status being read, leaves the rest unread
    StatusesAhead(const StatusesAhead&) = delete;
    StatusesAhead& operator=(const StatusesAhead&) = delete;

    // The file at `index` with its status read: the helper's reading when it is done, else
    // this thread's own, which never waits for the helper. Asked for in order of index.
    const platform::DirEntry& at(std::size_t index);

  private:
    void read_ahead();

    const platform::OpenFolder& folder_;
    std::vector<platform::DirEntry>& files_;
    std::vector<platform::DirEntry> ahead_;  // the helper's readings, each its own to write
    std::vector<std::atomic<bool>> read_;    // per file: its reading in ahead_ is complete
    std::atomic<std::size_t> asked_{0};      // the files the clean has come to
    std::thread helper_;
};

}  // namespace tesvane
