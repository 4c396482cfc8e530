// The manager's interstitials: three slots kept loaded, one shown when the trip is paused. The
// routines that show them wait in real time, because the pause has set the time scale to 0.
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/ads/AdmobManager.h"

namespace torvan {

void AdmobManager::StartInterstitialRequests() {
    for (int n = 0; n < 3; ++n) {
        intersNo = n;
        RequestInterstitial();
    }
}

void AdmobManager::RequestInterstitial() {
    const int n = intersNo;
    if (n < 0 || n > 2) return;
    Log::Info("<color=red>Request: </color> " + std::to_string(n));
    AdNetwork& net = AdNetworkHost::Network();
    // The released ad stays in its slot until the new one loads; it is never ready again.
    if (const AdPtr& held = interstitials_[static_cast<std::size_t>(n)]) net.Release(held);
    const std::string& unit = n == 0 ? ANDROID_InterstitialId0 : n == 1 ? ANDROID_InterstitialId1 : ANDROID_InterstitialId2;
    Ref<AdmobManager> self(this);
    net.Load(AdFormat::Interstitial, unit, CreateAdRequest(), [self, n](AdPtr ad, const AdError* error) {
        AdmobManager* m = self.Get();
        if (!m) return;
        if (error) {
            m->PrintStatus("Interstitial ad failed to load with error: " + error->message);
            return;
        }
        if (!ad) {
            m->PrintStatus("Interstitial ad failed to load.");
            return;
        }
        m->PrintStatus("Interstitial ad loaded.");
        m->interstitials_[static_cast<std::size_t>(n)] = ad;
        ad->events.opened = [self] {
            if (AdmobManager* m = self.Get()) {
                m->PrintStatus("Interstitial ad opening.");
                m->OnAdOpeningEvent.Invoke();
            }
        };
        ad->events.closed = [self] {
            if (AdmobManager* m = self.Get()) {
                m->PrintStatus("Interstitial ad closed.");
                m->OnAdClosedEvent.Invoke();
            }
        };
        ad->events.impression = [self] {
            if (AdmobManager* m = self.Get()) m->PrintStatus("Interstitial ad recorded an impression.");
        };
        ad->events.clicked = [self] {
            if (AdmobManager* m = self.Get()) m->PrintStatus("Interstitial ad recorded a click.");
        };
        ad->events.failedToShow = [self](const AdError& e) {
            if (AdmobManager* m = self.Get()) m->PrintStatus("Interstitial ad failed to show with error: " + e.message);
        };
        ad->events.paid = [self](const AdValue& v) {
            if (AdmobManager* m = self.Get())
                m->PrintStatus("Interstitial ad received a paid event. (currency: " + v.currencyCode +
                               ", value: " + std::to_string(v.valueMicros));
        };
    });
}

void AdmobManager::ShowInterstitial() {
    for (int n = 0; n < 3; ++n) {
        if (!Ready(interstitials_[static_cast<std::size_t>(n)])) continue;
        StartCoroutine(n == 0 ? Wait_advert0() : n == 1 ? Wait_advert1() : Wait_advert2());
        Log::Info("<color=red>Show: </color> " + std::to_string(n));
        return;
    }
    // Nothing to show: the player sees nothing, and the slot last shown is asked for again.
    RequestInterstitial();
}

Routine AdmobManager::Wait_advert0() { return WaitAdvert(0); }
Routine AdmobManager::Wait_advert1() { return WaitAdvert(1); }
Routine AdmobManager::Wait_advert2() { return WaitAdvert(2); }

Routine AdmobManager::WaitAdvert(int n) {
    // A second pause within the wait starts a second routine for the same slot; its show then
    // fails (the ad is up or spent), which the ad's own handler reports.
    ++interstitialRoutines_;
    if (GameObject* panel = loadingAdvertPanel.Get()) panel->SetActive(true);
    co_await WaitForSecondsRealtime{2};
    AdNetworkHost::Network().Show(interstitials_[static_cast<std::size_t>(n)]);
    co_await WaitForSecondsRealtime{1};
    if (GameObject* panel = loadingAdvertPanel.Get()) panel->SetActive(false);
    co_await WaitForSecondsRealtime{2};
    --interstitialRoutines_;
    intersNo = n;
    RequestInterstitial();
}

}  // namespace torvan
