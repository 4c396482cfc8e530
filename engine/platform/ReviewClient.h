#pragma once
// The store's in-app review, as the game asks for it: first a review flow is requested, which
// answers later with the information the launch needs or with an error; then the flow is
// launched with that information, which answers only that it is over (a store never tells the
// game whether, or how, the player reviewed). Each is an operation the caller polls frame by
// frame. The desktop has no store app, so its client shows the review as a small dialog of
// the game's own that can open the store's page in the browser; tests use a scripted one.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"

namespace torvan {

/// What a granted request hands to the launch.
struct ReviewInfo {
    uint64_t id = 0;
};

/// A request for a review flow: not done, then done with the information or an error message.
struct ReviewRequestOperation {
    bool done = false;
    std::optional<std::string> error;
    ReviewInfo info;
};

/// A launched review flow: done once the player has left it.
struct ReviewLaunchOperation {
    bool done = false;
};

/// What the game knows when it asks: the rating the player just gave (1 to 5) and the store
/// page where a review is written.
struct ReviewContext {
    int stars = 0;
    std::string storePage;
};

class ReviewClient {
public:
    virtual ~ReviewClient() = default;
    virtual std::shared_ptr<const ReviewRequestOperation> RequestReviewFlow() = 0;
    /// `info` must come from this client's own granted request; anything else ends at once.
    virtual std::shared_ptr<const ReviewLaunchOperation> LaunchReviewFlow(const ReviewInfo& info) = 0;
};

/// Makes the engine's review clients: a desktop one unless a test put its own maker in.
class ReviewClientHost final : public EngineSystem {
public:
    using Maker = std::function<std::unique_ptr<ReviewClient>(const ReviewContext&)>;
    explicit ReviewClientHost(Engine&) {}
    static ReviewClientHost& Get();
    /// A fresh client for one review flow.
    std::unique_ptr<ReviewClient> Make(const ReviewContext& context);
    /// Null puts the desktop client back.
    void SetMaker(Maker maker) { maker_ = std::move(maker); }
    /// Runs `answer` at the top of the next frame (the desktop client's answers).
    void NextFrame(std::function<void()> answer) { queued_.push_back(std::move(answer)); }
    void BeginFrame() override;

private:
    Maker maker_;
    std::vector<std::function<void()>> queued_;
};

/// The desktop's client. A request is granted at the next frame when the machine has a network
/// (a store could be asked) and refused otherwise; a launch shows the review dialog with the
/// player's stars, which opens the store page or not as the player chooses, and is done when
/// the dialog closes.
class DesktopReviewClient final : public ReviewClient {
public:
    explicit DesktopReviewClient(ReviewContext context);
    ~DesktopReviewClient() override;
    std::shared_ptr<const ReviewRequestOperation> RequestReviewFlow() override;
    std::shared_ptr<const ReviewLaunchOperation> LaunchReviewFlow(const ReviewInfo& info) override;

    static constexpr const char* kNoNetworkError = "Review request failed: no network connection.";
    static constexpr const char* kBadInfoError = "Review flow launched without a granted request.";

private:
    struct Pending;
    ReviewContext context_;
    std::shared_ptr<Pending> pending_;
};

/// A client for tests: records what was asked and leaves every operation open until the test
/// finishes it.
class ScriptedReviewClient final : public ReviewClient {
public:
    /// What every scripted client made since the test began was asked, shared between them.
    struct Record {
        int made = 0;
        ReviewContext lastContext;
        int requests = 0;
        int launches = 0;
        ReviewInfo lastLaunchInfo;
        std::shared_ptr<ReviewRequestOperation> request;
        std::shared_ptr<ReviewLaunchOperation> launch;

        /// Finishes the open request with information (id 7) or an error; the launch.
        void Grant();
        void Refuse(std::string message);
        void FinishLaunch();
    };
    explicit ScriptedReviewClient(std::shared_ptr<Record> log) : log_(std::move(log)) {}
    std::shared_ptr<const ReviewRequestOperation> RequestReviewFlow() override;
    std::shared_ptr<const ReviewLaunchOperation> LaunchReviewFlow(const ReviewInfo& info) override;

    /// Installs a maker of scripted clients in the current engine, all writing to one log.
    static std::shared_ptr<Record> Install();

private:
    std::shared_ptr<Record> log_;
};

}  // namespace torvan
