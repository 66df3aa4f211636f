// The texts of the Kept items and Backups pages and of restoring, in English and Simplified
// Chinese; LANG_STRINGS holds them with the window's own.
#include "texts.h"

namespace tesvane {

QHash<QString, TextTable> page_texts() {
    return {
        {"en",
         {
             {"nav_kept", "Kept items"},
             {"nav_backups", "Backups"},
             {"menu_keep", "Always keep"},
             {"keep_save_failed", "The keep list cannot be saved to {path}: {error}"},
             {"keep_not_on_c", "Only paths on drive C: can be kept, so these are not: {paths}"},
             {"kept_hint",
              "Tesvane never lists or deletes these files and folders, nor anything inside "
              "them. A path removed here is listed again by the next scan."},
             {"kept_empty",
              "Nothing is kept. Right-click an item of the scan results and choose "
              "Always keep."},
             {"kept_remove", "Remove from list"},
             {"kept_skipped",
              "Skipped in {path}, since they are no full paths (the rest is kept): {entries}"},
             {"kept_unusable",
              "{problem}. Nothing is kept, and no real clean runs until the file is fixed or "
              "removed."},
             {"backups_hint", "Backup sets in {folder}, newest first"},
             {"backups_refresh", "Refresh"},
             {"backup_time", "Time"},
             {"backup_files", "Files"},
             {"backup_state", "Restore"},
             {"restorable", "Restorable"},
             {"not_restorable", "Not restorable (no manifest)"},
             {"damaged", "Damaged (manifest unreadable)"},
             {"original_path", "Original path"},
             {"restore_set", "Restore set"},
             {"restore_selected", "Restore selected files"},
             {"open_set_folder", "Open folder"},
             {"delete_set", "Delete set"},
             {"confirm_restore",
              "Put {files} ({size}) back where they were?\n\nNothing is overwritten: where a "
              "file of that name exists, the copy is restored beside it as \"name "
              "(restored).ext\"."},
             {"confirm_delete_set",
              "Delete the backup set {name} with its {files} ({size})?\n\nIts copies cannot be "
              "restored afterwards."},
             {"progress_restore", "Restoring... {done}/{total} · {size}"},
             {"restore_title", "Restore"},
             {"restore_done", "Restored: {files}, {size}"},
             {"restore_cancelled", "Restore cancelled. Restored: {files}, {size}"},
             {"restored_beside", "Restored beside an existing file: {files}"},
             {"restore_failed", "The set cannot be restored: {error}"},
             {"delete_set_failed", "The set cannot be deleted: {error}"},
             {"backups_empty",
              "No backup sets yet. Tick \"Backup files before delete\" on Home, and every clean "
              "keeps copies of what it deletes here, ready to be restored."},
             {"a11y_kept_list", "Kept paths"},
             {"a11y_sets", "Backup sets"},
             {"a11y_set_files", "Files of the chosen set"},
             {"a11y_restore_progress", "Restore progress"},
         }},
        {"zh",
         {
             {"nav_kept", "保留项目"},
             {"nav_backups", "备份"},
             {"menu_keep", "始终保留"},
             {"keep_save_failed", "无法将保留列表保存到 {path}：{error}"},
             {"keep_not_on_c", "只能保留 C 盘上的路径，以下路径未保留：{paths}"},
             {"kept_hint",
              "Tesvane 不会列出或删除这些文件和文件夹及其中的任何内容。"
              "从这里移除的路径会在下次扫描时重新列出。"},
             {"kept_empty", "没有保留的项目。在扫描结果中右键单击项目，然后选择“始终保留”。"},
             {"kept_remove", "从列表中移除"},
             {"kept_skipped", "{path} 中的这些条目不是完整路径，已跳过（其余仍然保留）：{entries}"},
             {"kept_unusable",
              "{problem}。在修复或删除该文件之前，不保留任何项目，也不会进行真实清理。"},
             {"backups_hint", "{folder} 中的备份，最新的在前"},
             {"backups_refresh", "刷新"},
             {"backup_time", "时间"},
             {"backup_files", "文件数"},
             {"backup_state", "恢复"},
             {"restorable", "可恢复"},
             {"not_restorable", "不可恢复（没有备份清单）"},
             {"damaged", "已损坏（备份清单无法读取）"},
             {"original_path", "原始路径"},
             {"restore_set", "恢复整个备份"},
             {"restore_selected", "恢复所选文件"},
             {"open_set_folder", "打开文件夹"},
             {"delete_set", "删除备份"},
             {"confirm_restore",
              "将 {files}（{size}）恢复到原来的位置吗？\n\n不会覆盖任何文件："
              "如果同名文件已存在，副本将恢复到它旁边，名为“名称 (restored).扩展名”。"},
             {"confirm_delete_set",
              "删除备份 {name} 及其 {files}（{size}）吗？\n\n删除后将无法再恢复这些副本。"},
             {"progress_restore", "正在恢复... {done}/{total} · {size}"},
             {"restore_title", "恢复"},
             {"restore_done", "已恢复：{files}，{size}"},
             {"restore_cancelled", "恢复已取消。已恢复：{files}，{size}"},
             {"restored_beside", "恢复到已有文件旁边：{files}"},
             {"restore_failed", "无法恢复此备份：{error}"},
             {"delete_set_failed", "无法删除此备份：{error}"},
             {"backups_empty",
              "还没有备份。在首页勾选“删除前备份文件”后，每次清理都会把删除的内容复制到这里，"
              "随时可以恢复。"},
             {"a11y_kept_list", "保留的路径"},
             {"a11y_sets", "备份列表"},
             {"a11y_set_files", "所选备份中的文件"},
             {"a11y_restore_progress", "恢复进度"},
         }},
    };
}

}  // namespace tesvane
