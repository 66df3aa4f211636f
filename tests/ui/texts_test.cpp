// The interface's text lookups, language choice and formatted lines.
#include <gtest/gtest.h>

#include "qt_app.h"
#include "report_text.h"
#include "texts.h"

namespace tesvane {
namespace {

TEST(Texts, LookupsFillPlaceholdersAndFallBack) {
    const struct {
        const char* lang;
        const char* key;
        NamedValues values;
        QString expected;
    } cases[] = {
        {"en", "no_such_key", {}, "no_such_key"},
        {"en", "scan_done", {}, "Scan complete, space can be freed: {size}"},
        {"zh", "scan_done", {{"size", "1.50 KB"}}, "扫描完成，可释放空间：1.50 KB"},
        {"en", "title", {{"size", "1 B"}}, "Tesvane"},
        {"en", "version_label", {{"version", "1.0.0"}}, "Version: 1.0.0"},
        {"zh", "version_label", {{"version", "1.0.0"}}, "版本：1.0.0"},
        {"zh", "clean_error_prefix", {{"count", 5}}, "错误：5"},
        {"fr", "scan", {}, "Scan System"},  // an unknown language reads English
    };
    for (const auto& c : cases) {
        EXPECT_EQ(translate(c.lang, c.key, c.values), c.expected) << c.key;
    }
}

TEST(Texts, BothLanguagesHaveTheSameKeysAndEveryCategoryHasNames) {
    EXPECT_EQ(LANG_STRINGS()["en"].keys().size(), LANG_STRINGS()["zh"].keys().size());
    for (const QString& key : LANG_STRINGS()["en"].keys()) {
        EXPECT_TRUE(LANG_STRINGS()["zh"].contains(key)) << key.toStdString();
    }
    // Every category also says in a sentence what it holds and what deleting it means.
    for (std::string_view key : CATEGORY_KEYS) {
        const QString name = QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
        EXPECT_NE(category_name("zh", name), name);
        EXPECT_NE(category_name("en", name), name);
        EXPECT_TRUE(category_tip("en", name).endsWith('.')) << key;
        EXPECT_TRUE(category_tip("zh", name).endsWith(QString("。"))) << key;
    }
    EXPECT_EQ(category_tip("en", "never_scanned"), "");
    EXPECT_EQ(category_name("zh", "notification"), "Windows 通知缓存");
    EXPECT_EQ(category_name("zh", "updates"), "Windows更新缓存");
    EXPECT_EQ(category_name("en", "never_scanned"), "never_scanned");
}

TEST(Texts, LanguageFollowsTheLocaleName) {
    for (const char* chinese : {"zh_CN", "ZH_cn", "zh_TW", "zh-HK", "zh_CN.UTF-8"}) {
        EXPECT_EQ(language_of_locale(chinese), "zh") << chinese;
    }
    for (const char* other : {"en_US", "ja_JP", "", "C"}) {
        EXPECT_EQ(language_of_locale(other), "en") << other;
    }
}

// The summary never calls recycled bytes freed: the drive gets them back only when the bin
// is emptied. A part that is 0 has no line.
TEST(Texts, CleanPartsSayWhatWentWhereInBothLanguages) {
    const CleanReport report{.cleaned_items = {},
                             .errors = {},
                             .freed_space = 3072,
                             .deleted_bytes = 2048,
                             .recycled_bytes = 1024,
                             .backed_up_bytes = 3072};
    EXPECT_EQ(clean_part_lines(report, "en"),
              (QStringList{"2.00 KB deleted: the drive has this space back",
                           "1.00 KB moved to the Recycle Bin: still on the drive until the bin "
                           "is emptied",
                           "3.00 KB copied to the backup set"}));
    EXPECT_EQ(
        clean_part_lines(report, "zh"),
        (QStringList{"已删除 2.00 KB：磁盘已收回这些空间",
                     "已移至回收站 1.00 KB：清空回收站之前仍占用磁盘", "已复制到备份集 3.00 KB"}));
    EXPECT_EQ(
        clean_part_lines(
            CleanReport{.cleaned_items = {}, .errors = {}, .freed_space = 5, .deleted_bytes = 5},
            "en"),
        QStringList{"5 B deleted: the drive has this space back"});
    EXPECT_TRUE(
        clean_part_lines(CleanReport{.cleaned_items = {}, .errors = {}, .freed_space = 5}, "zh")
            .isEmpty());  // simulated
}

// An error line says why in the window's language; a failure of the system keeps its own
// message, and a failed backup copy says what the system said.
TEST(Texts, ErrorLinesSayWhyInTheWindowsLanguage) {
    using enum ErrorReason;
    const struct {
        CleanError entry;
        QString en;
        QString zh;
    } cases[] = {
        {{"C:\\Windows\\System32\\x.dll", "不安全的路径", protected_path},
         "C:\\Windows\\System32\\x.dll: a protected system folder, left alone",
         "C:\\Windows\\System32\\x.dll: 受保护的系统文件夹，未处理"},
        {{"D:\\x", "不安全的路径", unsafe_path},
         "D:\\x: not a full path on drive C:, left alone",
         "D:\\x: 不是 C 盘上的完整路径，未处理"},
        {{"C:\\b", "不安全的路径", backup_store},
         "C:\\b: in the backup folder, left alone",
         "C:\\b: 位于备份文件夹中，未处理"},
        {{"C:\\k", "用户保留的路径", kept},
         "C:\\k: on the keep list, left alone",
         "C:\\k: 在保留列表中，未处理"},
        {{"C:\\l", "链接，未跟随", link},
         "C:\\l: reached through a link or junction, not followed",
         "C:\\l: 经由链接或联接点，未跟随"},
        {{"C:\\m", "另一个文件系统（装载点），未进入", mount},
         "C:\\m: on another file system, not entered",
         "C:\\m: 位于另一个文件系统上，未进入"},
        {{"C:\\f", "Disk full", backup_failed, 28},
         "C:\\f: no backup copy could be made, so it stays: Disk full",
         "C:\\f: 无法创建备份副本，因此保留原文件：Disk full"},
        {{"C:\\c", "清理已取消，目录未清理完", cancelled},
         "C:\\c: the clean was cancelled before the folder was emptied",
         "C:\\c: 清理已取消，目录未清理完"},
        {{"C:\\n", "备份集中没有此文件", not_in_set},
         "C:\\n: not in this backup set",
         "C:\\n: 备份集中没有此文件"},
        {{"C:\\e", "文件已存在", exists},
         "C:\\e: a file is there already, left as it is",
         "C:\\e: 文件已存在，保持原样"},
        {{"C:\\d", "恢复的文件已不在原路径", displaced},
         "C:\\d: moved away after it was restored",
         "C:\\d: 恢复的文件已不在原路径"},
        {{"C:\\a", "Access is denied.", os_error, 5},
         "C:\\a: Access is denied.",
         "C:\\a: Access is denied."},
        {{"", "only an error", os_error}, "only an error", "only an error"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(error_line(c.entry, "en"), c.en) << c.entry.path;
        EXPECT_EQ(error_line(c.entry, "zh"), c.zh) << c.entry.path;
    }
}

TEST(Texts, SizesAndDriveLines) {
    EXPECT_EQ(CleanerWindow::format_size(std::nullopt), "0 B");
    EXPECT_EQ(CleanerWindow::format_size(1048575), "1024.00 KB");
    EXPECT_EQ(CleanerWindow::format_size(1152921504606846976.0), "1024.00 PB");

    const DiskUsage example{237.87, 150.12, 87.75, 63.1};
    EXPECT_EQ(disk_usage_line(example, "en"),
              "C drive total: 237.87 GB | Used: 150.12 GB (63.1%) | Free: 87.75 GB");
    EXPECT_EQ(disk_usage_line(example, "zh"),
              "C盘总空间: 237.87 GB | 已用: 150.12 GB (63.1%) | 可用: 87.75 GB");
    EXPECT_EQ(disk_usage_line(DiskUsage{}, "en"),
              "C drive total: 0.00 GB | Used: 0.00 GB (0%) | Free: 0.00 GB");
    EXPECT_EQ(disk_usage_line(DiskUsage{512, 384, 128, 100.0}, "en"),
              "C drive total: 512.00 GB | Used: 384.00 GB (100.0%) | Free: 128.00 GB");
}

}  // namespace
}  // namespace tesvane
