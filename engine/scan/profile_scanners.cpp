// The three scanners with logic of their own: browser caches (with the Firefox profile
// search), installer caches (two labelled passes) and the largest files under C:\Users.
#include <algorithm>
#include <array>
#include <mutex>
#include <string_view>
#include <thread>
#include <tuple>

#include "large_file_scope.h"
#include "parallel_walk.h"
#include "scan_monitor.h"
#include "scanners.h"
#include "shared_listings.h"
#include "tesvane/engine_log.h"
#include "tesvane/folder_walk.h"
#include "tesvane/local_time.h"
#include "tesvane/location_rules.h"
#include "tesvane/path_text.h"
#include "text_case.h"

namespace tesvane {

namespace {

using platform::DirEntry;
using platform::ErrorKind;
using platform::OpenFolder;
using platform::OsFailure;

// Whether a location names a regular file, reached as a clean reaches it.
bool is_file_location(const std::string& path) {
    const auto canonical = canonical_drive_path(path);
    if (!canonical) {
        return false;
    }
    const auto parent = OpenFolder::open_beneath_drive(platform::parent_path_text(*canonical));
    const auto name = parent ? parent.value().spelling_of(file_name_of(*canonical))
                             : platform::Result<std::string>(parent.error());
    const auto status = name ? parent.value().entry_status(name.value())
                             : platform::Result<platform::EntryStatus>(name.error());
    return status && !status.value().is_link && status.value().type == platform::FileType::file;
}

// Suffixes are given in lower case; the name's letter case does not matter.
bool ends_with_any(std::string_view name, std::initializer_list<std::string_view> suffixes) {
    return std::any_of(suffixes.begin(), suffixes.end(), [&](std::string_view suffix) {
        return ends_with_ignoring_case(name, suffix);
    });
}

// ---- Browser caches ----------------------------------------------------------------------

const LocationScanner kBrowserCache{.location_warning = "无法访问缓存目录"};

// ---- Installer caches --------------------------------------------------------------------

const LocationScanner kInstallerTemp{.location_warning = "无法访问安装程序缓存目录"};
const LocationScanner kWindowsInstaller{.location_warning = "无法访问Windows Installer目录"};

constexpr std::array<std::string_view, 5> kInstallerTempLocations = {
    "C:\\Windows\\Installer\\Temp",
    "C:\\ProgramData\\Package Cache\\Temp",
    "C:\\Windows\\Downloaded Program Files\\Temp",
    "{LOCALAPPDATA}\\Package Cache",
    "{LOCALAPPDATA}\\Temp\\Downloaded Installations",
};

// ---- Large files -------------------------------------------------------------------------

const LocationScanner kLargeFiles{.location_warning = "无法扫描目录"};

constexpr std::uint64_t kLargeFileMinimum = 104857600;  // 100 MiB, itself included
constexpr std::size_t kLargeFileLimit = 100;

// The extension of a name: from its last "." on, every letter in lower case, when something
// other than dots comes before that dot.
std::string extension_of(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos ||
        name.substr(0, dot).find_first_not_of('.') == std::string_view::npos) {
        return {};
    }
    return lower_case(name.substr(dot));
}

}  // namespace

void scan_browser_cache(const EngineContext& context, ScanResults& results) {
    LocationScan scan(context, Category::cache, kBrowserCache, results.list(Category::cache),
                      results.shared_listings(), results.monitor());
    std::vector<std::string> locations = {
        scan.expand("{LOCALAPPDATA}\\Google\\Chrome\\User Data\\Default\\Cache"),
        scan.expand("{LOCALAPPDATA}\\Microsoft\\Edge\\User Data\\Default\\Cache"),
    };
    for (const std::string& location : locations) {
        scan.expect_tree(location);
    }
    const std::string profiles = scan.expand("{APPDATA}\\Mozilla\\Firefox\\Profiles");
    if (const auto folder = scan.open_location(profiles)) {
        const auto listing = scan.list(*folder);
        if (listing) {
            for (const DirEntry& entry : listing.value()) {
                if (entry.type == platform::FileType::directory && !entry.is_link) {
                    locations.push_back(join_path(join_path(profiles, entry.name), "cache2"));
                    scan.expect_tree(locations.back());
                }
            }
        } else if (listing.error().kind == ErrorKind::other) {
            throw OsFailure(listing.error());
        } else {
            engine_log::warning("无法访问Firefox配置文件: " + listing.error().description);
        }
    } else if (is_file_location(profiles)) {
        // A file where the profiles folder belongs is no missing folder: it ends the scanner
        // like any unexpected failure.
        throw OsFailure({ErrorKind::other, "not a folder: " + profiles});
    }
    for (const std::string& location : locations) {
        scan.read(location, LocationRule::aggregate);
    }
}

