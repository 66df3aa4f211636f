// AutoCleanPage's simulation: the editor's plan run on a PlanWorker without deleting anything,
// its progress, and the line with what it would free now.
#include <algorithm>
#include <climits>

#include "auto_page.h"
#include "plan_editor.h"
#include "plan_worker.h"
#include "tesvane/size_text.h"
#include "worker_thread.h"

namespace tesvane {

AutoCleanPage::~AutoCleanPage() {
    if (plan_worker != nullptr) {
        plan_worker->cancel();  // the user is gone: nobody waits for the figures
        plan_worker->wait();
        delete plan_worker;
    }
}

void AutoCleanPage::simulate_plan() {
    if (blocked || is_simulating) {
        return;
    }
    const CleanPlan plan = editor->plan();
    if (const auto why = refusal(plan)) {
        show_message(*why, true);
        return;
    }
    message_label->hide();
    retire_worker(plan_worker);
    plan_worker = new PlanWorker(cleaner, plan, true);
    connect(plan_worker, &PlanWorker::scanning, this, &AutoCleanPage::on_scan_progress);
    connect(plan_worker, &PlanWorker::cleaning, this, &AutoCleanPage::on_clean_progress);
    connect(plan_worker, &PlanWorker::finished, this, &AutoCleanPage::on_simulation_finished);
    connect(plan_worker, &PlanWorker::error, this, &AutoCleanPage::on_simulation_error);
    progress_bar->setRange(0, 0);  // until the scan says how far it has come
    result_label->setText(t("plan_simulating"));
    show_simulating(true);
    plan_worker->start();
}

void AutoCleanPage::cancel_simulation() {
    if (!is_simulating) {
        return;
    }
    plan_worker->cancel();
    cancel_button->setEnabled(false);
    result_label->setText(t("cancelling"));
}

void AutoCleanPage::on_scan_progress(const ScanProgress& progress) {
    if (!is_simulating) {
        return;  // a late report of a run that has ended
    }
    progress_bar->setRange(
        0, static_cast<int>(std::min<std::size_t>(progress.scanners_total, INT_MAX)));
    progress_bar->setValue(
        static_cast<int>(std::min<std::size_t>(progress.scanners_done, INT_MAX)));
}

void AutoCleanPage::on_clean_progress(const CleanProgress& progress) {
    if (!is_simulating) {
        return;
    }
    progress_bar->setRange(0,
                           static_cast<int>(std::min<std::size_t>(progress.items_total, INT_MAX)));
    progress_bar->setValue(static_cast<int>(std::min<std::size_t>(progress.items_done, INT_MAX)));
}

void AutoCleanPage::on_simulation_finished(const CleanReport& report) {
    show_simulating(false);
    if (report.cancelled) {
        result_label->setText(t("plan_simulate_cancelled"));
        return;
    }
    result_label->setText(
        t("plan_would_free",
          {{"size", QString::fromStdString(format_size(static_cast<double>(report.freed_space)))},
           {"items", items_text(lang, report.cleaned_items.size())}}));
}

void AutoCleanPage::on_simulation_error(const QString& error) {
    show_simulating(false);
    result_label->clear();
    show_message(t("plan_simulate_failed", {{"error", error}}), true);
}

// The progress row while a simulation runs; the buttons follow, and so does the window.
void AutoCleanPage::show_simulating(bool simulating) {
    is_simulating = simulating;
    progress_bar->setVisible(simulating);
    cancel_button->setVisible(simulating);
    cancel_button->setEnabled(simulating);
    update_states();
    emit busy_changed(simulating);
}

}  // namespace tesvane
