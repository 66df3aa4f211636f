// The statuses of a folder's files, read on a helper thread while the clean removes the files
// whose status is known: where a listing carries no sizes, the status read is what a removal
// would otherwise wait for, file after file.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "tesvane/platform/open_folder.h"

namespace tesvane {

// One helper for a whole clean, handed one folder's files at a time.
class StatusesAhead {
  public:
    StatusesAhead() = default;
    ~StatusesAhead();  // ends the helper
    StatusesAhead(const StatusesAhead&) = delete;
    StatusesAhead& operator=(const StatusesAhead&) = delete;

    // The files of one folder, read ahead from when it is made until it is destroyed; the
    // folder and the files stay in place and unchanged by the caller meanwhile.
    class Folder {
      public:
        Folder(StatusesAhead& ahead, const platform::OpenFolder& folder,
               std::vector<platform::DirEntry>& files);
        ~Folder();  // waits for the status being read, leaves the rest unread
        Folder(const Folder&) = delete;
        Folder& operator=(const Folder&) = delete;

        // The file at `index` with its status read: the helper's reading when it is done,
        // else this thread's own, which never waits for the helper. Asked for in order.
        const platform::DirEntry& at(std::size_t index);

      private:
        StatusesAhead& ahead_;
        const platform::OpenFolder& folder_;
        std::vector<platform::DirEntry>& files_;
        bool helped_ = false;
    };

  private:
    bool start(const platform::OpenFolder& folder, const std::vector<platform::DirEntry>& files);
    void finish();
    void serve();
    void read_ahead();

    std::thread helper_;
    std::mutex mutex_;
    std::condition_variable wake_;  // the helper: a folder to read, or the end
    std::condition_variable done_;  // the clean: the helper has left the folder
    bool has_folder_ = false;
    bool ending_ = false;
    // The folder being read: set by the clean before it hands it over, then only read.
    const platform::OpenFolder* folder_ = nullptr;
    std::vector<platform::DirEntry> ahead_;      // the helper's readings, its own to write
    std::unique_ptr<std::atomic<bool>[]> read_;  // per file: its reading in ahead_ is done
    std::atomic<std::size_t> asked_{0};          // the files the clean has come to
};

}  // namespace tesvane