void scan_installer_cache(const EngineContext& context, ScanResults& results) {
    std::vector<ScanItem>& items = results.list(Category::installer_cache);

    // One scan for all five locations: it reads the start time once.
    const AgeCutoff older_than = results.age_cutoff(Category::installer_cache);
    LocationScan installer_temp(context, Category::installer_cache, kInstallerTemp, items,
                                results.shared_listings(), results.monitor(), older_than);
    const FileAdmission temp_or_old = [&](const FileFacts& file, ScanItem& item) {
        if (ends_with_any(file.name,
                          {".tmp", ".temp", ".msi.cache", ".exe.cache", ".log", ".old"})) {
            item.subtype = "temp_installer";
        } else if (installer_temp.older_than_cutoff(file.last_write)) {
            item.subtype = "very_old_installer";
        } else {
            return false;
        }
        return true;
    };
    for (std::string_view location : kInstallerTempLocations) {
        installer_temp.expect_tree(installer_temp.expand(location));
    }
    for (std::string_view location : kInstallerTempLocations) {
        installer_temp.read(installer_temp.expand(location), LocationRule::per_file, temp_or_old);
    }

    LocationScan windows_installer(context, Category::installer_cache, kWindowsInstaller, items,
                                   results.shared_listings(), results.monitor(), older_than);
    const FileAdmission cached_package = [](const FileFacts& file, ScanItem& item) {
        if (!ends_with_any(file.name, {".msp.cache", ".msi.cache", ".tmp", ".temp"})) {
            return false;
        }
        item.subtype = "windows_installer_cache";
        return true;
    };
    windows_installer.read("C:\\Windows\\Installer", LocationRule::per_file, cached_package);
}

void scan_large_files(const EngineContext& context, ScanResults& results) {
    std::vector<ScanItem>& items = results.list(Category::large_files);
    LocationScan scan(context, Category::large_files, kLargeFiles, items);
    const AgeCutoff older_than = results.age_cutoff(Category::large_files);
    // Gathered privately, with their places in the sequential walk: the walk runs on several
    // threads, the result is ranked as if it had not. A failure that ends the scanner leaves
    // the category empty.
    struct Candidate {
        ScanItem item;
        std::size_t root;
        WalkPosition position;
    };
    std::vector<Candidate> candidates;
    std::mutex candidates_mutex;

    const SubfolderFilter not_excluded = [](const std::string& subfolder) {
        return std::find(kExcludedFolders.begin(), kExcludedFolders.end(), subfolder) ==
               kExcludedFolders.end();
    };
    // The folders other scanners of this scan have listed already are not read again; the
    // backup store and what the user keeps are never listed. Each folder is counted, and a
    // cancelled scan stops here.
    SharedListings* shared = results.shared_listings();
    ScanMonitor* monitor = results.monitor();
    const ListFolder list = [&scan, shared, monitor](const OpenFolder& folder) {
        const std::atomic<bool>* stop = nullptr;
        if (monitor != nullptr) {
            monitor->large_file_folder_read();
            stop = monitor->cancel_flag();
        }
        auto listing = scan.fenced_list(folder, [shared, stop](const OpenFolder& unfenced) {
            return shared ? shared->take_or_list(unfenced, stop) : unfenced.list(stop);
        });
        if (monitor != nullptr) {
            monitor->stop_if_cancelled();  // a listing cut short is no folder's contents
        }
        return listing;
    };
    const unsigned threads = std::max(2u, std::thread::hardware_concurrency());
    for (std::size_t root_index = 0; root_index < kLargeFileRoots.size(); ++root_index) {
        const std::string root(kLargeFileRoots[root_index]);
        if (!scan.passes_location_test(root)) {
            continue;
        }
        auto opened = scan.open_location(root);
        if (!opened) {
            continue;
        }
        const PositionedFolderVisitor collect = [&](const std::string& folder,
                                                    const WalkPosition& position,
                                                    std::vector<DirEntry>& files) {
            for (std::uint32_t index = 0; index < files.size(); ++index) {
                const DirEntry& file = files[index];
                // Nearly every file is too small: a plain one is passed over on its size alone,
                // which is what the tests below would come to.
                if (file.size < kLargeFileMinimum && !file.status_error && !file.is_link) {
                    continue;
                }
                // The name decides first, before any attribute is looked at.
                if (ends_with_any(file.name, {".sys", ".dll", ".exe", ".msi", ".mui", ".idx",
                                              ".cat", ".db"}) ||
                    examine(file) != Examination::counted || file.size < kLargeFileMinimum ||
                    !before_cutoff(file.last_write, older_than)) {
                    continue;
                }
                std::string path = join_path(folder, file.name);
                if (!context.safety.allows(path)) {
                    continue;
                }
                Candidate candidate{
                    ScanItem{
                        .path = std::move(path),
                        .size = file.size,
                        .type = std::string(category_key(Category::large_files)),
                        .older_than = older_than,
                        .modified = format_local_time(file.last_write, "%Y-%m-%d %H:%M:%S"),
                        .extension = extension_of(file.name),
                    },
                    root_index, position};
                candidate.position.push_back(index);
                std::lock_guard lock(candidates_mutex);
                candidates.push_back(std::move(candidate));
            }
        };
        try {
            parallel_walk_folder(std::move(*opened), threads, collect, not_excluded, list);
        } catch (const OsFailure& failure) {
            if (failure.error().kind == ErrorKind::other) {
                throw;
            }
            scan.warn_location(root, failure.error());
        }
    }

    // Largest first; equal sizes in the order the sequential walk would have found them.
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        if (a.item.size != b.item.size) {
            return a.item.size > b.item.size;
        }
        return std::tie(a.root, a.position) < std::tie(b.root, b.position);
    });
    if (candidates.size() > kLargeFileLimit) {
        candidates.resize(kLargeFileLimit);
    }
    for (Candidate& candidate : candidates) {
        items.push_back(std::move(candidate.item));
    }
    engine_log::info("找到 " + std::to_string(candidates.size()) + " 个大文件");
}

}  // namespace tesvane
