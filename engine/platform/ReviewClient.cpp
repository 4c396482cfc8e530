#include "engine/platform/ReviewClient.h"

#include <cassert>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/AdNetwork.h"
#include "engine/platform/Application.h"
#include "engine/ui/ReviewDialog.h"

namespace torvan {

namespace {

// Ids of granted requests; a launch must bring one of its own client's.
uint64_t NextInfoId() {
    static uint64_t next = 1;
    return next++;
}

}  // namespace

ReviewClientHost& ReviewClientHost::Get() {
    Engine* e = Engine::Current();
    assert(e && "a review needs an engine");
    return e->System<ReviewClientHost>();
}

void ReviewClientHost::BeginFrame() {
    // Only what was queued before this frame: an answer queues nothing, but keep it so.
    std::vector<std::function<void()>> due;
    due.swap(queued_);
    for (auto& f : due) f();
}

std::unique_ptr<ReviewClient> ReviewClientHost::Make(const ReviewContext& context) {
    if (maker_) return maker_(context);
    return std::make_unique<DesktopReviewClient>(context);
}

// What the desktop client has granted, so a launch can tell its own request's answer.
struct DesktopReviewClient::Pending {
    std::shared_ptr<ReviewRequestOperation> request;
    bool granted = false;
    uint64_t grantedId = 0;
};

DesktopReviewClient::DesktopReviewClient(ReviewContext context)
    : context_(std::move(context)), pending_(std::make_shared<Pending>()) {}

DesktopReviewClient::~DesktopReviewClient() = default;

std::shared_ptr<const ReviewRequestOperation> DesktopReviewClient::RequestReviewFlow() {
    auto op = std::make_shared<ReviewRequestOperation>();
    pending_->request = op;
    // Answered at the next frame: a routine waiting on it sees it done no sooner than a store's.
    std::weak_ptr<Pending> pending = pending_;
    ReviewClientHost::Get().NextFrame([pending, op] {
        auto p = pending.lock();
        if (!p) {
            op->error = "Review client gone.";
        } else if (!AdNetworkHost::Network().Reachable()) {
            op->error = kNoNetworkError;
        } else {
            op->info.id = NextInfoId();
            p->granted = true;
            p->grantedId = op->info.id;
        }
        op->done = true;
    });
    return op;
}

std::shared_ptr<const ReviewLaunchOperation> DesktopReviewClient::LaunchReviewFlow(const ReviewInfo& info) {
    auto op = std::make_shared<ReviewLaunchOperation>();
    if (!pending_->granted || info.id != pending_->grantedId) {
        Log::Warning(kBadInfoError);
        op->done = true;
        return op;
    }
    // One launch per granted request, as a store's flow is.
    pending_->granted = false;
    const std::string page = context_.storePage;
    ReviewDialog::Ensure().Open(
        context_.stars, [page] { Application::OpenURL(page); }, [op] { op->done = true; });
    return op;
}

void ScriptedReviewClient::Record::Grant() {
    if (!request || request->done) return;
    request->info.id = 7;
    request->done = true;
}

void ScriptedReviewClient::Record::Refuse(std::string message) {
    if (!request || request->done) return;
    request->error = std::move(message);
    request->done = true;
}

void ScriptedReviewClient::Record::FinishLaunch() {
    if (launch) launch->done = true;
}

std::shared_ptr<const ReviewRequestOperation> ScriptedReviewClient::RequestReviewFlow() {
    ++log_->requests;
    log_->request = std::make_shared<ReviewRequestOperation>();
    return log_->request;
}

std::shared_ptr<const ReviewLaunchOperation> ScriptedReviewClient::LaunchReviewFlow(const ReviewInfo& info) {
    ++log_->launches;
    log_->lastLaunchInfo = info;
    log_->launch = std::make_shared<ReviewLaunchOperation>();
    return log_->launch;
}

std::shared_ptr<ScriptedReviewClient::Record> ScriptedReviewClient::Install() {
    auto log = std::make_shared<Record>();
    ReviewClientHost::Get().SetMaker([log](const ReviewContext& context) -> std::unique_ptr<ReviewClient> {
        ++log->made;
        log->lastContext = context;
        return std::make_unique<ScriptedReviewClient>(log);
    });
    return log;
}

}  // namespace torvan
