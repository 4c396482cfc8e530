/*
 * Checks which button of a six-button row shows as selected, once per case in the table at the
 * end. The row is filled in while hidden, the trip's weapon is put in a static, and the row is
 * then shown and perhaps tapped. After one frame all six flags are compared with the case. A
 * weapon row follows the weapon in hand; a plain row follows its own taps.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/hud/SelectedButton.h"
#include "game/trip/GameManager.h"

using namespace torvan;

namespace {

struct RowCase {
    const char* what;
    bool isWeapon;
    int weaponIndex;  // in the trip controller when the row is shown
    int setIndex;     // a tap on the row afterwards; -100 for none
    int selected;     // the button shown selected; -1 for none
};

// GoogleTest finds this by its name and prints a failing case as its sentence instead of as raw
// bytes.
void PrintTo(const RowCase& c, std::ostream* os) { *os << c.what; }

class SelectedButtonTest : public ::testing::TestWithParam<RowCase> {};

// A row of six buttons, hidden, then shown with the trip's weapon as the case says.
TEST_P(SelectedButtonTest, ShowsTheRightButtonSelected) {
    const RowCase& c = GetParam();
    Engine engine;
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    GameObject* rowObject = GameObject::Create("Row");
    rowObject->transform()->SetParent(canvas->transform(), false);
    // Hidden until the flags, the stale index and the buttons are in place, so that showing it
    // works on a complete row.
    rowObject->SetActive(false);
    auto* row = rowObject->AddComponent<SelectedButton>();
    row->isNormal = !c.isWeapon;
    row->isWeapon = c.isWeapon;
    row->index = 4;  // whatever was left from before must not show
    std::vector<Button*> buttons;
    for (int i = 0; i < 6; ++i) {
        GameObject* b = GameObject::Create("Entry");
        b->transform()->SetParent(rowObject->transform(), false);
        b->AddComponent<RectTransform>()->Place(Vector2(0, 0), Vector2(i * 130.0f, 0), Vector2(120, 90));
        b->AddComponent<Image>();
        buttons.push_back(b->AddComponent<Button>());
        row->buttons.push_back(buttons.back());
    }
    GameManager::WeaponIndex = c.weaponIndex;
    rowObject->SetActive(true);
    if (c.setIndex != -100) row->SetIndex(c.setIndex);
    engine.Frame();

    // A selected value of -1 equals no i, so that case demands six unselected buttons.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(buttons[static_cast<std::size_t>(i)]->IsSelected(), i == c.selected) << c.what << ", button " << i;
    // The static outlives this engine, so it goes back to "no weapon" for whatever test runs next.
    GameManager::WeaponIndex = -1;
}

// Weapon rows expect weaponIndex + 1: -1 gives button 0, 2 gives 3, 4 gives 5. The sentences hold
// spaces and commas, which test names can't, so cases are named by position, Case0 to Case6.
INSTANTIATE_TEST_SUITE_P(
    Rows, SelectedButtonTest,
    ::testing::Values(RowCase{"weapon row, no weapon: the first button", true, -1, -100, 0},
                      RowCase{"weapon row, the crossbow (2): the fourth button", true, 2, -100, 3},
                      RowCase{"weapon row, the rifle (4): the last button", true, 4, -100, 5},
                      RowCase{"weapon row follows the weapon in hand, not a refused tap", true, -1, 3, 0},
                      RowCase{"a plain row starts at its first button", false, 2, -100, 0},
                      RowCase{"a plain row's tap selects that entry", false, -1, 2, 2},
                      RowCase{"a plain row past its end selects nothing", false, -1, 6, -1}),
    [](const ::testing::TestParamInfo<RowCase>& info) { return "Case" + std::to_string(info.index); });

}  // namespace
