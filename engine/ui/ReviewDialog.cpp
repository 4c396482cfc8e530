/*
 * Builds a modal dialog of stars, text and two buttons, and reports how it was closed through
 * callbacks. Ensure() finds the dialog or creates it in the scene that outlives loads, Build()
 * makes the object tree once and leaves it hidden, and Open() fills in the stars and callbacks and
 * shows it. Both buttons end in Close(), which hides the dialog before it runs the callbacks.
 * Whether it is showing is read from the screen object's active flag, not kept separately.
 */
#include "engine/ui/ReviewDialog.h"

#include <cassert>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/DialogKeys.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiBuild.h"

namespace torvan {

namespace {

constexpr Color kCard{0.08f, 0.08f, 0.1f, 1};
constexpr Color kGold{0.98f, 0.76f, 0.18f, 1};
constexpr Color kUnlit{1, 1, 1, 0.22f};
constexpr Color kAccent{0.95f, 0.65f, 0.15f, 1};
constexpr Color kOnAccent{0.1f, 0.08f, 0.05f, 1};
constexpr Color kQuiet{1, 1, 1, 0.16f};

// Puts the object in its parent's scene and adds the RectTransform at once, so callers can place
// it without a null check.
GameObject* Child(Engine& engine, GameObject* parent, const std::string& name) {
    GameObject* o = engine.CreateGameObject(*parent->scene(), name, false);
    o->transform()->SetParent(parent->transform(), false);
    o->AddComponent<RectTransform>();
    return o;
}

// `x` is the offset of the button's centre from the card's. On the 1000-unit card, -210 spans 100
// to 480 and 210 spans 520 to 900, leaving a gap of 40.
Button* MakeButton(Engine& e, GameObject* card, const char* name, float x, const char* label, Color fill, Color ink) {
    GameObject* o = Child(e, card, name);
    o->GetComponent<RectTransform>()->Place(Vector2(0.5f, 0), Vector2(x, 50), Vector2(380, 100));
    ui::AddImage(o, fill, "rounded");
    auto* b = o->AddComponent<Button>();
    // The focused button must stand out from the other one on the keyboard and pad.
    b->normalColor = Color(0.7f, 0.7f, 0.7f, 1);
    b->highlightedColor = Color(0.9f, 0.9f, 0.9f, 1);
    b->selectedColor = Color::white();
    GameObject* text = Child(e, o, std::string(name) + "Label");
    text->GetComponent<RectTransform>()->Stretch(6);
    ui::AddText(text, label, 38, TextAnchor::MiddleCenter, ink, true);
    return b;
}

}  // namespace

ReviewDialog& ReviewDialog::Ensure() {
    Engine* e = Engine::Current();
    assert(e && "the review dialog needs an engine");
    if (ReviewDialog* found = e->FindObjectOfType<ReviewDialog>()) return *found;
    GameObject* root = e->CreateGameObject(e->dontDestroyOnLoadScene(), "ReviewDialog", false);
    root->AddComponent<RectTransform>();
    root->AddComponent<Canvas>()->sortingOrder = kSortingOrder;
    auto* dialog = root->AddComponent<ReviewDialog>();
    dialog->Build();
    return *dialog;
}

void ReviewDialog::Build() {
    // Ensure() and Open() can both get here; a second run would add a second set of objects.
    if (built_) return;
    built_ = true;
    Engine& e = *Engine::Current();
    // The dimmed backdrop keeps taps off the game and menus underneath.
    GameObject* screen = Child(e, gameObject(), "ReviewScreen");
    screen->GetComponent<RectTransform>()->Stretch();
    ui::AddImage(screen, Color(0, 0, 0, 0.6f));
    screen_ = screen;

    GameObject* card = Child(e, screen, "ReviewCard");
    card->GetComponent<RectTransform>()->Place(Vector2(0.5f, 0.5f), Vector2(0, 0), Vector2(1000, 560));
    ui::AddImage(card, kCard, "rounded");
    GameObject* edge = Child(e, card, "ReviewCardEdge");
    edge->GetComponent<RectTransform>()->Stretch();
    ui::AddImage(edge, Color(1, 1, 1, 0.22f), "frame", false);

    GameObject* title = Child(e, card, "ReviewTitle");
    // Anchor and pivot share the card's top edge, so negative offsets count down from it: the
    // title takes 30 to 110, the stars 130 to 230 and the text 270 to 390. The buttons, placed
    // from the bottom of the 560-unit card, take 410 to 510.
    title->GetComponent<RectTransform>()->Place(Vector2(0.5f, 1), Vector2(0, -30), Vector2(920, 80));
    ui::AddText(title, kTitle, 46, TextAnchor::MiddleCenter, Color::white(), true);

    for (int i = 0; i < kStars; ++i) {
        // Index 2 lies on the card's centre line: i = 0 gives -240 and i = 4 gives 240. The row is
        // centred only while there are five stars.
        const float x = (static_cast<float>(i) - 2) * 120;
        GameObject* slot = Child(e, card, "ReviewStar" + std::to_string(i + 1));
        slot->GetComponent<RectTransform>()->Place(Vector2(0.5f, 1), Vector2(x, -130), Vector2(100, 100));
        ui::AddImage(slot, kUnlit, "xp", false);
        // The lit star covers the unlit one, so Open() only has to switch this object on or off.
        GameObject* lit = Child(e, slot, "Lit");
        lit->GetComponent<RectTransform>()->Stretch();
        ui::AddImage(lit, kGold, "xp", false);
        lit->SetActive(false);
        lit_[i] = lit;
    }

    GameObject* text = Child(e, card, "ReviewText");
    text->GetComponent<RectTransform>()->Place(Vector2(0.5f, 1), Vector2(0, -270), Vector2(900, 120));
    ui::AddText(text, kText, 36, TextAnchor::MiddleCenter, Color(1, 1, 1, 0.92f));

    store_ = MakeButton(e, card, "ReviewStore", -210, kStoreLabel, kAccent, kOnAccent);
    notNow_ = MakeButton(e, card, "ReviewNotNow", 210, kNotNowLabel, kQuiet, Color::white());
    store_->onClick.AddListener([this] { Close(true); });
    notNow_->onClick.AddListener([this] { Close(false); });
    // Whoever opened the review wants one: the store button has the focus.
    keys_ = screen->AddComponent<DialogKeys>();
    // The order matters: DialogKeys starts at index 0 and steps right through the row, which
    // matches the buttons' places on the card.
    keys_->row = {store_, notNow_};
    keys_->cancel = notNow_;
    // The card is only its first parent; DialogKeys moves the ring onto whichever button gets the
    // focus.
    GameObject* ring = Child(e, card, "ReviewFocus");
    ui::AddImage(ring, kAccent, "frame", false)->outlineWidth = 4;
    keys_->ring = ring;
    // Hidden only once the row, cancel button and ring are set, so DialogKeys has them all when
    // Open() shows the screen.
    screen->SetActive(false);
}

void ReviewDialog::Open(int stars, std::function<void()> onStore, std::function<void()> onClosed) {
    if (!built_) Build();
    // Opening over a dialog already up counts as "not now" for the earlier caller. It must come
    // before the new callbacks are stored, or Close() would run those instead.
    if (showing()) Close(false);
    // With 3 stars, indices 0 to 2 light up; zero or less lights none, and kStars or more lights
    // them all.
    for (int i = 0; i < kStars; ++i)
        if (GameObject* lit = lit_[i].Get()) lit->SetActive(i < stars);
    onStore_ = std::move(onStore);
    onClosed_ = std::move(onClosed);
    if (GameObject* screen = screen_.Get()) screen->SetActive(true);
}

Button* ReviewDialog::storeButton() const { return store_.Get(); }
Button* ReviewDialog::notNowButton() const { return notNow_.Get(); }

Button* ReviewDialog::focused() const {
    const DialogKeys* keys = keys_.Get();
    // DialogKeys keeps its focus index while hidden, so showing() has to be asked too.
    return keys && showing() ? keys->focused() : nullptr;
}

bool ReviewDialog::showing() const {
    const GameObject* screen = screen_.Get();
    return screen && screen->activeSelf();
}

int ReviewDialog::starsShown() const {
    // The lit stars keep their own active flags while the screen is hidden, so they can't be
    // counted without this test.
    if (!showing()) return 0;
    int n = 0;
    for (const auto& lit : lit_)
        if (lit.Get() && lit->activeSelf()) ++n;
    return n;
}

void ReviewDialog::Close(bool toStore) {
    // A second close does nothing, so a callback runs at most once per opening.
    if (!showing()) return;
    // Hidden before the callbacks run, so one that calls Open() finds the dialog down and doesn't
    // close it again.
    if (GameObject* screen = screen_.Get()) screen->SetActive(false);
    // Taken out first: either may open the dialog again.
    auto store = std::move(onStore_);
    auto closed = std::move(onClosed_);
    // A moved-from std::function is not guaranteed to be empty, so both are cleared explicitly.
    onStore_ = {};
    onClosed_ = {};
    // The store callback runs first and only for the store button; the closed callback follows
    // either way. Both may be empty.
    if (toStore && store) store();
    if (closed) closed();
}

}  // namespace torvan
