/*
 * Builds the five weapon tunings in two layers: a compiled-in table, then the valid fields of the
 * JSON config on top. LoadWeaponTunings finds each entry by its key and hands it to Read, which
 * checks fields one by one, so a bad value costs only itself. ApplySpec copies a finished tuning
 * into a weapon component; that component's Start derives its audio sources and ammunition counts
 * from these fields, so the copy has to come first.
 */
#include "game/weapons/WeaponTuning.h"

#include "engine/audio/SynthClips.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "game/weapons/weaponCotroller.h"

namespace torvan {
namespace {

constexpr const char* kFile = "config/weapons.json";

// What the game plays with when the file is missing: the same weapons as the shipped file, so
// a damaged install still hunts.
std::array<WeaponTuning, 5> BuiltIn() {
    // Fields left out keep the struct's defaults: the shotgun and rifle name no fireSound and so
    // get "Shot". Designated initialisers must follow declaration order, so a new field goes where
    // the struct declares it.
    std::array<WeaponTuning, 5> s;
    s[0] = {.key = "knife", .damageAmount = 60, .fireRate = 2, .raycastDistance = 2.2f, .force = 60, .magazine = 1,
            .mags = 0, .melee = true, .recoilKick = -0.12f, .recoilPitch = -40, .recoilRecovery = 7,
            .fireSound = "Swish"};
    // A projectile weapon's force is multiplied by the physics step at launch: with a step of 0.02
    // s, 1600 gives 32 m/s and the crossbow's 2800 gives 56 m/s.
    s[1] = {.key = "blowgun", .fireRate = 1.2f, .force = 1600, .magazine = 1, .mags = 12,
            .reloadAnimationTime = 2.0f, .projectile = true, .projectileDamage = 80, .projectileMass = 0.02f,
            .recoilKick = 0.01f, .recoilPitch = 1, .fireSound = "Puff", .reloadSound = "Reload"};
    s[2] = {.key = "crossbow", .fireRate = 0.9f, .force = 2800, .magazine = 1, .mags = 14,
            .reloadAnimationTime = 2.6f, .projectile = true, .bow = true, .projectileDamage = 160,
            .projectileDelay = 4, .projectileMass = 0.08f, .recoilKick = 0.05f, .recoilPitch = 4,
            .fireSound = "BowDraw", .reloadSound = "Reload", .bowSound = "BowRelease"};
    s[3] = {.key = "shotgun", .damageAmount = 30, .fireRate = 1.4f, .raycastDistance = 28, .force = 250,
            .magazine = 2, .mags = 10, .pellets = 6, .spread = 4, .reloadAnimationTime = 2.8f, .recoilKick = 0.1f,
            .recoilPitch = 14, .recoilRecovery = 6, .reloadSound = "Reload", .firePitch = 0.8f};
    s[4] = {.key = "rifle", .damageAmount = 90, .fireRate = 3, .raycastDistance = 160, .force = 200,
            .magazine = 10, .mags = 4, .reloadAnimationTime = 3.0f, .recoilKick = 0.06f, .recoilPitch = 7,
            .reloadSound = "Reload", .firePitch = 1.15f};
    return s;
}

// Overwrites only fields that are present and pass their check, so w must arrive already filled
// with its defaults. An absent flag or sound is passed over silently.
void Read(const nlohmann::json& j, WeaponTuning& w) {
    const std::string where = std::string(kFile) + " (" + w.key + ")";
    auto number = [&](const char* key, double lo, double hi, auto& field) {
        std::string problem;
        if (!Resources::ReadNumber(j, where, key, lo, hi, field, problem)) Log::Warning(problem + "; using the default");
    };
    auto flag = [&](const char* key, bool& field) {
        auto it = j.find(key);
        if (it == j.end()) return;
        if (it->is_boolean())
            field = it->get<bool>();
        else
            Log::Warning(where + ": \"" + key + "\" is " + it->dump() + ", not true or false; using the default");
    };
    // An empty name is accepted and means silence: ApplySpec turns it into a null clip, for which
    // the weapon makes no audio source. Any other name must be one SynthClips can supply.
    auto sound = [&](const char* key, std::string& field) {
        auto it = j.find(key);
        if (it == j.end()) return;
        if (it->is_string() && (it->get<std::string>().empty() || SynthClips::Get(it->get<std::string>())))
            field = it->get<std::string>();
        else
            Log::Warning(where + ": \"" + key + "\" is " + it->dump() + ", not a sound the game has; using the default");
    };
    number("damageAmount", 0, 10000, w.damageAmount);
    // A rate of 0 would never let a shot go; one a frame is as fast as fire can be asked for.
    number("fireRate", 0.05, 1000, w.fireRate);
    number("raycastDistance", 0.1, 5000, w.raycastDistance);
    number("force", 0, 1e6, w.force);
    // At least 1 even for a blade: fire() refuses to act on an empty magazine before it looks at
    // isMelee, though swings never use the round up.
    number("magazine", 1, 1000, w.magazine);
    number("mags", 0, 1000, w.mags);
    number("pellets", 1, 32, w.pellets);
    number("spread", 0, 45, w.spread);
    // The weapon ends a reload once its countdown reaches 1, not 0, so a setting of 3 reloads for
    // about 2 s and a setting of 1 finishes in the same update.
    number("reloadAnimationTime", 1, 30, w.reloadAnimationTime);
    flag("melee", w.melee);
    flag("projectile", w.projectile);
    flag("bow", w.bow);
    number("projectileDamage", 0, 10000, w.projectileDamage);
    number("projectileDelay", 0.1, 60, w.projectileDelay);
    number("projectileMass", 0.001, 100, w.projectileMass);
    number("recoilKick", -1, 1, w.recoilKick);
    number("recoilPitch", -90, 90, w.recoilPitch);
    number("recoilRecovery", 0.1, 100, w.recoilRecovery);
    number("firePitch", 0.1, 4, w.firePitch);
    sound("fireSound", w.fireSound);
    sound("reloadSound", w.reloadSound);
    sound("bowSound", w.bowSound);
}

}  // namespace

std::array<WeaponTuning, 5> LoadWeaponTunings() {
    std::array<WeaponTuning, 5> categories = BuiltIn();
    auto loaded = Resources::LoadJson("config/weapons");
    if (!loaded) {
        Log::Warning("config/weapons not read (" + loaded.error() + "); using built-in weapons");
        return categories;
    }
    const nlohmann::json& j = loaded.value();
    if (!j.is_object()) {
        Log::Warning(std::string(kFile) + " is not an object; using built-in weapons");
        return categories;
    }
    // The lookup runs from the built-in keys, so an entry under another name is ignored and the
    // array order never depends on the file.
    for (WeaponTuning& w : categories) {
        auto it = j.find(w.key);
        if (it == j.end()) continue;
        if (it->is_object())
            Read(*it, w);
        else
            Log::Warning(std::string(kFile) + ": \"" + w.key + "\" is not an object; using its built-in values");
    }
    return categories;
}

void ApplySpec(const WeaponTuning& tuning, weaponCotroller& weapon) {
    weapon.damageAmount = tuning.damageAmount;
    weapon.fireRate = tuning.fireRate;
    weapon.raycastDistance = tuning.raycastDistance;
    weapon.force = tuning.force;
    weapon.magazine = tuning.magazine;
    weapon.mags = tuning.mags;
    weapon.pellets = tuning.pellets;
    weapon.spread = tuning.spread;
    weapon.reloadAnimationTime = tuning.reloadAnimationTime;
    weapon.isMelee = tuning.melee;
    weapon.canSpawnBullet = tuning.projectile;
    // The bow flag counts only together with projectile, so a hit-scan weapon that sets it alone
    // is not treated as a crossbow.
    weapon.isCrossBow = tuning.projectile && tuning.bow;
    weapon.recoilKick = tuning.recoilKick;
    weapon.recoilPitch = tuning.recoilPitch;
    weapon.recoilRecovery = tuning.recoilRecovery;
    weapon.firePitch = tuning.firePitch;
    weapon.fireAudioClip = tuning.fireSound.empty() ? nullptr : SynthClips::Get(tuning.fireSound);
    weapon.reloadAudioClip = tuning.reloadSound.empty() ? nullptr : SynthClips::Get(tuning.reloadSound);
    weapon.bowAudioClip = tuning.bowSound.empty() ? nullptr : SynthClips::Get(tuning.bowSound);
}

}  // namespace torvan
