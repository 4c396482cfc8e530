/*
 * Stores a material's inputs in three maps by name: colours, floats and texture placements.
 * Setters add an entry on first use and overwrite it afterwards, while getters return a default
 * for a missing name and add nothing, so reading never changes what HasProperty reports. Lerp and
 * CopyPropertiesFromMaterial write colours and floats through the same setters, and neither
 * removes an entry.
 */
#include "engine/render/Material.h"

#include <vector>

#include "engine/math/Mathf.h"

namespace torvan {

Material::Material(std::string shaderName, std::string materialName)
    : name(std::move(materialName)), shader(std::move(shaderName)) {}

void Material::SetColor(std::string_view property, const Color& value) {
    auto it = colors_.find(property);
    // The maps compare with std::less<>, so find takes the string_view as it is; a std::string key
    // is built only for a property that is new here.
    if (it == colors_.end()) {
        colors_.emplace(std::string(property), value);
    } else {
        it->second = value;
    }
}

Color Material::GetColor(std::string_view property) const {
    auto it = colors_.find(property);
    return it == colors_.end() ? Color::clear() : it->second;
}

void Material::SetFloat(std::string_view property, float value) {
    auto it = floats_.find(property);
    if (it == floats_.end()) {
        floats_.emplace(std::string(property), value);
    } else {
        it->second = value;
    }
}

float Material::GetFloat(std::string_view property) const {
    auto it = floats_.find(property);
    return it == floats_.end() ? 0.0f : it->second;
}

void Material::SetTextureOffset(std::string_view texture, const Vector2& offset) {
    auto it = textures_.find(texture);
    // The new entry starts at scale (1, 1), so setting just an offset leaves the texture's size
    // alone. SetTextureScale relies on the offset's (0, 0) default in the same way.
    if (it == textures_.end()) it = textures_.emplace(std::string(texture), TexturePlacement{}).first;
    it->second.offset = offset;
}

Vector2 Material::GetTextureOffset(std::string_view texture) const {
    auto it = textures_.find(texture);
    return it == textures_.end() ? Vector2{0, 0} : it->second.offset;
}

void Material::SetTextureScale(std::string_view texture, const Vector2& scale) {
    auto it = textures_.find(texture);
    if (it == textures_.end()) it = textures_.emplace(std::string(texture), TexturePlacement{}).first;
    it->second.scale = scale;
}

Vector2 Material::GetTextureScale(std::string_view texture) const {
    auto it = textures_.find(texture);
    return it == textures_.end() ? Vector2{1, 1} : it->second.scale;
}

bool Material::HasProperty(std::string_view property) const {
    return colors_.contains(property) || floats_.contains(property) || textures_.contains(property);
}

// Texture placements are not blended, and properties that only one of the two materials has keep
// whatever value this one holds.
void Material::Lerp(const Material& from, const Material& to, float t) {
    t = Mathf::Clamp01(t);
    // Blend into scratch first: `from` or `to` may be this material, and its maps must not
    // change while they are being read.
    std::vector<std::pair<std::string, Color>> blendedColors;
    for (const auto& [property, a] : from.colors_) {
        // With 2 in `from`, 4 in `to` and t = 0.25, a float comes out as 2.5; one missing from
        // `to` is skipped.
        auto b = to.colors_.find(property);
        if (b != to.colors_.end()) blendedColors.emplace_back(property, Color::Lerp(a, b->second, t));
    }
    std::vector<std::pair<std::string, float>> blendedFloats;
    for (const auto& [property, a] : from.floats_) {
        auto b = to.floats_.find(property);
        if (b != to.floats_.end()) blendedFloats.emplace_back(property, Mathf::Lerp(a, b->second, t));
    }
    // Both source maps have been read by now, so writing is fine even when this material is one of
    // them. A property this material lacked is added.
    for (auto& [property, value] : blendedColors) SetColor(property, value);
    for (auto& [property, value] : blendedFloats) SetFloat(property, value);
}

// The name and shader stay as they are; only the three property maps are merged.
void Material::CopyPropertiesFromMaterial(const Material& other) {
    if (&other == this) return;
    for (const auto& [property, value] : other.colors_) SetColor(property, value);
    for (const auto& [property, value] : other.floats_) SetFloat(property, value);
    // Offset and scale are replaced together, so a placement in `other` leaves nothing of the old
    // one behind.
    for (const auto& [texture, placement] : other.textures_) textures_[texture] = placement;
}

}  // namespace torvan
